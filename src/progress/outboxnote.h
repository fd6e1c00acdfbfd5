#pragma once

#include <QString>

#include "lrsclient.h"
#include "outbox.h"

namespace vextor {

// What the history window says of the results for the learning record store: how many
// wait, how many it refused, and the last error; empty where no record store is set and
// nothing waits.
QString outboxNote(const store::OutboxStatus &status, const lrs::Settings &settings);

} // namespace vextor
