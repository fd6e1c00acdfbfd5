#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "cards.h"
#include "database.h"
#include "practicequestion.h"

namespace vextor {

// What a practice session writes as it goes: the row that lets a session killed mid-way be
// continued (tblPracticeSession, one row: there is one practice window), each answer with
// its review and card, and the blueprint mock's attempt. The session's model
// (src/practice) decides what the row's texts hold; the store keeps them as they are.
//
// Each step opens the file for itself and returns a DatabaseError naming the file, its
// folder and the engine's reason; an error means nothing changed.
namespace store {

// Whether practice can write to the file: not opened read-only, the file and its folder
// (SQLite writes its journal beside the file) writable, and the engine willing to start a
// write. Nothing is written to find out.
DatabaseError probeWritable(const Location &where, bool *writable);

struct PracticeSessionRow
{
    QString source;       // the set-up's source, as the model names it
    QString setup;        // the rest of the set-up, as the model writes it
    QString questions;    // the questions and their answer order, as the model writes them
    QString answers;      // ticks, checks, unsure marks and seconds so far
    int position = 1;
    qint64 secondsUsed = 0;
    QDateTime startedUtc;
};

// The interrupted session, if any (`found` false: none, or no table yet).
DatabaseError readPracticeSession(const Location &where, bool *found, PracticeSessionRow *row);
// Replaces the session's row. The second form runs on a connection the session keeps open
// (as a data view keeps its own), and returns false with the engine's reason.
DatabaseError writePracticeSession(const Location &where, const PracticeSessionRow &row);
bool writePracticeSession(QSqlDatabase &db, const PracticeSessionRow &row, QString *reason);
DatabaseError deletePracticeSession(const Location &where);

// An answer graded: its review, the card's next state (into `after`) and, when given, the
// session's row, in one transaction.
DatabaseError recordPracticeAnswer(const Location &where, const ReviewInput &review,
                                   const PracticeSessionRow *progress, fsrs::Card *after);
bool recordPracticeAnswer(QSqlDatabase &db, const ReviewInput &review, const PracticeSessionRow *progress,
                          fsrs::Card *after, QString *reason);

// A blueprint mock as an attempt of its own kind (exam BlueprintMockExam): the attempt, an
// item per question with the exam its question comes from, a review per answered item,
// and the session's row gone, in one transaction. The attempt's ID comes back in `id`.
struct MockItem
{
    QuestionRef ref;
    QByteArray contentHash;
    QString objective;
    int chosen = 0;   // bits, answer n as bit n - 1
    int correct = 0;
    bool unsure = false;  // right but unsure: Hard
    int seconds = -1;
};
struct MockAttempt
{
    QString edition;
    QString candidate;
    QDateTime startedUtc;
    QDateTime endedUtc;
    QString endedBy;  // EndedByButton or EndedByTime
    qint64 secondsUsed = 0;
    int wrong = 0;
    int score = 0;
    bool passed = false;
    QList<MockItem> items;
};
DatabaseError recordMockAttempt(const Location &where, const MockAttempt &attempt, qint64 *id);

} // namespace store

} // namespace vextor
