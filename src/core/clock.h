#pragma once

#include <QString>

namespace vextor {

// A count of seconds as HH:MM:SS, two digits at least each. Hours widen beyond 99
// instead of wrapping; a negative count shows as 00:00:00.
QString FormatClock(qint64 seconds);

} // namespace vextor
