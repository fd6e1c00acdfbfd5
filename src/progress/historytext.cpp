#include "historytext.h"

#include <QLocale>

#include "clock.h"
#include "session.h"
#include "tables.h"

namespace vextor {

namespace history {

QString examName(int exam)
{
    return exam == store::BlueprintMockExam ? QStringLiteral("Blueprint mock") : QStringLiteral("Exam #%1").arg(exam);
}

QString whenText(const QDateTime &utc)
{
    return QLocale().toString(utc.toLocalTime(), QLocale::ShortFormat);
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
    return endedBy == EndedByTime ? QStringLiteral("Time up") : QStringLiteral("End Exam");
}

QString domainName(int domain)
{
    return domain > 0 ? QStringLiteral("Domain %1").arg(domain) : QStringLiteral("No domain");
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
    return {whenText(attempt.endedUtc), attempt.candidate,       examName(attempt.exam),
            scoreText(attempt.score),   resultText(attempt.passed), FormatClock(attempt.secondsUsed),
            endedByText(attempt.endedBy)};
}

QStringList resultHeaders(bool domains)
{
    return {domains ? QStringLiteral("Domain") : QStringLiteral("Objective"),
            domains ? QString() : QStringLiteral("Title"),
            QStringLiteral("Right"),
            QStringLiteral("Asked"),
            QStringLiteral("Share"),
            QString()};
}

QStringList resultCells(const Result &result, bool domain)
{
    return {domain ? domainName(result.domain) : result.key,
            domain ? QString() : result.title,
            QString::number(result.right),
            QString::number(result.asked),
            shareText(result.right, result.asked),
            result.weak() ? weakText() : QString()};
}

QString attemptScope(const store::Attempt &attempt)
{
    return QStringLiteral("%1 on %2, %3, %4").arg(examName(attempt.exam), whenText(attempt.endedUtc),
                                                  attempt.candidate.isEmpty() ? QStringLiteral("no name")
                                                                              : attempt.candidate,
                                                  scoreText(attempt.score));
}

QString examScope(int exam, int attempts)
{
    return attempts == 1 ? QStringLiteral("the one attempt of %1").arg(examName(exam))
                         : QStringLiteral("all %1 attempts of %2").arg(attempts).arg(examName(exam));
}

} // namespace history

} // namespace vextor
