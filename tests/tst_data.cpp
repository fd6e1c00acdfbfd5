// The database builder's checks and output, the shipped database files against the exam
// sources they are built from, and the shipped banks against the rules a full mock exam
// keeps (the blueprint, exhibits, near-repeats, the length of the key, the question box).
#include "bank.h"
#include "editionprofile.h"
#include "testdatabase.h"

#include <QDir>
#include <QImageReader>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vextor;

namespace {

ProgramRun runTool(const QStringList &arguments)
{
    return runProgram(QStringLiteral(VEXTOR_MKDB), arguments);
}

QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/exams/") + name);
}

QString poolFixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/pool/") + name);
}

// A read-only connection to one database file for as long as it lives.
class Reader
{
public:
    explicit Reader(const QString &path) : m_name(QStringLiteral("reader-%1").arg(quintptr(this)))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFileInfo::exists(path) || !m_db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Reader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QList<QVariantList> rows(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            result.append(row);
        }
        return result;
    }

    QStringList tables()
    {
        QStringList names;
        for (const QVariantList &row : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            names.append(row.at(0).toString());
        names.sort();
        return names;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// One question row: ID, question, answer1..4, correctanswer1..4, explanation, diagram1.
QString questionColumns()
{
    return QStringLiteral("ID, question, answer1, answer2, answer3, answer4, correctanswer1, correctanswer2,"
                          " correctanswer3, correctanswer4, explanation, diagram1");
}

QList<int> flags(const QVariantList &row)
{
    return {row.at(6).toInt(), row.at(7).toInt(), row.at(8).toInt(), row.at(9).toInt()};
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QString blueprintFixture(const QString &name = QStringLiteral("blueprint.yaml"))
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/") + name);
}

// A shipped bank source (exam1, ..., demo) with the edition's exam length.
bool loadSource(const QString &name, const EditionProfile &profile, bank::Bank *source)
{
    QStringList errors;
    if (bank::load(QStringLiteral(VEXTOR_DATA_DIR "/exams/") + name + QStringLiteral(".yaml"), profile.examLength,
                   source, &errors))
        return true;
    qWarning("%s", qPrintable(errors.join(QLatin1Char('\n'))));
    return false;
}

bool loadShippedBlueprint(bank::Blueprint *blueprint)
{
    QStringList errors;
    if (bank::loadBlueprint(QStringLiteral(VEXTOR_DATA_DIR "/blueprint.yaml"), blueprint, &errors))
        return true;
    qWarning("%s", qPrintable(errors.join(QLatin1Char('\n'))));
    return false;
}

// The number of lines a question takes in a box `width` characters wide: each paragraph
// wrapped as Python's textwrap.wrap() does with its defaults (the tool the exam writers
// check their banks with), an empty paragraph one line.
int wrappedLines(const QString &text, int width)
{
    // textwrap's chunks: runs of blanks, and words, which break after a hyphen between
    // letters and before or after a dash of two or more hyphens.
    static const QRegularExpression chunk = [] {
        const QString blank = QStringLiteral("[\\t\\n\\x0b\\x0c\\r ]");
        const QString nonBlank = QStringLiteral("[^\\t\\n\\x0b\\x0c\\r ]");
        const QString wordEnd = QStringLiteral("[\\w!\"'&.,?]");
        const QString letter = QStringLiteral("[^\\d\\W]");
        return QRegularExpression(
            QStringLiteral("(%1+|(?<=%2)-{2,}(?=\\w)|%3+?(?:-(?:(?<=%4{2}-)|(?<=%4-%4-))(?=%4-?%4)|(?=%1|\\z)"
                           "|(?<=%2)(?=-{2,}\\w)))")
                .arg(blank, wordEnd, nonBlank, letter),
            QRegularExpression::UseUnicodePropertiesOption);
    }();
    const auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    int total = 0;
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        // Tabs to the next multiple of eight, other white space to blanks.
        QString expanded;
        for (const QChar c : std::as_const(paragraph)) {
            if (c == QLatin1Char('\t'))
                expanded += QString(8 - expanded.size() % 8, QLatin1Char(' '));
            else
                expanded += QStringLiteral("\x0b\x0c\r").contains(c) ? QLatin1Char(' ') : c;
        }
        QStringList chunks;  // the last is the next to place
        qsizetype from = 0;
        for (auto it = chunk.globalMatch(expanded); it.hasNext();) {
            const auto match = it.next();
            chunks << expanded.mid(from, match.capturedStart() - from) << match.captured(1);
            from = match.capturedEnd();
        }
        chunks << expanded.mid(from);
        chunks.removeAll(QString());
        std::reverse(chunks.begin(), chunks.end());

        int lines = 0;
        while (!chunks.isEmpty()) {
            QStringList line;
            qsizetype length = 0;
            if (blank(chunks.last()) && lines > 0)
                chunks.removeLast();
            while (!chunks.isEmpty() && length + chunks.last().size() <= width) {
                length += chunks.last().size();
                line << chunks.takeLast();
            }
            if (!chunks.isEmpty() && chunks.last().size() > width) {
                // A word longer than a line is cut, after a hyphen where one fits.
                const QString word = chunks.last();
                const qsizetype room = width - length;
                qsizetype end = room;
                const qsizetype hyphen = word.left(room).lastIndexOf(QLatin1Char('-'));
                if (hyphen > 0 && word.left(hyphen).count(QLatin1Char('-')) < hyphen)
                    end = hyphen + 1;
                line << word.left(end);
                chunks.last() = word.mid(end);
            }
            if (!line.isEmpty() && blank(line.last()))
                line.removeLast();
            if (!line.isEmpty())
                ++lines;
        }
        total += std::max(1, lines);
    }
    return total;
}

} // namespace

