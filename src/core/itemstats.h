#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "attemptresult.h"

// Item analysis of pooled attempts: how each question of an exam works (facility,
// discrimination, which answers were chosen) and how the exam works as a whole (spread of
// the scores, internal consistency). The definitions are the classical ones the best-known
// open quiz statistics use; docs/item-analysis.md writes each one down. Plain arithmetic:
// the attempts come from the store or from statements.

namespace vextor {

// A figure that cannot be computed from the attempts at hand (too few of them, or every
// attempt scored the same) has no value; reports show it as "n/a", never as 0.
using Figure = std::optional<double>;

// Whether a question needs a look, from its discrimination index: negative (the stronger
// candidates do worse on it: a wrong key or a trick) is very likely, below 30 likely,
// below 50 unlikely, from 50 on very unlikely. Unknown where the index is n/a.
enum class NeedsChecking { Unknown, VeryLikely, Likely, Unlikely, VeryUnlikely };
inline constexpr double CheckBelow = 30.0;
inline constexpr double FineFrom = 50.0;
NeedsChecking needsChecking(const Figure &discrimination);
// "Very likely", "Likely", "Unlikely", "Very unlikely" or "n/a".
QString needsCheckingText(NeedsChecking check);

struct QuestionStats
{
    int sourceExam = 0;
    qint64 question = 0;
    QString objective;
    QString text;              // as the newest attempt that knew it had it
    QStringList answerTexts;
    int answers = 4;
    int correct = 0;           // the key of the newest attempt (bits 0 to 5)
    int attempts = 0;          // attempts that asked it
    Figure facility;           // per cent answered right
    Figure sd;                 // of the question's mark, per cent
    Figure discrimination;     // per cent
    Figure efficiency;         // discriminative efficiency, per cent
    QList<int> chosen;         // how many attempts ticked answer 1, 2, ... (one count per answer)
    int blank = 0;             // attempts that ticked none
    NeedsChecking check = NeedsChecking::Unknown;

    bool flagged() const { return check == NeedsChecking::VeryLikely || check == NeedsChecking::Likely; }
};

struct ObjectiveStats
{
    QString objective;         // empty: questions that name none
    int questions = 0;
    int responses = 0;         // answers given to its questions, over every attempt
    int right = 0;
    Figure facility;           // per cent
    int flagged = 0;           // its questions that need checking
};

// One exam of one edition, over every attempt of it.
struct TestStats
{
    QString edition;
    int exam = 0;
    int attempts = 0;
    int items = 0;             // the test's items: its questions, or its places where draws differ
    bool itemsArePlaces = false;
    // Scores in per cent of the questions asked.
    Figure mean;
    Figure median;
    Figure sd;
    Figure skewness;
    Figure kurtosis;
    Figure cic;                // coefficient of internal consistency, per cent
    Figure errorRatio;         // per cent
    Figure standardError;      // per cent, as the scores
    QList<QuestionStats> questions;    // by source exam, then ID
    QList<ObjectiveStats> objectives;  // in objective order

    int flaggedCount() const;
};

struct ItemAnalysis
{
    QList<TestStats> tests;    // by edition, then exam
    int attempts = 0;          // counted, each once
    int duplicates = 0;        // attempts met again (same UUID) and left out
};

// Pools `attempts`: each attempt once by its UUID (the first met is kept), grouped into
// tests by edition and exam.
ItemAnalysis analyseAttempts(const QList<AttemptResult> &attempts);

} // namespace vextor
