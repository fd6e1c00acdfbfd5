#pragma once

#include <QVariant>

class QWidget;

// Following the exhibit of the question on screen, and opening it in the viewer.

namespace vextor {

struct ProgramState;
class Window;

// After a move: ExhibitPath takes the current row's diagram1, and the window's exhibit
// control is shown when it names an exhibit, hidden otherwise.
void showExhibitControl(ProgramState &state, QWidget *control, const QVariant &diagram1);

// The click of an exhibit control on `caller`, whose current row has `diagram1`:
// ExhibitPath takes the value; when it names an exhibit the viewer opens, and in the
// full edition the caller is hidden while it is open. An image that cannot be read gives
// a message box naming the path and why; the viewer then stays closed and the caller
// shown. With `returnHere` the viewer's Return shows the caller again (a window beyond the
// program's own, which ExamCode cannot name); without, it returns as it always has.
void openExhibit(Window &caller, const QVariant &diagram1, bool returnHere = false);

} // namespace vextor
