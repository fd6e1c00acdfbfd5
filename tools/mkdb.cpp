// vextor-mkdb [--edition full|demo] [--count N] [--fit WxH] [--exhibits DIR] [--blueprint FILE]
//             [--pool POOL.yaml]... [--least-per-objective N] [--apart-from FILE]...
//             OUTPUT SCHEMA SOURCE.yaml...
//
// Builds one question database file from the schema and the exam sources (format in
// data/README.md): source k fills the response table exam<k> (every choice No) and the
// key table exam<kk> (the key), and adds the k-th row of "Test Information". Only the
// exam tables of the sources given are created, with every table that is not an exam's.
// The pool files fill the table practice, their IDs unique across them all.
// With a blueprint, every question must name one of its objectives, and the blueprint and
// the objective and difficulty of every question go into tblBlueprint and tblObjective
// (the pool's under the exam number store::PoolExam); --least-per-objective N asks for N
// questions of every objective across the exams and the pool.
// No two questions of the build may be repeats or near-repeats, nor copy one of the files
// named by --apart-from (the full edition's, for the demo). The exams' counts of hard and
// of calculation questions lie within two of each other.
// Each exhibit (SVG, PNG, JPEG or GIF) is drawn to exhibits/<name>.png beside OUTPUT, at
// its own size or, when larger than the edition's exhibit box, smaller to fit (the exhibit
// viewer clips what does not fit).
//
// The build reads and checks everything, renders every exhibit, and only then writes.
// Every problem in the sources is reported as "file:line: what is wrong" and nothing is
// written: the file and the images are made under .part names and renamed at the end.
#include "bank.h"
#include "editionprofile.h"
#include "schema.h"
#include "state.h"
#include "statements.h"
#include "toolmessages.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace vextor {

namespace {

const QString Connection = QStringLiteral("build");

// The exhibit being rendered: Qt SVG reads it from memory and calls it "<input>".
QString renderedExhibit;

struct Options
{
    int count = 0;             // questions each exam holds
    QSize fit;                 // the exhibit box; invalid: every exhibit at its own size
    QString exhibits;          // the exhibits folder; empty: "exhibits" beside each source's folder
    QString blueprint;         // empty: objectives go unchecked and the blueprint tables empty
    QString output;
    QString schemaPath;
    QStringList sources;
    QStringList pools;         // practice pool files
    QStringList apart;         // banks no question may repeat or nearly repeat
    int leastPerObjective = 0; // 0: no least number of questions per objective
};

// What the read and render steps produce, and the write step stores.
struct Build
{
    QString schema;
    bank::Blueprint blueprint;
    QList<bank::Bank> banks;
    QList<bank::Bank> pools;
    QList<bank::Bank> apart;
    QMap<QString, QImage> images;  // PNG file name -> image