class TestData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builderRejects_data();
    void builderRejects();
    void goodBuildFillsTables();
    void singleExamBuildHasOnlyItsTables();
    void poolBuildFillsThePracticeTable();
    void pictureExhibitsAreDrawnOnWhiteAndFitted();
    void fontListTakesTheFirstFamilyAvailable();
    void similarityIsTheJaccardIndexOfWordPairs_data();
    void similarityIsTheJaccardIndexOfWordPairs();
    void questionLinesWrapAsTheWritersCheck_data();
    void questionLinesWrapAsTheWritersCheck();
    void shippedFilesMatchTheirSources_data();
    void shippedFilesMatchTheirSources();
    void fullExamsFollowTheBlueprint_data();
    void fullExamsFollowTheBlueprint();
    void banksKeepTheWritingRules_data();
    void banksKeepTheWritingRules();
    void demoQuestionsAreNotNearFullOnes();
};

void TestData::builderRejects_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("sources");
    // FILE: the last source; POOL: the last pool; BLUEPRINT: the blueprint; an SVG as it stands
    QTest::addColumn<QString>("expected");

    const QStringList count{QStringLiteral("--count"), QStringLiteral("2")};
    const auto row = [](const char *name, const QStringList &options, const QStringList &sources,
                        const QString &expected) { QTest::newRow(name) << options << sources << expected; };
    const auto one = [&](const char *name, const QString &expected) {
        row(name, count, {QString::fromLatin1(name) + QStringLiteral(".yaml")}, expected);
    };
    one("missing_id", QStringLiteral("FILE:14: missing key \"id\""));
    one("id_not_a_number", QStringLiteral("FILE:14: \"id\" must be a whole number from 1 up"));
    one("duplicate_id", QStringLiteral("FILE:14: duplicate id 1 (first at line 9)"));
    one("too_few", QStringLiteral("FILE:8: the exam needs 2 questions, this file has 1"));
    one("too_many", QStringLiteral("FILE:8: the exam needs 2 questions, this file has 3"));
    one("three_answers", QStringLiteral("FILE:16: 3 answers, a question needs 4"));
    one("five_answers", QStringLiteral("FILE:16: 5 answers, a question needs 4"));
    one("empty_answer", QStringLiteral("FILE:16: answer 2 is empty"));
    one("no_correct", QStringLiteral("FILE:17: no correct answer"));
    one("correct_missing", QStringLiteral("FILE:14: missing key \"correct\""));
    one("correct_out_of_range", QStringLiteral("FILE:17: correct answer \"5\" is not a number from 1 to 4"));
    one("correct_not_a_list", QStringLiteral("FILE:17: \"correct\" must be a list of answer numbers, such as [2]"));
    one("empty_question", QStringLiteral("FILE:15: empty question"));
    one("empty_explanation", QStringLiteral("FILE:18: empty explanation"));
    one("exhibit_missing", QStringLiteral("FILE:19: exhibit \"nothere.svg\" not found (in "));
    one("exhibit_not_svg", QStringLiteral("FILE:19: exhibit \"picture.bmp\" must name an .svg, .png, .jpg, .jpeg or "
                                          ".gif file"));
    one("exhibit_not_picture", QStringLiteral("FILE:19: exhibit \"fake.png\" is not a PNG, JPEG or GIF picture"));
    // The header claims 20000 x 20000 pixels: refused before anything is decoded.
    one("exhibit_too_large", QStringLiteral("FILE:19: exhibit \"huge.png\" is too large to show (20000 x 20000"));
    one("exhibit_clash", QStringLiteral("FILE:20: exhibits \"good.svg\" and \"good.png\" would both become "
                                        "exhibits/good.png"));
    one("exhibit_broken", QStringLiteral("FILE:19: exhibit \"broken.svg\" does not load as an image"));
    one("exhibit_tspan", QStringLiteral("exhibits/tspan.svg:3: <tspan> with x, y, dx or dy"));
    one("exhibit_marker", QStringLiteral("exhibits/marker.svg:5: markers are not drawn by Qt SVG"));
    one("exhibit_alpha", QStringLiteral("exhibits/alpha.svg:4: colour \"rgba(255, 0, 0, 0.5)\": Qt SVG draws"));
    one("unknown_key", QStringLiteral("FILE:19: unknown key \"exibit\""));
    one("unknown_top_key", QStringLiteral("FILE:19: unknown key \"notes\""));
    one("duplicate_key", QStringLiteral("FILE:19: key \"explanation\" given twice"));
    one("missing_information_field", QStringLiteral("FILE:1: missing key \"author_name\""));
    one("syntax_error", QStringLiteral("FILE:17: YAML syntax error: end of sequence flow not found"));
    row("repeat_within_file", count, {QStringLiteral("repeat_within.yaml")},
        QStringLiteral("FILE:14: question text repeats the question at repeat_within.yaml:9"));
    row("repeat_across_files", count, {QStringLiteral("good_a.yaml"), QStringLiteral("repeat_across.yaml")},
        QStringLiteral("FILE:9: question text repeats the question at good_a.yaml:16"));
    one("near_repeat", QStringLiteral("FILE:14: near-repeat of id 1 at line 9 (similarity 0.44; questions of one "
                                      "exam share less than 0.30)"));

    // 1000 x 400 into 800 x 400 is 80 %; 14 and 12 px text into 360 x 100 is 12 x 0.9 px.
    row("exhibit_scaled_too_far", count + QStringList{QStringLiteral("--fit"), QStringLiteral("800x400")},
        {QStringLiteral("exhibit_scaled_too_far.yaml")},
        QStringLiteral("FILE:19: exhibit \"big.svg\" is 1000 x 400 pixels: it would be drawn at 80.0 % of its size "
                       "to fit the exhibit viewer (800 x 400), less than 85 %"));
    row("exhibit_text_too_small", count + QStringList{QStringLiteral("--fit"), QStringLiteral("360x100")},
        {QStringLiteral("exhibit_small_text.yaml")},
        QStringLiteral("FILE:19: exhibit \"small_text.svg\" has text of font-size 12 drawn at 10.8 pixels, less than 11"));
    // A picture too is refused when drawn too small; it has no text size to check.
    row("picture_scaled_too_far",
        {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--fit"), QStringLiteral("800x400")},
        {QStringLiteral("good_pictures.yaml")},
        QStringLiteral("FILE:14: exhibit \"wide.png\" is 1000 x 400 pixels: it would be drawn at 80.0 % of its size "
                       "to fit the exhibit viewer (800 x 400), less than 85 %"));

    const auto withBlueprint = [&](const QString &blueprint) {
        return count + QStringList{QStringLiteral("--blueprint"), blueprintFixture(blueprint)};
    };
    const QStringList blueprint = withBlueprint(QStringLiteral("blueprint.yaml"));
    row("objective_missing", blueprint, {QStringLiteral("objective_missing.yaml")},
        QStringLiteral("FILE:15: missing key \"objective\""));
    row("objective_unknown", blueprint, {QStringLiteral("objective_unknown.yaml")},
        QStringLiteral("FILE:16: objective \"3.1\" is not in the blueprint blueprint.yaml"));
    row("blueprint_weights", withBlueprint(QStringLiteral("blueprints/weights.yaml")), {QStringLiteral("good_a.yaml")},
        QStringLiteral("BLUEPRINT:2: the weights add up to 90, not 100"));
    row("blueprint_objective_outside_its_domain", withBlueprint(QStringLiteral("blueprints/misplaced.yaml")),
        {QStringLiteral("good_a.yaml")}, QStringLiteral("BLUEPRINT:8: objective \"2.2\" is listed under domain 1"));
    row("blueprint_objective_twice", withBlueprint(QStringLiteral("blueprints/twice.yaml")),
        {QStringLiteral("good_a.yaml")},
        QStringLiteral("BLUEPRINT:8: objective \"1.1\" given twice (first at line 7)"));

    // A pool question has two to six answers, one or two correct, and a difficulty; a pool
    // file has no test information.
    const auto pool = [&](const char *name, const QString &expected) {
        row(name, count + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_faults.yaml"))},
            {QStringLiteral("good_a.yaml")}, expected);
    };
    pool("pool_test_information", QStringLiteral("POOL:1: unknown key \"test_information\" (known: questions)"));
    pool("pool_one_answer", QStringLiteral("POOL:7: 1 answer, a question needs 2 to 6"));
    pool("pool_seven_answers", QStringLiteral("POOL:13: 7 answers, a question needs 2 to 6"));
    pool("pool_three_keyed", QStringLiteral("POOL:20: 3 correct answers, a pool question has one or two"));
    pool("pool_key_beyond_its_answers", QStringLiteral("POOL:26: correct answer \"4\" is not a number from 1 to 3"));
    pool("pool_no_difficulty", QStringLiteral("POOL:28: missing key \"difficulty\""));
    pool("pool_unknown_difficulty", QStringLiteral("POOL:34: difficulty \"tricky\" must be easy, medium or hard"));
    row("pool_id_in_two_files",
        count + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_a.yaml")), QStringLiteral("--pool"),
                            poolFixture(QStringLiteral("pool_clash.yaml"))},
        {QStringLiteral("good_a.yaml")}, QStringLiteral("POOL:2: id 1002 is taken by the pool question at pool_a.yaml:10"));
    row("pool_objective_unknown",
        withBlueprint(QStringLiteral("blueprint.yaml"))
            + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_faults.yaml"))},
        {QStringLiteral("good_a.yaml")}, QStringLiteral("POOL:4: missing key \"objective\""));

    // The edition's profile gives the exam length.
    row("edition_sets_the_length", {QStringLiteral("--edition"), QStringLiteral("demo")}, {QStringLiteral("good_a.yaml")},
        QStringLiteral("FILE:8: the exam needs %1 questions, this file has 2").arg(demoEdition().examLength));
}

