/*
 * Turns attempts, results and counts into the words that the history window and its printed report
 * share, so that a table cell, a scope line or a question reads the same in both. Each function
 * only builds text from its arguments and keeps no state.
 */
#include "historytext.h"

#include "clock.h"
#include "session.h"
#include "tables.h"

namespace vextor {

namespace history {

QString examName(int exam)
{
    // Only the mock exam's number, store::BlueprintMockExam, gets a name; any other number is
    // shown as it is, so 2 gives "Exam #2".
    return exam == store::BlueprintMockExam ? QStringLiteral("Blueprint mock") : QStringLiteral("Exam #%1").arg(exam);
}

QString whenText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString scoreText(int score)
{
    return QStringLiteral("%1/1000").arg(score);
}

QString resultText(bool passed)
{
    return passed ? QStringLiteral("Passed") : QStringLiteral("Not passed");
}

QString endedByText(const QString &endedBy)
{
    // Any value other than EndedByTime reads "End Exam", including an empty one.
    return endedBy == EndedByTime ? QStringLiteral("Time up") : QStringLiteral("End Exam");
}

QString attemptCount(qsizetype attempts)
{
    // Only exactly one takes the singular: 0 gives "0 attempts", 1 gives "1 attempt", 3 gives "3
    // attempts".
    return attempts == 1 ? QStringLiteral("1 attempt") : QStringLiteral("%1 attempts").arg(attempts);
}

QString weakText()
{
    return QStringLiteral("below %1 %").arg(WeakPercent);
}

QStringList attemptHeaders()
{
    return {QStringLiteral("Date and time"), QStringLiteral("Candidate"), QStringLiteral("Exam"),
            QStringLiteral("Score"),         QStringLiteral("Result"),    QStringLiteral("Time used"),
            QStringLiteral("Ended by")};
}

QStringList attemptCells(const store::Attempt &attempt)
{
    // The cells follow attemptHeaders() one for one: the time it ended, the candidate, the exam,
    // the score, the result, the time used as FormatClock writes it, and how it ended.
    return {whenText(attempt.endedUtc), attempt.candidate,       examName(attempt.exam),
            scoreText(attempt.score),   resultText(attempt.passed), FormatClock(attempt.secondsUsed),
            endedByText(attempt.endedBy)};
}

QStringList resultHeaders(bool domains)
{
    // The last column has no heading: it is the note that resultCells fills with weakText() for a
    // weak result and leaves empty otherwise.
    return {domains ? QStringLiteral("Domain") : QStringLiteral("Objective"),
            QStringLiteral("Title"),
            QStringLiteral("Right"),
            QStringLiteral("Asked"),
            QStringLiteral("Share"),
            QString()};
}

QStringList resultCells(const Result &result)
{
    return {result.key,
            result.title,
            QString::number(result.right),
            QString::number(result.asked),
            shareText(result.right, result.asked),
            result.weak() ? weakText() : QString()};
}

QString attemptScope(const store::Attempt &attempt)
{
    // Exam 2, no candidate name and a score of 695 give "Exam #2 on <when>, no name, 695/1000",
    // with ", the time ran out" added when the time ended it.
    QString scope = QStringLiteral("%1 on %2, %3, %4")
                        .arg(examName(attempt.exam), whenText(attempt.endedUtc),
                             attempt.candidate.isEmpty() ? QStringLiteral("no name") : attempt.candidate,
                             scoreText(attempt.score));
    // The score sheet does not say it; the history does.
    if (attempt.endedBy == EndedByTime)
        scope += QStringLiteral(", the time ran out");
    return scope;
}

QString examScope(int exam, int attempts)
{
    // One attempt is named as such, so the text never reads "All 1 attempts".
    return attempts == 1 ? QStringLiteral("The one attempt of %1").arg(examName(exam))
                         : QStringLiteral("All %1 attempts of %2").arg(attempts).arg(examName(exam));
}

QString exportedText(qsizetype attempts, const QString &attemptsFile, const QString &itemsFile)
{
    // The same split as attemptCount: one attempt reads "The attempt was written", any other count
    // "The N attempts were written".
    if (attempts == 1)
        return QStringLiteral("The attempt was written to \"%1\", its answers to \"%2\".").arg(attemptsFile, itemsFile);
    return QStringLiteral("The %1 attempts were written to \"%2\", their answers to \"%3\".")
        .arg(attempts)
        .arg(attemptsFile, itemsFile);
}

QString clearQuestion(qsizetype attempts)
{
    // The count comes from attemptCount, so one attempt reads "The 1 attempt recorded so far".
    return QStringLiteral("Clear the history of every exam? The %1 recorded so far cannot be brought back.")
        .arg(attemptCount(attempts));
}

} // namespace history

} // namespace vextor