    // The exams first, then the pool files: every bank whose exhibits are drawn.
    QList<bank::Bank> all() const { return banks + pools; }
};

using tool::fail;

int fail(const QString &message)
{
    return tool::fail(QStringLiteral("vextor-mkdb"), message);
}

QString percent(int part, int whole)
{
    return QString::number(whole ? 100.0 * part / whole : 0.0, 'f', 1) + QStringLiteral(" %");
}

// "69 questions, 15 with an exhibit (21.7 %), 18 whose key is the longest answer (26.1 %)"
QString summary(const QList<bank::Question> &questions)
{
    const int count = int(questions.size());
    const int withExhibit = int(std::count_if(questions.cbegin(), questions.cend(),
                                              [](const bank::Question &q) { return !q.exhibit.isEmpty(); }));
    const int keyLongest = int(std::count_if(questions.cbegin(), questions.cend(), bank::keyIsLongest));
    return QStringLiteral("%1 questions, %2 with an exhibit (%3), %4 whose key is the longest answer (%5)")
        .arg(count)
        .arg(withExhibit)
        .arg(percent(withExhibit, count))
        .arg(keyLongest)
        .arg(percent(keyLongest, count));
}

// The command line; false with `error` when it does not make a build.
bool parseOptions(const QCoreApplication &app, Options *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a question database file from exam sources."));
    parser.addHelpOption();
    const QCommandLineOption editionOption(
        QStringLiteral("edition"),
        QStringLiteral("The edition the file is for (full or demo): its exam length and exhibit box."),
        QStringLiteral("EDITION"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Questions each exam must hold (instead of the edition's)."),
                                         QStringLiteral("N"));
    const QCommandLineOption fitOption(
        QStringLiteral("fit"),
        QStringLiteral("Largest exhibit the viewer shows whole (instead of the edition's box); larger ones are "
                       "drawn smaller to fit."),
        QStringLiteral("WxH"));
    const QCommandLineOption exhibitsOption(
        QStringLiteral("exhibits"),
        QStringLiteral("Folder of the exhibits (default: the folder \"exhibits\" beside the sources' folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption blueprintOption(
        QStringLiteral("blueprint"),
        QStringLiteral("The blueprint whose objectives every question must name."), QStringLiteral("FILE"));
    const QCommandLineOption poolOption(
        QStringLiteral("pool"), QStringLiteral("A practice pool file (may be given several times)."),
        QStringLiteral("POOL.yaml"));
    const QCommandLineOption leastOption(
        QStringLiteral("least-per-objective"),
        QStringLiteral("Questions every objective of the blueprint needs across the exams and the pool."),
        QStringLiteral("N"));
    const QCommandLineOption apartOption(
        QStringLiteral("apart-from"),
        QStringLiteral("A bank (exam or pool file) that no question may repeat or nearly repeat (may be given several "
                       "times)."),
        QStringLiteral("FILE"));
    parser.addOptions({editionOption, countOption, fitOption, exhibitsOption, blueprintOption, poolOption, leastOption,
                       apartOption});
    parser.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("The database file to write."));
    parser.addPositionalArgument(QStringLiteral("SCHEMA"), QStringLiteral("The schema (CREATE TABLE statements)."));
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Exam sources, exam 1 first."),
                                 QStringLiteral("SOURCE.yaml..."));
    parser.process(app);

    static const QString usage = QStringLiteral(
        "usage: vextor-mkdb [--edition full|demo] [--count N] [--fit WxH] [--exhibits DIR] [--blueprint FILE] "
        "[--pool POOL.yaml]... [--least-per-objective N] [--apart-from FILE]... OUTPUT SCHEMA SOURCE.yaml...");
    if (parser.isSet(editionOption)) {
        const QString edition = parser.value(editionOption);
        if (edition != QLatin1String("full") && edition != QLatin1String("demo")) {
            *error = QStringLiteral("--edition takes full or demo");
            return false;
        }
        const EditionProfile &profile = edition == QLatin1String("full") ? fullEdition() : demoEdition();
        options->count = profile.examLength;
        options->fit = profile.exhibitBox;
    }
    if (parser.isSet(countOption)) {
        bool ok = false;
        options->count = parser.value(countOption).toInt(&ok);
        if (!ok)
            options->count = 0;
    }
    if (parser.isSet(fitOption)) {
        const QStringList parts = parser.value(fitOption).split(QLatin1Char('x'));
        options->fit = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
        if (options->fit.isEmpty()) {
            *error = QStringLiteral("--fit takes a size such as 729x473");
            return false;
        }
    }
    options->exhibits = parser.value(exhibitsOption);
    options->blueprint = parser.value(blueprintOption);
    options->pools = parser.values(poolOption);
    options->apart = parser.values(apartOption);
    if (parser.isSet(leastOption)) {
        bool ok = false;
        options->leastPerObjective = parser.value(leastOption).toInt(&ok);
        if (!ok || options->leastPerObjective < 1 || options->blueprint.isEmpty()) {
            *error = QStringLiteral("--least-per-objective takes a number from 1 up, and a blueprint");
            return false;
        }
    }

    const QStringList args = parser.positionalArguments();
    if (args.size() < 3 || options->count < 1) {
        *error = usage;
        return false;
    }
    options->output = args.at(0);
    options->schemaPath = args.at(1);
    options->sources = args.mid(2);
    if (options->sources.size() > ExamCount) {
        *error = QStringLiteral("at most %1 exam sources").arg(ExamCount);
        return false;
    }
    return true;
}

// The pool's IDs are its table's keys: one ID in two pool files is refused at the later one.
void checkPoolIds(const QList<bank::Bank> &pools, QStringList *errors)
{
    QHash<qint64, QPair<QString, int>> first;  // ID -> the file and line that have it first
    for (const bank::Bank &pool : pools) {
        QSet<qint64> own;
        for (const bank::Question &question : pool.questions) {
            if (question.id < 1 || own.contains(question.id))
                continue;  // within its file, load() reports a repeat
            own.insert(question.id);
            const auto it = first.constFind(question.id);
            if (it == first.constEnd()) {
                first.insert(question.id, {pool.path, question.line});
                continue;
            }
            errors->append(bank::at(pool.path, question.line,
                                    QStringLiteral("id %1 is taken by the pool question at %2:%3")
                                        .arg(question.id)
                                        .arg(QFileInfo(it->first).fileName())
                                        .arg(it->second)));
        }
    }
}

// Loads and checks the schema, the blueprint and every bank. Appends every problem to
// `errors`, and what a writer should know but need not change to `notes`.
void read(const Options &options, Build *build, QStringList *errors, QStringList *notes)
{
    QFile schema(options.schemaPath);
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text))
        errors->append(options.schemaPath + QStringLiteral(": cannot read the schema"));
    build->schema = QString::fromUtf8(schema.readAll());

