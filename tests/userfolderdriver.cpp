// One launch's set-up of a candidate's folder, for the test of launches at the same time.
// Prints each notice, or the error, on stdout; exits 0 when the folder is ready.
//
// Usage: vextor-userfolderdriver SHIPPED-FOLDER DATABASE-FILE FOLDER

#include "userfolder.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vextor;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s SHIPPED-FOLDER DATABASE-FILE FOLDER\n", argv[0]);
        return 2;
    }
    UserFolder folder(args.at(1), args.at(2), args.at(3));
    folder.setToday([] { return QDate(2026, 12, 13); });
    const bool ready = folder.prepare();
    for (const QString &notice : folder.notices())
        std::printf("notice %s\n", qPrintable(notice));
    if (!ready)
        std::printf("error %s\n", qPrintable(folder.error()));
    return ready ? 0 : 1;
}
