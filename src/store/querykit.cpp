/*
 * Implements the store's small query helpers. Each returns true on success and otherwise leaves
 * the engine's error text in `reason` and returns false, so callers can chain them with || and &&.
 * run prepares one statement, binds its values by name and executes it. hasTable and hasColumn
 * check the schema before a step reads a table or column that an older file may lack. The time and
 * text helpers fix the forms that values take in the tables.
 */
#include "querykit.h"

#include "statements.h"

namespace vextor {

namespace store {

bool fail(const QSqlQuery &query, QString *reason)
{
    *reason = query.lastError().text();
    return false;
}

bool exec(QSqlQuery &query, QString *reason)
{
    // fail is reached only when exec returns false, and its own false keeps the whole result
    // false.
    return query.exec() || fail(query, reason);
}

bool prepare(QSqlQuery &query, const QString &sql, QString *reason)
{
    return query.prepare(sql) || fail(query, reason);
}

void bind(QSqlQuery &query, Bindings values)
{
    for (const auto &[name, value] : values)
        query.bindValue(QString::fromLatin1(name), value);
}

bool nextRow(QSqlQuery &query, QString *reason)
{
    // An empty result with no error also fails here, with a fixed reason, because the statement is
    // meant to give exactly one row.
    if (query.next())
        return true;
    *reason = query.lastError().isValid() ? query.lastError().text() : QStringLiteral("The database gave no answer.");
    return false;
}

bool run(QSqlDatabase &db, const QString &sql, Bindings values, QString *reason)
{
    QSqlQuery query(db);
    if (!prepare(query, sql, reason))
        return false;
    bind(query, values);
    return exec(query, reason);
}

bool hasTable(QSqlDatabase &db, const QString &table, bool *has, QString *reason, const QString &schema)
{
    QSqlQuery query(db);
    if (!prepare(query, sql::hasTable(schema), reason))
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
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The statement runs as plain text with nothing bound; column 1 of each row is compared with
    // `column`, ignoring case.
    if (!query.exec(sql::tableInfo(schema, table)))
        return fail(query, reason);
    *has = false;
    // Every row is read even after a match, so *has ends true if any row matches and the loop's
    // error check still sees the whole result.
    while (query.next())
        *has = *has || query.value(1).toString().compare(column, Qt::CaseInsensitive) == 0;
    return !query.lastError().isValid() || fail(query, reason);
}

QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromUtcText(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text without milliseconds is read by the plain ISO pattern; text that neither pattern reads
    // stays an invalid time.
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time.toUTC();
}

QVariant text(const QString &value)
{
    // A null QString becomes an empty string so the bound value is not NULL; an empty but non-null
    // one passes through unchanged.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace store

} // namespace vextor
