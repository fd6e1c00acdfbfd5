// The database builder's checks and output, the shipped database files against the exam
// sources they are built from, and the shipped banks against the rules a full mock exam
// keeps (the blueprint, exhibits, near-repeats, the length of the key, the question box).
#include "bank.h"
#include "editionprofile.h"
#include "statements.h"
#include "testdatabase.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <random>

#include <sys/stat.h>

using namespace vextor;

namespace {

// Runs the database builder named by VEXTOR_MKDB with the given arguments. The tests read only the
// returned exit code and the text the builder wrote to its error output.
ProgramRun runTool(const QStringList &arguments)
{
    return runProgram(QStringLiteral(VEXTOR_MKDB), arguments);
}

// Resolves an exam source under data/mkdb/exams/. QFINDTESTDATA gives an empty string when the
// file is found nowhere, which builderRejects checks before passing the path on.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/exams/") + name);
}

// Resolves a pool source under data/mkdb/pool/. Unlike exam sources, the callers pass these paths
// straight into --pool or --apart-from options.
QString poolFixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/pool/") + name);
}

// A read-only connection to one database file for as long as it lives.
class Reader
{
public:
    // The connection name is built from the object's address, so two Readers alive at once never
    // share a Qt connection name. Opening read-only keeps the tests from changing the shipped
    // database files.
    explicit Reader(const QString &path) : m_name(QStringLiteral("reader-%1").arg(quintptr(this)))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A missing file or a failed open stops the whole test run with the path in the message,
        // instead of letting later queries fail with less to go on.
        if (!QFileInfo::exists(path) || !m_db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // The handle is closed and then replaced by an empty QSqlDatabase before removeDatabase. Qt
    // warns that a connection is still in use while any QSqlDatabase copy of it exists.
    ~Reader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Runs one statement and returns every result row as a list of values in column order. An SQL
    // error stops the run and prints the statement with the driver's message.
    QList<QVariantList> rows(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            // Each row holds as many values as the query's record has columns. SQL NULL comes back
            // as a null QVariant, which tests compare against a null QString variant.
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            result.append(row);
        }
        return result;
    }

    // Lists the database's table names in sorted order. Tests compare the result with sorted()
    // lists, so the order in which the builder created the tables does not matter.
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
    // The column order fixes the indexes the tests use: 0 is ID, 1 the question, 2 to 5 the
    // answers, 6 to 9 the correct flags, 10 the explanation and 11 diagram1.
    return QStringLiteral("ID, question, answer1, answer2, answer3, answer4, correctanswer1, correctanswer2,"
                          " correctanswer3, correctanswer4, explanation, diagram1");
}

// Takes the four correct-answer flags, at indexes 6 to 9, from a row selected with
// questionColumns().
QList<int> flags(const QVariantList &row)
{
    return {row.at(6).toInt(), row.at(7).toInt(), row.at(8).toInt(), row.at(9).toInt()};
}

// The list is taken by value, so callers can pass a braced list literal and get back a sorted
// copy.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Resolves a blueprint fixture under data/mkdb/. Relative names such as "blueprints/weights.yaml"
// reach the faulty blueprints kept in a subfolder.
QString blueprintFixture(const QString &name = QStringLiteral("blueprint.yaml"))
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/") + name);
}

// A shipped bank source (exam1, ..., demo) with the edition's exam length.
bool loadSource(const QString &name, const EditionProfile &profile, bank::Bank *source)
{
    // The edition's exam length is passed to the loader, so a shipped exam with the wrong number
    // of questions fails here. The loader's errors are then printed as one warning and false is
    // returned.
    QStringList errors;
    if (bank::load(QStringLiteral(VEXTOR_DATA_DIR "/exams/") + name + QStringLiteral(".yaml"), profile.examLength,
                   source, &errors))
        return true;
    qWarning("%s", qPrintable(errors.join(QLatin1Char('\n'))));
    return false;
}

// The shipped practice pool of an edition: pool/domain*.yaml (full) or pool/demo.yaml; none
// while it is being written.
QList<bank::Bank> loadShippedPool(bool demo)
{
    // A missing pool folder gives an empty list, which the callers read as "not written yet".
    // Files are taken in name order, so domain1.yaml comes before domain2.yaml.
    const QDir folder(QStringLiteral(VEXTOR_DATA_DIR "/pool"));
    QList<bank::Bank> pool;
    const QStringList names = folder.entryList({demo ? QStringLiteral("demo.yaml") : QStringLiteral("domain*.yaml")},
                                               QDir::Files, QDir::Name);
    for (const QString &name : names) {
        bank::Bank file;
        QStringList errors;
        // A file that does not load is warned about and still appended with whatever the loader
        // put into it.
        if (!bank::loadPool(folder.filePath(name), &file, &errors))
            qWarning("%s", qPrintable(errors.join(QLatin1Char('\n'))));
        pool.append(file);
    }
    return pool;
}

// The full edition's pool counts once it has all five domains.
constexpr int PoolDomains = 5;

// An empty difficulty becomes a null QString variant. That is the value a NULL difficulty column
// reads back as, so rows built from sources compare equal to rows read from tblObjective.
QVariant difficultyOf(const bank::Question &question)
{
    return question.difficulty.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(question.difficulty);
}

// Loads the shipped blueprint from VEXTOR_DATA_DIR. On failure the loader's errors are printed as
// one warning and false is returned, so the caller's QVERIFY fails.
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
        // This blank set matches Python's string whitespace characters: tab, newline, vertical
        // tab, form feed, carriage return and space.
        const QString blank = QStringLiteral("[\\t\\n\\x0b\\x0c\\r ]");
        const QString nonBlank = QStringLiteral("[^\\t\\n\\x0b\\x0c\\r ]");
        const QString wordEnd = QStringLiteral("[\\w!\"'&.,?]");
        const QString letter = QStringLiteral("[^\\d\\W]");
        // Group 1 captures each chunk: a run of blanks, a dash of two or more hyphens, or a word
        // ending at a hyphen between letters, before a blank, at the end or before a dash. Unicode
        // properties make \w and \d match beyond ASCII, as Python 3's str patterns do.
        return QRegularExpression(
            QStringLiteral("(%1+|(?<=%2)-{2,}(?=\\w)|%3+?(?:-(?:(?<=%4{2}-)|(?<=%4-%4-))(?=%4-?%4)|(?=%1|\\z)"
                           "|(?<=%2)(?=-{2,}\\w)))")
                .arg(blank, wordEnd, nonBlank, letter),
            QRegularExpression::UseUnicodePropertiesOption);
    }();
    // A chunk made only of white space. Such chunks are dropped at the start of every line after
    // the first and at the end of every line.
    const auto blank = [](const QString &s) { return s.trimmed().isEmpty(); };
    int total = 0;
    // Each newline starts a new paragraph that is wrapped on its own. An empty text still splits
    // into one empty paragraph, which counts as one line.
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        // Tabs to the next multiple of eight, other white space to blanks.
        QString expanded;
        // Tab stops are counted from the start of the expanded paragraph. In "ab\tc", "ab" is two
        // characters long, so six blanks are added and "c" lands at column 8.
        for (const QChar c : std::as_const(paragraph)) {
            if (c == QLatin1Char('\t'))
                expanded += QString(8 - expanded.size() % 8, QLatin1Char(' '));
            else
                expanded += QStringLiteral("\x0b\x0c\r").contains(c) ? QLatin1Char(' ') : c;
        }
        // Text between two matches and each captured chunk are both appended. Empty pieces are
        // then removed and the list reversed, so takeLast() hands out the chunks in reading order.
        QStringList chunks;  // the last is the next to place
        qsizetype from = 0;
        // The match iterator walks the expanded paragraph from left to right. After each match,
        // from moves to its end, so no character is appended twice.
        for (auto it = chunk.globalMatch(expanded); it.hasNext();) {
            const auto match = it.next();
            chunks << expanded.mid(from, match.capturedStart() - from) << match.captured(1);
            from = match.capturedEnd();
        }
        // Whatever follows the last match is kept as a final chunk.
        chunks << expanded.mid(from);
        // QString() compares equal to any empty string, so this removes every empty piece,
        // including those from zero-width matches.
        chunks.removeAll(QString());
        std::reverse(chunks.begin(), chunks.end());

        // Each pass of this loop builds one output line. It ends when no chunks are left.
        int lines = 0;
        while (!chunks.isEmpty()) {
            QStringList line;
            qsizetype length = 0;
            // Blanks that lead a line are kept only on the first line of a paragraph. A blank
            // chunk standing where a later line would begin is thrown away.
            if (blank(chunks.last()) && lines > 0)
                chunks.removeLast();
            // The line is filled greedily with whole chunks for as long as the next one still fits
            // within width.
            while (!chunks.isEmpty() && length + chunks.last().size() <= width) {
                length += chunks.last().size();
                line << chunks.takeLast();
            }
            // A chunk wider than the whole box is cut. It fills what room is left on the line, and
            // the rest stays as the next chunk. Worked case: 60 digits, a hyphen and 99 digits
            // make one chunk, since a hyphen between digits does not split it. The first line ends
            // after the hyphen (61 characters), then come 80 and 19: three lines.
            if (!chunks.isEmpty() && chunks.last().size() > width) {
                // A word longer than a line is cut, after a hyphen where one fits.
                const QString word = chunks.last();
                const qsizetype room = width - length;
                qsizetype end = room;
                const qsizetype hyphen = word.left(room).lastIndexOf(QLatin1Char('-'));
                // The cut moves to just after a hyphen only if something other than hyphens comes
                // before it, so a leading dash is never cut off on its own.
                if (hyphen > 0 && word.left(hyphen).count(QLatin1Char('-')) < hyphen)
                    end = hyphen + 1;
                line << word.left(end);
                chunks.last() = word.mid(end);
            }
            // A trailing blank is not counted as part of the line.
            if (!line.isEmpty() && blank(line.last()))
                line.removeLast();
            // A pass that placed nothing but a dropped blank adds no line.
            if (!line.isEmpty())
                ++lines;
        }
        // An empty paragraph, or one made only of blanks, still takes one line of the box.
        total += std::max(1, lines);
    }
    return total;
}

} // namespace

// Each slot ending in _data supplies rows to the slot of the same name without it. The other slots
// run once, in the order they are declared.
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
    void hostileSvgNeitherReadsNorHangs_data();
    void hostileSvgNeitherReadsNorHangs();
    void similarityIsTheJaccardIndexOfWordPairs_data();
    void similarityIsTheJaccardIndexOfWordPairs();
    void nearRepeatIndexFindsWhatEveryPairFinds_data();
    void nearRepeatIndexFindsWhatEveryPairFinds();
    void nearRepeatReportIsBounded();
    void questionLinesWrapAsTheWritersCheck_data();
    void questionLinesWrapAsTheWritersCheck();
    void shippedFilesMatchTheirSources_data();
    void shippedFilesMatchTheirSources();
    void fullExamsFollowTheBlueprint_data();
    void fullExamsFollowTheBlueprint();
    void banksKeepTheWritingRules_data();
    void banksKeepTheWritingRules();
    void everyQuestionTellsItsDifficulty();
    void poolsHoldTheirShare_data();
    void poolsHoldTheirShare();
    void demoQuestionsAreNotNearFullOnes();
};

