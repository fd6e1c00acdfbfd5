#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace vextor {

// What the store's steps on sessions and attempts share: running a statement with its
// failure as the reason, reading tables a file may lack, transactions, and the forms
// values take in those tables. Inside the store only.
namespace store {

// The engine's reason for the last failure of `query`, into `reason`; always false.
bool fail(const QSqlQuery &query, QString *reason);
bool exec(QSqlQuery &query, QString *reason);
bool prepare(QSqlQuery &query, const QString &sql, QString *reason);
// The row of a statement that always gives one (a count).
bool nextRow(QSqlQuery &query, QString *reason);

// Whether the file has the table; `schema` "main" or an attached database's name.
bool hasTable(QSqlDatabase &db, const QString &table, bool *has, QString *reason,
              const QString &schema = QStringLiteral("main"));

// Whether the file's `table` has `column`; false where it has no such table.
bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column, bool *has, QString *reason,
               const QString &schema = QStringLiteral("main"));

// Runs `sql`, with `value` bound to `name`, and hands each row to `row`. Where the file has
// no `table` yet, there are no rows.
template<class OnRow>
bool selectRows(QSqlDatabase &db, const QString &table, const QString &sql, const QString &name, const QVariant &value,
                QString *reason, OnRow row)
{
    bool has = false;
    if (!hasTable(db, table, &has, reason))
        return false;
    if (!has)
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepare(query, sql, reason))
        return false;
    query.bindValue(name, value);
    if (!exec(query, reason))
        return false;
    while (query.next())
        row(query);
    return !query.lastError().isValid() || fail(query, reason);
}

// The same for a statement without parameters.
template<class OnRow>
bool selectRows(QSqlDatabase &db, const QString &table, const QString &sql, QString *reason, OnRow row)
{
    bool has = false;
    if (!hasTable(db, table, &has, reason))
        return false;
    if (!has)
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return fail(query, reason);
    while (query.next())
        row(query);
    return !query.lastError().isValid() || fail(query, reason);
}

// Runs `work` in one transaction: committed when it returns true, rolled back otherwise.
template<class Work>
bool inTransaction(QSqlDatabase &db, QString *reason, Work work)
{
    if (!db.transaction()) {
        *reason = db.lastError().text();
        return false;
    }
    if (!work() || !db.commit()) {
        if (reason->isEmpty())
            *reason = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Times are stored as UTC in ISO 8601 with milliseconds, so that text order is time order.
QString utcText(const QDateTime &time);
QDateTime fromUtcText(const QString &text);
// A NOT NULL text column: an empty QString binds as NULL otherwise.
QVariant text(const QString &value);

} // namespace store

} // namespace vextor
