/*
 * Formats a count of seconds as a clock string.
 */
#include "clock.h"

namespace vextor {

QString FormatClock(qint64 seconds)
{
    seconds = qMax<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    // For 3725 seconds: hours 1, minutes 62 - 60 = 2, rest 3725 - 120 - 3600 = 5, giving 01:02:05.
    const qint64 minutes = seconds / 60 - 60 * hours;
    const qint64 rest = seconds - 60 * minutes - 3600 * hours;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace vextor