void TestData::builderRejects()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, sources);
    QFETCH(QString, expected);
    QTemporaryDir out;
    QStringList arguments = options;
    arguments << out.filePath(QStringLiteral("x.mdb")) << QStringLiteral(VEXTOR_SCHEMA_FILE);
    for (const QString &source : std::as_const(sources)) {
        const QString path = fixture(source);
        QVERIFY2(!path.isEmpty(), qPrintable(source));
        arguments.append(path);
    }
    expected.replace(QLatin1String("FILE"), arguments.last());
    const qsizetype pool = options.lastIndexOf(QStringLiteral("--pool"));
    if (pool >= 0)
        expected.replace(QLatin1String("POOL"), options.at(pool + 1));
    const qsizetype blueprint = options.indexOf(QStringLiteral("--blueprint"));
    if (blueprint >= 0)
        expected.replace(QLatin1String("BLUEPRINT"), options.at(blueprint + 1));

    const ProgramRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestData::goodBuildFillsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const QString a = fixture(QStringLiteral("good_a.yaml"));
    const QString b = fixture(QStringLiteral("good_b.yaml"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--fit"),
                                    QStringLiteral("900x500"), QStringLiteral("--blueprint"), blueprintFixture(), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), a, b});
    QCOMPARE(run.exitCode, 0);
    const QStringList expectedNotes{
        // The large exhibit is drawn smaller, by no more than the least scale.
        b + QStringLiteral(":21: note: exhibit \"big.svg\" is 1000 x 400 pixels, drawn at 900 x 360"),
        // A near-repeat in another exam is only a note.
        b + QStringLiteral(":9: note: near-repeat of id 1 at good_a.yaml:9 (similarity 0.38)"),
        // Alpha, Bravo, Charlie, Delta keyed [1, 3]: Charlie is the one longest answer and a key.
        a + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 1 whose key is the longest answer (50.0 %)"),
        // Quebec and Sierra tie for the longest: no answer is the longest.
        b + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 0 whose key is the longest answer (0.0 %)"),
    };
    for (const QString &note : expectedNotes)
        QVERIFY2(run.errors.contains(note), qPrintable(run.errors));

    Reader db(file);
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("exam2"), QStringLiteral("exam22"), QStringLiteral("practice"),
                                  QStringLiteral("showans"), QStringLiteral("tblBlueprint"),
                                  QStringLiteral("tblObjective"), QStringLiteral("tblRandom")}));

    const auto response1 = db.rows(QStringLiteral("SELECT %1 FROM exam1 ORDER BY ID").arg(questionColumns()));
    const auto key1 = db.rows(QStringLiteral("SELECT %1 FROM exam11 ORDER BY ID").arg(questionColumns()));
    QCOMPARE(response1.size(), 2);
    QCOMPARE(key1.size(), 2);
    QCOMPARE(key1.at(0).mid(0, 6), (QVariantList{1, QStringLiteral("Fixture question 1?"), QStringLiteral("Alpha"),
                                                  QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                                  QStringLiteral("Delta")}));
    QCOMPARE(flags(key1.at(0)), (QList<int>{1, 0, 1, 0}));
    QCOMPARE(flags(key1.at(1)), (QList<int>{0, 0, 0, 1}));
    QCOMPARE(key1.at(0).at(10).toString(), QStringLiteral("Because of fixture 1."));
    QCOMPARE(key1.at(0).at(11).toString(), QStringLiteral("exhibits/good.png"));
    QVERIFY(key1.at(1).at(11).isNull());
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(flags(response1.at(i)), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(response1.at(i).mid(0, 6), key1.at(i).mid(0, 6));
        QCOMPARE(response1.at(i).mid(10), key1.at(i).mid(10));
    }

    const auto key2 = db.rows(QStringLiteral("SELECT %1 FROM exam22 ORDER BY ID").arg(questionColumns()));
    QCOMPARE(key2.size(), 2);
    QCOMPARE(key2.at(0).at(1).toString(), QStringLiteral("Another question?"));
    QCOMPARE(flags(key2.at(1)), (QList<int>{0, 1, 1, 1}));
    QCOMPARE(key2.at(1).at(11).toString(), QStringLiteral("exhibits/big.png"));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM exam2 WHERE correctanswer1 + correctanswer2"
                                    " + correctanswer3 + correctanswer4 > 0"))
                 .at(0)
                 .at(0)
                 .toInt(),
             0);

    const auto information = db.rows(QStringLiteral("SELECT * FROM \"Test Information\" ORDER BY rowid"));
    QCOMPARE(information.size(), 2);
    QCOMPARE(information.at(0),
             (QVariantList{QStringLiteral("Fixture exam A"), QStringLiteral("Tests"), QStringLiteral("2026"),
                           QStringLiteral("A fixture."), QStringLiteral("Not for practice."), QStringLiteral("2")}));
    QCOMPARE(information.at(1).at(0).toString(), QStringLiteral("Fixture exam B"));

    // Every objective of the blueprint with its domain's weight; every question's objective.
    QCOMPARE(db.rows(QStringLiteral("SELECT objective, domain, title, weight FROM tblBlueprint ORDER BY objective")),
             (QList<QVariantList>{{QStringLiteral("1.1"), 1, QStringLiteral("First objective"), 60.0},
                                  {QStringLiteral("1.2"), 1, QStringLiteral("Second objective"), 60.0},
                                  {QStringLiteral("2.1"), 2, QStringLiteral("Third objective"), 40.0}}));
    // A difficulty where the question gives one, else NULL.
    const QVariant unknown(QMetaType::fromType<QString>());
    QCOMPARE(db.rows(QStringLiteral("SELECT exam, ID, objective, difficulty FROM tblObjective ORDER BY exam, ID")),
             (QList<QVariantList>{{1, 1, QStringLiteral("1.1"), unknown},
                                  {1, 2, QStringLiteral("2.1"), QStringLiteral("hard")},
                                  {2, 1, QStringLiteral("1.2"), unknown},
                                  {2, 2, QStringLiteral("1.1"), unknown}}));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM practice")).at(0).at(0).toInt(), 0);

    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/good.png"))).read().size(), QSize(200, 100));
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/big.png"))).read().size(), QSize(900, 360));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("qeln09.mdb")});
}

void TestData::singleExamBuildHasOnlyItsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln009.mdb"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), fixture(QStringLiteral("good_a.yaml"))});
    QCOMPARE(run.exitCode, 0);
    Reader db(file);
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("practice"), QStringLiteral("showans"), QStringLiteral("tblBlueprint"),
                                  QStringLiteral("tblObjective"), QStringLiteral("tblRandom")}));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"Test Information\"")).at(0).at(0).toInt(), 1);
    // Without a blueprint the objectives go unchecked, and unrecorded.
    QCOMPARE(db.rows(QStringLiteral("SELECT (SELECT count(*) FROM tblBlueprint) + (SELECT count(*) FROM tblObjective)"))
                 .at(0)
                 .at(0)
                 .toInt(),
             0);
}

// Pool files fill the table practice: two to six answers, those beyond a question's own
// NULL with their key 0, and their objectives and difficulties under the pool's exam number.
void TestData::poolBuildFillsThePracticeTable()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const QString pool = poolFixture(QStringLiteral("pool_a.yaml"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--blueprint"),
                                    blueprintFixture(), QStringLiteral("--pool"), pool, QStringLiteral("--pool"),
                                    poolFixture(QStringLiteral("pool_b.yaml")), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), fixture(QStringLiteral("good_a.yaml"))});
    QCOMPARE(run.exitCode, 0);
    // "Yes" is longer than "No": the longest answer of two counts too.
    QVERIFY2(run.errors.contains(pool + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 1 whose key "
                                                       "is the longest answer (50.0 %)")),
             qPrintable(run.errors));

    Reader db(file);
    const QVariant none(QMetaType::fromType<QString>());
    QCOMPARE(db.rows(QStringLiteral("SELECT * FROM practice ORDER BY ID")),
             (QList<QVariantList>{
                 {1001, QStringLiteral("Is a pool question with two answers fine?"), QStringLiteral("Yes"),
                  QStringLiteral("No"), none, none, none, none, 1, 0, 0, 0, 0, 0, QStringLiteral("Pool fixture 1001."),
                  none},
                 {1002, QStringLiteral("Which two of six pool answers are keyed? (Choose two.)"),
                  QStringLiteral("Uniform"), QStringLiteral("Victor"), QStringLiteral("Whiskey"), QStringLiteral("Xray"),
                  QStringLiteral("Yankee"), QStringLiteral("Zulu"), 0, 1, 0, 0, 0, 1,
                  QStringLiteral("Pool fixture 1002."), QStringLiteral("exhibits/good.png")},
                 {2001, QStringLiteral("Three answers in a second pool file?"), QStringLiteral("Oscar"),
                  QStringLiteral("Papa"), QStringLiteral("Kilo"), none, none, none, 0, 0, 1, 0, 0, 0,
                  QStringLiteral("Pool fixture 2001."), none}}));
    QCOMPARE(db.rows(QStringLiteral("SELECT ID, objective, difficulty FROM tblObjective WHERE exam = 4 ORDER BY ID")),
             (QList<QVariantList>{{1001, QStringLiteral("1.2"), QStringLiteral("easy")},
                                  {1002, QStringLiteral("2.1"), QStringLiteral("hard")},
                                  {2001, QStringLiteral("1.1"), QStringLiteral("medium")}}));
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/good.png"))).read().size(), QSize(200, 100));
}

