#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vextor {

// How an exam ended, as an attempt records it: by End Exam or by the countdown.
inline const QString EndedByButton = QStringLiteral("end");
inline const QString EndedByTime = QStringLiteral("time");

// The exam in progress, from its draw until the score sheet's Exit. The exam window
// keeps it up to date and the store mirrors it in the database (tblSession), so that an
// exam the program did not live to end can be continued where it stood. The score sheet
// records the attempt from it.
struct ExamSession
{
    int exam = 0;              // the exam's tables (1 to 3); 0: no exam in progress
    QString candidate;
    QDateTime startedUtc;
    qint64 secondsUsed = 0;    // seconds of countdown run
    int question = 1;          // the question on screen when last saved, counted from 1
    QList<qint64> order;       // the drawn IDs, in the order the exam shows them
    bool scored = false;       // the score sheet has recorded it
    QString endedBy;           // how the exam window ended it: EndedByButton or EndedByTime

    bool isOpen() const { return exam != 0; }
};

} // namespace vextor
