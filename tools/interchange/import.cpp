// vextor-import --from gift|aiken|moodle-xml|qti [--skip-unsupported] [--name TEXT] --out DIR INPUT...
//
// Turns question files of other formats into Vextor banks in the format of data/README.md:
// DIR/<name>.yaml with the questions of four answers, DIR/<name>-pool.yaml with those of
// two, three, five or six (the practice pool), and the exhibits their questions show under
// DIR/exhibits/, for the exam maker to read and edit before building. Every question that
// does not fit is listed as "file:line: refused: ..."; without --skip-unsupported nothing
// is written then. Broken or unsafe input is listed too and never written. The questions
// are written as they are read, under temporary names, and put in place at the end; names
// inside the inputs never choose where a file goes.
#include "bankfolder.h"
#include "toolmessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace vextor {

using namespace interchange;

namespace {

int fail(const QString &message)
{
    return tool::fail(QStringLiteral("vextor-import"), message);
}

} // namespace

} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Turns question files of other formats into a Vextor bank."));
    parser.addHelpOption();
    const QCommandLineOption fromOption(QStringLiteral("from"),
                                        QStringLiteral("The format of the inputs: gift, aiken, moodle-xml or qti."),
                                        QStringLiteral("FORMAT"));
    const QCommandLineOption skipOption(QStringLiteral("skip-unsupported"),
                                        QStringLiteral("Write the questions that fit even when others are refused."));
    const QCommandLineOption nameOption(
        QStringLiteral("name"),
        QStringLiteral("The bank's name: its file DIR/<name>.yaml, and its test name where the inputs give none."),
        QStringLiteral("TEXT"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The folder to write the bank to."),
                                       QStringLiteral("DIR"));
    parser.addOptions({fromOption, skipOption, nameOption, outOption});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The files to import."),
                                 QStringLiteral("INPUT..."));
    parser.process(app);

    const std::optional<Format> format = formatNamed(parser.value(fromOption));
    const QStringList inputs = parser.positionalArguments();
    if (!format || !parser.isSet(outOption) || inputs.isEmpty())
        return fail(QStringLiteral("usage: vextor-import --from gift|aiken|moodle-xml|qti [--skip-unsupported] "
                                   "[--name TEXT] --out DIR INPUT..."));
    const QString out = parser.value(outOption);

    const QString name = parser.isSet(nameOption) ? parser.value(nameOption).simplified()
                                                  : QFileInfo(inputs.first()).completeBaseName();
    const QString fileName = safeFileName(name, QStringLiteral("bank"));
    Assembler assembler(QDir(out).filePath(QStringLiteral("exhibits")));
    BankFolderWriter writer(out, fileName + QStringLiteral(".yaml"), fileName + QStringLiteral("-pool.yaml"));

    QTextStream err(stderr);
    int errors = 0;
    int refused = 0;
    QString writeError;
    const auto report = [&](const Problem &problem) {
        err << problem.text() << Qt::endl;
        errors += problem.kind == Problem::Error;
        refused += problem.kind == Problem::Refused;
    };
    // Each question is written as it comes, while the import can still be written at all.
    const auto take = [&](Question &&question) {
        Assembler::Entry entry;
        Problem problem;
        if (!assembler.add(question, &entry, &problem))
            report(problem);
        else if (errors == 0 && (refused == 0 || parser.isSet(skipOption)) && writeError.isEmpty())
            writer.add(entry, &writeError);
    };
    QString title;
    for (const QString &input : inputs) {
        QByteArray data;
        QString reason;
        if (!readInputFile(input, &data, &reason)) {
            report({Problem::Error, input, 0, reason});
            continue;
        }
        const Source source = read(*format, data, input, folderLookup(QFileInfo(input).absolutePath()), {take, report});
        if (title.isEmpty())
            title = source.title;
    }

    if (errors > 0)
        return fail(QStringLiteral("nothing written: the input has %1 error(s)").arg(errors));
    if (refused > 0 && !parser.isSet(skipOption))
        return fail(QStringLiteral("nothing written: %1 question(s) refused; --skip-unsupported writes the others")
                        .arg(refused));
    if (!writeError.isEmpty())
        return fail(QStringLiteral("nothing written: ") + writeError);
    if (assembler.bankCount() + assembler.poolCount() == 0)
        return fail(QStringLiteral("nothing written: no question to import"));

    bank::TestInformation information;
    information.testName = title.isEmpty() ? name : title;
    QStringList files;
    for (const QString &input : inputs)
        files.append(QFileInfo(input).fileName());
    information.testDescription = QStringLiteral("Imported from %1.").arg(files.join(QStringLiteral(", ")));
    information.numberOfQuestions = QString::number(assembler.bankCount());
    QStringList notes;
    QString error;
    if (!writer.commit(information, &notes, &error))
        return fail(QStringLiteral("nothing written: ") + error);

    QTextStream summary(stdout);
    for (const QString &note : std::as_const(notes))
        summary << note << Qt::endl;
    if (assembler.bankCount() > 0)
        summary << QStringLiteral("%1: %2 question(s) of four answers").arg(writer.bankPath()).arg(assembler.bankCount())
                << Qt::endl;
    if (assembler.poolCount() > 0)
        summary << QStringLiteral("%1: %2 practice pool question(s) of two, three, five or six answers")
                       .arg(writer.poolPath())
                       .arg(assembler.poolCount())
                << Qt::endl;
    summary << QStringLiteral("%1 exhibit file(s)%2")
                   .arg(assembler.exhibitCount())
                   .arg(refused ? QStringLiteral(", %1 question(s) refused").arg(refused) : QString())
            << Qt::endl;
    return 0;
}
