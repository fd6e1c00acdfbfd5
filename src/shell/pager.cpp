/*
 * Moves a view's current row one step and adds the number of rows moved, as the view reports it,
 * to the counter.
 */
#include "pager.h"

#include "dataview.h"

namespace vextor {

void pageStep(DataView *view, int direction, int *counter, const std::function<void()> &shown)
{
    if (!view || view->recordCount() == 0)
        return;
    const int moved = view->step(direction);
    if (counter)
        *counter += moved;
    if (shown)
        shown();
}

} // namespace vextor