// Each row runs the builder on fixtures that break one rule. The builder must exit with 1, print
// the expected message and leave the output folder empty.
void TestData::builderRejects_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("sources");
    // FILE: the last source; POOL: the last pool; BLUEPRINT: the blueprint; an SVG as it stands
    QTest::addColumn<QString>("expected");

    // The fixture exams hold two questions each, so most rows build with an exam length of 2.
    const QStringList count{QStringLiteral("--count"), QStringLiteral("2")};
    // Builds a row from its name, the builder options, the exam sources (fixture names, resolved
    // later) and the text the error output must contain.
    const auto row = [](const char *name, const QStringList &options, const QStringList &sources,
                        const QString &expected) { QTest::newRow(name) << options << sources << expected; };
    // For the one-file cases, the fixture is named after the row, so "missing_id" reads
    // missing_id.yaml.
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
    // The expected text stops at "(in " because the folder searched comes next, and that path
    // depends on where the tests run. Messages are matched with contains().
    one("exhibit_missing", QStringLiteral("FILE:19: exhibit \"nothere.svg\" not found (in "));
    one("exhibit_not_svg", QStringLiteral("FILE:19: exhibit \"picture.bmp\" must name an .svg, .png, .jpg, .jpeg or "
                                          ".gif file"));
    one("exhibit_not_picture", QStringLiteral("FILE:19: exhibit \"fake.png\" is not a PNG, JPEG or GIF picture"));
    // The header claims 20000 x 20000 pixels: refused before anything is decoded.
    one("exhibit_too_large", QStringLiteral("FILE:19: exhibit \"huge.png\" is too large to show (20000 x 20000"));
    one("exhibit_clash", QStringLiteral("FILE:20: exhibits \"good.svg\" and \"good.png\" would both become "
                                        "exhibits/good.png"));
    one("exhibit_broken", QStringLiteral("FILE:19: exhibit \"broken.svg\" does not load as an image"));
    // Faults found inside an SVG are reported against the SVG's own line, not against the bank's.
    // The expected text starts at the exhibits folder, since contains() matches the end of the
    // full path.
    one("exhibit_tspan", QStringLiteral("exhibits/tspan.svg:3: <tspan> with x, y, dx or dy"));
    one("exhibit_marker", QStringLiteral("exhibits/marker.svg:5: markers are not drawn by Qt SVG"));
    one("exhibit_alpha", QStringLiteral("exhibits/alpha.svg:4: colour \"rgba(255, 0, 0, 0.5)\": Qt SVG draws"));
    one("unknown_key", QStringLiteral("FILE:19: unknown key \"exibit\""));
    one("unknown_top_key", QStringLiteral("FILE:19: unknown key \"notes\""));
    one("duplicate_key", QStringLiteral("FILE:19: key \"explanation\" given twice"));
    one("missing_information_field", QStringLiteral("FILE:1: missing key \"author_name\""));
    one("syntax_error", QStringLiteral("FILE:17: YAML syntax error: end of sequence flow not found"));
    // Here the row and the fixture have different names, so the plain row form is used with the
    // file named directly.
    row("repeat_within_file", count, {QStringLiteral("repeat_within.yaml")},
        QStringLiteral("FILE:14: question text repeats the question at repeat_within.yaml:9"));
    // FILE stands for the last source, repeat_across.yaml; the earlier question it repeats is
    // cited by the other file's name and line.
    row("repeat_across_files", count, {QStringLiteral("good_a.yaml"), QStringLiteral("repeat_across.yaml")},
        QStringLiteral("FILE:9: question text repeats the question at good_a.yaml:17"));
    // A pair scoring 0.44 is reported because it is at or above 0.30, the limit the message itself
    // states.
    one("near_repeat", QStringLiteral("FILE:14: near-repeat of id 1 at line 9 (similarity 0.44; no two questions of a "
                                      "database share 0.30 or more)"));
    // No two questions of a database are near-repeats, in one exam or in two.
    row("near_repeat_across_files", count, {QStringLiteral("good_a.yaml"), QStringLiteral("near_repeat_across.yaml")},
        QStringLiteral("FILE:9: near-repeat of id 1 at good_a.yaml:9 (similarity 0.38; no two questions of a database "
                       "share 0.30 or more)"));
    one("answer_repeats", QStringLiteral("FILE:11: answer 3 repeats answer 2"));
    one("difficulty_partial",
        QStringLiteral("FILE:15: missing key \"difficulty\" (other questions of the file give theirs)"));
    // The exams are equally hard: hard and calculation questions within two of each other.
    const QStringList three{QStringLiteral("--count"), QStringLiteral("3")};
    // Both mix rows build the same two exams with a length of 3. FILE stands for mix_hard.yaml,
    // the last source, and its counts of hard and calculation questions are measured against
    // mix_easy.yaml.
    const QStringList mix{QStringLiteral("mix_easy.yaml"), QStringLiteral("mix_hard.yaml")};
    // The builder reports both imbalances in the same run. Each row checks one of the two
    // messages.
    row("mix_of_hard_questions", three, mix,
        QStringLiteral("FILE: 3 hard questions against 0 in mix_easy.yaml; the exams' counts of hard questions must lie "
                       "within 2 of each other"));
    row("mix_of_calculations", three, mix,
        QStringLiteral("FILE: 3 calculation questions against 0 in mix_easy.yaml; the exams' counts of calculation "
                       "questions must lie within 2 of each other"));
    // The demo copies nothing from the full edition, exam or pool.
    const auto apart = [&](const QString &file) {
        // --apart-from takes a path, not a fixture name, so callers resolve it with fixture() or
        // poolFixture() first. Only the sources after it are resolved by builderRejects.
        return count + QStringList{QStringLiteral("--apart-from"), file};
    };
    // A question copied word for word from the kept-apart file is refused just as it would be
    // inside the database itself.
    row("apart_repeat", apart(fixture(QStringLiteral("good_a.yaml"))), {QStringLiteral("repeat_across.yaml")},
        QStringLiteral("FILE:9: question text repeats the question at good_a.yaml:17"));
    row("apart_near_repeat", apart(fixture(QStringLiteral("good_a.yaml"))), {QStringLiteral("near_repeat_across.yaml")},
        QStringLiteral("FILE:9: near-repeat of id 1 at good_a.yaml:9 (similarity 0.38"));
    // A pool file can also be kept apart. Its questions are cited by pool IDs such as 1001.
    row("apart_near_repeat_of_a_pool", apart(poolFixture(QStringLiteral("pool_a.yaml"))),
        {QStringLiteral("near_pool.yaml")}, QStringLiteral("FILE:9: near-repeat of id 1001 at pool_a.yaml:3 (similarity 0.57"));

    // 1000 x 400 into 800 x 400 is 80 %; 14 and 12 px text into 360 x 100 is 12 x 0.9 px.
    row("exhibit_scaled_too_far", count + QStringList{QStringLiteral("--fit"), QStringLiteral("800x400")},
        {QStringLiteral("exhibit_scaled_too_far.yaml")},
        QStringLiteral("FILE:19: exhibit \"big.svg\" is 1000 x 400 pixels: it would be drawn at 80.0 % of its size "
                       "to fit the exhibit viewer (800 x 400), less than 85 %"));
    // At the 0.9 scale from that comment, the 14 px text comes out at 12.6 px and passes; only the
    // 12 px text falls below the 11 px floor, so only it is named.
    row("exhibit_text_too_small", count + QStringList{QStringLiteral("--fit"), QStringLiteral("360x100")},
        {QStringLiteral("exhibit_small_text.yaml")},
        QStringLiteral("FILE:19: exhibit \"small_text.svg\" has text of font-size 12 drawn at 10.8 pixels, less than 11"));
    // A picture too is refused when drawn too small; it has no text size to check.
    row("picture_scaled_too_far",
        {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--fit"), QStringLiteral("800x400")},
        {QStringLiteral("good_pictures.yaml")},
        QStringLiteral("FILE:14: exhibit \"wide.png\" is 1000 x 400 pixels: it would be drawn at 80.0 % of its size "
                       "to fit the exhibit viewer (800 x 400), less than 85 %"));

    // Adds --blueprint with a resolved blueprint fixture to the usual exam length of 2.
    const auto withBlueprint = [&](const QString &blueprint) {
        return count + QStringList{QStringLiteral("--blueprint"), blueprintFixture(blueprint)};
    };
    // With a blueprint given, every exam question must name one of its objectives.
    const QStringList blueprint = withBlueprint(QStringLiteral("blueprint.yaml"));
    // Without an objective key the question cannot be placed under the blueprint.
    row("objective_missing", blueprint, {QStringLiteral("objective_missing.yaml")},
        QStringLiteral("FILE:15: missing key \"objective\""));
    // The message names the blueprint by file name, not by its full path.
    row("objective_unknown", blueprint, {QStringLiteral("objective_unknown.yaml")},
        QStringLiteral("FILE:16: objective \"3.1\" is not in the blueprint blueprint.yaml"));
    row("blueprint_weights", withBlueprint(QStringLiteral("blueprints/weights.yaml")), {QStringLiteral("good_a.yaml")},
        QStringLiteral("BLUEPRINT:2: the weights add up to 90, not 100"));
    // An objective's number must begin with the domain it is listed under; "2.2" under domain 1 is
    // refused.
    row("blueprint_objective_outside_its_domain", withBlueprint(QStringLiteral("blueprints/misplaced.yaml")),
        {QStringLiteral("good_a.yaml")}, QStringLiteral("BLUEPRINT:8: objective \"2.2\" is listed under domain 1"));
    // An objective listed twice is reported at its second line, with the line of the first.
    row("blueprint_objective_twice", withBlueprint(QStringLiteral("blueprints/twice.yaml")),
        {QStringLiteral("good_a.yaml")},
        QStringLiteral("BLUEPRINT:8: objective \"1.1\" given twice (first at line 7)"));

    // A pool question has two to six answers, one or two correct, and a difficulty; a pool
    // file has no test information.
    const auto pool = [&](const char *name, const QString &expected) {
        // Every pool row builds the same sources: good_a.yaml as the exam and pool_faults.yaml as
        // the pool. Each row's message sits at its own line of that file, so one run must report
        // every one of them.
        row(name, count + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_faults.yaml"))},
            {QStringLiteral("good_a.yaml")}, expected);
    };
    // A pool file may hold only the key "questions"; test_information belongs to exam files.
    pool("pool_test_information", QStringLiteral("POOL:1: unknown key \"test_information\" (known: questions)"));
    // A pool question with a single answer is below the least of two.
    pool("pool_one_answer", QStringLiteral("POOL:7: 1 answer, a question needs 2 to 6"));
    pool("pool_seven_answers", QStringLiteral("POOL:13: 7 answers, a question needs 2 to 6"));
    // Three keyed answers exceed the one or two a pool question may have.
    pool("pool_three_keyed", QStringLiteral("POOL:20: 3 correct answers, a pool question has one or two"));
    // The allowed key range follows the question's own number of answers: with three answers, 4 is
    // out of range.
    pool("pool_key_beyond_its_answers", QStringLiteral("POOL:26: correct answer \"4\" is not a number from 1 to 3"));
    // Pool questions must give a difficulty even where exam questions may leave it out.
    pool("pool_no_difficulty", QStringLiteral("POOL:28: missing key \"difficulty\""));
    // The difficulty must be one of three words: easy, medium or hard.
    pool("pool_unknown_difficulty", QStringLiteral("POOL:34: difficulty \"tricky\" must be easy, medium or hard"));
    // builderRejects replaces POOL with the last --pool path, here pool_clash.yaml. Pool IDs must
    // be unique across all pool files, and the clash cites the file where the ID was first used.
    row("pool_id_in_two_files",
        count + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_a.yaml")), QStringLiteral("--pool"),
                            poolFixture(QStringLiteral("pool_clash.yaml"))},
        {QStringLiteral("good_a.yaml")}, QStringLiteral("POOL:2: id 1002 is taken by the pool question at pool_a.yaml:10"));
    // With a blueprint, pool questions need objectives too. The first one that lacks a key is
    // reported at POOL:4.
    row("pool_objective_unknown",
        withBlueprint(QStringLiteral("blueprint.yaml"))
            + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_faults.yaml"))},
        {QStringLiteral("good_a.yaml")}, QStringLiteral("POOL:4: missing key \"objective\""));
    // Every objective asked by the least number of questions across the exams and the pool:
    // 1.1 has good_a's first and the second pool file's.
    row("least_per_objective",
        withBlueprint(QStringLiteral("blueprint.yaml"))
            + QStringList{QStringLiteral("--pool"), poolFixture(QStringLiteral("pool_b.yaml")),
                          QStringLiteral("--least-per-objective"), QStringLiteral("2")},
        {QStringLiteral("good_a.yaml")},
        QStringLiteral("BLUEPRINT:8: objective \"1.2\" is asked by 0 questions of the exams and the pool, 2 wanted"));
    // --least-per-objective is refused without a blueprint, because there are no objectives to
    // count.
    row("least_per_objective_needs_a_blueprint",
        count + QStringList{QStringLiteral("--least-per-objective"), QStringLiteral("2")}, {QStringLiteral("good_a.yaml")},
        QStringLiteral("vextor-mkdb: --least-per-objective takes a number from 1 up, and a blueprint"));

    // The edition's profile gives the exam length.
    row("edition_sets_the_length", {QStringLiteral("--edition"), QStringLiteral("demo")}, {QStringLiteral("good_a.yaml")},
        QStringLiteral("FILE:8: the exam needs %1 questions, this file has 2").arg(demoEdition().examLength));
}

