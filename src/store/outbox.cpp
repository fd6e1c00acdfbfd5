/*
 * Keeps the learning-record-store outbox in the question database, beside two one-row tables for
 * the store's settings and the sender's state. Functions taking a QSqlDatabase work on the
 * caller's connection and in its transaction. Functions taking a Location each open their own
 * connection through runStep, and some wrap their writes in inTransaction. A statement enters
 * through queueStatements as waiting and is handed out by readWaitingStatements. It then becomes
 * sent through markStatementsSent or refused through markStatementRefused. writeLrsSettings sets
 * refused statements waiting again when the endpoint changes.
 */
#include "outbox.h"

#include "querykit.h"
#include "results.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vextor {

namespace store {

namespace {

// Every statement uses IF NOT EXISTS, so running them before each write changes nothing where the
// tables exist. CHECK (id = 1) keeps the settings and state tables to a single row, which their
// writers always address as id 1.
const char *const createStatements[] = {
    // Waiting: neither sent_utc nor refused. The statement's JSON is kept as queued, also
    // once sent, so that what left the seat can be told.
    "CREATE TABLE IF NOT EXISTS tblOutbox (id INTEGER PRIMARY KEY, statement_id TEXT NOT NULL UNIQUE,"
    " statement TEXT NOT NULL, queued_utc TEXT NOT NULL, sent_utc TEXT, refused TEXT)",
    // The sender reads the waiting ones from the front of a queue that only grows.
    "CREATE INDEX IF NOT EXISTS tblOutbox_waiting ON tblOutbox (id) WHERE sent_utc IS NULL AND refused IS NULL",
    "CREATE TABLE IF NOT EXISTS tblLrsSettings (id INTEGER PRIMARY KEY CHECK (id = 1), endpoint TEXT,"
    " key TEXT, account TEXT)",
    "CREATE TABLE IF NOT EXISTS tblLrsState (id INTEGER PRIMARY KEY CHECK (id = 1), failures INTEGER NOT NULL,"
    " next_try_utc TEXT, last_error TEXT, last_error_utc TEXT)",
};

// One query object runs the statements in order and stops at the first failure, handing the reason
// on through fail.
bool createOutboxTables(QSqlDatabase &db, QString *reason)
{
    QSqlQuery query(db);
    for (const char *statement : createStatements) {
        if (!query.exec(QString::fromLatin1(statement)))
            return fail(query, reason);
    }
    return true;
}

// The file's own settings on an open connection; empty where it has none.
bool readOwnSettings(QSqlDatabase &db, lrs::Settings *settings, QString *reason)
{
    *settings = {};
    // id is the primary key, so at most one row arrives. With none, `settings` keeps the empty
    // value set just above.
    return selectRows(db, LrsSettingsTable,
                      QStringLiteral("SELECT endpoint, key, account FROM tblLrsSettings WHERE id = :id"),
                      {{":id", 1}}, reason, [settings](const QSqlQuery &query) {
                          *settings = {query.value(0).toString(), query.value(1).toString(),
                                       query.value(2).toString()};
                      });
}

// An empty text is stored as SQL NULL: "" becomes NULL and "x" stays 'x'.
QVariant nullable(const QString &value)
{
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

// An invalid time, such as a nextTryUtc meaning "at once", is stored as NULL.
QVariant nullable(const QDateTime &value)
{
    return value.isValid() ? QVariant(utcText(value)) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

bool queueStatements(QSqlDatabase &db, const QJsonArray &statements, const QDateTime &queuedUtc, QString *reason)
{
    if (!createOutboxTables(db, reason))
        return false;
    QSqlQuery insert(db);
    // statement_id is UNIQUE, so a statement whose id is already queued is skipped without an
    // error. Queuing the same attempt twice therefore adds nothing.
    if (!prepare(insert, QStringLiteral("INSERT OR IGNORE INTO tblOutbox (statement_id, statement, queued_utc)"
                                        " VALUES (:id, :statement, :queued)"),
                 reason))
        return false;
    for (const QJsonValue &value : statements) {
        const QJsonObject statement = value.toObject();
        insert.bindValue(QStringLiteral(":id"), statement.value(QStringLiteral("id")).toString());
        // The stored JSON is the compact form of the object, which readWaitingStatements later
        // hands to the sender as bytes.
        insert.bindValue(QStringLiteral(":statement"),
                         QString::fromUtf8(QJsonDocument(statement).toJson(QJsonDocument::Compact)));
        // Every statement of one call carries the same queue time.
        insert.bindValue(QStringLiteral(":queued"), utcText(queuedUtc));
        if (!exec(insert, reason))
            return false;
    }
    return true;
}

bool queueAttemptStatements(QSqlDatabase &db, qint64 attempt, QString *reason)
{
    lrs::Settings own;
    if (!readOwnSettings(db, &own, reason))
        return false;
    // The file's own settings are merged with the administrator's before deciding whether any
    // record store is set.
    const lrs::Settings settings = lrs::merged(own, lrs::systemSettings());
    // With no record store set, nothing is queued and the caller's transaction goes on untouched.
    if (!settings.isConfigured())
        return true;
    QList<AttemptResult> results;
    if (!readAttemptResults(db, attempt, &results, reason))
        return false;
    // A missing attempt is a failure, which makes the caller's transaction fail instead of
    // recording a result that was never queued.
    if (results.isEmpty()) {
        *reason = QStringLiteral("The attempt to queue for the learning record store was not found.");
        return false;
    }
    const AttemptResult &result = results.constFirst();
    // Only the first result row is used, and its end time becomes the queue time.
    return queueStatements(db, xapi::attemptStatements(result, lrs::actor(settings)), result.endedUtc, reason);
}

bool carryOverOutbox(QSqlDatabase &db, const QString &schema, QString *reason)
{
    bool has = false;
    // The table is looked up in the attached schema; an old file without an outbox has nothing to
    // carry over.
    if (!hasTable(db, OutboxTable, &has, reason, schema))
        return false;
    if (!has)
        return true;
    if (!createOutboxTables(db, reason))
        return false;
    QSqlQuery copy(db);
    // Only rows not yet sent are copied, waiting and refused alike, with the refusal reason kept.
    // ORDER BY id gives them new ids in their old order. OR IGNORE skips statement_ids the main
    // outbox already holds. The schema name is put into the SQL text, since a name cannot be a
    // bound value.
    return copy.exec(QStringLiteral("INSERT OR IGNORE INTO main.tblOutbox (statement_id, statement, queued_utc,"
                                    " refused) SELECT statement_id, statement, queued_utc, refused FROM %1.tblOutbox"
                                    " WHERE sent_utc IS NULL ORDER BY id")
                         .arg(schema))
        || fail(copy, reason);
}

DatabaseError readLrsSettings(const Location &where, lrs::Settings *settings)
{
    return runStep(QStringLiteral("lrs"), where,
                   [settings](QSqlDatabase &db, QString *reason) { return readOwnSettings(db, settings, reason); });
}

DatabaseError readEffectiveLrsSettings(const Location &where, lrs::Settings *settings)
{
    lrs::Settings own;
    const DatabaseError error = readLrsSettings(where, &own);
    *settings = lrs::merged(own, lrs::systemSettings());
    return error;
}

DatabaseError writeLrsSettings(const Location &where, const lrs::Settings &settings)
{
    return runStep(QStringLiteral("lrs"), where, [&settings](QSqlDatabase &db, QString *reason) {
        // Creating the tables, reading the old settings, replacing the row and any reset below all
        // commit together or not at all.
        return inTransaction(db, reason, [&] {
            lrs::Settings before;
            if (!createOutboxTables(db, reason) || !readOwnSettings(db, &before, reason))
                return false;
            QSqlQuery query(db);
            if (!prepare(query, QStringLiteral("INSERT OR REPLACE INTO tblLrsSettings (id, endpoint, key, account)"
                                               " VALUES (1, :endpoint, :key, :account)"),
                         reason))
                return false;
            // Values are stored trimmed, and an empty one as NULL.
            query.bindValue(QStringLiteral(":endpoint"), nullable(settings.endpoint.trimmed()));
            query.bindValue(QStringLiteral(":key"), nullable(settings.key.trimmed()));
            query.bindValue(QStringLiteral(":account"), nullable(settings.account.trimmed()));
            if (!exec(query, reason))
                return false;
            // The comparison is made on trimmed text, so an endpoint that differs only by
            // surrounding spaces counts as unchanged and keeps the refusals and back-off.
            if (before.endpoint.trimmed() == settings.endpoint.trimmed())
                return true;
            // Another record store: what this one refused may be taken there, and nothing
            // waits for this one's back-off.
            return run(db, QStringLiteral("UPDATE tblOutbox SET refused = NULL WHERE refused IS NOT NULL"), {}, reason)
                && run(db, QStringLiteral("DELETE FROM tblLrsState"), {}, reason);
        });
    });
}

DatabaseError readWaitingStatements(const Location &where, int limit, qint64 maxBytes,
                                    QList<QueuedStatement> *statements)
{
    statements->clear();
    return runStep(QStringLiteral("lrs"), where, [&](QSqlDatabase &db, QString *reason) {
        qint64 bytes = 0;
        bool full = false;
        return selectRows(db, OutboxTable,
                          QStringLiteral("SELECT id, statement FROM tblOutbox WHERE sent_utc IS NULL AND refused IS NULL"
                                         " ORDER BY id LIMIT :limit"),
                          {{":limit", limit}}, reason, [&](const QSqlQuery &query) {
                              QByteArray statement = query.value(1).toString().toUtf8();
                              // Once `full` is set it stays set, so no later row is taken even if
                              // it would fit, and the batch keeps queue order without gaps. The
                              // first row is always taken. With maxBytes 1000 and rows of 600, 500
                              // and 100 bytes, only the first is returned.
                              full = full || (!statements->isEmpty() && bytes + statement.size() > maxBytes);
                              if (full)
                                  return;
                              bytes += statement.size();
                              statements->append({query.value(0).toLongLong(), std::move(statement)});
                          });
    });
}

DatabaseError markStatementsSent(const Location &where, const QList<qint64> &ids, const QDateTime &sentUtc)
{
    return runStep(QStringLiteral("lrs"), where, [&](QSqlDatabase &db, QString *reason) {
        // All the ids are marked in one transaction, so a failure part way leaves none of them
        // marked sent.
        return inTransaction(db, reason, [&] {
            QSqlQuery query(db);
            if (!prepare(query, QStringLiteral("UPDATE tblOutbox SET sent_utc = :sent WHERE id = :id"), reason))
                return false;
            for (const qint64 id : ids) {
                query.bindValue(QStringLiteral(":sent"), utcText(sentUtc));
                query.bindValue(QStringLiteral(":id"), id);
                if (!exec(query, reason))
                    return false;
            }
            return true;
        });
    });
}

DatabaseError markStatementRefused(const Location &where, qint64 id, const QString &why)
{
    return runStep(QStringLiteral("lrs"), where, [&](QSqlDatabase &db, QString *reason) {
        QSqlQuery query(db);
        if (!prepare(query, QStringLiteral("UPDATE tblOutbox SET refused = :why WHERE id = :id"), reason))
            return false;
        // An empty reason is stored as "refused", so the status always has a reason to show.
        query.bindValue(QStringLiteral(":why"), why.isEmpty() ? QStringLiteral("refused") : why);
        query.bindValue(QStringLiteral(":id"), id);
        return exec(query, reason);
    });
}

DatabaseError readSendState(const Location &where, SendState *state)
{
    *state = {};
    return runStep(QStringLiteral("lrs"), where, [state](QSqlDatabase &db, QString *reason) {
        return selectRows(db, LrsStateTable,
                          QStringLiteral("SELECT failures, next_try_utc, last_error, last_error_utc FROM tblLrsState"
                                         " WHERE id = :id"),
                          {{":id", 1}}, reason, [state](const QSqlQuery &query) {
                              state->failures = query.value(0).toInt();
                              state->nextTryUtc = fromUtcText(query.value(1).toString());
                              state->lastError = query.value(2).toString();
                              state->lastErrorUtc = fromUtcText(query.value(3).toString());
                          });
    });
}

DatabaseError writeSendState(const Location &where, const SendState &state)
{
    return runStep(QStringLiteral("lrs"), where, [&state](QSqlDatabase &db, QString *reason) {
        if (!createOutboxTables(db, reason))
            return false;
        QSqlQuery query(db);
        // INSERT OR REPLACE on id 1 overwrites the single state row or creates it.
        if (!prepare(query, QStringLiteral("INSERT OR REPLACE INTO tblLrsState (id, failures, next_try_utc, last_error,"
                                           " last_error_utc) VALUES (1, :failures, :next, :error, :when)"),
                     reason))
            return false;
        query.bindValue(QStringLiteral(":failures"), state.failures);
        query.bindValue(QStringLiteral(":next"), nullable(state.nextTryUtc));
        query.bindValue(QStringLiteral(":error"), nullable(state.lastError));
        query.bindValue(QStringLiteral(":when"), nullable(state.lastErrorUtc));
        return exec(query, reason);
    });
}

DatabaseError readOutboxStatus(const Location &where, OutboxStatus *status)
{
    *status = {};
    // The send state is read on a connection of its own first; its failure ends the call before
    // anything is counted.
    if (const DatabaseError error = readSendState(where, &status->state); error.isError())
        return error;
    return runStep(QStringLiteral("lrs"), where, [status](QSqlDatabase &db, QString *reason) {
        return selectRows(db, OutboxTable,
                          QStringLiteral("SELECT sum(sent_utc IS NULL AND refused IS NULL), sum(refused IS NOT NULL),"
                                         " sum(sent_utc IS NOT NULL), (SELECT refused FROM tblOutbox WHERE refused"
                                         " IS NOT NULL ORDER BY id DESC LIMIT 1) FROM tblOutbox WHERE :all"),
                          {{":all", 1}}, reason, [status](const QSqlQuery &query) {
                              status->waiting = query.value(0).toInt();
                              status->refused = query.value(1).toInt();
                              status->sent = query.value(2).toInt();
                              status->lastRefusal = query.value(3).toString();
                          });
    });
}

} // namespace store

} // namespace vextor
