#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "database.h"
#include "objectives.h"
#include "session.h"
#include "tables.h"

namespace vextor {

// Every finished attempt, with its answers and its frozen key (tblAttempt, tblAttemptItem),
// and the history read from them. The tables are created where missing, so a file built
// before them keeps working and starts its history then; a step that only reads finds a
// missing table empty.
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError
// naming the file, its folder and the engine's reason; an error means nothing changed.
namespace store {

struct AttemptRecord
{
    ExamSession session;  // exam, candidate, start, seconds used and the order of the questions
    QString edition;      // "full" or "demo"
    QDateTime endedUtc;
    QString endedBy;      // EndedByButton or EndedByTime
    int questions = 0;
    int wrong = 0;
    int score = 0;
    bool passed = false;
};
// Records a finished exam, in one transaction: the attempt; for each question of the
// order that has a key row, the candidate's choices and the key as they are now, frozen
// (answers 1 to 4 as bits 0 to 3), with the question's objective from tblObjective where
// the file has one; the attempt's statements queued for the learning record store where
// one is set (outbox.h); and the session marked scored. A session marked scored has its
// attempt in already: nothing is added, `recorded` is false and `id` names that one.
DatabaseError recordAttempt(const Location &where, const AttemptRecord &record, qint64 *id, bool *recorded);

struct Attempt
{
    qint64 id = 0;
    int exam = 0;
    QString edition;
    QString candidate;
    QDateTime startedUtc;
    QDateTime endedUtc;
    QString endedBy;
    qint64 secondsUsed = 0;
    int questions = 0;
    int wrong = 0;
    int score = 0;
    bool passed = false;
    QString uuid;  // empty where an old file has none
};

struct AttemptItem
{
    int seq = 0;
    qint64 question = 0;
    int chosen = 0;   // answer n as bit n - 1
    int correct = 0;  // the key, the same way
    QString objective;
};

// What the history window opens with: every attempt, newest first, and the blueprint
// (empty where the file has none).
struct History
{
    QList<Attempt> attempts;
    QList<BlueprintEntry> blueprint;
};
DatabaseError readHistory(const Location &where, History *history);

DatabaseError readAttemptItems(const Location &where, qint64 attempt, QList<AttemptItem> *items);

// Adds `attempt` to the attempts under a new ID, given back in `id`, inside the caller's
// transaction.
bool insertAttempt(QSqlDatabase &db, const Attempt &attempt, qint64 *id, QString *reason);

// Questions asked and answered right, by objective, in one attempt or in every attempt of
// an exam; right means the choices equal the key frozen with the attempt.
DatabaseError countByObjective(const Location &where, qint64 attempt, QList<ObjectiveCount> *counts);
DatabaseError countByObjectiveOfExam(const Location &where, int exam, QList<ObjectiveCount> *counts);

// Every attempt and its items gone, in one transaction. Sessions stay.
DatabaseError clearHistory(const Location &where);

// For a newer bank that replaces the candidate's file: copies every attempt of `from` with
// its items into `to`, in one transaction, under new IDs and with its UUID (one that an old
// file lacks derived as legacyAttemptUuid does). An attempt `to` holds already (same exam,
// start and candidate, or the same UUID) is not copied again; nor are the statements
// `from` sent already to the learning record store (the rest come along to wait in `to`'s
// outbox). Practice's records go with them (cards.h: carryOverPractice); `cards`, when
// given, counts the cards carried. `from` is only read; a `from` without attempts copies
// none. On failure `to` is unchanged.
DatabaseError carryOverAttempts(const Location &from, const Location &to, int *copied, int *cards = nullptr);

} // namespace store

} // namespace vextor
