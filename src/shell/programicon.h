#pragma once

#include <QIcon>

namespace vextor {

// The program's icon: the drawing in packaging/icons/vextor.svg, rendered at build time at
// the sizes of the desktop's icon theme (16 to 256 px) into the resources as PNG, which
// needs no image plugin.
QIcon programIcon();

// Makes it the icon of every window of the program. Call once, after the QApplication
// exists; windows that set no icon of their own show it.
void installProgramIcon();

} // namespace vextor
