// Item analysis: the figures agree with an independent computation of the same fixture
// (tools/itemstats-oracle.py), a question with a wrong key is flagged, figures that cannot
// be computed stay n/a, attempts are counted once, and vextor-stats writes its reports.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include "itemstats.h"
#include "xapi.h"
#include "results.h"
#include "schema.h"
#include "testdatabase.h"

using namespace vextor;

namespace {

const QString sourceDir = QStringLiteral(VEXTOR_SOURCE_DIR);

QString fixturePath()
{
    return sourceDir + QStringLiteral("/tests/data/stats/attempts.sql");
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The fixture's attempts in a database file of their own.
class StatsFixture
{
public:
    StatsFixture()
    {
        QString error;
        if (!store::runScript(db.db(), readText(fixturePath()), &error))
            qFatal("fixture: %s", qPrintable(error));
    }
    QList<AttemptResult> attempts()
    {
        QList<AttemptResult> results;
        const store::DatabaseError error = store::readAttemptResults(db.location(), &results);
        if (error.isError())
            qFatal("%s", qPrintable(error.message()));
        return results;
    }
    TestDatabase db;
};

const TestStats *findTest(const ItemAnalysis &analysis, const QString &edition, int exam)
{
    for (const TestStats &t : analysis.tests) {
        if (t.edition == edition && t.exam == exam)
            return &t;
    }
    return nullptr;
}

const QuestionStats *findQuestion(const TestStats &test, int source, qint64 id)
{
    for (const QuestionStats &q : test.questions) {
        if (q.sourceExam == source && q.question == id)
            return &q;
    }
    return nullptr;
}

// A figure against the oracle's value (null: n/a), to a millionth of a per cent.
bool sameFigure(const Figure &figure, const QJsonValue &expected, const QString &what, QString *why)
{
    if (expected.isNull() != !figure.has_value()) {
        *why = QStringLiteral("%1: %2, the oracle says %3")
                   .arg(what, figure ? QString::number(*figure) : QStringLiteral("n/a"),
                        expected.isNull() ? QStringLiteral("n/a") : QString::number(expected.toDouble()));
        return false;
    }
    if (figure && qAbs(*figure - expected.toDouble()) > 1e-6) {
        *why = QStringLiteral("%1: %2, the oracle says %3").arg(what).arg(*figure).arg(expected.toDouble());
        return false;
    }
    return true;
}

// Attempts of one exam, from rows of right (1) and wrong (0) marks; question q's key is
// answer 1 and a wrong mark ticks answer 2.
QList<AttemptResult> attemptsFromMarks(const QList<QList<int>> &marks)
{
    QList<AttemptResult> attempts;
    for (const QList<int> &row : marks) {
        AttemptResult a;
        a.uuid = QStringLiteral("attempt-%1").arg(attempts.size());
        a.edition = QStringLiteral("full");
        a.exam = 1;
        for (int q = 0; q < row.size(); ++q) {
            ResultItem item;
            item.seq = q + 1;
            item.sourceExam = 1;
            item.question = q + 1;
            item.correct = 1;
            item.chosen = row.at(q) ? 1 : 2;
            a.items.append(item);
        }
        attempts.append(a);
    }
    return attempts;
}

} // namespace

class TestItemStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithTheOracle();
    void wrongKeyFlagged();
    void figuresThatCannotBeComputed_data();
    void figuresThatCannotBeComputed();
    void attemptsCountedOnce();
    void statsTool();
};

