#include "querykit.h"

namespace vextor {

namespace store {

bool fail(const QSqlQuery &query, QString *reason)
{
    *reason = query.lastError().text();
    return false;
}

bool exec(QSqlQuery &query, QString *reason)
{
    return query.exec() || fail(query, reason);
}

bool prepare(QSqlQuery &query, const QString &sql, QString *reason)
{
    return query.prepare(sql) || fail(query, reason);
}

bool nextRow(QSqlQuery &query, QString *reason)
{
    if (query.next())
        return true;
    *reason = query.lastError().isValid() ? query.lastError().text() : QStringLiteral("The database gave no answer.");
    return false;
}

bool hasTable(QSqlDatabase &db, const QString &table, bool *has, QString *reason, const QString &schema)
{
    QSqlQuery query(db);
    if (!prepare(query, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table'"
                                       " AND lower(name) = lower(:name)")
                            .arg(schema),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":name"), table);
    if (!exec(query, reason) || !nextRow(query, reason))
        return false;
    *has = query.value(0).toInt() > 0;
    return true;
}

bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column, bool *has, QString *reason,
               const QString &schema)
{
    *has = false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepare(query, QStringLiteral("SELECT count(*) FROM pragma_table_info(:table, :schema) WHERE lower(name) = lower(:column)"),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":table"), table);
    query.bindValue(QStringLiteral(":schema"), schema);
    query.bindValue(QStringLiteral(":column"), column);
    if (!exec(query, reason) || !nextRow(query, reason))
        return false;
    *has = query.value(0).toInt() > 0;
    return true;
}

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromUtcText(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time.toUTC();
}

QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace store

} // namespace vextor