    // A broken blueprint would make every objective look unknown: it is reported alone.
    const bool checkObjectives = !options.blueprint.isEmpty()
                                 && bank::loadBlueprint(options.blueprint, &build->blueprint, errors);

    for (const QString &source : options.sources) {
        bank::Bank bank;
        bank::load(source, options.count, &bank, errors);
        if (checkObjectives)
            bank::checkObjectives(bank, build->blueprint, errors);
        build->banks.append(bank);
    }
    for (const QString &source : options.pools) {
        bank::Bank pool;
        bank::loadPool(source, &pool, errors);
        if (checkObjectives)
            bank::checkObjectives(pool, build->blueprint, errors);
        build->pools.append(pool);
    }
    checkPoolIds(build->pools, errors);
    for (const QString &source : options.apart) {
        bank::Bank other;
        bank::loadAny(source, &other, errors);
        build->apart.append(other);
    }
    const QList<bank::Bank> all = build->all();
    bank::checkDistinct(all, build->apart, errors);
    bank::checkSimilar(all, build->apart, errors);
    bank::checkMix(build->banks, errors);
    if (checkObjectives && options.leastPerObjective > 0)
        bank::checkObjectiveCounts(all, build->blueprint, options.leastPerObjective, errors);

    for (const bank::Bank &bank : all)
        notes->append(bank.path + QStringLiteral(": note: ") + summary(bank.questions));
    // The exhibit share is the whole pool's, whichever file a question is in.
    if (build->pools.size() > 1) {
        QList<bank::Question> pool;
        for (const bank::Bank &file : std::as_const(build->pools))
            pool += file.questions;
        notes->append(QStringLiteral("the pool (%1 files): note: ").arg(build->pools.size()) + summary(pool));
    }
}

