// vextor, vextorlite: start the installed program of their edition in the candidate's own
// folder, set up first by UserFolder. Each is built from this file with the edition's
// constants: VEXTOR_EDITION_FULL or VEXTOR_EDITION_DEMO, VEXTOR_LAUNCHER (its own name, also
// the folder's and the icon's), VEXTOR_PROGRAM (the program's installed path), VEXTOR_SHIPPED
// (the folder of the shipped database file and exhibits) and VEXTOR_ICON (the installed icon).

#include "userfolder.h"

#include "editionprofile.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace vextor {
namespace {

#if defined(VEXTOR_EDITION_DEMO)
const EditionProfile &edition() { return demoEdition(); }
#else
const EditionProfile &edition() { return fullEdition(); }
#endif

// A message box only where one can be seen: under a display, and not on a platform that
// draws nothing on screen.
bool canShowWindows()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void tell(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", VEXTOR_LAUNCHER, qPrintable(text));
}

int fail(int argc, char *argv[], const QString &text)
{
    tell(text);
    if (canShowWindows()) {
        QApplication app(argc, argv);
        // The program's icon as the package installs it, also where no icon theme is set.
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VEXTOR_LAUNCHER), QIcon(QStringLiteral(VEXTOR_ICON))));
        QMessageBox::critical(nullptr, edition().programTitle, text);
    }
    return 1;
}

} // namespace
} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    const QString folder = UserFolder::defaultLocation(QStringLiteral(VEXTOR_LAUNCHER));
    UserFolder setup(QStringLiteral(VEXTOR_SHIPPED), edition().databaseFile, folder);
    if (!setup.prepare())
        return fail(argc, argv, setup.error());
    for (const QString &notice : setup.notices())
        tell(notice);

    // The program looks for its database file in the folder it starts in.
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        return fail(argc, argv,
                    QStringLiteral("The folder %1 cannot be entered: %2.")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    char program[] = VEXTOR_PROGRAM;
    argv[0] = program;
    ::execv(program, argv);
    return fail(argc, argv,
                QStringLiteral("The program %1 cannot be started: %2.")
                    .arg(QString::fromLatin1(program), QString::fromLocal8Bit(std::strerror(errno))));
}
