#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vextor {

// One finished attempt with its answers, as it leaves the seat (the results files, the
// statements for a learning record store) and as the item analysis reads it back. Plain
// values: the store fills them from a database file, the statement reader from statements.

// One question of an attempt. A question is known by the pair (source exam, ID): the exams'
// key tables are 1 to 3, the practice pool has its own number.
struct ResultItem
{
    int seq = 0;              // its place in the attempt, from 1
    int sourceExam = 0;
    qint64 question = 0;
    QString objective;        // "N.M"; empty where the file names none
    int chosen = 0;           // answers 1 to 6 as bits 0 to 5
    int correct = 0;          // the key frozen with the attempt, the same way
    int answers = 4;          // how many answers the question has (2 to 6)
    QString text;             // the question as the bank words it now; empty where unknown
    QStringList answerTexts;  // the same for its answers
    int seconds = -1;         // time spent on it; -1 where nobody measured it

    // Right is all or nothing: exactly the keyed answers, as the score counts it.
    bool right() const { return chosen == correct; }
};

struct AttemptResult
{
    QString uuid;        // lower case, without braces
    QString edition;     // "full" or "demo"
    int exam = 0;        // the exam number the attempt was recorded under
    QString candidate;   // the name typed at the start; stays on the seat
    QDateTime startedUtc;
    QDateTime endedUtc;
    QString endedBy;     // EndedByButton or EndedByTime
    qint64 secondsUsed = 0;
    int score = 0;       // out of MaxScore
    bool passed = false;
    QList<ResultItem> items;
};

// Every exam's score runs from 0 to this.
inline constexpr int MaxScore = 1000;

// The UUID of an attempt recorded before attempts had one. It follows from what makes an
// attempt the same one (the carry-over's test: exam, start and candidate, and the edition),
// so a file that cannot be written gives the same UUID every time it is read, and a file
// that stores it later stores that one.
QString legacyAttemptUuid(const QString &edition, int exam, const QDateTime &startedUtc, const QString &candidate);

// A new random UUID for an attempt being recorded.
QString newAttemptUuid();

// Bits 0 to 5 of `bits` as answer numbers, in order: 0b101 gives {1, 3}.
QList<int> answerNumbers(int bits);

} // namespace vextor
