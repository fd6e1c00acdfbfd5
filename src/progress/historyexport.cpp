/*
 * Writes the history export as two CSV files, the attempts to the chosen path and their answers
 * beside it, each through a QSaveFile so that a file is replaced only once all its content is
 * written.
 */
#include "historyexport.h"

#include "csv.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vextor {

namespace {

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    *error = QStringLiteral("The file \"%1\" could not be written: %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

} // namespace

QString itemsPath(const QString &path)
{
    const QFileInfo info(path);
    // A path without a suffix still gets one: "scores" gives "scores items.csv", and "a.b.txt"
    // gives "a.b items.txt", since the base name keeps every dot but the last.
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("csv") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1 items.%2").arg(info.completeBaseName(), suffix));
}

bool exportHistory(const QString &path, const QList<AttemptResult> &attempts, QString *error)
{
    // The items file is tried only once the attempts file is written; if it then fails, the
    // attempts file stays written and `error` names the items file.
    return writeFile(path, csv::attemptsTable(attempts), error)
        && writeFile(itemsPath(path), csv::itemsTable(attempts), error);
}

} // namespace vextor
