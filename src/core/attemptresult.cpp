/*
 * Derives attempt UUIDs, new or name-based for older attempts, and decodes answer bit masks into
 * answer numbers.
 */
#include "attemptresult.h"

#include <QUuid>

namespace vextor {

namespace {

// The namespace of the UUIDs derived for attempts recorded before attempts had one.
const QUuid LegacyAttempts = QUuid(QStringLiteral("{6f0e6d52-2c4b-5a43-9f1e-58b0c0a7d3e1}"));

} // namespace

QString legacyAttemptUuid(const QString &edition, int exam, const QDateTime &startedUtc, const QString &candidate)
{
    // Edition, exam, start time in UTC with milliseconds and candidate, joined by newlines. The
    // same attempt always gives the same name and so the same version 5 UUID.
    const QString name = QStringLiteral("%1\n%2\n%3\n%4")
                             .arg(edition)
                             .arg(exam)
                             .arg(startedUtc.toUTC().toString(Qt::ISODateWithMs), candidate);
    return QUuid::createUuidV5(LegacyAttempts, name).toString(QUuid::WithoutBraces);
}

QString newAttemptUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<int> answerNumbers(int bits)
{
    QList<int> numbers;
    // Only bits 0 to 5 are read. 0b1000001 gives {1}: bit 6 is ignored.
    for (int n = 0; n < 6; ++n) {
        if (bits & (1 << n))
            numbers.append(n + 1);
    }
    return numbers;
}

} // namespace vextor