void TestItemStats::agreesWithTheOracle()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const ProgramRun oracle = runProgram(python, {sourceDir + QStringLiteral("/tools/itemstats-oracle.py"),
                                                  sourceDir + QStringLiteral("/data/schema.sql"), fixturePath()});
    QVERIFY2(oracle.exitCode == 0, qPrintable(oracle.errors));
    const QJsonArray expected = QJsonDocument::fromJson(oracle.output.toUtf8()).object().value(QStringLiteral("tests")).toArray();
    QCOMPARE(expected.size(), 4);

    StatsFixture fixture;
    const ItemAnalysis analysis = analyseAttempts(fixture.attempts());
    QCOMPARE(analysis.tests.size(), expected.size());
    QString why;
    for (const QJsonValue &value : expected) {
        const QJsonObject e = value.toObject();
        const QString edition = e.value(QStringLiteral("edition")).toString();
        const int exam = e.value(QStringLiteral("exam")).toInt();
        const TestStats *test = findTest(analysis, edition, exam);
        const QString name = QStringLiteral("%1 exam %2").arg(edition).arg(exam);
        QVERIFY2(test, qPrintable(name));
        QCOMPARE(test->attempts, e.value(QStringLiteral("attempts")).toInt());
        QCOMPARE(test->items, e.value(QStringLiteral("items")).toInt());
        QCOMPARE(test->itemsArePlaces, e.value(QStringLiteral("itemsArePlaces")).toBool());
        const QList<QPair<const char *, Figure>> figures = {
            {"mean", test->mean},         {"median", test->median},         {"sd", test->sd},
            {"skewness", test->skewness}, {"kurtosis", test->kurtosis},     {"cic", test->cic},
            {"errorRatio", test->errorRatio}, {"standardError", test->standardError}};
        for (const auto &[key, figure] : figures)
            QVERIFY2(sameFigure(figure, e.value(QLatin1String(key)), name + QLatin1Char(' ') + QLatin1String(key), &why),
                     qPrintable(why));

        const QJsonArray questions = e.value(QStringLiteral("questions")).toArray();
        QCOMPARE(test->questions.size(), questions.size());
        for (const QJsonValue &qv : questions) {
            const QJsonObject eq = qv.toObject();
            const QuestionStats *q = findQuestion(*test, eq.value(QStringLiteral("sourceExam")).toInt(),
                                                  eq.value(QStringLiteral("question")).toInteger());
            const QString qname = QStringLiteral("%1 question %2/%3")
                                      .arg(name)
                                      .arg(eq.value(QStringLiteral("sourceExam")).toInt())
                                      .arg(eq.value(QStringLiteral("question")).toInteger());
            QVERIFY2(q, qPrintable(qname));
            QCOMPARE(q->attempts, eq.value(QStringLiteral("attempts")).toInt());
            QCOMPARE(q->blank, eq.value(QStringLiteral("blank")).toInt());
            const QJsonArray chosen = eq.value(QStringLiteral("chosen")).toArray();
            for (int n = 0; n < chosen.size(); ++n)
                QCOMPARE(q->chosen.value(n), chosen.at(n).toInt());
            const QList<QPair<const char *, Figure>> qfigures = {{"facility", q->facility},
                                                                  {"sd", q->sd},
                                                                  {"discrimination", q->discrimination},
                                                                  {"efficiency", q->efficiency}};
            for (const auto &[key, figure] : qfigures)
                QVERIFY2(sameFigure(figure, eq.value(QLatin1String(key)), qname + QLatin1Char(' ') + QLatin1String(key),
                                    &why),
                         qPrintable(why));
        }
    }
}

void TestItemStats::wrongKeyFlagged()
{
    StatsFixture fixture;
    const ItemAnalysis analysis = analyseAttempts(fixture.attempts());
    const TestStats *exam1 = findTest(analysis, QStringLiteral("full"), 1);
    QVERIFY(exam1);
    // The stronger candidates tick answer 3 of question 5, whose key says answer 1.
    const QuestionStats *planted = findQuestion(*exam1, 1, 5);
    QVERIFY(planted);
    QVERIFY(*planted->discrimination < 0);
    QCOMPARE(planted->check, NeedsChecking::VeryLikely);
    QVERIFY(planted->flagged());
    QCOMPARE(planted->chosen.value(2), 5);
    QVERIFY(planted->text.contains(QStringLiteral("<script>")));
    QCOMPARE(planted->answerTexts.value(2), QStringLiteral("Really right"));
    // Everyone right: nothing to discriminate, and no flag for it.
    const QuestionStats *easy = findQuestion(*exam1, 1, 6);
    QCOMPARE(easy->check, NeedsChecking::Unknown);
    QVERIFY(!easy->flagged());
    QVERIFY(!findQuestion(*exam1, 1, 2)->flagged());
    // The objective of the planted question counts it.
    const auto objective = std::find_if(exam1->objectives.cbegin(), exam1->objectives.cend(),
                                        [](const ObjectiveStats &o) { return o.objective == QStringLiteral("3.1"); });
    QVERIFY(objective != exam1->objectives.cend());
    QCOMPARE(objective->questions, 2);
    QCOMPARE(objective->responses, 24);
    QCOMPARE(objective->flagged, 1);
    // The pool question of the mock exams keeps its five answers.
    const TestStats *mock = findTest(analysis, QStringLiteral("full"), 5);
    QCOMPARE(findQuestion(*mock, 4, 4001)->answers, 5);
}