// Builds the command line from the row, puts the real paths into the expected message and checks
// the failed build.
void TestData::builderRejects()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, sources);
    QFETCH(QString, expected);
    // A fresh temporary folder per row lets the last check see whether the builder left anything
    // behind.
    QTemporaryDir out;
    QStringList arguments = options;
    // The builder's arguments, in order: options, the output database, the schema file, then the
    // exam sources.
    arguments << out.filePath(QStringLiteral("x.mdb")) << QStringLiteral(VEXTOR_SCHEMA_FILE);
    for (const QString &source : std::as_const(sources)) {
        const QString path = fixture(source);
        // Stops here if a fixture is missing, and prints its name.
        QVERIFY2(!path.isEmpty(), qPrintable(source));
        arguments.append(path);
    }
    // FILE becomes the last argument, which is always the resolved path of the last source.
    expected.replace(QLatin1String("FILE"), arguments.last());
    // lastIndexOf because a row may pass --pool more than once; the messages cite the last pool
    // file.
    const qsizetype pool = options.lastIndexOf(QStringLiteral("--pool"));
    if (pool >= 0)
        expected.replace(QLatin1String("POOL"), options.at(pool + 1));
    // Rows pass at most one blueprint, so the first --blueprint is the one.
    const qsizetype blueprint = options.indexOf(QStringLiteral("--blueprint"));
    if (blueprint >= 0)
        expected.replace(QLatin1String("BLUEPRINT"), options.at(blueprint + 1));

    const ProgramRun run = runTool(arguments);
    // Exit code 1 is what the builder uses for a refused build.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
    // A refused build leaves no database, exhibit or other file in the output folder, hidden files
    // included.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A build of two fixture exams with a blueprint and a viewer box of 900 x 500. It checks the notes
// printed, the tables, the rows and the exhibit files written.
void TestData::goodBuildFillsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const QString a = fixture(QStringLiteral("good_a.yaml"));
    const QString b = fixture(QStringLiteral("good_b.yaml"));
    // 900 x 500 is large enough for good.png at full size, but big.svg has to shrink.
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--fit"),
                                    QStringLiteral("900x500"), QStringLiteral("--blueprint"), blueprintFixture(), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), a, b});
    QCOMPARE(run.exitCode, 0);
    // The 1000 x 400 exhibit fits 900 x 500 at a scale of 0.9, giving 900 x 360. That is not below
    // the 85 % floor, so it is a note and not an error.
    const QStringList expectedNotes{
        // The large exhibit is drawn smaller, by no more than the least scale.
        b + QStringLiteral(":21: note: exhibit \"big.svg\" is 1000 x 400 pixels, drawn at 900 x 360"),
        // Alpha, Bravo, Charlie, Delta keyed [1, 3]: Charlie is the one longest answer and a key.
        a + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 1 whose key is the longest answer (50.0 %)"),
        // Quebec and Sierra tie for the longest: no answer is the longest.
        b + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 0 whose key is the longest answer (0.0 %)"),
    };
    // Each note is looked for in the error output, which also carries any other lines the builder
    // prints.
    for (const QString &note : expectedNotes)
        QVERIFY2(run.errors.contains(note), qPrintable(run.errors));

    Reader db(file);
    // Each exam gets a response table examN, where every correct flag is 0, and a key table examNN
    // holding the flags. The other tables exist even when empty.
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("exam2"), QStringLiteral("exam22"), QStringLiteral("practice"),
                                  QStringLiteral("showans"), QStringLiteral("tblBlueprint"),
                                  QStringLiteral("tblObjective"), QStringLiteral("tblRandom")}));

    // Rows are read from both tables in ID order, so position i is the same question in each.
    const auto response1 = db.rows(QStringLiteral("SELECT %1 FROM exam1 ORDER BY ID").arg(questionColumns()));
    const auto key1 = db.rows(QStringLiteral("SELECT %1 FROM exam11 ORDER BY ID").arg(questionColumns()));
    QCOMPARE(response1.size(), 2);
    QCOMPARE(key1.size(), 2);
    // Columns 0 to 5: the ID, the question text and its four answers, as in good_a.yaml.
    QCOMPARE(key1.at(0).mid(0, 6), (QVariantList{1, QStringLiteral("Fixture question 1?"), QStringLiteral("Alpha"),
                                                  QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                                  QStringLiteral("Delta")}));
    // Question 1 is keyed on answers 1 and 3; question 2 on answer 4 alone.
    QCOMPARE(flags(key1.at(0)), (QList<int>{1, 0, 1, 0}));
    QCOMPARE(flags(key1.at(1)), (QList<int>{0, 0, 0, 1}));
    QCOMPARE(key1.at(0).at(10).toString(), QStringLiteral("Because of fixture 1."));
    // The exhibit is stored as the path of its PNG under exhibits/, whatever its source format.
    QCOMPARE(key1.at(0).at(11).toString(), QStringLiteral("exhibits/good.png"));
    // A question without an exhibit leaves diagram1 NULL, not an empty string.
    QVERIFY(key1.at(1).at(11).isNull());
    // The response table repeats the key table except for columns 6 to 9, which it leaves all 0.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(flags(response1.at(i)), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(response1.at(i).mid(0, 6), key1.at(i).mid(0, 6));
        QCOMPARE(response1.at(i).mid(10), key1.at(i).mid(10));
    }

    // In good_b's key table, question 2 has three correct answers and the shrunk big.svg as its
    // exhibit.
    const auto key2 = db.rows(QStringLiteral("SELECT %1 FROM exam22 ORDER BY ID").arg(questionColumns()));
    QCOMPARE(key2.size(), 2);
    QCOMPARE(key2.at(0).at(1).toString(), QStringLiteral("Another question?"));
    QCOMPARE(flags(key2.at(1)), (QList<int>{0, 1, 1, 1}));
    QCOMPARE(key2.at(1).at(11).toString(), QStringLiteral("exhibits/big.png"));
    // No row of exam2 has any flag set: the key lives in exam22 only.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM exam2 WHERE correctanswer1 + correctanswer2"
                                    " + correctanswer3 + correctanswer4 > 0"))
                 .at(0)
                 .at(0)
                 .toInt(),
             0);

    // One row per exam in source order, read by rowid.
    const auto information = db.rows(QStringLiteral("SELECT * FROM \"Test Information\" ORDER BY rowid"));
    QCOMPARE(information.size(), 2);
    // The six fields of good_a's test information, in the table's column order; the question count
    // is stored as text.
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
    // Exam 1 is good_a and exam 2 is good_b. good_b gives no difficulties, so its rows hold NULL.
    QCOMPARE(db.rows(QStringLiteral("SELECT exam, ID, objective, difficulty FROM tblObjective ORDER BY exam, ID")),
             (QList<QVariantList>{{1, 1, QStringLiteral("1.1"), QStringLiteral("medium")},
                                  {1, 2, QStringLiteral("2.1"), QStringLiteral("hard")},
                                  {2, 1, QStringLiteral("1.2"), unknown},
                                  {2, 2, QStringLiteral("1.1"), unknown}}));
    // Without --pool the practice table exists but stays empty.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM practice")).at(0).at(0).toInt(), 0);

    // good.png fits the box and keeps its 200 x 100 size.
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/good.png"))).read().size(), QSize(200, 100));
    // big.svg is drawn at the 900 x 360 reported in the note.
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/big.png"))).read().size(), QSize(900, 360));
    // QDir::Files leaves out the exhibits subfolder, so the top level holds only the database.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("qeln09.mdb")});
}

