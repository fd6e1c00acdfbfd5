/*
 * Collects each PNG in the icon resource folder into one icon, one size per file, and sets it as
 * the application's window icon.
 */
#include "programicon.h"

#include <QApplication>
#include <QDir>

namespace vextor {

QIcon programIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/vextor/icons"), QStringLiteral("*.png"));
    for (const QFileInfo &file : sizes.entryInfoList(QDir::Files))
        icon.addFile(file.filePath());
    return icon;
}

void installProgramIcon()
{
    QApplication::setWindowIcon(programIcon());
}

} // namespace vextor