// PNG, JPEG and GIF exhibits become PNGs as drawings do: fitted to the viewer's box (not
// below the least scale), transparent parts on white.
void TestData::pictureExhibitsAreDrawnOnWhiteAndFitted()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--fit"),
                                    QStringLiteral("900x500"), file, QStringLiteral(VEXTOR_SCHEMA_FILE),
                                    fixture(QStringLiteral("good_pictures.yaml"))});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QStringLiteral("good_pictures.yaml:14: note: exhibit \"wide.png\" is 1000 x 400 "
                                                "pixels, drawn at 900 x 360")),
             qPrintable(run.errors));
    Reader db(file);
    QCOMPARE(db.rows(QStringLiteral("SELECT diagram1 FROM exam11 ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("exhibits/wide.png")},
                                  {QStringLiteral("exhibits/photo.png")},
                                  {QStringLiteral("exhibits/small.png")}}));

    const QImage wide = QImageReader(out.filePath(QStringLiteral("exhibits/wide.png"))).read();
    QCOMPARE(wide.size(), QSize(900, 360));
    QCOMPARE(wide.pixelColor(180, 180), QColor(0x33, 0x66, 0x99));
    QCOMPARE(wide.pixelColor(720, 180), QColor(Qt::white));
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/photo.png"))).read().size(), QSize(300, 200));
    const QImage small = QImageReader(out.filePath(QStringLiteral("exhibits/small.png"))).read();
    QCOMPARE(small.size(), QSize(40, 30));
    QCOMPARE(small.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(small.pixelColor(35, 5), QColor(Qt::white));
}

