#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "database.h"
#include "objectives.h"
#include "session.h"

// What the database keeps of a candidate's progress, beside the exams: the session of the
// exam in progress (tblSession, its question order in tblSessionOrder), so that an exam cut
// off by a crash or a power cut can be continued, and every finished attempt with its
// answers and its frozen key (tblAttempt, tblAttemptItem). The tables are created where
// missing, so a file built before them keeps working and starts its history then; a step
// that only reads finds a missing table empty.
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError
// naming the file, its folder and the engine's reason; an error means nothing changed.
namespace store {

inline const QString SessionTable = QStringLiteral("tblSession");
inline const QString SessionOrderTable = QStringLiteral("tblSessionOrder");
inline const QString AttemptTable = QStringLiteral("tblAttempt");
inline const QString AttemptItemTable = QStringLiteral("tblAttemptItem");

// Creates the progress tables where missing.
bool createProgressTables(QSqlDatabase &db, QString *reason);

// ----- The session of an exam in progress

// A session of exam `exam` left by an earlier run, and how many questions of its order
// have a tick in the response table.
struct SessionFound
{
    bool found = false;
    ExamSession session;
    int answered = 0;
};
DatabaseError findSession(const Location &where, int exam, SessionFound *found);

// The exams left unfinished in the file (sessions not scored), in exam order; none when
// the file has no session table.
DatabaseError findUnfinishedExams(const Location &where, QList<int> *exams);

// The candidate does not continue it: every choice of the exam back to No (the reset
// statement) and the session gone, in one transaction.
DatabaseError discardSession(const Location &where, int exam);

// What a new exam of `exam` found before its draw and cleared: a session (scored, or one
// nobody continued) and questions with ticks. Ticks without a session come from a file an
// older build left mid-exam.
struct Leftovers
{
    bool session = false;
    int ticked = 0;  // questions with at least one tick
};
// Clears every tick of the exam and its session, in one transaction, when there is any;
// a file with neither is only read. `cleared` says what was found, also when clearing
// it failed.
DatabaseError clearLeftovers(const Location &where, int exam, Leftovers *cleared);

// After the draw: takes the drawn order from tblRandom into `session` and stores the
// session, replacing any of the same exam.
DatabaseError openSession(const Location &where, ExamSession *session);

// Continuing a session: tblRandom holds `order` again, numbered in that order, in one
// transaction.
DatabaseError restoreDraw(const Location &where, const QList<qint64> &order);

// Where an exam stands: seconds of countdown used and the question on screen.
struct SessionProgress
{
    int exam = 0;
    qint64 secondsUsed = 0;
    int question = 1;
};
// Updates the session of progress.exam unless it is scored.
DatabaseError saveProgress(const Location &where, const SessionProgress &progress);
bool saveProgress(QSqlDatabase &db, const SessionProgress &progress, QString *reason);

// A tick (as writeChoice in steps.h) and where the exam stands, in one transaction, on a
// data view's connection. False with `reason` when the tick was not written; nothing
// changed then. The tick does not wait on the session: `progressSaved` says whether that
// was kept too.
bool writeChoiceAndProgress(QSqlDatabase &db, int exam, int choice, const QVariant &id, bool checked,
                            const SessionProgress &progress, QString *reason, bool *progressSaved);

// The score sheet's Exit: the reset statement and the session gone, in one transaction.
DatabaseError closeExam(const Location &where, int exam);

// ----- Attempts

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
// the file has one; and the session marked scored. A session marked scored has its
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
};

struct AttemptItem
{
    int seq = 0;
    qint64 question = 0;
    int chosen = 0;   // answers 1 to 4 as bits 0 to 3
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

// Questions asked and answered right, by objective, in one attempt or in every attempt of
// an exam; right means the choices equal the key frozen with the attempt.
DatabaseError countByObjective(const Location &where, qint64 attempt, QList<ObjectiveCount> *counts);
DatabaseError countByObjectiveOfExam(const Location &where, int exam, QList<ObjectiveCount> *counts);

// Every attempt and its items gone, in one transaction. Sessions stay.
DatabaseError clearHistory(const Location &where);

// For a newer bank that replaces the candidate's file: copies every attempt of `from` with
// its items into `to`, in one transaction, under new IDs. An attempt `to` holds already
// (same exam, start and candidate) is not copied again. `from` is only read; a `from`
// without attempts copies none. On failure `to` is unchanged.
DatabaseError carryOverAttempts(const Location &from, const Location &to, int *copied);

} // namespace store
