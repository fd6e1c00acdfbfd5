#pragma once

#include <functional>

namespace vextor {

class DataView;

// Previous (-1) or Next (+1) of a question window: the current row of `view` one back or
// one on, taken back at either end. `counter`, the question number the window shows when
// it has one, follows the row on screen; then `shown` runs, at an end too, for what follows
// the row (the number, the exhibit control). Without a view or without rows nothing
// happens.
void pageStep(DataView *view, int direction, int *counter, const std::function<void()> &shown);

} // namespace vextor
