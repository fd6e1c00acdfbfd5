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
QString whenText(const QDateTime &utc);      // local date and time, the system's short forms
QString scoreText(int score);                // "695/1000"
QString resultText(bool passed);             // "Passed" or "Not passed"
QString endedByText(const QString &endedBy); // "End Exam" or "Time up"
QString domainName(int domain);              // "Domain 3"
// Written beside a weak share, so that it does not rest on colour: "below 70 %".
QString weakText();

// The columns of an attempt, in the window's and the report's order.
QStringList attemptHeaders();
QStringList attemptCells(const store::Attempt &attempt);

// The columns of a result: key or domain, title, right, asked, share, note.
QStringList resultHeaders(bool domains);
QStringList resultCells(const Result &result, bool domain);

// What a set of results is about: one attempt, or every attempt of an exam.
QString attemptScope(const store::Attempt &attempt);
QString examScope(int exam, int attempts);

} // namespace history

} // namespace vextor
