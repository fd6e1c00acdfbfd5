// vextor-import --from gift|aiken|moodle-xml|qti [--skip-unsupported] [--name TEXT] --out DIR INPUT...
//
// Turns question files of other formats into one bank in the format of data/README.md:
// DIR/<name>.yaml and the exhibits its questions show under DIR/exhibits/, for the exam
// maker to read and edit before building. Every question that does not fit a Vextor
// question is listed as "file:line: refused: ..."; without --skip-unsupported nothing is
// written then. Broken or unsafe input is listed too and never written. The files are
// written under temporary names and renamed at the end; names inside the inputs never
// choose where a file goes.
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

    QList<Source> sources;
    QList<Problem> problems;
    QString title;
    for (const QString &input : inputs) {
        QByteArray data;
        QString reason;
        if (!readInputFile(input, &data, &reason)) {
            problems.append({Problem::Error, input, 0, reason});
            continue;
        }
        Source source = read(*format, data, input, folderLookup(QFileInfo(input).absolutePath()));
        problems += source.problems;
        if (title.isEmpty())
            title = source.title;
        sources.append(std::move(source));
    }

    const QString name = parser.isSet(nameOption) ? parser.value(nameOption).simplified()
                                                  : QFileInfo(inputs.first()).completeBaseName();
    bank::TestInformation information;
    information.testName = title.isEmpty() ? name : title;
    QStringList files;
    for (const QString &input : inputs)
        files.append(QFileInfo(input).fileName());
    information.testDescription = QStringLiteral("Imported from %1.").arg(files.join(QStringLiteral(", ")));
    const Assembly assembly = assemble(sources, information, QDir(out).filePath(QStringLiteral("exhibits")));
    problems += assembly.problems;

    QTextStream err(stderr);
    int errors = 0;
    int refused = 0;
    for (const Problem &problem : std::as_const(problems)) {
        err << problem.text() << Qt::endl;
        (problem.kind == Problem::Error ? errors : refused) += 1;
    }
    if (errors > 0)
        return fail(QStringLiteral("nothing written: the input has %1 error(s)").arg(errors));
    if (refused > 0 && !parser.isSet(skipOption))
        return fail(QStringLiteral("nothing written: %1 question(s) refused; --skip-unsupported writes the others")
                        .arg(refused));
    if (assembly.bank.questions.isEmpty())
        return fail(QStringLiteral("nothing written: no question to import"));

    const QByteArray yaml = bankYaml(assembly.bank);
    QString difference;
    if (!checkBankYaml(yaml, assembly.bank, &difference))
        return fail(QStringLiteral("nothing written: the bank does not read back as written (%1)").arg(difference));
    const QString bankName = safeFileName(name, QStringLiteral("bank")) + QStringLiteral(".yaml");
    QString error;
    if (!writeBankFolder(out, bankName, yaml, assembly.exhibits, &error))
        return fail(error);
    QTextStream(stdout) << QStringLiteral("%1: %2 question(s), %3 exhibit file(s)%4")
                               .arg(QDir(out).filePath(bankName))
                               .arg(assembly.bank.questions.size())
                               .arg(assembly.exhibits.size())
                               .arg(refused ? QStringLiteral(", %1 refused").arg(refused) : QString())
                        << Qt::endl;
    return 0;
}
