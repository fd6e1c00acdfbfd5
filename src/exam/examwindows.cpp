/*
 * Registers four exam windows with the application's window list, each under its name, with a
 * factory that builds a new instance for the Application given.
 */
#include "examwindows.h"

#include "application.h"
#include "dialog.h"
#include "form211.h"
#include "form5.h"
#include "frmsplash.h"

void registerExamWindows(Application &app)
{
    Windows &windows = app.windows();
    windows.add(QStringLiteral("frmSplash"), [](Application &a) { return new frmSplash(a); });
    windows.add(QStringLiteral("Dialog"), [](Application &a) { return new Dialog(a); });
    windows.add(QStringLiteral("Form211"), [](Application &a) { return new Form211(a); });
    windows.add(QStringLiteral("Form5"), [](Application &a) { return new Form5(a); });
}
