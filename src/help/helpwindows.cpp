/*
 * Registers a factory for each help page and for the About box under its window name, so that the
 * application's window list can build each one from that name.
 */
#include "helpwindows.h"

#include "frmabout.h"
#include "helppages.h"

#include "application.h"

void registerHelpWindows(Application &app)
{
    // Both editions have every help page and the About box.
    Windows &windows = app.windows();
    windows.add(QStringLiteral("Form31"), [](Application &a) { return new Form31(a); });
    windows.add(QStringLiteral("Form32"), [](Application &a) { return new Form32(a); });
    windows.add(QStringLiteral("Form33"), [](Application &a) { return new Form33(a); });
    windows.add(QStringLiteral("Form34"), [](Application &a) { return new Form34(a); });
    windows.add(QStringLiteral("frmAbout"), [](Application &a) { return new frmAbout(a); });
}
