#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "attempts.h"
#include "objectives.h"

namespace vextor {

// How the history window and its printed report write an attempt and a result: the same
// words in both.
namespace history {

QString examName(int exam);                  // "Exam #2"; "Blueprint mock" for practice's mock exam
// Local date and time with a four-digit year and seconds, so that two attempts ended in
// one minute read apart whatever the locale: "2026-03-02 10:15:07".
QString whenText(const QDateTime &time);
QString scoreText(int score);                // "695/1000"
QString resultText(bool passed);             // "Passed" or "Not passed"
QString endedByText(const QString &endedBy); // "End Exam" or "Time up"
QString attemptCount(qsizetype attempts);    // "1 attempt", "3 attempts"
// Written beside a weak share, so that it does not rest on colour: "below 70 %".
QString weakText();

// The columns of an attempt, in the window's and the report's order.
QStringList attemptHeaders();
QStringList attemptCells(const store::Attempt &attempt);

// The columns of a result: domain or objective, its title, right, asked, share, note.
QStringList resultHeaders(bool domains);
QStringList resultCells(const Result &result);

// What a set of results is about, as the start of a sentence: one attempt (saying so when
// the time ran out), or every attempt of an exam.
QString attemptScope(const store::Attempt &attempt);
QString examScope(int exam, int attempts);

// The question Clear History asks before it clears anything.
QString clearQuestion(qsizetype attempts);
// What Export says it wrote: the attempts to one file, their answers to the other.
QString exportedText(qsizetype attempts, const QString &attemptsFile, const QString &itemsFile);

} // namespace history

} // namespace vextor