// Qt SVG alone would take "No Such Font, monospace" as one unknown family and draw the
// default font; a browser draws the first family it has.
void TestData::fontListTakesTheFirstFamilyAvailable()
{
    QTemporaryDir dir;
    const auto render = [&](const QString &family) {
        const QString path = dir.filePath(QStringLiteral("text.svg"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"40\">"
                                  "<text x=\"5\" y=\"25\" font-size=\"16\" style=\"font-family: %1\">"
                                  "Router# show ip route</text></svg>")
                       .arg(family)
                       .toUtf8());
        file.close();
        bank::Exhibit exhibit;
        QString reason;
        if (!bank::renderExhibit(path, QSize(), &exhibit, &reason))
            qFatal("%s", qPrintable(reason));
        return exhibit.image;
    };
    const QImage monospace = render(QStringLiteral("monospace"));
    QCOMPARE(render(QStringLiteral("'No Such Font', monospace")), monospace);
    QVERIFY(render(QStringLiteral("sans-serif")) != monospace);
}

// The rule the exam writers check their banks with; the values are that tool's.
void TestData::similarityIsTheJaccardIndexOfWordPairs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("index");

    QTest::newRow("case and punctuation do not count")
        << QStringLiteral("What is the MTU of Ethernet?") << QStringLiteral("what is the mtu, of ETHERNET") << 1.0;
    QTest::newRow("letters that fold into two")
        << QStringLiteral("Which Straße ﬁle server?") << QStringLiteral("which STRASSE file server") << 1.0;
    QTest::newRow("other letters separate words")
        << QStringLiteral("Which naïve route?") << QStringLiteral("which naive route") << 4.0 / 9;
    QTest::newRow("a reworded question")
        << QStringLiteral("Which TCP port does SSH listen on by default?")
        << QStringLiteral("Which TCP port does an SSH server listen on by default?") << 10.0 / 16;
    QTest::newRow("only the answers shared")
        << QStringLiteral("Which port does SSH use?") << QStringLiteral("Name the default DNS port.") << 3.0 / 13;
}

void TestData::similarityIsTheJaccardIndexOfWordPairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, index);
    bank::Question a;
    a.question = first;
    a.answers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    bank::Question b = a;
    b.question = second;
    QCOMPARE(bank::similarity(bank::shingles(a), bank::shingles(b)), index);
}

void TestData::questionLinesWrapAsTheWritersCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    const QString word9 = QStringLiteral("abcdefgh ");  // nine characters with its blank
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("exactly 80") << QString(80, QLatin1Char('x')) << 1;
    QTest::newRow("81 in one word") << QString(81, QLatin1Char('x')) << 2;
    QTest::newRow("words wrap whole") << word9.repeated(9).trimmed() + QStringLiteral(" abc") << 2;
    QTest::newRow("blank lines count") << QStringLiteral("one\n\ntwo") << 3;
    // "well-" ends the first line, so "known" and 74 more characters fill the second.
    QTest::newRow("a hyphen between letters breaks")
        << QString(70, QLatin1Char('x')) + QStringLiteral(" well-known ") + QString(74, QLatin1Char('z')) << 2;
    // 61 characters up to the hyphen, then 80 and 19.
    QTest::newRow("a word too long breaks after its hyphen")
        << QString(60, QLatin1Char('1')) + QLatin1Char('-') + QString(99, QLatin1Char('2')) << 3;
}

void TestData::questionLinesWrapAsTheWritersCheck()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QCOMPARE(wrappedLines(text, 80), lines);
}

void TestData::shippedFilesMatchTheirSources_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sources");

    QTest::newRow("full") << false << QStringLiteral("full") << QStringLiteral("qeln09.mdb")
                          << QStringList{QStringLiteral("exam1"), QStringLiteral("exam2"), QStringLiteral("exam3")};
    QTest::newRow("demo") << true << QStringLiteral("lite") << QStringLiteral("qeln009.mdb")
                          << QStringList{QStringLiteral("demo")};
}

