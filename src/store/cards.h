#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "database.h"
#include "fsrs.h"
#include "practicequestion.h"

namespace vextor {

// What practice keeps in the candidate's file, beside the history: a card per question
// answered (its FSRS state and due date), a review per answer (practice's own and the mock
// exams'), the flags, the interrupted practice session and practice's settings (exam date,
// desired retention). The tables are created where missing, so a file built before them
// keeps working; a step that only reads finds a missing table empty.
//
// Days are UTC calendar days ('YYYY-MM-DD'), the days the scheduler counts in; times are
// UTC as querykit.h writes them.
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError naming
// the file, its folder and the engine's reason; an error means nothing changed. None of
// them writes the exams' tables, tblRandom or showans.
namespace store {

inline const QString CardTable = QStringLiteral("tblCard");
inline const QString ReviewTable = QStringLiteral("tblReview");
inline const QString FlagTable = QStringLiteral("tblFlag");
inline const QString PracticeSessionTable = QStringLiteral("tblPracticeSession");
inline const QString PracticeSettingsTable = QStringLiteral("tblPracticeSettings");
inline const QString ReviewTallyTable = QStringLiteral("tblReviewTally");

// Where a review comes from (tblReview.source).
inline const QString ReviewFromPractice = QStringLiteral("practice");
inline const QString ReviewFromAttempt = QStringLiteral("attempt");

// Creates practice's tables and indexes where missing, and brings tblAttemptItem up to
// date (its source_exam column, answers as bits 0 to 5).
bool createPracticeTables(QSqlDatabase &db, QString *reason);

// --- Settings ------------------------------------------------------------------------
struct PracticeSettings
{
    QDate examDate;  // null: none
    double retention = fsrs::DefaultRetention;
};
DatabaseError readPracticeSettings(const Location &where, PracticeSettings *settings);
bool readPracticeSettings(QSqlDatabase &db, PracticeSettings *settings, QString *reason);
// Null clears the exam date. The retention is clamped to the scheduler's range.
DatabaseError writeExamDate(const Location &where, const QDate &examDate);
DatabaseError writeRetention(const Location &where, double retention);

// --- Reviews ---------------------------------------------------------------------------
// One answer as a review: the question (its identity, content hash and objective), when,
// the grade and the seconds spent on it (-1: not measured).
struct ReviewInput
{
    QuestionRef ref;
    QByteArray contentHash;
    QString objective;
    QDateTime answeredUtc;
    fsrs::Grade grade = fsrs::Grade::Again;
    int seconds = -1;
};

// On an open connection, inside the caller's transaction: the review row and the card's
// next state (a card whose question has another content hash now starts afresh), under the
// file's settings. `attempt` names the attempt of a review from one (0: practice). The
// card's new state comes back in `after` when given.
bool writeReview(QSqlDatabase &db, const ReviewInput &review, const QString &source, qint64 attempt,
                 fsrs::Card *after, QString *reason);

// Inside recordAttempt's transaction: a review of every answered item of the attempt
// (wrong: Again; right: Good) at its end, from the question's key table.
bool writeAttemptReviews(QSqlDatabase &db, qint64 attempt, int exam, const QDateTime &endedUtc, QString *reason);

// --- Due and weakest ---------------------------------------------------------------------
struct DueCounts
{
    int dueToday = 0;      // cards due today or before
    QDate nextDue;         // the earliest due date after today; null: none
    int dueBeforeExam = 0; // cards due before the exam date (0 without one)
};
DatabaseError countDue(const Location &where, const QDate &today, const QDate &examDate, DueCounts *counts);

// The cards due today or before, most overdue first, at most `limit` (all: -1).
DatabaseError readDue(const Location &where, const QDate &today, int limit, QList<QuestionRef> *refs);

// The due dates of the questions named that have a card.
DatabaseError readDueDates(const Location &where, const QList<QuestionRef> &refs, QHash<QuestionRef, QDate> *due);

// How an objective stands over every answer recorded: the items of every attempt and the
// reviews of practice (a mock exam's reviews are its items already). Recent answers weigh
// more (see cards.cpp). Weakest first; objectives without an answer are not listed.
// Practice's reviews are counted by objective and UTC day as they are written
// (tblReviewTally), so that this reads one row per objective and day, however many
// reviews there are.
struct ObjectiveStanding
{
    QString objective;
    int asked = 0;
    int right = 0;
    double weightedShare = 0;  // the weighted share answered right, 0 to 1
};
DatabaseError readObjectiveStandings(const Location &where, const QDateTime &nowUtc,
                                     QList<ObjectiveStanding> *standings);

// --- Flags -------------------------------------------------------------------------------
// Flagged questions, oldest flag first.
DatabaseError readFlags(const Location &where, QList<QuestionRef> *refs);
DatabaseError writeFlag(const Location &where, const QuestionRef &ref, bool flagged, const QDateTime &nowUtc);

// --- Carry-over --------------------------------------------------------------------------
// Inside carryOverAttempts' transaction, with the old file attached as `old`: the cards
// whose question has the same content hash in the new file (with their reviews), the flags
// of questions the new file has, and the settings. Attempts must be copied first: a review
// from an attempt follows it to its new ID. `cards` counts the cards carried.
bool carryOverPractice(QSqlDatabase &db, int *cards, QString *reason);

// Counts practice's reviews into tblReviewTally afresh, from tblReview.
bool rebuildReviewTally(QSqlDatabase &db, QString *reason);

} // namespace store

} // namespace vextor