// A build with one exam: only exam1 and exam11 among the exam tables, and no blueprint.
void TestData::singleExamBuildHasOnlyItsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln009.mdb"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), fixture(QStringLiteral("good_a.yaml"))});
    QCOMPARE(run.exitCode, 0);
    Reader db(file);
    // The tables for exams beyond the first are not created when only one exam is built.
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("practice"), QStringLiteral("showans"), QStringLiteral("tblBlueprint"),
                                  QStringLiteral("tblObjective"), QStringLiteral("tblRandom")}));
    // One exam gives one row of test information.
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
    // Two pool files are built beside one exam, with the fixture blueprint.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const QString pool = poolFixture(QStringLiteral("pool_a.yaml"));
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--blueprint"),
                                    blueprintFixture(), QStringLiteral("--pool"), pool, QStringLiteral("--pool"),
                                    poolFixture(QStringLiteral("pool_b.yaml")), file,
                                    QStringLiteral(VEXTOR_SCHEMA_FILE), fixture(QStringLiteral("good_a.yaml"))});
    // The build must succeed before its note and tables are checked.
    QCOMPARE(run.exitCode, 0);
    // "Yes" is longer than "No": the longest answer of two counts too.
    QVERIFY2(run.errors.contains(pool + QStringLiteral(": note: 2 questions, 1 with an exhibit (50.0 %), 1 whose key "
                                                       "is the longest answer (50.0 %)")),
             qPrintable(run.errors));

    // The practice table is read back to compare with the two pool files.
    Reader db(file);
    // The value an SQL NULL text column reads back as.
    const QVariant none(QMetaType::fromType<QString>());
    // A practice row has 16 columns: ID, question, six answers, six correct flags, explanation and
    // exhibit. 1001 has two answers, so answers 3 to 6 are NULL and their flags 0.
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
    // Pool questions are recorded in tblObjective under exam number 4, after the exams' own
    // numbers.
    QCOMPARE(db.rows(QStringLiteral("SELECT ID, objective, difficulty FROM tblObjective WHERE exam = 4 ORDER BY ID")),
             (QList<QVariantList>{{1001, QStringLiteral("1.2"), QStringLiteral("easy")},
                                  {1002, QStringLiteral("2.1"), QStringLiteral("hard")},
                                  {2001, QStringLiteral("1.1"), QStringLiteral("medium")}}));
    // Pool question 1002 names the same good.png as good_a, and both map to the one file
    // exhibits/good.png.
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/good.png"))).read().size(), QSize(200, 100));
}

// PNG, JPEG and GIF exhibits become PNGs as drawings do: fitted to the viewer's box (not
// below the least scale), transparent parts on white.
void TestData::pictureExhibitsAreDrawnOnWhiteAndFitted()
{
    // Three picture exhibits are built into a viewer box of 900 x 500.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    // good_pictures.yaml holds three questions, hence --count 3.
    const ProgramRun run = runTool({QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--fit"),
                                    QStringLiteral("900x500"), file, QStringLiteral(VEXTOR_SCHEMA_FILE),
                                    fixture(QStringLiteral("good_pictures.yaml"))});
    QCOMPARE(run.exitCode, 0);
    // wide.png shrinks by 0.9, as big.svg does, and the builder notes it.
    QVERIFY2(run.errors.contains(QStringLiteral("good_pictures.yaml:14: note: exhibit \"wide.png\" is 1000 x 400 "
                                                "pixels, drawn at 900 x 360")),
             qPrintable(run.errors));
    Reader db(file);
    // Every picture, of whatever source type, is stored as a PNG under exhibits/, in question
    // order.
    QCOMPARE(db.rows(QStringLiteral("SELECT diagram1 FROM exam11 ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("exhibits/wide.png")},
                                  {QStringLiteral("exhibits/photo.png")},
                                  {QStringLiteral("exhibits/small.png")}}));

    // Each picture file written by the build is read back for its size and sample pixels.
    const QImage wide = QImageReader(out.filePath(QStringLiteral("exhibits/wide.png"))).read();
    QCOMPARE(wide.size(), QSize(900, 360));
    // The pixel at (180, 180) lies in the picture's colour; at (720, 180) a transparent part now
    // shows white.
    QCOMPARE(wide.pixelColor(180, 180), QColor(0x33, 0x66, 0x99));
    QCOMPARE(wide.pixelColor(720, 180), QColor(Qt::white));
    // photo fits the box and keeps its 300 x 200 size.
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/photo.png"))).read().size(), QSize(300, 200));
    const QImage small = QImageReader(out.filePath(QStringLiteral("exhibits/small.png"))).read();
    // A picture smaller than the box is not enlarged.
    QCOMPARE(small.size(), QSize(40, 30));
    // Inside the small picture the blue shows; its transparent right-hand part comes out white.
    QCOMPARE(small.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(small.pixelColor(35, 5), QColor(Qt::white));
}

// Qt SVG alone would take "No Such Font, monospace" as one unknown family and draw the
// default font; a browser draws the first family it has.
void TestData::fontListTakesTheFirstFamilyAvailable()
{
    // Each drawing is written into this folder and read back.
    QTemporaryDir dir;
    // Writes a 300 x 40 SVG whose only text uses the given font-family list, and returns the image
    // that bank::renderExhibit draws from it. The same file is overwritten on each call.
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
        // A failed render stops the run with the reason the renderer gave.
        if (!bank::renderExhibit(path, QSize(), &exhibit, &reason))
            qFatal("%s", qPrintable(reason));
        return exhibit.image;
    };
    // The monospace drawing is the reference the other two are compared against.
    const QImage monospace = render(QStringLiteral("monospace"));
    // An unknown first family must fall through to monospace, giving the very same pixels.
    QCOMPARE(render(QStringLiteral("'No Such Font', monospace")), monospace);
    // A different family must change the pixels, which shows that the comparison above can fail at
    // all.
    QVERIFY(render(QStringLiteral("sans-serif")) != monospace);
}

namespace {

// A one-colour PNG of 50 x 50 pixels.
QByteArray pngOf(Qt::GlobalColor colour)
{
    // RGB32 has no alpha channel, so every pixel is the given colour.
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is written into the byte array through a QBuffer, not into a file.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// An exhibit of 200 x 100 with a rectangle and a label, `body` inside, `prolog` before.
QString hostileSvg(const QString &body, const QString &prolog = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n") + prolog
           + QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"200\" height=\"100\">\n")
           + QStringLiteral("<rect id=\"r\" x=\"60\" y=\"10\" width=\"80\" height=\"40\" fill=\"#336699\"/>\n") + body
           + QStringLiteral("\n<text x=\"60\" y=\"80\" font-size=\"14\">R1</text>\n</svg>\n");
}

} // namespace