void TestData::shippedFilesMatchTheirSources()
{
    QFETCH(bool, demo);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QStringList, sources);
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    const int count = profile.examLength;
    QCOMPARE(file, profile.databaseFile);

    const QDir shipped(QStringLiteral(VEXTOR_SHIPPED_DIR "/") + folder);
    const QDir run(QStringLiteral(VEXTOR_RUN_DIR "/") + folder);
    QVERIFY2(QFileInfo::exists(run.filePath(file)), "the run folder has its database");
    Reader db(shipped.filePath(file));

    QStringList tables{QStringLiteral("Test Information"), QStringLiteral("practice"), QStringLiteral("showans"),
                       QStringLiteral("tblBlueprint"), QStringLiteral("tblObjective"), QStringLiteral("tblRandom")};
    for (int k = 1; k <= sources.size(); ++k)
        tables << QStringLiteral("exam%1").arg(k) << QStringLiteral("exam%1%1").arg(k);
    QCOMPARE(db.tables(), sorted(tables));

    // The blueprint as its file has it.
    bank::Blueprint blueprint;
    QVERIFY(loadShippedBlueprint(&blueprint));
    QList<QVariantList> expectedBlueprint;
    for (const bank::Objective &objective : std::as_const(blueprint.objectives))
        expectedBlueprint.append({objective.key, objective.domain, objective.title,
                                  blueprint.domain(objective.domain)->weight});
    std::sort(expectedBlueprint.begin(), expectedBlueprint.end(),
              [](const QVariantList &a, const QVariantList &b) { return a.at(0).toString() < b.at(0).toString(); });
    QCOMPARE(db.rows(QStringLiteral("SELECT objective, domain, title, weight FROM tblBlueprint ORDER BY objective")),
             expectedBlueprint);

    const auto information = db.rows(QStringLiteral("SELECT test_name FROM \"Test Information\" ORDER BY rowid"));
    QCOMPARE(information.size(), sources.size());

    QHash<QString, QString> questionsSeen;  // every question of the file, by its text
    QList<QVariantList> expectedObjectives;
    int multiAnswer = 0;
    int withExhibit = 0;
    for (int k = 1; k <= sources.size(); ++k) {
        bank::Bank source;
        QVERIFY(loadSource(sources.at(k - 1), profile, &source));
        QCOMPARE(information.at(k - 1).at(0).toString(), source.information.testName);
        std::sort(source.questions.begin(), source.questions.end(),
                  [](const bank::Question &a, const bank::Question &b) { return a.id < b.id; });

        const auto response = db.rows(QStringLiteral("SELECT %1 FROM exam%2 ORDER BY ID").arg(questionColumns()).arg(k));
        const auto key = db.rows(QStringLiteral("SELECT %1 FROM exam%2%2 ORDER BY ID").arg(questionColumns()).arg(k));
        QCOMPARE(response.size(), count);
        QCOMPARE(key.size(), count);
        for (int i = 0; i < count; ++i) {
            const bank::Question &question = source.questions.at(i);
            const QString where = QStringLiteral("exam %1, ID %2").arg(k).arg(question.id);
            const QVariantList &row = key.at(i);
            // The same question in both tables, as the source has it.
            QCOMPARE(row.at(0).toLongLong(), question.id);
            QCOMPARE(row.at(1).toString(), question.question);
            QCOMPARE((QStringList{row.at(2).toString(), row.at(3).toString(), row.at(4).toString(),
                                  row.at(5).toString()}),
                     question.answers);
            QCOMPARE(row.at(10).toString(), question.explanation);
            QCOMPARE(response.at(i).mid(0, 6), row.mid(0, 6));
            QCOMPARE(response.at(i).mid(10), row.mid(10));

            QVERIFY2(flags(response.at(i)) == (QList<int>{0, 0, 0, 0}), qPrintable(where));
            QCOMPARE(flags(row), (QList<int>(question.key.begin(), question.key.begin() + bank::ExamAnswers)));
            QVERIFY2(flags(row).contains(1), qPrintable(where));
            multiAnswer += flags(row).count(1) > 1;

            // Every question names an objective of the blueprint.
            QVERIFY2(blueprint.objective(question.objective), qPrintable(where));
            expectedObjectives.append({k, question.id, question.objective});

            const QString text = question.question.simplified().toCaseFolded();
            QVERIFY2(!questionsSeen.contains(text),
                     qPrintable(where + QStringLiteral(" repeats ") + questionsSeen.value(text)));
            questionsSeen.insert(text, where);

            if (question.exhibit.isEmpty()) {
                QVERIFY2(row.at(11).isNull(), qPrintable(where));
                continue;
            }
            ++withExhibit;
            const QString diagram = row.at(11).toString();
            QCOMPARE(diagram, bank::diagramPath(question.exhibit));
            for (const QDir &folder : {shipped, run}) {
                QImageReader reader(folder.filePath(diagram));
                const QImage image = reader.read();
                QVERIFY2(!image.isNull(), qPrintable(folder.filePath(diagram) + QStringLiteral(": ")
                                                     + reader.errorString()));
                QVERIFY2(image.width() <= profile.exhibitBox.width() && image.height() <= profile.exhibitBox.height(),
                         qPrintable(diagram + QStringLiteral(" is larger than the exhibit viewer")));
            }
        }
    }
    QCOMPARE(db.rows(QStringLiteral("SELECT exam, ID, objective FROM tblObjective WHERE exam <= 3 ORDER BY exam, ID")),
             expectedObjectives);
    qInfo("%s: %d questions, %d with more than one correct answer, %d with an exhibit", qPrintable(folder),
          int(questionsSeen.size()), multiAnswer, withExhibit);
}

