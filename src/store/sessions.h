#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "database.h"
#include "session.h"
#include "tables.h"

namespace vextor {

// The session of the exam in progress (tblSession, its question order in tblSessionOrder),
// kept beside the exams so that an exam cut off by a crash or a power cut can be continued.
// The tables are created where missing, so a file built before them keeps working; a step
// that only reads finds a missing table empty.
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError
// naming the file, its folder and the engine's reason; an error means nothing changed.
namespace store {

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

// On an open connection, inside the caller's transaction (recordAttempt): whether the
// session of `exam` is scored, and marking it scored.
bool isScored(QSqlDatabase &db, int exam, bool *scored, QString *reason);
bool markScored(QSqlDatabase &db, int exam, QString *reason);

} // namespace store

} // namespace vextor