// An SVG from an untrusted bank opens nothing it names: every reference below goes to a FIFO
// (opening it for reading would block the build) or to a red picture (which must not show
// up in the drawing). What is dropped is a note; what cannot be made safe is refused.
// FIFO, PICTURE and BLUE (a blue PNG as base64) are filled in; SVG is the exhibit's path.
void TestData::hostileSvgNeitherReadsNorHangs_data()
{
    // The SVG text with placeholders, whether the build must succeed, and the message expected.
    QTest::addColumn<QString>("svg");
    // built is true when the build must succeed and draw the exhibit, false when the exhibit is
    // refused.
    QTest::addColumn<bool>("built");
    // The message's SVG placeholder is later replaced with the exhibit's path.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QColor>("corner");  // drawn at (25, 25), where the pictures would go

    // Every dropped or refused row expects white at (25, 25), because nothing it names may be
    // drawn there.
    const QColor white(Qt::white);
    // A dropped reference still lets the build succeed. The note is prefixed with "SVG:", which
    // becomes the exhibit's path and is followed by the line number.
    const auto dropped = [&](const char *name, const QString &svg, const QString &note) {
        QTest::newRow(name) << svg << true << QStringLiteral("SVG:") + note << white;
    };
    // A refusal fails the build. Its message names the exhibit by file name and carries no path
    // prefix.
    const auto refused = [&](const char *name, const QString &svg, const QString &reason) {
        QTest::newRow(name) << svg << false << QStringLiteral("exhibit \"hostile.svg\" is refused: it ") + reason
                            << white;
    };
    // FIFO names a pipe in the temporary folder; following the reference would block the build.
    dropped("image with a path", hostileSvg(QStringLiteral("<image xlink:href=\"FIFO\" width=\"50\" height=\"50\"/>")),
            QStringLiteral("4: note: dropped <image> that refers to \"FIFO\": only pictures embedded as data:"));
    dropped("image with a file address",
            hostileSvg(QStringLiteral("<image href=\"file://PICTURE\" width=\"50\" height=\"50\"/>")),
            QStringLiteral("4: note: dropped <image> that refers to \"file://PICTURE\""));
    // A relative name is dropped even though the exhibits folder does hold a red secret.png.
    dropped("image beside the exhibit",
            hostileSvg(QStringLiteral("<image xlink:href=\"secret.png\" width=\"50\" height=\"50\"/>")),
            QStringLiteral("4: note: dropped <image> that refers to \"secret.png\""));
    // A data: address is dropped when it holds an SVG; the "embedded picture" row below shows that
    // an embedded PNG is drawn.
    dropped("image of an embedded SVG",
            hostileSvg(QStringLiteral("<image xlink:href=\"data:image/svg+xml;base64,PHN2Zy8+\" width=\"5\" height=\"5\"/>")),
            QStringLiteral("4: note: dropped <image> that refers to \"data:image/svg+xml;base64,PHN2Zy8+\""));
    // HUGE becomes the base64 of huge.png, whose header claims 20000 x 20000. The note is matched
    // only up to the start of the data.
    dropped("embedded picture too large to decode",
            hostileSvg(QStringLiteral("<image xlink:href=\"data:image/png;base64,HUGE\" width=\"5\" height=\"5\"/>")),
            QStringLiteral("4: note: dropped <image> that refers to \"data:image/png;base64,"));
    // A <use> pointing into another file is dropped; "#r" inside the document is kept, as the last
    // row shows.
    dropped("use of another file", hostileSvg(QStringLiteral("<use xlink:href=\"FIFO#r\" x=\"5\"/>")),
            QStringLiteral("4: note: dropped <use> that refers to \"FIFO#r\""));
    // A filter image can also load a file, so its reference is dropped.
    dropped("feImage", hostileSvg(QStringLiteral("<filter id=\"f\"><feImage xlink:href=\"FIFO\"/></filter>")),
            QStringLiteral("4: note: dropped <feImage> that refers to \"FIFO\""));
    // url() inside a style attribute is removed from the style, and the note names the element
    // that held it.
    dropped("url() in a style attribute",
            hostileSvg(QStringLiteral("<rect width=\"50\" height=\"50\" style=\"fill: url(PICTURE)\"/>")),
            QStringLiteral("4: note: dropped url(PICTURE) from the style of <rect>"));
    // The quotes around the url() argument do not appear in the note.
    dropped("url() in a presentation attribute",
            hostileSvg(QStringLiteral("<rect width=\"50\" height=\"50\" fill=\"url('FIFO#g')\"/>")),
            QStringLiteral("4: note: dropped url(FIFO#g) from the fill of <rect>"));
    // An @import rule in a style sheet is removed whole.
    dropped("@import", hostileSvg(QStringLiteral("<style>@import url(FIFO);</style>")),
            QStringLiteral("4: note: dropped \"@import url(FIFO);\" from <style>"));
    // url() inside a class rule of a style sheet is removed as well.
    dropped("url() in a style sheet",
            hostileSvg(QStringLiteral("<style>.a { fill: url(\"FIFO\") }</style><rect class=\"a\" width=\"9\" height=\"9\"/>")),
            QStringLiteral("4: note: dropped url(FIFO) from <style>"));
    // A script element is dropped whether or not it names a file.
    dropped("script", hostileSvg(QStringLiteral("<script xlink:href=\"FIFO\"/>")),
            QStringLiteral("4: note: dropped <script>"));
    // Event attributes such as onload are dropped from the element that carries them.
    dropped("event attribute", hostileSvg(QStringLiteral("<rect width=\"9\" height=\"9\" onload=\"fetch('FIFO')\"/>")),
            QStringLiteral("4: note: dropped the event attribute onload of <rect>"));
    // XInclude elements are dropped, parse="text" included.
    dropped("XInclude",
            hostileSvg(QStringLiteral("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"FIFO\" parse=\"text\"/>")),
            QStringLiteral("4: note: dropped the XInclude <xi:include>"));
    dropped("style sheet instruction",
            hostileSvg(QString(), QStringLiteral("<?xml-stylesheet href=\"FIFO\" type=\"text/css\"?>\n")),
            QStringLiteral("2: note: dropped the processing instruction <?xml-stylesheet?>"));
    // A <set> that would point an href at another file is dropped, and the <use> keeps its own
    // "#r".
    dropped("animation of an href",
            hostileSvg(QStringLiteral("<use xlink:href=\"#r\"><set attributeName=\"xlink:href\" to=\"FIFO\"/></use>")),
            QStringLiteral("4: note: dropped <set> that changes an href"));
    // Only the link's href is dropped; the text inside <a> is still drawn.
    dropped("link", hostileSvg(QStringLiteral("<a xlink:href=\"FIFO\"><text y=\"20\" font-size=\"14\">x</text></a>")),
            QStringLiteral("4: note: dropped the xlink:href of <a> that refers to \"FIFO\""));
    // A CSS escape in a style sheet refuses the whole exhibit, and the build fails.
    refused("CSS escape", hostileSvg(QStringLiteral("<style>.a { fill: \\75 rl(FIFO) }</style>")),
            QStringLiteral("uses CSS escapes in <style> (line 4)"));
    refused("external entity",
            hostileSvg(QStringLiteral("<text y=\"20\" font-size=\"14\">&x;</text>"),
                       QStringLiteral("<!DOCTYPE svg [<!ENTITY x SYSTEM \"FIFO\">]>\n")),
            QStringLiteral("declares entities in its <!DOCTYPE> (line 2)"));
    // Any entity declaration is refused, even one that names no file.
    refused("entities expanding", hostileSvg(QString(), QStringLiteral("<!DOCTYPE svg [<!ENTITY a \"aaaa\"><!ENTITY b "
                                                                      "\"&a;&a;&a;\">]>\n")),
            QStringLiteral("declares entities in its <!DOCTYPE>"));
    // An attribute default declared in the DOCTYPE could give the <image> an href, so it is
    // refused too.
    refused("attribute default",
            hostileSvg(QStringLiteral("<image width=\"50\" height=\"50\"/>"),
                       QStringLiteral("<!DOCTYPE svg [<!ATTLIST image href CDATA \"FIFO\">]>\n")),
            QStringLiteral("declares attribute defaults in its <!DOCTYPE>"));
    // A DOCTYPE with a public identifier and no internal declarations, as drawing programs write
    // it.
    const QString publicType = QStringLiteral("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                              "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n");
    // &nbsp; is not one of XML's five predefined entities, so only a document type could define
    // it, and the exhibit is refused.
    refused("entity only a document type could declare",
            hostileSvg(QStringLiteral("<text y=\"20\" font-size=\"14\">a&nbsp;b</text>"), publicType),
            QStringLiteral("uses the entity &nbsp; that is not XML's own"));

    // What a drawing program exports, an embedded picture and references inside the
    // document are drawn as they are.
    QTest::newRow("document type without declarations") << hostileSvg(QString(), publicType) << true << QString()
                                                        << white;
    // The blue PNG is drawn at (0, 0) over 50 x 50, so the sampled corner must be blue.
    QTest::newRow("embedded picture")
        << hostileSvg(QStringLiteral("<image xlink:href=\"data:image/png;base64,BLUE\" width=\"50\" height=\"50\"/>"))
        << true << QString() << QColor(Qt::blue);
    // The gradient and the <use> stay inside the document, so the green rectangle is drawn at the
    // corner.
    QTest::newRow("references inside the document")
        << hostileSvg(QStringLiteral("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#00ff00\"/>"
                                     "<stop offset=\"1\" stop-color=\"#00ff00\"/></linearGradient>"
                                     "<rect id=\"s\" width=\"50\" height=\"50\" fill=\"url(#g)\"/></defs>"
                                     "<use xlink:href=\"#s\"/>"))
        << true << QString() << QColor(0, 255, 0);
}

// Writes the row's SVG and a one-question bank into a temporary folder, runs the builder with a
// time limit, and checks its exit code, message and drawing.
void TestData::hostileSvgNeitherReadsNorHangs()
{
    QFETCH(QString, svg);
    QFETCH(bool, built);
    QFETCH(QString, expected);
    QFETCH(QColor, corner);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading waits for a writer, so a build that follows any reference to it
    // hangs instead of finishing.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // The red picture outside the exhibits folder, reached only through an absolute path.
    const QString picture = dir.filePath(QStringLiteral("secret.png"));
    const QString exhibits = dir.filePath(QStringLiteral("exhibits"));
    QVERIFY(QDir().mkpath(exhibits));
    const QByteArray red = pngOf(Qt::red);
    // A second red copy inside the exhibits folder, so a relative "secret.png" would also find a
    // red file.
    for (const QString &path : {picture, exhibits + QStringLiteral("/secret.png")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(red) == red.size());
    }
    // The oversized PNG from the builder fixtures, embedded by the HUGE placeholder.
    QFile huge(QFINDTESTDATA("data/mkdb/exhibits/huge.png"));
    QVERIFY(huge.open(QIODevice::ReadOnly));
    // Replaces the placeholders with real paths and base64 data. The same replacement is applied
    // to the expected message, so the notes it names match.
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("FIFO"), fifo)
            .replace(QLatin1String("PICTURE"), picture)
            .replace(QLatin1String("BLUE"), QString::fromLatin1(pngOf(Qt::blue).toBase64()))
            .replace(QLatin1String("HUGE"), QString::fromLatin1(huge.readAll().toBase64()));
    };
    // The exhibit lives in the exhibits folder that is passed to the builder.
    const QString exhibit = exhibits + QStringLiteral("/hostile.svg");
    QFile file(exhibit);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fill(svg).toUtf8());
    file.close();
    const QString bank = dir.filePath(QStringLiteral("bank.yaml"));
    QFile source(bank);
    QVERIFY(source.open(QIODevice::WriteOnly));
    // A minimal exam: test information whose question count is '1', and one question whose exhibit
    // is hostile.svg.
    source.write("test_information: {test_name: t, author_name: a, copyright_date: '2026', test_description: d,\n"
                 "  test_disclaimer: x, number_of_questions: '1'}\n"
                 "questions:\n"
                 "  - {id: 1, question: \"Hostile?\", answers: [a, b, c, d], correct: [1], explanation: x,\n"
                 "     exhibit: hostile.svg}\n");
    source.close();

    // QProcess is used here instead of runTool so that a build that never ends can be killed.
    QProcess builder;
    // The output database goes into out/, which does not exist yet, so the exhibit is written to
    // out/exhibits/.
    builder.start(QStringLiteral(VEXTOR_MKDB),
                  {QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--exhibits"), exhibits,
                   dir.filePath(QStringLiteral("out/x.mdb")), QStringLiteral(VEXTOR_SCHEMA_FILE), bank});
    // Only a build that hangs waits this long.
    if (!builder.waitForFinished(60000)) {
        builder.kill();
        builder.waitForFinished();
        QFAIL("the build hangs");
    }
    const QString errors = QString::fromUtf8(builder.readAllStandardError());
    // A refused exhibit fails the whole build with 1.
    QCOMPARE(builder.exitCode(), built ? 0 : 1);
    // SVG is replaced only after fill(), with the full exhibit path. For rows whose message is
    // empty, contains() always holds.
    QVERIFY2(errors.contains(fill(expected).replace(QLatin1String("SVG"), exhibit)), qPrintable(errors));
    // A refused exhibit writes no drawing to check.
    if (!built)
        return;
    // The SVG is stored as a PNG named after it.
    const QImage drawn = QImageReader(dir.filePath(QStringLiteral("out/exhibits/hostile.png"))).read();
    QCOMPARE(drawn.size(), QSize(200, 100));
    // The rect from hostileSvg must still be drawn in its colour.
    QCOMPARE(drawn.pixelColor(100, 30), QColor(0x33, 0x66, 0x99));
    // Nothing of the red picture where it would be drawn.
    QCOMPARE(drawn.pixelColor(25, 25), corner);
    // Rows that expect no message must not produce any "note: dropped" line either.
    QVERIFY2(!errors.contains(QLatin1String("note: dropped")) || !expected.isEmpty(), qPrintable(errors));
}

// The rule the exam writers check their banks with; the values are that tool's.
void TestData::similarityIsTheJaccardIndexOfWordPairs_data()
{
    // Each row gives two question texts and the similarity expected between them.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("index");

    // Case and punctuation are ignored, so the two texts have identical shingles.
    QTest::newRow("case and punctuation do not count")
        << QStringLiteral("What is the MTU of Ethernet?") << QStringLiteral("what is the mtu, of ETHERNET") << 1.0;
    // Unicode case folding turns ß into ss and the fi ligature into fi, so both texts fold to the
    // same words.
    QTest::newRow("letters that fold into two")
        << QStringLiteral("Which Straße ﬁle server?") << QStringLiteral("which STRASSE file server") << 1.0;
    // ï does not fold to i, so it splits "naïve" and the texts differ.
    QTest::newRow("other letters separate words")
        << QStringLiteral("Which naïve route?") << QStringLiteral("which naive route") << 4.0 / 9;
    QTest::newRow("a reworded question")
        << QStringLiteral("Which TCP port does SSH listen on by default?")
        << QStringLiteral("Which TCP port does an SSH server listen on by default?") << 10.0 / 16;
    // Both questions get the same answers A to D, so their shingles overlap even when the
    // questions share no words.
    QTest::newRow("only the answers shared")
        << QStringLiteral("Which port does SSH use?") << QStringLiteral("Name the default DNS port.") << 3.0 / 13;
}

