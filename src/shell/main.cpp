/*
 * Starts the program: it creates the QApplication, takes the edition profile chosen at build time,
 * and installs the font substitutions and the icon. It then builds the Application with the
 * production seams and the system key store, registers the window groups, and quits the event loop
 * when the Application ends.
 */
#include "application.h"
#include "form1.h"
#include "programicon.h"
#include "startupprobe.h"
#include "ui.h"

#include "examwindows.h"
#include "helpwindows.h"
#include "resultswindows.h"
#include "reviewwindows.h"

#include <QApplication>

#if defined(VEXTOR_EDITION_DEMO)
// Building with VEXTOR_EDITION_DEMO defined gives the demo edition; otherwise the full one is
// used.
static const EditionProfile &edition() { return demoEdition(); }
#else
static const EditionProfile &edition() { return fullEdition(); }
#endif

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    const EditionProfile &profile = edition();
    QApplication::setApplicationName(profile.programTitle);
    QApplication::setApplicationVersion(profile.programVersion);
    // Windows are hidden, not closed, when another takes their place; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();
    installProgramIcon();

    Application::Seams seams = Application::Seams::production();
    seams.keyStore = makeSystemKeyStore();
    Application app(profile, std::move(seams));
    registerShellWindows(app);
    registerExamWindows(app);
    registerResultsWindows(app);
    registerReviewWindows(app);
    registerHelpWindows(app);
    QObject::connect(&app, &Application::ended, &qapp, &QCoreApplication::quit);

    startupprobe::armFromEnvironment(qapp);
    app.start();
    return qapp.exec();
}
