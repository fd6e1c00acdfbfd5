// vextor-mkdb --count N [--exhibits DIR] [--fit WxH] OUTPUT SCHEMA SOURCE.yaml...
//
// Builds one question database file from the schema and the exam sources (format in
// data/README.md): source k fills the response table exam<k> (every choice No) and the
// key table exam<kk> (the key), and adds the k-th row of "Test Information". Only the
// exam tables of the sources given are created, with every table that is not an exam's.
// Each exhibit (SVG, PNG, JPEG or GIF) is drawn to exhibits/<name>.png beside OUTPUT, at
// its own size or, when larger than --fit, smaller to fit (the exhibit viewer clips what
// does not fit).
//
// Every problem in the sources is reported as "file:line: what is wrong" and nothing
// is written: the file and the images are made under .part names and renamed at the end.
#include "bank.h"
#include "dbbuild.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr int MaxExams = 3;

// The exhibit being rendered: Qt SVG reads it from memory and calls it "<input>".
QString renderedExhibit;

int fail(const QStringList &messages)
{
    QTextStream err(stderr);
    for (const QString &message : messages)
        err << message << Qt::endl;
    return 1;
}

int fail(const QString &message)
{
    return fail(QStringList{QStringLiteral("vextor-mkdb: ") + message});
}

QString readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// The tables an exam number owns: exam1 and exam11, ...
bool isExamTable(const QString &name)
{
    static const QRegularExpression exam(QStringLiteral("^exam\\d+$"), QRegularExpression::CaseInsensitiveOption);
    return exam.match(name).hasMatch();
}

QStringList tablesFor(const QString &schema, int exams)
{
    QStringList wanted;
    for (int k = 1; k <= exams; ++k)
        wanted << QStringLiteral("exam%1").arg(k) << QStringLiteral("exam%1%1").arg(k);
    QStringList result;
    for (const auto &table : dbbuild::tables(schema)) {
        if (!isExamTable(table.first) || wanted.contains(table.first, Qt::CaseInsensitive))
            result.append(table.first);
    }
    return result;
}