void TestData::similarityIsTheJaccardIndexOfWordPairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, index);
    // Four fixed answers go with each question, so only the question text differs between a and b.
    bank::Question a;
    a.question = first;
    a.answers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    // b starts as a copy of a, so it gets the same answers.
    bank::Question b = a;
    b.question = second;
    // Compares the similarity of the two questions' shingle sets with the row's exact value.
    QCOMPARE(bank::similarity(bank::shingles(a), bank::shingles(b)), index);
}

// The index compares only questions that share a rare shingle; it must find exactly the
// pairs that comparing every pair finds. Texts of a few words drawn from a small
// vocabulary put many pairs near the threshold, and some texts repeat exactly.
void TestData::nearRepeatIndexFindsWhatEveryPairFinds_data()
{
    // Each row gives the number of distinct words and the least and most words per question text.
    QTest::addColumn<int>("vocabulary");
    QTest::addColumn<int>("leastWords");
    QTest::addColumn<int>("mostWords");
    // Twelve words and at most six per text give many near-repeats and some exact repeats.
    QTest::newRow("short texts") << 12 << 1 << 6;
    // A small vocabulary in long texts puts many pairs close to the threshold.
    QTest::newRow("longer texts") << 10 << 8 << 20;
    // Zero words is allowed, so some question texts are empty.
    QTest::newRow("lone words and empty texts") << 4 << 0 << 2;
}

// Builds three banks of random texts, finds the near-repeats by comparing every pair, and checks
// that bank::findNearRepeats returns the same pairs, similarities and order.
void TestData::nearRepeatIndexFindsWhatEveryPairFinds()
{
    QFETCH(int, vocabulary);
    QFETCH(int, leastWords);
    QFETCH(int, mostWords);
    // A fixed seed makes every run draw the same texts.
    std::mt19937 random(7);
    // A text is between least and most words, each picked from w1 to w<vocabulary>.
    const auto text = [&](int least, int most) {
        QStringList words;
        for (int n = std::uniform_int_distribution<int>(least, most)(random); n > 0; --n)
            words.append(QStringLiteral("w%1").arg(std::uniform_int_distribution<int>(1, vocabulary)(random)));
        return words.join(QLatin1Char(' '));
    };
    // Kept apart (as the full edition is from the demo), then two banks built together.
    QList<bank::Bank> apart(1), banks(2);
    // One counter runs across all three banks, so IDs and lines go 1 to 450 with no repeats.
    int line = 0;
    // The kept-apart bank is filled first, then the two banks built together, 150 questions each.
    for (bank::Bank *bank : {&apart[0], &banks[0], &banks[1]}) {
        bank->path = QStringLiteral("bank%1.yaml").arg(line);
        for (int i = 0; i < 150; ++i) {
            bank::Question question;
            question.id = ++line;
            question.line = line;
            question.question = text(leastWords, mostWords);
            // Four answers of zero to two words each, which also go into the shingles.
            for (int a = 0; a < 4; ++a)
                question.answers.append(text(0, 2));
            bank->questions.append(question);
        }
    }

    // The pairs found by brute force, as (line of the question, line of the earlier question).
    QList<QPair<qint64, qint64>> expected;  // (question, earlier) by line
    QList<double> expectedSimilarity;
    QList<const bank::Question *> earlier;
    // Kept-apart questions count as earlier for every built question, but are never compared with
    // each other.
    for (const bank::Question &question : std::as_const(apart[0].questions))
        earlier.append(&question);
    // Each question is compared with all kept-apart questions and all earlier built ones, in that
    // list's order. The index must report pairs in this same order.
    for (const bank::Bank &bank : std::as_const(banks)) {
        for (const bank::Question &question : bank.questions) {
            for (const bank::Question *other : std::as_const(earlier)) {
                // Texts equal after simplifying blanks and folding case count as repeats, not
                // near-repeats, so they are left out.
                if (other->question.simplified().toCaseFolded() == question.question.simplified().toCaseFolded())
                    continue;
                const double index = bank::similarity(bank::shingles(*other), bank::shingles(question));
                // The threshold counts: a similarity equal to NearRepeat is a near-repeat.
                if (index >= bank::NearRepeat) {
                    expected.append({question.line, other->line});
                    expectedSimilarity.append(index);
                }
            }
            // The question becomes earlier for every question after it, including those of the
            // next bank.
            earlier.append(&question);
        }
    }
    // Guards against random texts too far apart to test anything.
    QVERIFY2(expected.size() > 20, "the texts make near-repeats to find");

    qsizetype rest = -1;
    // INT_MAX as the limit keeps every pair in the list, so rest, the count past the limit, must
    // be 0.
    const QList<bank::NearRepeatPair> found = bank::findNearRepeats(banks, apart, INT_MAX, &rest);
    QList<QPair<qint64, qint64>> pairs;
    QList<double> similarities;
    for (const bank::NearRepeatPair &pair : found) {
        pairs.append({pair.question->line, pair.earlier->line});
        similarities.append(pair.similarity);
    }
    // Compared as lists, so order matters as well as content.
    QCOMPARE(pairs, expected);
    QCOMPARE(similarities, expectedSimilarity);
    QCOMPARE(rest, qsizetype(0));
}

// A bank where every question nearly repeats every other lists the first pairs and counts
// the questions after them, instead of a message per pair.
void TestData::nearRepeatReportIsBounded()
{
    // Forty questions from one template, differing only in the host number at the end.
    bank::Bank bank;
    bank.path = QStringLiteral("templated.yaml");
    for (int i = 1; i <= 40; ++i) {
        bank::Question question;
        question.id = i;
        question.line = i;
        // The shared wording keeps every pair above the threshold.
        question.question = QStringLiteral("What is the broadcast address of the subnet of host number %1?").arg(i);
        question.answers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        bank.questions.append(question);
    }
    QStringList errors;
    // checkSimilar must fail and fill errors, with no kept-apart banks given.
    QVERIFY(!bank::checkSimilar({bank}, {}, &errors));
    // Questions 2 to 7 have 1 + 2 + ... + 6 = 21 earlier near-repeats; 4 of question 8's
    // fill the list, and questions 9 to 40 are counted.
    QCOMPARE(errors.size(), bank::MostNearRepeatsListed + 1);
    // The first entry is question 2 against question 1.
    QVERIFY2(errors.at(0).startsWith(QStringLiteral("templated.yaml:2: near-repeat of id 1 at line 1")),
             qPrintable(errors.at(0)));
    // Entry 25 is question 8 against id 4: 21 pairs from questions 2 to 7, then question 8's pairs
    // with ids 1 to 4.
    QVERIFY2(errors.at(bank::MostNearRepeatsListed - 1).startsWith(QStringLiteral("templated.yaml:8: near-repeat of "
                                                                                  "id 4 at line 4")),
             qPrintable(errors.at(bank::MostNearRepeatsListed - 1)));
    // 40 minus 8 gives the 32 questions counted. The rest of question 8's pairs are neither listed
    // nor counted, and the 25 in the text is bank::MostNearRepeatsListed.
    QCOMPARE(errors.last(), QStringLiteral("... and 32 more questions near-repeat an earlier one (the first 25 "
                                           "near-repeats are listed)"));
}

// Each row gives a question text and the number of lines it takes in a box 80 characters wide.
void TestData::questionLinesWrapAsTheWritersCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    // Nine repeats, trimmed, give eight words of eight letters and eight blanks: 80 characters.
    const QString word9 = QStringLiteral("abcdefgh ");  // nine characters with its blank
    // An empty text still takes one line.
    QTest::newRow("empty") << QString() << 1;
    // Eighty characters fill exactly one line.
    QTest::newRow("exactly 80") << QString(80, QLatin1Char('x')) << 1;
    // One word of 81 characters is cut into 80 and 1.
    QTest::newRow("81 in one word") << QString(81, QLatin1Char('x')) << 2;
    QTest::newRow("words wrap whole") << word9.repeated(9).trimmed() + QStringLiteral(" abc") << 2;
    // The empty middle paragraph counts as a line of its own: three in all.
    QTest::newRow("blank lines count") << QStringLiteral("one\n\ntwo") << 3;
    // "well-" ends the first line, so "known" and 74 more characters fill the second.
    QTest::newRow("a hyphen between letters breaks")
        << QString(70, QLatin1Char('x')) + QStringLiteral(" well-known ") + QString(74, QLatin1Char('z')) << 2;
    // 61 characters up to the hyphen, then 80 and 19.
    QTest::newRow("a word too long breaks after its hyphen")
        << QString(60, QLatin1Char('1')) + QLatin1Char('-') + QString(99, QLatin1Char('2')) << 3;
}

// Checks wrappedLines() at the width of the question box, 80.
void TestData::questionLinesWrapAsTheWritersCheck()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QCOMPARE(wrappedLines(text, 80), lines);
}

void TestData::shippedFilesMatchTheirSources_data()
{
    // Each row names the edition, the folder its files are shipped in, its database file and the
    // exam sources it is built from.
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sources");

    // The full edition is built from exam1, exam2 and exam3 and shipped in the folder "full".
    QTest::newRow("full") << false << QStringLiteral("full") << QStringLiteral("qeln09.mdb")
                          << QStringList{QStringLiteral("exam1"), QStringLiteral("exam2"), QStringLiteral("exam3")};
    // The demo is built from one source and shipped in the folder "lite".
    QTest::newRow("demo") << true << QStringLiteral("lite") << QStringLiteral("qeln009.mdb")
                          << QStringList{QStringLiteral("demo")};
}