void TestItemStats::figuresThatCannotBeComputed_data()
{
    QTest::addColumn<QList<QList<int>>>("marks");
    QTest::addColumn<QStringList>("computed");  // the rest are n/a
    QTest::newRow("one attempt") << QList<QList<int>>{{1, 0, 1}}
                                 << QStringList{QStringLiteral("mean"), QStringLiteral("facility")};
    QTest::newRow("every attempt alike")
        << QList<QList<int>>{{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}
        << QStringList{QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("facility"), QStringLiteral("qsd")};
    QTest::newRow("two attempts") << QList<QList<int>>{{1, 0, 1}, {1, 1, 1}}
                                  << QStringList{QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("facility"),
                                                 QStringLiteral("qsd"), QStringLiteral("cic")};
    QTest::newRow("three attempts")
        << QList<QList<int>>{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}
        << QStringList{QStringLiteral("mean"), QStringLiteral("sd"), QStringLiteral("skewness"), QStringLiteral("facility"),
                       QStringLiteral("qsd"), QStringLiteral("cic")};
}

void TestItemStats::figuresThatCannotBeComputed()
{
    QFETCH(QList<QList<int>>, marks);
    QFETCH(QStringList, computed);
    const ItemAnalysis analysis = analyseAttempts(attemptsFromMarks(marks));
    QCOMPARE(analysis.tests.size(), 1);
    const TestStats &test = analysis.tests.first();
    // Question 1, right in every attempt, never discriminates.
    const QuestionStats &first = test.questions.first();
    const QList<QPair<QString, Figure>> figures = {
        {QStringLiteral("mean"), test.mean},         {QStringLiteral("sd"), test.sd},
        {QStringLiteral("skewness"), test.skewness}, {QStringLiteral("kurtosis"), test.kurtosis},
        {QStringLiteral("cic"), test.cic},           {QStringLiteral("facility"), first.facility},
        {QStringLiteral("qsd"), first.sd},           {QStringLiteral("discrimination"), first.discrimination},
        {QStringLiteral("efficiency"), first.efficiency}};
    for (const auto &[name, figure] : figures) {
        QVERIFY2(figure.has_value() == computed.contains(name), qPrintable(name));
        if (figure)
            QVERIFY2(std::isfinite(*figure), qPrintable(name));
    }
    QCOMPARE(test.errorRatio.has_value(), test.cic.has_value());
    QCOMPARE(needsCheckingText(first.check), QStringLiteral("n/a"));
}

void TestItemStats::attemptsCountedOnce()
{
    StatsFixture fixture;
    const QList<AttemptResult> attempts = fixture.attempts();
    const ItemAnalysis once = analyseAttempts(attempts);
    const ItemAnalysis twice = analyseAttempts(attempts + attempts);
    QCOMPARE(once.attempts, 18);
    QCOMPARE(once.duplicates, 0);
    QCOMPARE(twice.attempts, 18);
    QCOMPARE(twice.duplicates, 18);
    QCOMPARE(findTest(twice, QStringLiteral("full"), 1)->attempts, 12);
    QCOMPARE(*findTest(twice, QStringLiteral("full"), 1)->cic, *findTest(once, QStringLiteral("full"), 1)->cic);
    // The attempt recorded without a UUID gets the same derived one on every read.
    QCOMPARE(fixture.attempts().at(5).uuid, attempts.at(5).uuid);
    QCOMPARE(attempts.at(5).uuid,
             legacyAttemptUuid(QStringLiteral("full"), 1, attempts.at(5).startedUtc, QStringLiteral("Candidate 6")));
}

void TestItemStats::statsTool()
{
    StatsFixture fixture;
    const QString stats = QStringLiteral(VEXTOR_STATS);
    // The same attempts as a statements file, as a seat without a network sends them.
    QJsonArray statements;
    for (const AttemptResult &a : fixture.attempts()) {
        for (const QJsonValue &s : xapi::attemptStatements(a, {QStringLiteral("https://lms.example"), QStringLiteral("x")}))
            statements.append(s);
    }
    const QString statementsFile = fixture.db.folder() + QStringLiteral("/statements.json");
    QFile file(statementsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(statements).toJson());
    file.close();

    // One report from the file, from the statements, and from both pooled: each attempt once.
    const ProgramRun fromFile = runProgram(stats, {fixture.db.path()});
    QVERIFY2(fromFile.exitCode == 0, qPrintable(fromFile.errors));
    const ProgramRun fromStatements = runProgram(stats, {statementsFile});
    const ProgramRun pooled = runProgram(stats, {fixture.db.path(), statementsFile});
    auto body = [](const QString &report) { return report.section(QLatin1Char('\n'), 2); };
    QCOMPARE(body(fromStatements.output), body(fromFile.output));
    QCOMPARE(body(pooled.output), body(fromFile.output));
    QVERIFY(pooled.output.contains(QStringLiteral("18 attempts from 2 sources; 18 met more than once, counted once.")));
    QVERIFY(fromFile.output.contains(QStringLiteral("Skewness n/a")));

    // HTML: one file, the flagged questions first with their text, key and counts, every
    // text from the bank as text.
    const QString html = fixture.db.folder() + QStringLiteral("/report.html");
    QCOMPARE(runProgram(stats, {QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--out"), html,
                                fixture.db.path()})
                 .exitCode,
             0);
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(page.readAll());
    QVERIFY(!report.contains(QStringLiteral("<script>alert")));
    QVERIFY(!report.contains(QStringLiteral("src=")));
    QVERIFY(!report.contains(QStringLiteral("href=")));
    QCOMPARE(report.count(QStringLiteral("<svg")), 4);
    QCOMPARE(report.count(QStringLiteral("<script>")), 1);
    const qsizetype flagged = report.indexOf(QStringLiteral("<h4>Question 1/5, objective 3.1: Very likely"));
    QVERIFY(flagged > 0);
    QVERIFY(flagged < report.indexOf(QStringLiteral("<h4>Question 1/3")));
    QVERIFY(report.indexOf(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;"), flagged) > flagged);
    QVERIFY(report.indexOf(QStringLiteral("<li class=\"key\">Old key (key): ticked 6 times</li>"), flagged) > flagged);
    QVERIFY(report.indexOf(QStringLiteral("<li>Really right: ticked 5 times</li>"), flagged) > flagged);

    // CSV: a row per exam, objective and question, n/a where a figure cannot be computed.
    const ProgramRun table = runProgram(stats, {QStringLiteral("--format"), QStringLiteral("csv"), fixture.db.path()});
    QCOMPARE(table.exitCode, 0);
    const QStringList lines = table.output.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header; 4 exams; 11 objectives over them; 18 questions.
    QCOMPARE(lines.size(), 1 + 4 + 11 + 18);
    QVERIFY(lines.contains(QStringLiteral("exam,full,2,,,,1,3,,,n/a,,,,,,,66.6666666666667,66.6666666666667,n/a,n/a,n/a,n/a,n/a,0,")));

    for (const QStringList &wrong : {QStringList{fixture.db.folder() + QStringLiteral("/missing.mdb")},
                                     QStringList{QStringLiteral("--format"), QStringLiteral("pdf"), fixture.db.path()},
                                     QStringList{fixturePath()}, QStringList{}}) {
        const ProgramRun run = runProgram(stats, wrong);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.startsWith(QStringLiteral("vextor-stats: ")), qPrintable(run.errors));
    }
}

QTEST_GUILESS_MAIN(TestItemStats)
#include "tst_itemstats.moc"