bool insertQuestions(QSqlDatabase &db, const QString &table, const QList<bank::Question> &questions, bool withKey,
                     QString *error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (ID, question, answer1, answer2, answer3, answer4,"
                                 " correctanswer1, correctanswer2, correctanswer3, correctanswer4,"
                                 " explanation, diagram1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table));
    for (const bank::Question &question : questions) {
        query.addBindValue(question.id);
        query.addBindValue(question.question);
        for (const QString &answer : question.answers)
            query.addBindValue(answer);
        for (const int flag : question.key)
            query.addBindValue(withKey ? flag : 0);
        query.addBindValue(question.explanation);
        query.addBindValue(question.exhibit.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                      : QVariant(bank::diagramPath(question.exhibit)));
        if (!query.exec()) {
            *error = QStringLiteral("%1: %2").arg(table, query.lastError().text());
            return false;
        }
    }
    return true;
}

bool fillDatabase(const QString &path, const QString &schema, const QList<bank::Bank> &banks, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = path + QStringLiteral(": cannot create: ") + db.lastError().text();
        return false;
    }
    bool ok = dbbuild::applySchema(db, schema, tablesFor(schema, int(banks.size())), error) && db.transaction();
    for (int k = 1; ok && k <= banks.size(); ++k) {
        const bank::Bank &bank = banks.at(k - 1);
        ok = insertQuestions(db, QStringLiteral("exam%1").arg(k), bank.questions, false, error)
             && insertQuestions(db, QStringLiteral("exam%1%1").arg(k), bank.questions, true, error);
        if (!ok)
            break;
        const bank::TestInformation &info = bank.information;
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO \"Test Information\" (test_name, author_name, copyright_date,"
                                     " test_description, test_disclaimer, number_of_questions)"
                                     " VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QString &value : {info.testName, info.authorName, info.copyrightDate, info.testDescription,
                                     info.testDisclaimer, info.numberOfQuestions})
            query.addBindValue(value);
        ok = query.exec();
        if (!ok)
            *error = QStringLiteral("Test Information: ") + query.lastError().text();
    }
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    if (!ok && error->isEmpty())
        *error = db.lastError().text();
    db.close();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering SVG text needs fonts, and so a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session the offscreen platform complains of a missing runtime
    // folder it never uses; that line in every build would only hide real messages.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
            return;
        QString text = message;
        if (!renderedExhibit.isEmpty())
            text.replace(QLatin1String("<input>"), renderedExhibit);
        standard(type, context, text);
    });
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a question database file from exam sources."));
    parser.addHelpOption();
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Questions each exam must hold (69 full, 20 demo)."),
                                         QStringLiteral("N"));
    const QCommandLineOption exhibitsOption(
        QStringLiteral("exhibits"),
        QStringLiteral("Folder of the exhibits (default: the folder \"exhibits\" beside the sources' folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption fitOption(
        QStringLiteral("fit"),
        QStringLiteral("Largest exhibit the viewer shows whole; larger ones are drawn smaller to fit."),
        QStringLiteral("WxH"));
    parser.addOptions({countOption, exhibitsOption, fitOption});
    parser.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("The database file to write."));
    parser.addPositionalArgument(QStringLiteral("SCHEMA"), QStringLiteral("The schema (CREATE TABLE statements)."));
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Exam sources, exam 1 first."),
                                 QStringLiteral("SOURCE.yaml..."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    bool countOk = false;
    const int count = parser.value(countOption).toInt(&countOk);
    if (args.size() < 3 || !countOk || count < 1)
        return fail(QStringLiteral("usage: vextor-mkdb --count N [--exhibits DIR] [--fit WxH] OUTPUT SCHEMA SOURCE.yaml..."));
    QSize fit;
    if (parser.isSet(fitOption)) {
        const QStringList parts = parser.value(fitOption).split(QLatin1Char('x'));
        fit = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
        if (fit.isEmpty())
            return fail(QStringLiteral("--fit takes a size such as 729x473"));
    }
    const QString output = args.at(0);
    const QStringList sources = args.mid(2);
    if (sources.size() > MaxExams)
        return fail(QStringLiteral("at most %1 exam sources").arg(MaxExams));

    bool ok = false;
    const QString schema = readFile(args.at(1), &ok);
    if (!ok)
        return fail(args.at(1) + QStringLiteral(": cannot read the schema"));

    QStringList errors;
    QList<bank::Bank> banks;
    for (const QString &source : sources) {
        bank::Bank bank;
        bank::load(source, count, &bank, &errors);
        banks.append(bank);
    }
    bank::checkDistinct(banks, &errors);

    // Every exhibit is rendered before anything is written, so a bad one stops the build.
    QMap<QString, QImage> images;  // PNG file name -> image
    QMap<QString, QString> exhibitOf;  // PNG file name -> the exhibit drawn into it
    QStringList notes;
    for (const bank::Bank &bank : std::as_const(banks)) {
        const QDir exhibits(QDir::cleanPath(
            parser.isSet(exhibitsOption) ? parser.value(exhibitsOption)
                                         : QFileInfo(bank.path).absoluteDir().filePath(QStringLiteral("../exhibits"))));
        for (const bank::Question &question : bank.questions) {
            if (question.exhibit.isEmpty())
                continue;
            const QString png = QFileInfo(bank::diagramPath(question.exhibit)).fileName();
            bank::Exhibit exhibit;
            QString reason;
            renderedExhibit = QDir::cleanPath(exhibits.absoluteFilePath(question.exhibit));
            const bool rendered = bank::renderExhibit(renderedExhibit, fit, &exhibit, &reason);
            renderedExhibit.clear();
            if (!rendered) {
                errors.append(bank::at(bank.path, question.exhibitLine,
                                       QStringLiteral("exhibit \"%1\" %2 (in %3)")
                                           .arg(question.exhibit, reason, exhibits.absolutePath())));
                continue;
            }
            if (images.contains(png)) {
                // a.svg and a.png would both become exhibits/a.png.
                if (exhibitOf.value(png).compare(question.exhibit, Qt::CaseInsensitive) != 0)
                    errors.append(bank::at(bank.path, question.exhibitLine,
                                           QStringLiteral("exhibits \"%1\" and \"%2\" would both become %3")
                                               .arg(exhibitOf.value(png), question.exhibit,
                                                    bank::diagramPath(question.exhibit))));
                continue;
            }
            exhibitOf.insert(png, question.exhibit);
            errors += exhibit.problems;
            if (exhibit.image.size() != exhibit.ownSize)
                notes.append(bank::at(bank.path, question.exhibitLine,
                                      QStringLiteral("note: exhibit \"%1\" is %2 x %3 pixels, drawn at %4 x %5 to fit "
                                                     "the exhibit viewer")
                                          .arg(question.exhibit)
                                          .arg(exhibit.ownSize.width())
                                          .arg(exhibit.ownSize.height())
                                          .arg(exhibit.image.width())
                                          .arg(exhibit.image.height())));
            images.insert(png, exhibit.image);
        }
    }
    QTextStream(stderr) << notes.join(QLatin1Char('\n')) << (notes.isEmpty() ? "" : "\n");
    if (!errors.isEmpty())
        return fail(errors);

    const QFileInfo outputInfo(output);
    const QDir folder = outputInfo.absoluteDir();
    const QString exhibitsFolder = folder.filePath(QStringLiteral("exhibits"));
    if (!QDir().mkpath(exhibitsFolder))
        return fail(exhibitsFolder + QStringLiteral(": cannot create"));

    QStringList written;  // .part files, renamed only when all are good
    const auto cleanUp = [&written] {
        for (const QString &part : std::as_const(written))
            QFile::remove(part);
    };
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const QString part = QDir(exhibitsFolder).filePath(it.key() + QStringLiteral(".part"));
        written.append(part);
        if (!it.value().save(part, "png") || QImageReader(part, "png").read().isNull()) {
            cleanUp();
            return fail(part + QStringLiteral(": cannot write a readable PNG"));
        }
    }

    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    written.append(partial);
    QString error;
    ok = fillDatabase(partial, schema, banks, &error);
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    if (!ok) {
        cleanUp();
        return fail(error);
    }

    for (const QString &part : std::as_const(written)) {
        const QString target = part.chopped(int(qstrlen(".part")));
        QFile::remove(target);
        if (!QFile::rename(part, target)) {
            cleanUp();
            return fail(target + QStringLiteral(": cannot write"));
        }
    }
    return 0;
}