// Renders every exhibit of every bank into build->images, so that a bad one stops the build
// before anything is written. An exhibit larger than the box is drawn smaller (a note), but
// not so much smaller that it or its text becomes hard to read (an error). Two exhibits
// that would be written to the same PNG (a.svg and a.png) are refused.
void renderExhibits(const Options &options, Build *build, QStringList *errors, QStringList *notes)
{
    QMap<QString, QString> exhibitOf;  // PNG file name -> the exhibit drawn into it
    const QList<bank::Bank> all = build->all();
    for (const bank::Bank &bank : all) {
        const QDir exhibits(QDir::cleanPath(
            !options.exhibits.isEmpty() ? options.exhibits
                                        : QFileInfo(bank.path).absoluteDir().filePath(QStringLiteral("../exhibits"))));
        for (const bank::Question &question : bank.questions) {
            if (question.exhibit.isEmpty())
                continue;
            const QString png = QFileInfo(bank::diagramPath(question.exhibit)).fileName();
            bank::Exhibit exhibit;
            QString reason;
            renderedExhibit = QDir::cleanPath(exhibits.absoluteFilePath(question.exhibit));
            const bool rendered = bank::renderExhibit(renderedExhibit, options.fit, &exhibit, &reason);
            renderedExhibit.clear();
            const QString where = QStringLiteral("exhibit \"%1\" ").arg(question.exhibit);
            const auto refuse = [&](const QString &message) {
                errors->append(bank::at(bank.path, question.exhibitLine, where + message));
            };
            if (!rendered) {
                refuse(QStringLiteral("%1 (in %2)").arg(reason, exhibits.absolutePath()));
                continue;
            }
            if (build->images.contains(png)) {
                if (exhibitOf.value(png).compare(question.exhibit, Qt::CaseInsensitive) != 0)
                    errors->append(bank::at(bank.path, question.exhibitLine,
                                            QStringLiteral("exhibits \"%1\" and \"%2\" would both become %3")
                                                .arg(exhibitOf.value(png), question.exhibit,
                                                     bank::diagramPath(question.exhibit))));
                continue;
            }
            exhibitOf.insert(png, question.exhibit);
            *errors += exhibit.problems;
            *notes += exhibit.changes;
            const QString size =
                QStringLiteral("is %1 x %2 pixels").arg(exhibit.ownSize.width()).arg(exhibit.ownSize.height());
            if (exhibit.scale < bank::LeastExhibitScale) {
                refuse(QStringLiteral("%1: it would be drawn at %2 of its size to fit the exhibit viewer (%3 x %4), "
                                      "less than %5; draw it within the box")
                           .arg(size, QString::number(100 * exhibit.scale, 'f', 1) + QStringLiteral(" %"))
                           .arg(options.fit.width())
                           .arg(options.fit.height())
                           .arg(QString::number(100 * bank::LeastExhibitScale) + QStringLiteral(" %")));
            } else if (exhibit.image.size() != exhibit.ownSize) {
                notes->append(bank::at(bank.path, question.exhibitLine,
                                       QStringLiteral("note: ") + where
                                           + QStringLiteral("%1, drawn at %2 x %3 to fit the exhibit viewer")
                                                 .arg(size)
                                                 .arg(exhibit.image.width())
                                                 .arg(exhibit.image.height())));
            }
            const double smallestText = exhibit.smallestFont * exhibit.scale;
            if (exhibit.smallestFont > 0 && smallestText < bank::LeastTextPixels) {
                refuse(QStringLiteral("has text of font-size %1 drawn at %2 pixels, less than %3")
                           .arg(exhibit.smallestFont)
                           .arg(QString::number(smallestText, 'f', 1))
                           .arg(bank::LeastTextPixels));
            }
            build->images.insert(png, exhibit.image);
        }
    }
}

// The tables to create: every table of the schema that is not an exam's, and the exam
// tables of exams 1 to `exams`.
QStringList tablesFor(const QString &schema, int exams)
{
    QStringList examTables;
    QStringList wanted;
    for (int k = 1; k <= ExamCount; ++k) {
        examTables << store::responseTable(k) << store::keyTable(k);
        if (k <= exams)
            wanted << store::responseTable(k) << store::keyTable(k);
    }
    QStringList result;
    for (const auto &table : store::schemaTables(schema)) {
        if (!examTables.contains(table.first, Qt::CaseInsensitive) || wanted.contains(table.first, Qt::CaseInsensitive))
            result.append(table.first);
    }
    return result;
}

QList<store::ExamRow> examRows(const QList<bank::Question> &questions, bool withKey)
{
    QList<store::ExamRow> rows;
    for (const bank::Question &question : questions) {
        store::ExamRow row;
        row.id = question.id;
        row.question = question.question;
        for (int i = 0; i < 4; ++i) {
            row.answers[std::size_t(i)] = question.answers.at(i);
            row.choices[std::size_t(i)] = withKey ? question.key[std::size_t(i)] : 0;
        }
        row.explanation = question.explanation;
        if (!question.exhibit.isEmpty())
            row.diagram1 = bank::diagramPath(question.exhibit);
        rows.append(row);
    }
    return rows;
}

std::array<QString, 6> informationRow(const bank::TestInformation &info)
{
    return {info.testName,        info.authorName,     info.copyrightDate,
            info.testDescription, info.testDisclaimer, info.numberOfQuestions};
}

QList<store::PracticeRow> practiceRows(const QList<bank::Question> &questions)
{
    QList<store::PracticeRow> rows;
    for (const bank::Question &question : questions) {
        store::PracticeRow row;
        row.id = question.id;
        row.question = question.question;
        row.answers = question.answers;
        row.key = question.key;
        row.explanation = question.explanation;
        if (!question.exhibit.isEmpty())
            row.diagram1 = bank::diagramPath(question.exhibit);
        rows.append(row);
    }
    return rows;
}

