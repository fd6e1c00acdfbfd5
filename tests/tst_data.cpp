// The database builder's checks and output, and the shipped database files against
// the exam sources they are built from.
#include "bank.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VEXTOR_MKDB), arguments);
    if (!process.waitForFinished(60000))
        qFatal("vextor-mkdb did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/mkdb/exams/") + name);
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

} // namespace

class TestData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builderRejects_data();
    void builderRejects();
    void goodBuildFillsTables();
    void singleExamBuildHasOnlyItsTables();
    void pictureExhibitsAreDrawnOnWhiteAndFitted();
    void fontListTakesTheFirstFamilyAvailable();
    void shippedFilesMatchTheirSources_data();
    void shippedFilesMatchTheirSources();
};

void TestData::builderRejects_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("expected");  // FILE: the last source; an SVG is named as it stands

    const auto row = [](const char *name, const QStringList &sources, const QString &expected) {
        QTest::newRow(name) << sources << expected;
    };
    const auto one = [&](const char *name, const QString &expected) {
        row(name, {QString::fromLatin1(name) + QStringLiteral(".yaml")}, expected);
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
    row("repeat_within_file", {QStringLiteral("repeat_within.yaml")},
        QStringLiteral("FILE:14: question text repeats the question at repeat_within.yaml:9"));
    row("repeat_across_files", {QStringLiteral("good_a.yaml"), QStringLiteral("repeat_across.yaml")},
        QStringLiteral("FILE:9: question text repeats the question at good_a.yaml:15"));
}

void TestData::builderRejects()
{
    QFETCH(QStringList, sources);
    QFETCH(QString, expected);
    QTemporaryDir out;
    QStringList arguments{QStringLiteral("--count"), QStringLiteral("2"), out.filePath(QStringLiteral("x.mdb")),
                          QStringLiteral(VEXTOR_SCHEMA_FILE)};
    for (const QString &source : std::as_const(sources)) {
        const QString path = fixture(source);
        QVERIFY2(!path.isEmpty(), qPrintable(source));
        arguments.append(path);
    }
    expected.replace(QLatin1String("FILE"), arguments.last());

    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestData::goodBuildFillsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const ToolRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--fit"),
                                 QStringLiteral("500x500"), file, QStringLiteral(VEXTOR_SCHEMA_FILE),
                                 fixture(QStringLiteral("good_a.yaml")), fixture(QStringLiteral("good_b.yaml"))});
    QCOMPARE(run.exitCode, 0);
    // The large exhibit is drawn smaller and the build says so.
    QVERIFY2(run.errors.contains(QStringLiteral("good_b.yaml:19: note: exhibit \"big.svg\" is 1000 x 400 pixels, "
                                                "drawn at 500 x 200")),
             qPrintable(run.errors));

    Reader db(file);
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("exam2"), QStringLiteral("exam22"), QStringLiteral("showans"),
                                  QStringLiteral("tblRandom")}));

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

    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/good.png"))).read().size(), QSize(200, 100));
    QCOMPARE(QImageReader(out.filePath(QStringLiteral("exhibits/big.png"))).read().size(), QSize(500, 200));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("qeln09.mdb")});
}

void TestData::singleExamBuildHasOnlyItsTables()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln009.mdb"));
    const ToolRun run = runTool({QStringLiteral("--count"), QStringLiteral("2"), file,
                                 QStringLiteral(VEXTOR_SCHEMA_FILE), fixture(QStringLiteral("good_a.yaml"))});
    QCOMPARE(run.exitCode, 0);
    Reader db(file);
    QCOMPARE(db.tables(), sorted({QStringLiteral("Test Information"), QStringLiteral("exam1"), QStringLiteral("exam11"),
                                  QStringLiteral("showans"), QStringLiteral("tblRandom")}));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM \"Test Information\"")).at(0).at(0).toInt(), 1);
}

