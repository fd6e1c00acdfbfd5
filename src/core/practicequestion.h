#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

// A question as practice knows it, wherever it comes from: one of the exams' key tables or
// the practice pool. Plain data, no SQL.

namespace vextor {

// The identity of a question everywhere practice keeps something about it (cards, reviews,
// flags, attempt items): the table it comes from and its ID there. `exam` is 1 to 3 for the
// exams' key tables and store::PoolExam for the practice pool.
struct QuestionRef
{
    int exam = 0;
    qint64 id = 0;

    bool isValid() const { return exam != 0; }
    friend bool operator==(const QuestionRef &a, const QuestionRef &b) { return a.exam == b.exam && a.id == b.id; }
    friend bool operator!=(const QuestionRef &a, const QuestionRef &b) { return !(a == b); }
    friend bool operator<(const QuestionRef &a, const QuestionRef &b)
    {
        return a.exam != b.exam ? a.exam < b.exam : a.id < b.id;
    }
};

inline size_t qHash(const QuestionRef &ref, size_t seed = 0)
{
    return qHashMulti(seed, ref.exam, ref.id);
}

// Answers as bits: answer n (from 1) is bit n - 1. Up to six answers.
inline constexpr int MaxAnswers = 6;
constexpr int answerBit(int answer) { return 1 << (answer - 1); }
int answerCount(int bits);

struct PracticeQuestion
{
    QuestionRef ref;
    QString objective;   // "N.M"; empty where the file names none
    int domain = 0;      // 0: not known
    QString difficulty;  // easy, medium or hard; empty: not known
    QString text;
    QStringList answers; // two to six
    int key = 0;         // the correct answers as bits
    QString explanation;
    QString exhibit;     // diagram1; empty: none

    // A hash of the text, the answers and the key: a card whose question no longer has it
    // starts afresh.
    QByteArray contentHash() const;
};

// The hash contentHash() gives, from its parts.
QByteArray contentHash(const QString &text, const QStringList &answers, int key);

} // namespace vextor