void TestData::fullExamsFollowTheBlueprint_data()
{
    QTest::addColumn<QString>("source");
    for (const char *name : {"exam1", "exam2", "exam3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestData::fullExamsFollowTheBlueprint()
{
    QFETCH(QString, source);
    const EditionProfile &profile = fullEdition();
    bank::Blueprint blueprint;
    QVERIFY(loadShippedBlueprint(&blueprint));
    bank::Bank exam;
    QVERIFY(loadSource(source, profile, &exam));
    const int count = int(exam.questions.size());
    QCOMPARE(count, profile.examLength);

    QHash<int, int> perDomain;
    QSet<QString> asked;
    int withExhibit = 0;
    for (const bank::Question &question : std::as_const(exam.questions)) {
        const bank::Objective *objective = blueprint.objective(question.objective);
        QVERIFY2(objective, qPrintable(QStringLiteral("id %1: objective \"%2\"").arg(question.id).arg(question.objective)));
        ++perDomain[objective->domain];
        asked.insert(objective->key);
        withExhibit += !question.exhibit.isEmpty();
    }
    // Each domain within one question of its weight's share of the exam.
    for (const bank::Domain &domain : std::as_const(blueprint.domains)) {
        const double target = domain.weight * count / 100;
        QVERIFY2(std::abs(perDomain.value(domain.number) - target) <= 1,
                 qPrintable(QStringLiteral("domain %1: %2 questions, %3 wanted")
                                .arg(domain.number)
                                .arg(perDomain.value(domain.number))
                                .arg(target)));
    }
    for (const bank::Objective &objective : std::as_const(blueprint.objectives))
        QVERIFY2(asked.contains(objective.key), qPrintable(QStringLiteral("objective %1 never asked").arg(objective.key)));
    QVERIFY2(withExhibit >= 0.20 * count && withExhibit <= 0.25 * count,
             qPrintable(QStringLiteral("%1 of %2 questions with an exhibit, 20 to 25 % wanted").arg(withExhibit).arg(count)));
}

void TestData::banksKeepTheWritingRules_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("demo");
    for (const char *name : {"exam1", "exam2", "exam3"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("demo") << QStringLiteral("demo") << true;
}

void TestData::banksKeepTheWritingRules()
{
    QFETCH(QString, source);
    QFETCH(bool, demo);
    bank::Bank exam;
    QVERIFY(loadSource(source, demo ? demoEdition() : fullEdition(), &exam));
    const QList<bank::Question> &questions = exam.questions;

    QList<QSet<QString>> shingles;
    int keyLongest = 0;
    for (const bank::Question &question : questions) {
        const QString id = QStringLiteral("id %1").arg(question.id);
        QVERIFY2(std::count(question.key.begin(), question.key.end(), 1) <= 2,
                 qPrintable(id + QStringLiteral(": more than two correct answers")));
        // The question box shows eight lines of 80 characters.
        const int lines = wrappedLines(question.question, 80);
        QVERIFY2(lines <= 8, qPrintable(id + QStringLiteral(": %1 lines").arg(lines)));
        keyLongest += bank::keyIsLongest(question);

        shingles.append(bank::shingles(question));
        for (int i = 0; i + 1 < shingles.size(); ++i) {
            const double index = bank::similarity(shingles.at(i), shingles.last());
            QVERIFY2(index < bank::NearRepeat, qPrintable(QStringLiteral("%1 and id %2: similarity %3")
                                                              .arg(id)
                                                              .arg(questions.at(i).id)
                                                              .arg(index)));
        }
    }
    // Picking the longest answer does no better than chance.
    QVERIFY2(keyLongest <= 0.30 * questions.size(),
             qPrintable(QStringLiteral("the key is the longest answer in %1 of %2 questions")
                            .arg(keyLongest)
                            .arg(questions.size())));
}

void TestData::demoQuestionsAreNotNearFullOnes()
{
    bank::Bank demo;
    QVERIFY(loadSource(QStringLiteral("demo"), demoEdition(), &demo));
    QList<QSet<QString>> demoShingles;
    for (const bank::Question &question : std::as_const(demo.questions))
        demoShingles.append(bank::shingles(question));
    for (const char *name : {"exam1", "exam2", "exam3"}) {
        bank::Bank exam;
        QVERIFY(loadSource(QString::fromLatin1(name), fullEdition(), &exam));
        for (const bank::Question &question : std::as_const(exam.questions)) {
            const QSet<QString> full = bank::shingles(question);
            for (int i = 0; i < demoShingles.size(); ++i) {
                const double index = bank::similarity(demoShingles.at(i), full);
                QVERIFY2(index < bank::NearRepeat, qPrintable(QStringLiteral("demo id %1 and %2 id %3: similarity %4")
                                                                  .arg(demo.questions.at(i).id)
                                                                  .arg(QLatin1String(name))
                                                                  .arg(question.id)
                                                                  .arg(index)));
            }
        }
    }
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