// PNG, JPEG and GIF exhibits become PNGs as drawings do: fitted to the viewer's box,
// transparent parts on white.
void TestData::pictureExhibitsAreDrawnOnWhiteAndFitted()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("qeln09.mdb"));
    const ToolRun run = runTool({QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--fit"),
                                 QStringLiteral("500x500"), file, QStringLiteral(VEXTOR_SCHEMA_FILE),
                                 fixture(QStringLiteral("good_pictures.yaml"))});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QStringLiteral("good_pictures.yaml:14: note: exhibit \"wide.png\" is 1000 x 400 "
                                                "pixels, drawn at 500 x 200")),
             qPrintable(run.errors));
    Reader db(file);
    QCOMPARE(db.rows(QStringLiteral("SELECT diagram1 FROM exam11 ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("exhibits/wide.png")},
                                  {QStringLiteral("exhibits/photo.png")},
                                  {QStringLiteral("exhibits/small.png")}}));

    const QImage wide = QImageReader(out.filePath(QStringLiteral("exhibits/wide.png"))).read();
    QCOMPARE(wide.size(), QSize(500, 200));
    QCOMPARE(wide.pixelColor(100, 100), QColor(0x33, 0x66, 0x99));
    QCOMPARE(wide.pixelColor(400, 100), QColor(Qt::white));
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

void TestData::shippedFilesMatchTheirSources_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("viewer");  // the picture box of the edition's exhibit viewer

    QTest::newRow("full") << QStringLiteral("full") << QStringLiteral("qeln09.mdb")
                          << QStringList{QStringLiteral("exam1"), QStringLiteral("exam2"), QStringLiteral("exam3")}
                          << 69 << QSize(729, 473);
    QTest::newRow("demo") << QStringLiteral("lite") << QStringLiteral("qeln009.mdb")
                          << QStringList{QStringLiteral("demo")} << 20 << QSize(545, 401);
}

void TestData::shippedFilesMatchTheirSources()
{
    QFETCH(QString, edition);
    QFETCH(QString, file);
    QFETCH(QStringList, sources);
    QFETCH(int, count);
    QFETCH(QSize, viewer);

    const QDir shipped(QStringLiteral(VEXTOR_SHIPPED_DIR "/") + edition);
    const QDir run(QStringLiteral(VEXTOR_RUN_DIR "/") + edition);
    QVERIFY2(QFileInfo::exists(run.filePath(file)), "the run folder has its database");
    Reader db(shipped.filePath(file));

    QStringList tables{QStringLiteral("Test Information"), QStringLiteral("showans"), QStringLiteral("tblRandom")};
    for (int k = 1; k <= sources.size(); ++k)
        tables << QStringLiteral("exam%1").arg(k) << QStringLiteral("exam%1%1").arg(k);
    QCOMPARE(db.tables(), sorted(tables));

    const auto information = db.rows(QStringLiteral("SELECT test_name FROM \"Test Information\" ORDER BY rowid"));
    QCOMPARE(information.size(), sources.size());

    QHash<QString, QString> questionsSeen;  // every question of the file, by its text
    int multiAnswer = 0;
    int withExhibit = 0;
    for (int k = 1; k <= sources.size(); ++k) {
        bank::Bank source;
        QStringList errors;
        QVERIFY2(bank::load(QStringLiteral(VEXTOR_DATA_DIR "/exams/") + sources.at(k - 1) + QStringLiteral(".yaml"),
                            count, &source, &errors),
                 qPrintable(errors.join(QLatin1Char('\n'))));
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
            QCOMPARE(flags(row), (QList<int>(question.key.begin(), question.key.end())));
            QVERIFY2(flags(row).contains(1), qPrintable(where));
            multiAnswer += flags(row).count(1) > 1;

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
                QVERIFY2(image.width() <= viewer.width() && image.height() <= viewer.height(),
                         qPrintable(diagram + QStringLiteral(" is larger than the exhibit viewer")));
            }
        }
    }
    qInfo("%s: %d questions, %d with more than one correct answer, %d with an exhibit", qPrintable(edition),
          int(questionsSeen.size()), multiAnswer, withExhibit);
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
