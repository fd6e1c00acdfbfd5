#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace vextor {

// What the store's steps on sessions and attempts share: running a catalogue statement
// (statements.h) with its values and its failure as the reason, reading tables a file may
// lack, transactions, and the forms values take in those tables. Inside the store only.
namespace store {

// Values bound by name: {{":exam", exam}, {":started", started}}.
using Bindings = std::initializer_list<std::pair<const char *, QVariant>>;

// The engine's reason for the last failure of `query`, into `reason`; always false.
bool fail(const QSqlQuery &query, QString *reason);
bool exec(QSqlQuery &query, QString *reason);
bool prepare(QSqlQuery &query, const QString &sql, QString *reason);
void bind(QSqlQuery &query, Bindings values);
// The row of a statement that always gives one (a count).
bool nextRow(QSqlQuery &query, QString *reason);
// Runs an action statement with `values`.
bool run(QSqlDatabase &db, const QString &sql, Bindings values, QString *reason);

// Whether the file has the table; `schema` "main" or an attached database's name.
bool hasTable(QSqlDatabase &db, const QString &table, bool *has, QString *reason,
              const QString &schema = QStringLiteral("main"));

// Whether `table` of the main database has `column`. `table` is one of the store's own
// names, never outside input.
bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column, bool *has, QString *reason,
               const QString &schema = QStringLiteral("main"));

// Runs `sql` with `values` and hands each row to `row`.
template<class OnRow>
bool readRows(QSqlDatabase &db, const QString &sql, Bindings values, QString *reason, OnRow row)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepare(query, sql, reason))
        return false;
    bind(query, values);
    if (!exec(query, reason))
        return false;
    while (query.next())
        row(query);
    return !query.lastError().isValid() || fail(query, reason);
}

// The same where the file may have no `table` yet: then there are no rows.
template<class OnRow>
bool selectRows(QSqlDatabase &db, const QString &table, const QString &sql, Bindings values, QString *reason,
                OnRow row)
{
    bool has = false;
    if (!hasTable(db, table, &has, reason))
        return false;
    return !has || readRows(db, sql, values, reason, row);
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