QList<store::ObjectiveRow> objectiveRows(int exam, const QList<bank::Question> &questions)
{
    QList<store::ObjectiveRow> rows;
    for (const bank::Question &question : questions)
        rows.append({exam, question.id, question.objective,
                     question.difficulty.isEmpty() ? QVariant() : QVariant(question.difficulty)});
    return rows;
}

QList<store::BlueprintRow> blueprintRows(const bank::Blueprint &blueprint)
{
    QList<store::BlueprintRow> rows;
    for (const bank::Objective &objective : blueprint.objectives)
        rows.append({objective.key, objective.domain, objective.title, blueprint.domain(objective.domain)->weight});
    return rows;
}

bool fillDatabase(const QString &path, const Build &build, bool withBlueprint, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = path + QStringLiteral(": cannot create: ") + db.lastError().text();
        return false;
    }
    bool ok = store::applySchema(db, build.schema, tablesFor(build.schema, int(build.banks.size())), error);
    if (ok && !db.transaction()) {
        *error = db.lastError().text();
        ok = false;
    }
    for (int k = 1; ok && k <= build.banks.size(); ++k) {
        const bank::Bank &bank = build.banks.at(k - 1);
        ok = store::insertExamRows(db, store::responseTable(k), examRows(bank.questions, false), error)
             && store::insertExamRows(db, store::keyTable(k), examRows(bank.questions, true), error)
             && store::insertTestInformation(db, informationRow(bank.information), error)
             && (!withBlueprint || store::insertObjectives(db, objectiveRows(k, bank.questions), error));
    }
    for (const bank::Bank &pool : build.pools) {
        ok = ok && store::insertPracticeRows(db, practiceRows(pool.questions), error)
             && (!withBlueprint || store::insertObjectives(db, objectiveRows(store::PoolExam, pool.questions), error));
    }
    if (ok && withBlueprint)
        ok = store::insertBlueprint(db, blueprintRows(build.blueprint), error);
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    db.close();
    return ok;
}

// Writes the images and the database file, all or nothing: each is made under a .part
// name, and the .part files are renamed only when all of them are good.
bool write(const Options &options, const Build &build, QString *error)
{
    const QDir folder = QFileInfo(options.output).absoluteDir();
    const QString exhibitsFolder = folder.filePath(QStringLiteral("exhibits"));
    if (!QDir().mkpath(exhibitsFolder)) {
        *error = exhibitsFolder + QStringLiteral(": cannot create");
        return false;
    }

    QStringList written;
    const auto cleanUp = [&written] {
        for (const QString &part : std::as_const(written))
            QFile::remove(part);
    };
    for (auto it = build.images.cbegin(); it != build.images.cend(); ++it) {
        const QString part = QDir(exhibitsFolder).filePath(it.key() + QStringLiteral(".part"));
        written.append(part);
        if (!it.value().save(part, "png") || QImageReader(part, "png").read().isNull()) {
            cleanUp();
            *error = part + QStringLiteral(": cannot write a readable PNG");
            return false;
        }
    }

    const QString partial = options.output + QStringLiteral(".part");
    QFile::remove(partial);
    written.append(partial);
    const bool filled = fillDatabase(partial, build, !options.blueprint.isEmpty(), error);
    QSqlDatabase::removeDatabase(Connection);
    if (!filled) {
        cleanUp();
        return false;
    }

    for (const QString &part : std::as_const(written)) {
        const QString target = part.chopped(int(qstrlen(".part")));
        QFile::remove(target);
        if (!QFile::rename(part, target)) {
            cleanUp();
            *error = target + QStringLiteral(": cannot write");
            return false;
        }
    }
    return true;
}

} // namespace

} // namespace vextor

using namespace vextor;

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

    Options options;
    QString error;
    if (!parseOptions(app, &options, &error))
        return fail(error);

    Build build;
    QStringList errors;
    QStringList notes;
    read(options, &build, &errors, &notes);
    renderExhibits(options, &build, &errors, &notes);
    QTextStream(stderr) << notes.join(QLatin1Char('\n')) << (notes.isEmpty() ? "" : "\n");
    if (!errors.isEmpty())
        return fail(errors);

    if (!write(options, build, &error))
        return fail(error);
    return 0;
}
