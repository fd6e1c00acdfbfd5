#include "registration.h"

#include "application.h"
#include "focusstyle.h"
#include "keyringsecrets.h"
#include "lrssender.h"
#include "programicon.h"
#include "startupprobe.h"
#include "sysinfo.h"
#include "ui.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace vextor {
namespace {

#if defined(VEXTOR_EDITION_DEMO)
const EditionProfile &edition() { return demoEdition(); }
#else
const EditionProfile &edition() { return fullEdition(); }
#endif

} // namespace
} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    const EditionProfile &profile = edition();
    QApplication::setApplicationName(profile.programTitle);
    QApplication::setApplicationVersion(profile.programVersion);
    // Windows are hidden, not closed, when another takes their place; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installFontSubstitutions();
    installFocusStyle();
    installProgramIcon();

    Application::Seams seams = Application::Seams::production();
    seams.keyStore = makeSystemKeyStore();
    seams.secrets = std::make_unique<KeyringSecrets>();
    // The database file and its exhibits are in the folder the program starts in.
    Application app(profile, QDir::currentPath(), std::move(seams));
    registerWindows(app);
    QObject::connect(&app, &Application::ended, &qapp, &QCoreApplication::quit);

    // Results wait in the database file; the sender takes them to the learning record store
    // in the background, from now on and whenever one is recorded.
    LrsSender sender(app);
    QTimer::singleShot(0, &sender, &LrsSender::poll);

    startupprobe::armFromEnvironment(qapp);
    app.start();
    return qapp.exec();
}