// Reads each shipped database and checks every table against the sources: tables, blueprint, test
// information, both exam tables, the practice pool, objectives and exhibits.
void TestData::shippedFilesMatchTheirSources()
{
    QFETCH(bool, demo);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QStringList, sources);
    // The edition profile gives the exam length, the database file name and the viewer box.
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    const int count = profile.examLength;
    // The row's file name must be the one the edition's profile names.
    QCOMPARE(file, profile.databaseFile);

    // The database is read from the shipped folder. The run folder must hold the database, and
    // both folders must hold every exhibit.
    const QDir shipped(QStringLiteral(VEXTOR_SHIPPED_DIR "/") + folder);
    const QDir run(QStringLiteral(VEXTOR_RUN_DIR "/") + folder);
    // Only the run folder's database is checked for presence; its contents are not compared.
    QVERIFY2(QFileInfo::exists(run.filePath(file)), "the run folder has its database");
    // The shipped database is opened read-only for the rest of the checks.
    Reader db(shipped.filePath(file));

    // The tables every database has, even when empty.
    QStringList tables{QStringLiteral("Test Information"), QStringLiteral("practice"), QStringLiteral("showans"),
                       QStringLiteral("tblBlueprint"), QStringLiteral("tblObjective"), QStringLiteral("tblRandom")};
    // Exam k adds examk and its key table: exam1 and exam11 up to exam3 and exam33.
    for (int k = 1; k <= sources.size(); ++k)
        tables << QStringLiteral("exam%1").arg(k) << QStringLiteral("exam%1%1").arg(k);
    // The database must hold exactly these tables, no more.
    QCOMPARE(db.tables(), sorted(tables));

    // The blueprint as its file has it.
    bank::Blueprint blueprint;
    // The expected tblBlueprint rows are built from the shipped blueprint file.
    QVERIFY(loadShippedBlueprint(&blueprint));
    QList<QVariantList> expectedBlueprint;
    // Each objective carries its domain's weight, as tblBlueprint stores it.
    for (const bank::Objective &objective : std::as_const(blueprint.objectives))
        expectedBlueprint.append({objective.key, objective.domain, objective.title,
                                  blueprint.domain(objective.domain)->weight});
    // Sorted by objective as text, to match ORDER BY objective in the query.
    std::sort(expectedBlueprint.begin(), expectedBlueprint.end(),
              [](const QVariantList &a, const QVariantList &b) { return a.at(0).toString() < b.at(0).toString(); });
    QCOMPARE(db.rows(QStringLiteral("SELECT objective, domain, title, weight FROM tblBlueprint ORDER BY objective")),
             expectedBlueprint);

    // One row of test information per source, in source order.
    const auto information = db.rows(QStringLiteral("SELECT test_name FROM \"Test Information\" ORDER BY rowid"));
    QCOMPARE(information.size(), sources.size());

    // Filled across the exams and the pool, so no two questions anywhere in the database share a
    // text.
    QHash<QString, QString> questionsSeen;  // every question of the file, by its text
    QList<QVariantList> expectedObjectives;
    // Counts questions keyed on more than one answer, for the summary line at the end.
    int multiAnswer = 0;
    int withExhibit = 0;
    // A question's exhibit, drawn within the viewer's box, in both folders.
    const auto checkExhibit = [&](const bank::Question &question, const QVariant &diagram1, const QString &where) {
        // A question without an exhibit must leave its diagram column NULL.
        if (question.exhibit.isEmpty()) {
            QVERIFY2(diagram1.isNull(), qPrintable(where));
            return;
        }
        // Counts questions with exhibits, for the summary line at the end.
        ++withExhibit;
        const QString diagram = diagram1.toString();
        // The stored path must be the one bank::diagramPath gives for the exhibit named in the
        // source.
        QCOMPARE(diagram, bank::diagramPath(question.exhibit));
        // The same picture must load in both the shipped and the run folder.
        for (const QDir &folder : {shipped, run}) {
            QImageReader reader(folder.filePath(diagram));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(folder.filePath(diagram) + QStringLiteral(": ") + reader.errorString()));
            // Each picture must fit within the viewer's box, in both width and height.
            QVERIFY2(image.width() <= profile.exhibitBox.width() && image.height() <= profile.exhibitBox.height(),
                     qPrintable(diagram + QStringLiteral(" is larger than the exhibit viewer")));
        }
    };
    // Texts are compared after simplifying blanks and folding case; the message names where the
    // text was first seen.
    const auto checkSeen = [&](const bank::Question &question, const QString &where) {
        const QString text = question.question.simplified().toCaseFolded();
        QVERIFY2(!questionsSeen.contains(text), qPrintable(where + QStringLiteral(" repeats ") + questionsSeen.value(text)));
        questionsSeen.insert(text, where);
    };
    // Exam k of the database comes from the k-th source of the row.
    for (int k = 1; k <= sources.size(); ++k) {
        bank::Bank source;
        // Loading checks that the source has the edition's exam length.
        QVERIFY(loadSource(sources.at(k - 1), profile, &source));
        // The k-th row of test information carries the k-th source's test name.
        QCOMPARE(information.at(k - 1).at(0).toString(), source.information.testName);
        // Sorted by ID so that position i matches row i of the ID-ordered tables.
        std::sort(source.questions.begin(), source.questions.end(),
                  [](const bank::Question &a, const bank::Question &b) { return a.id < b.id; });

        const auto response = db.rows(QStringLiteral("SELECT %1 FROM exam%2 ORDER BY ID").arg(questionColumns()).arg(k));
        const auto key = db.rows(QStringLiteral("SELECT %1 FROM exam%2%2 ORDER BY ID").arg(questionColumns()).arg(k));
        // Both tables hold exactly the edition's exam length.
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
            // The response table repeats the key table outside the four correct flags.
            QCOMPARE(response.at(i).mid(0, 6), row.mid(0, 6));
            QCOMPARE(response.at(i).mid(10), row.mid(10));

            // The response table never shows the key.
            QVERIFY2(flags(response.at(i)) == (QList<int>{0, 0, 0, 0}), qPrintable(where));
            // The stored flags are the first bank::ExamAnswers entries of the source's key.
            QCOMPARE(flags(row), (QList<int>(question.key.begin(), question.key.begin() + bank::ExamAnswers)));
            // Every exam question has at least one correct answer.
            QVERIFY2(flags(row).contains(1), qPrintable(where));
            // Counts questions with more than one correct answer.
            multiAnswer += flags(row).count(1) > 1;

            // Every question names an objective of the blueprint.
            QVERIFY2(blueprint.objective(question.objective), qPrintable(where));
            // Collected in exam and ID order. The pool rows are appended after, so the final
            // comparison also needs store::PoolExam to sort after every exam number.
            expectedObjectives.append({k, question.id, question.objective, difficultyOf(question)});
            // The question text must not repeat one seen earlier in the database.
            checkSeen(question, where);
            // Column 11 is diagram1, the exhibit path or NULL.
            checkExhibit(question, row.at(11), where);
            // QVERIFY inside the lambdas returns only from the lambda, so the loop stops here
            // after the first failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The pool, as its files have it: the answers beyond a question's own NULL, their key 0.
    QList<bank::Question> pool;
    // Questions from every shipped pool file of the edition, together.
    for (const bank::Bank &file : loadShippedPool(demo))
        pool += file.questions;
    // Sorted by ID to line up with the practice rows read in ID order.
    std::sort(pool.begin(), pool.end(), [](const bank::Question &a, const bank::Question &b) { return a.id < b.id; });
    // The practice table as the build wrote it, in ID order.
    const auto practice = db.rows(QStringLiteral("SELECT * FROM practice ORDER BY ID"));
    // The practice table holds exactly the pool's questions.
    QCOMPARE(practice.size(), pool.size());
    // The value an SQL NULL text column reads back as.
    const QVariant none(QMetaType::fromType<QString>());
    for (int i = 0; i < pool.size(); ++i) {
        const bank::Question &question = pool.at(i);
        const QString where = QStringLiteral("pool, ID %1").arg(question.id);
        // The expected row prefix: ID, question, bank::MostAnswers answers (NULL beyond the
        // question's own), as many flags, then the explanation.
        QVariantList expected{question.id, question.question};
        for (int a = 0; a < bank::MostAnswers; ++a)
            expected.append(a < question.answers.size() ? QVariant(question.answers.at(a)) : none);
        for (int a = 0; a < bank::MostAnswers; ++a)
            expected.append(question.key[std::size_t(a)]);
        expected.append(question.explanation);
        // Only the prefix is compared; the exhibit column after it is checked by checkExhibit.
        QCOMPARE(practice.at(i).mid(0, expected.size()), expected);
        // Pool questions must name objectives of the blueprint too.
        QVERIFY2(blueprint.objective(question.objective), qPrintable(where));
        // Pool questions are recorded under store::PoolExam instead of an exam number.
        expectedObjectives.append({store::PoolExam, question.id, question.objective, difficultyOf(question)});
        checkSeen(question, where);
        // The column right after the explanation holds the pool question's exhibit.
        checkExhibit(question, practice.at(i).value(expected.size()), where);
        // Stops at the first failing pool question, as the exam loop does.
        if (QTest::currentTestFailed())
            return;
    }
    // The objective table must list each question of the exams and the pool, with its objective
    // and difficulty.
    QCOMPARE(db.rows(QStringLiteral("SELECT exam, ID, objective, difficulty FROM tblObjective ORDER BY exam, ID")),
             expectedObjectives);
    // Prints a summary per edition; it checks nothing.
    qInfo("%s: %d questions, %d with more than one correct answer, %d with an exhibit", qPrintable(folder),
          int(questionsSeen.size()), multiAnswer, withExhibit);
}

