#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "database.h"
#include "lrsclient.h"

namespace vextor {

// The results waiting for the learning record store: every statement of a recorded result
// is queued in the outbox (tblOutbox) in the same transaction that records the result, so
// no result is recorded and never queued, or queued and never recorded. The sender takes
// them out oldest first and marks each sent or refused; a refused statement stays, with
// the record store's reason, and is never dropped. The settings (tblLrsSettings, one row)
// and the sender's state across restarts (tblLrsState, one row: failures in a row, when to
// try again, the last error) live beside it. The secret never does.
//
// The tables are created where missing. Each step opens the file for itself, as steps.h
// does, and returns a DatabaseError naming the file, its folder and the engine's reason.
namespace store {

inline const QString OutboxTable = QStringLiteral("tblOutbox");
inline const QString LrsSettingsTable = QStringLiteral("tblLrsSettings");
inline const QString LrsStateTable = QStringLiteral("tblLrsState");

// Inside the store, on the caller's connection and in its transaction:
//
// Queues the statements of attempt `attempt` (an ID of tblAttempt) where a record store
// is set (the file's settings, or the administrator's); with none, queues nothing.
bool queueAttemptStatements(QSqlDatabase &db, qint64 attempt, QString *reason);
// Queues `statements` (each with its "id"); one queued already is not queued again.
bool queueStatements(QSqlDatabase &db, const QJsonArray &statements, const QDateTime &queuedUtc, QString *reason);
// Copies the statements of the attached database `schema` not yet sent (waiting or
// refused) into the main database's outbox, for a newer bank that replaces the file.
bool carryOverOutbox(QSqlDatabase &db, const QString &schema, QString *reason);

// The candidate's own settings as the file keeps them (empty where none are set).
DatabaseError readLrsSettings(const Location &where, lrs::Settings *settings);
// Replaces them. Statements refused by a record store wait again when the endpoint changes:
// another record store may take them.
DatabaseError writeLrsSettings(const Location &where, const lrs::Settings &settings);
// The settings that hold: the file's, and the administrator's where the file sets none.
DatabaseError readEffectiveLrsSettings(const Location &where, lrs::Settings *settings);

struct QueuedStatement
{
    qint64 id = 0;
    QByteArray statement;  // the statement's JSON, as queued
};
// Up to `limit` statements waiting, oldest first, no more than about `maxBytes` together
// (always at least one).
DatabaseError readWaitingStatements(const Location &where, int limit, qint64 maxBytes,
                                    QList<QueuedStatement> *statements);
DatabaseError markStatementsSent(const Location &where, const QList<qint64> &ids, const QDateTime &sentUtc);
// Kept, never sent again by itself, and reported with `reason`.
DatabaseError markStatementRefused(const Location &where, qint64 id, const QString &reason);

// Where the sender stands, so that a restart keeps its back-off.
struct SendState
{
    int failures = 0;        // failed tries in a row
    QDateTime nextTryUtc;    // not before; invalid: at once
    QString lastError;       // empty when the last try went through
    QDateTime lastErrorUtc;
};
DatabaseError readSendState(const Location &where, SendState *state);
DatabaseError writeSendState(const Location &where, const SendState &state);

// What the history window says.
struct OutboxStatus
{
    int waiting = 0;
    int refused = 0;
    int sent = 0;
    QString lastRefusal;  // the record store's reason for the newest refused statement
    SendState state;
};
DatabaseError readOutboxStatus(const Location &where, OutboxStatus *status);

} // namespace store

} // namespace vextor
