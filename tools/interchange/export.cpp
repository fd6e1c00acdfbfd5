// vextor-export --to gift|moodle-xml --out FILE [--exhibits DIR] BANK.yaml
//
// Writes a Vextor bank (data/README.md) as one GIFT or Moodle XML file, each exhibit
// embedded in its question. Before FILE is written the output is read back with the
// importer's own reader and must give the same questions, answers, keys, explanations and
// exhibits; FILE is replaced only as a whole, and never when it is the bank or one of its
// exhibits.
#include "bankfolder.h"
#include "toolmessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <sys/stat.h>

namespace vextor {

using namespace interchange;

namespace {

using tool::fail;

// Local overload for single messages, prefixing each with the tool's name; calls with a list of
// errors go to tool::fail through the using declaration above.
int fail(const QString &message)
{
    return tool::fail(QStringLiteral("vextor-export"), message);
}

// True when `a` and `b` name one file (also through a link or another name of it).
bool sameFile(const QString &a, const QString &b)
{
    // Matches on device and inode, so a link or another spelling of the same path still counts as
    // one file; if either stat fails, as for an output that does not exist yet, the result is
    // false and nothing is refused.
    struct stat x;
    struct stat y;
    return stat(QFile::encodeName(a).constData(), &x) == 0 && stat(QFile::encodeName(b).constData(), &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace

} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a Vextor bank as a GIFT or Moodle XML file."));
    parser.addHelpOption();
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("The format: gift or moodle-xml."),
                                      QStringLiteral("FORMAT"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The file to write."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption exhibitsOption(
        QStringLiteral("exhibits"),
        QStringLiteral("The exhibits folder (default: \"exhibits\" beside the bank, else beside its folder)."),
        QStringLiteral("DIR"));
    parser.addOptions({toOption, outOption, exhibitsOption});
    parser.addPositionalArgument(QStringLiteral("BANK"), QStringLiteral("The bank to write out."),
                                 QStringLiteral("BANK.yaml"));
    parser.process(app);

    // Only GIFT and Moodle XML can be written, even where formatNamed knows other formats; any
    // other format, a missing --out, or anything but exactly one bank path gives the usage line.
    const std::optional<Format> format = formatNamed(parser.value(toOption));
    const QStringList args = parser.positionalArguments();
    if (!format || (*format != Format::Gift && *format != Format::MoodleXml) || !parser.isSet(outOption)
        || args.size() != 1)
        return fail(QStringLiteral("usage: vextor-export --to gift|moodle-xml --out FILE [--exhibits DIR] BANK.yaml"));
    const QString path = args.first();
    const QString output = parser.value(outOption);

    bank::Bank bank;
    QStringList errors;
    // Stops with every load error before the exhibits or the output are looked at.
    if (!bank::load(path, 0, &bank, &errors))
        return fail(errors);

    const QDir bankFolder = QFileInfo(path).absoluteDir();
    const QString beside = bankFolder.filePath(QStringLiteral("exhibits"));
    // --exhibits wins; otherwise "exhibits" beside the bank when that is a folder, else the one
    // beside the bank's folder (bank data/b.yaml without data/exhibits uses data/../exhibits).
    const QDir exhibitsFolder(parser.isSet(exhibitsOption) ? parser.value(exhibitsOption)
                              : QFileInfo(beside).isDir()  ? beside
                                                           : bankFolder.filePath(QStringLiteral("../exhibits")));
    // Checked before anything is read or written, so the bank itself can never be overwritten by
    // its own export.
    if (sameFile(output, path))
        return fail(output + QStringLiteral(": is the bank being written out; nothing written"));
    QMap<QString, QByteArray> exhibits;
    for (const bank::Question &question : std::as_const(bank.questions)) {
        // Runs for every question with an exhibit, also those whose exhibit was already read,
        // since it comes before the repeat skip.
        if (!question.exhibit.isEmpty() && sameFile(output, exhibitsFolder.filePath(question.exhibit)))
            return fail(output + QStringLiteral(": is the exhibit \"%1\" of the bank; nothing written").arg(question.exhibit));
        // Each exhibit name is read once; later questions naming it share the same bytes.
        if (question.exhibit.isEmpty() || exhibits.contains(question.exhibit))
            continue;
        QByteArray data;
        QString reason;
        // An SVG goes out as the importer would take it in: made safe.
        CheckedPicture picture;
        // When reading fails, picture keeps an empty type, so the read reason is reported;
        // otherwise checkPicture's reason is. Errors are collected and the loop goes on, so every
        // bad exhibit is listed at once.
        if (readInputFile(exhibitsFolder.filePath(question.exhibit), &data, &reason))
            picture = checkPicture(data);
        if (picture.type.isEmpty())
            errors.append(bank::at(path, question.exhibitLine, QStringLiteral("exhibit \"%1\" %2 (in %3)")
                                                                   .arg(question.exhibit,
                                                                        reason.isEmpty() ? picture.reason : reason,
                                                                        QDir::cleanPath(exhibitsFolder.absolutePath()))));
        exhibits.insert(question.exhibit, picture.data);
    }
    if (!errors.isEmpty())
        return fail(errors);

    // The whole output is built in memory; nothing touches the file until it has read back
    // correctly.
    const QByteArray written = *format == Format::Gift ? writeGift(bank, exhibits) : writeMoodleXml(bank, exhibits);
    // Read with the importer's own reader and a default FileLookup, since every exhibit is
    // embedded in the output.
    const Source back = read(*format, written, output, FileLookup());
    QStringList problems;
    for (const Problem &problem : back.problems)
        problems.append(problem.text());
    // No exhibits folder is given, so name suffixes only separate the read-back pictures from each
    // other; a repeated question text would appear in assembly.problems.
    const Assembly assembly = assemble({back}, bank.information, QString());
    QString difference;
    // Reader problems are reported in preference to the first question difference; either one
    // keeps the output from being written.
    if (!problems.isEmpty() || !assembly.problems.isEmpty()
        || !sameQuestions(bank, exhibits, assembly.bank, assembly.exhibits, &difference))
        return fail(QStringLiteral("nothing written: the output does not read back as the bank (%1)")
                        .arg(problems.isEmpty() ? difference : problems.join(QStringLiteral("; "))));

    // QSaveFile writes to a temporary file and replaces the output only on commit, so a failed
    // write leaves any old file as it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(written) != written.size() || !file.commit())
        return fail(output + QStringLiteral(": cannot write: ") + file.errorString());
    // Reports the number of questions in the loaded bank.
    QTextStream(stdout) << QStringLiteral("%1: %2 question(s)").arg(output).arg(bank.questions.size()) << Qt::endl;
    return 0;
}