void TestData::fullExamsFollowTheBlueprint_data()
{
    // One row per full exam source.
    QTest::addColumn<QString>("source");
    // The demo is left out, since only the full edition is held to the blueprint here.
    for (const char *name : {"exam1", "exam2", "exam3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Counts a full exam's questions per domain, the objectives it asks and its exhibits, and holds
// them to the blueprint.
void TestData::fullExamsFollowTheBlueprint()
{
    QFETCH(QString, source);
    const EditionProfile &profile = fullEdition();
    bank::Blueprint blueprint;
    QVERIFY(loadShippedBlueprint(&blueprint));
    bank::Bank exam;
    QVERIFY(loadSource(source, profile, &exam));
    // The exam must have exactly the full edition's length.
    const int count = int(exam.questions.size());
    QCOMPARE(count, profile.examLength);

    // The number of questions per domain number.
    QHash<int, int> perDomain;
    QSet<QString> asked;
    int withExhibit = 0;
    // Each question must name a blueprint objective. Its domain gets the count, and the objective
    // is marked as asked.
    for (const bank::Question &question : std::as_const(exam.questions)) {
        const bank::Objective *objective = blueprint.objective(question.objective);
        QVERIFY2(objective, qPrintable(QStringLiteral("id %1: objective \"%2\"").arg(question.id).arg(question.objective)));
        // The question counts toward its objective's domain.
        ++perDomain[objective->domain];
        // The objective is marked as asked by this exam.
        asked.insert(objective->key);
        // Counts the questions that have an exhibit.
        withExhibit += !question.exhibit.isEmpty();
    }
    // Each domain within one question of its weight's share of the exam.
    for (const bank::Domain &domain : std::as_const(blueprint.domains)) {
        // A domain's target is its weight times the exam length over 100: a weight of 20 in a
        // 50-question exam wants 10, and 9 to 11 pass.
        const double target = domain.weight * count / 100;
        // A domain no question asks counts as zero.
        QVERIFY2(std::abs(perDomain.value(domain.number) - target) <= 1,
                 qPrintable(QStringLiteral("domain %1: %2 questions, %3 wanted")
                                .arg(domain.number)
                                .arg(perDomain.value(domain.number))
                                .arg(target)));
    }
    // Every objective of the blueprint is asked at least once in each full exam.
    for (const bank::Objective &objective : std::as_const(blueprint.objectives))
        QVERIFY2(asked.contains(objective.key), qPrintable(QStringLiteral("objective %1 never asked").arg(objective.key)));
    // Exhibits go with 20 to 25 % of the questions, both ends included.
    QVERIFY2(withExhibit >= 0.20 * count && withExhibit <= 0.25 * count,
             qPrintable(QStringLiteral("%1 of %2 questions with an exhibit, 20 to 25 % wanted").arg(withExhibit).arg(count)));
}

void TestData::banksKeepTheWritingRules_data()
{
    // Each row is the path of one shipped bank.
    QTest::addColumn<QString>("source");
    const QString data = QStringLiteral(VEXTOR_DATA_DIR "/");
    // The three full exams and the demo exam.
    for (const char *name : {"exam1", "exam2", "exam3", "demo"})
        QTest::newRow(name) << data + QStringLiteral("exams/%1.yaml").arg(QLatin1String(name));
    // Every YAML file in the pool folder, full and demo alike, becomes a row named after it.
    for (const QString &name : QDir(data + QStringLiteral("pool")).entryList({QStringLiteral("*.yaml")}, QDir::Files))
        QTest::newRow(qPrintable(QStringLiteral("pool/") + name)) << data + QStringLiteral("pool/") + name;
}

// Holds one shipped bank to the writing rules: keys, wording, length, how often the key is the
// longest answer, and near-repeats within the file.
void TestData::banksKeepTheWritingRules()
{
    QFETCH(QString, source);
    bank::Bank bank;
    QStringList errors;
    // loadAny is used here for exam and pool files alike, so no exam length is imposed.
    QVERIFY2(bank::loadAny(source, &bank, &errors), qPrintable(errors.join(QLatin1Char('\n'))));
    const QList<bank::Question> &questions = bank.questions;

    // Shingles of the questions so far, in file order. Each new question is compared with all of
    // them.
    QList<QSet<QString>> shingles;
    // Counts the questions whose key is the longest answer.
    int keyLongest = 0;
    // The number of questions a blind pick would get right.
    double byChance = 0;
    for (const bank::Question &question : questions) {
        const QString id = QStringLiteral("id %1").arg(question.id);
        // Counts the 1s over the whole key, for pool questions of up to six answers too.
        const auto keyed = std::count(question.key.begin(), question.key.end(), 1);
        // At most two correct answers per question.
        QVERIFY2(keyed <= 2, qPrintable(id + QStringLiteral(": more than two correct answers")));
        // The candidate is told how many to choose, and only then.
        QVERIFY2((keyed == 2) == question.question.contains(QLatin1String("(Choose two.)")),
                 qPrintable(id + QStringLiteral(": %1 correct answers, and the question says ").arg(keyed)
                            + (keyed == 2 ? QStringLiteral("nothing of it") : QStringLiteral("\"(Choose two.)\""))));
        // The question box shows eight lines of 80 characters.
        const int lines = wrappedLines(question.question, 80);
        // The question box shows at most eight wrapped lines.
        QVERIFY2(lines <= 8, qPrintable(id + QStringLiteral(": %1 lines").arg(lines)));
        // Counts one for each question whose key is the longest answer.
        keyLongest += bank::keyIsLongest(question);
        // A blind pick hits a question of n answers with chance 1/n, so four-answer questions add
        // 0.25 each.
        byChance += 1.0 / question.answers.size();

        shingles.append(bank::shingles(question));
        // Each question is checked against every earlier one in the same file.
        for (int i = 0; i + 1 < shingles.size(); ++i) {
            // The new question's shingles are the last entry.
            const double index = bank::similarity(shingles.at(i), shingles.last());
            QVERIFY2(index < bank::NearRepeat, qPrintable(QStringLiteral("%1 and id %2: similarity %3")
                                                              .arg(id)
                                                              .arg(questions.at(i).id)
                                                              .arg(index)));
        }
    }
    // Picking the longest answer does no better than chance: at most 1.2 times the share a
    // blind pick would score (30 % of questions of four answers).
    QVERIFY2(keyLongest <= 1.2 * byChance + 1e-9,
             qPrintable(QStringLiteral("the key is the longest answer in %1 of %2 questions, chance gives %3")
                            .arg(keyLongest)
                            .arg(questions.size())
                            .arg(byChance, 0, 'f', 1)));
}

// Every question of the shipped banks tells how hard it is. The exams' tags land with the
// pool: until the pool has a file, the exams are not held to it.
void TestData::everyQuestionTellsItsDifficulty()
{
    // The full and the demo pool together.
    const QList<bank::Bank> pool = loadShippedPool(false) + loadShippedPool(true);
    // The exams' difficulties are not checked while no pool file exists.
    if (pool.isEmpty())
        QSKIP("no practice pool yet: the exams' difficulties are checked once data/pool/ has files");
    // The pool files, then the four exam files.
    QList<bank::Bank> banks = pool;
    // The exams are loaded with loadAny, not loadSource, so only their difficulties matter here,
    // not their length.
    for (const char *name : {"exam1", "exam2", "exam3", "demo"}) {
        bank::Bank exam;
        QStringList errors;
        QVERIFY2(bank::loadAny(QStringLiteral(VEXTOR_DATA_DIR "/exams/%1.yaml").arg(QLatin1String(name)), &exam, &errors),
                 qPrintable(errors.join(QLatin1Char('\n'))));
        banks.append(exam);
    }
    // Every question of every bank must give a known difficulty.
    for (const bank::Bank &bank : std::as_const(banks)) {
        for (const bank::Question &question : bank.questions)
            QVERIFY2(bank::isDifficulty(question.difficulty),
                     qPrintable(QStringLiteral("%1: id %2 has no difficulty").arg(bank.path).arg(question.id)));
    }
}

void TestData::poolsHoldTheirShare_data()
{
    // Each row names the edition, the number of pool files that makes it complete, and the least
    // number of questions.
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("files");       // the pool is complete with these
    QTest::addColumn<int>("least");       // questions at least
    // The full pool is complete with five domain files and must hold at least 300 questions.
    QTest::newRow("full") << false << PoolDomains << 300;
    // The demo pool is one file of at least 40 questions.
    QTest::newRow("demo") << true << 1 << 40;
}

// The practice pool once it is complete: its size, its IDs by file, and exhibits on about a
// fifth of its questions.
void TestData::poolsHoldTheirShare()
{
    // Checks the pool's size, its IDs and objectives per file, and its share of exhibits, once all
    // its files exist.
    QFETCH(bool, demo);
    QFETCH(int, files);
    QFETCH(int, least);
    const QList<bank::Bank> pool = loadShippedPool(demo);
    // The checks wait until every pool file exists.
    if (pool.size() < files)
        QSKIP("the pool is not complete yet");
    // Totals over all the pool's files.
    int count = 0;
    int withExhibit = 0;
    for (const bank::Bank &file : pool) {
        // domainN.yaml: IDs N001 to N999 and objectives of domain N; demo.yaml: 1 to 999.
        static const QRegularExpression domainFile(QStringLiteral("domain(\\d)\\.yaml$"));
        // Only a name ending in domain and one digit counts; demo.yaml gives domain 0.
        const auto match = domainFile.match(file.path);
        // A file with no domain number gets 0.
        const int domain = match.hasMatch() ? match.captured(1).toInt() : 0;
        for (const bank::Question &question : file.questions) {
            const QString where = QStringLiteral("%1: id %2").arg(QFileInfo(file.path).fileName()).arg(question.id);
            // For domain 3, IDs run from 3001 to 3999; for demo.yaml, from 1 to 999.
            QVERIFY2(question.id > domain * 1000 && question.id < domain * 1000 + 1000, qPrintable(where));
            // Questions in a domain file must name an objective of that domain, such as "3.4" in
            // domain3.yaml.
            QVERIFY2(domain == 0 || question.objective.startsWith(QStringLiteral("%1.").arg(domain)),
                     qPrintable(where + QStringLiteral(": objective ") + question.objective));
            // Counts each question, and those that have an exhibit.
            ++count;
            withExhibit += !question.exhibit.isEmpty();
        }
    }
    // The pool must hold at least the row's number of questions.
    QVERIFY2(count >= least, qPrintable(QStringLiteral("%1 questions, %2 wanted").arg(count).arg(least)));
    // Exhibits go with 15 to 30 % of the pool's questions, both ends included.
    QVERIFY2(withExhibit >= 0.15 * count && withExhibit <= 0.30 * count,
             qPrintable(QStringLiteral("%1 of %2 questions with an exhibit, 15 to 30 % wanted").arg(withExhibit).arg(count)));
}

// The demo's exam and pool copy nothing from the full edition's exams and pool.
void TestData::demoQuestionsAreNotNearFullOnes()
{
    // Every demo question, exam and pool, is checked against every full-edition question; none may
    // reach the near-repeat threshold.
    bank::Bank demo;
    // The demo exam is loaded with the demo edition's length.
    QVERIFY(loadSource(QStringLiteral("demo"), demoEdition(), &demo));
    QList<bank::Question> demoQuestions = demo.questions;
    // The demo pool files are added to the demo questions.
    for (const bank::Bank &file : loadShippedPool(true))
        demoQuestions += file.questions;
    // Demo shingles are worked out once and reused for each full question.
    QList<QSet<QString>> demoShingles;
    for (const bank::Question &question : std::as_const(demoQuestions))
        demoShingles.append(bank::shingles(question));
    // The full pool files, then the three full exams.
    QList<bank::Bank> full = loadShippedPool(false);
    for (const char *name : {"exam1", "exam2", "exam3"}) {
        bank::Bank exam;
        // Each full exam is loaded with the full edition's exam length.
        QVERIFY(loadSource(QString::fromLatin1(name), fullEdition(), &exam));
        full.append(exam);
    }
    for (const bank::Bank &bank : std::as_const(full)) {
        for (const bank::Question &question : bank.questions) {
            // Each full question's shingles are worked out once, then compared with every demo
            // question.
            const QSet<QString> shingles = bank::shingles(question);
            for (int i = 0; i < demoShingles.size(); ++i) {
                const double index = bank::similarity(demoShingles.at(i), shingles);
                QVERIFY2(index < bank::NearRepeat, qPrintable(QStringLiteral("demo id %1 and %2 id %3: similarity %4")
                                                                  .arg(demoQuestions.at(i).id)
                                                                  .arg(QFileInfo(bank.path).fileName())
                                                                  .arg(question.id)
                                                                  .arg(index)));
            }
        }
    }
}

// Supplies main(), which runs every slot of TestData.
QTEST_MAIN(TestData)
#include "tst_data.moc"
