#include "database.h"
#include "draw.h"
#include "randomsource.h"
#include "steps.h"
#include "statements.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using Choices = TestDatabase::Choices;
Q_DECLARE_METATYPE(Choices)

namespace {

QList<qint64> rowIds(QSqlDatabase &db, const QString &sql, const QString &column = QStringLiteral("ID"))
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("%s", qPrintable(sql));
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(column).toLongLong());
    return ids;
}

// Returns the given numbers in order: bounded(n) hands out the next one modulo n.
class ScriptedRandom : public RandomSource
{
public:
    void reseed() override { ++reseeds; }
    quint32 bounded(quint32 bound) override { return next++ % bound; }
    int reseeds = 0;
    quint32 next = 0;
};

} // namespace

class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openRefusesWhatIsNotADatabase_data();
    void openRefusesWhatIsNotADatabase();
    void wrongRows_data();
    void wrongRows();
    void wrongAnswerCarriesKeyAndChoicesInIdOrder();
    void resetClearsChoicesAndNothingElse();
    void showAnswer_data();
    void showAnswer();
    void showansHoldsTheLastQuestionOnly();
    void examLoadFollowsDrawOrder();
    void drawTakesEveryQuestionOnce();
    void drawSkipsGapsInIds();
    void drawRefusesMoreThanTheTableHolds();
    void drawOfNothingStoresNothing();
    void drawFailsOnMissingTable();
    void drawOrderIsUniform();
};

void TestStore::openRefusesWhatIsNotADatabase_data()
{
    QTest::addColumn<QByteArray>("content");  // null: no file at all
    QTest::addColumn<bool>("opens");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("text file") << QByteArray("this is no database, just some text that is long enough\n") << false;
    QTest::newRow("empty file") << QByteArray("") << true;
    QTest::newRow("question database") << QByteArray("fixture") << true;
}

void TestStore::openRefusesWhatIsNotADatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    TestDatabase fixture(QStringLiteral("other.mdb"));
    if (content != "fixture" && !content.isNull()) {
        QFile file(fixture.folder() + QStringLiteral("/qeln09.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (content == "fixture") {
        QVERIFY(QFile::copy(fixture.path(), fixture.folder() + QStringLiteral("/qeln09.mdb")));
    }

    store::DatabaseError error;
    {
        store::Connection connection(QStringLiteral("test"), {fixture.folder(), QStringLiteral("qeln09.mdb")});
        QCOMPARE(connection.isOpen(), opens);
        error = connection.error();
    }
    QCOMPARE(error.isError(), !opens);
    if (!opens) {
        QCOMPARE(error.file, QStringLiteral("qeln09.mdb"));
        QCOMPARE(error.folder, fixture.folder());
        QVERIFY(error.message().contains(QStringLiteral("qeln09.mdb")));
        QVERIFY(error.message().contains(fixture.folder()));
        QVERIFY(error.message().contains(error.reason));
    }
    // Opening never creates the file.
    QCOMPARE(QFile::exists(fixture.folder() + QStringLiteral("/qeln09.mdb")), !content.isNull());
}

void TestStore::wrongRows_data()
{
    QTest::addColumn<Choices>("key");
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<bool>("hasKeyRow");
    QTest::addColumn<bool>("wrong");
    QTest::newRow("exact answer") << Choices{0, 1, 0, 0} << Choices{0, 1, 0, 0} << true << false;
    QTest::newRow("exact two answers") << Choices{1, 0, 0, 1} << Choices{1, 0, 0, 1} << true << false;
    QTest::newRow("blank against a keyed answer") << Choices{0, 0, 1, 0} << Choices{0, 0, 0, 0} << true << true;
    QTest::newRow("blank against a key without Yes") << Choices{0, 0, 0, 0} << Choices{0, 0, 0, 0} << true << false;
    QTest::newRow("one of two correct answers") << Choices{1, 0, 1, 0} << Choices{1, 0, 0, 0} << true << true;
    QTest::newRow("wrong answer beside the right one") << Choices{0, 1, 0, 0} << Choices{0, 1, 0, 1} << true << true;
    QTest::newRow("first choice differs only") << Choices{1, 0, 0, 0} << Choices{0, 0, 0, 0} << true << true;
    QTest::newRow("response row without key row") << Choices{} << Choices{1, 1, 1, 1} << false << false;
}

void TestStore::wrongRows()
{
    QFETCH(Choices, key);
    QFETCH(Choices, choices);
    QFETCH(bool, hasKeyRow);
    QFETCH(bool, wrong);
    for (int exam = 1; exam <= 3; ++exam) {
        TestDatabase fixture;
        // A neighbour answered wrongly in every exam but this one tells the exams apart.
        for (int other = 1; other <= 3; ++other) {
            if (other != exam)
                fixture.addQuestion(other, 7, {1, 0, 0, 0}, {0, 0, 0, 1});
        }
        fixture.addQuestion(exam, 3, {1, 0, 0, 0}, {1, 0, 0, 0});
        if (hasKeyRow)
            fixture.addQuestion(exam, 5, key, choices);
        else
            fixture.addResponseOnly(exam, 5, choices);

        const QList<qint64> expected = wrong ? QList<qint64>{5} : QList<qint64>{};
        QCOMPARE(rowIds(fixture.db(), store::sql::score(exam)), expected);
        QCOMPARE(rowIds(fixture.db(), store::sql::wrongAnswer(exam)), expected);
    }
}

void TestStore::wrongAnswerCarriesKeyAndChoicesInIdOrder()
{
    TestDatabase fixture;
    fixture.addQuestion(2, 9, {0, 0, 1, 1}, {0, 0, 1, 0}, QStringLiteral("nine.png"));
    fixture.addQuestion(2, 4, {1, 0, 0, 0}, {0, 1, 0, 0});
    fixture.addQuestion(2, 6, {0, 1, 0, 0}, {0, 1, 0, 0});
    // The key's texts are shown, not the response table's.
    fixture.exec(QStringLiteral("UPDATE exam22 SET question = 'key text', explanation = 'why' WHERE ID = 9"));

    QSqlQuery query(fixture.db());
    QVERIFY(query.exec(store::sql::wrongAnswer(2)));
    QList<qint64> ids;
    while (query.next()) {
        ids.append(query.value(QStringLiteral("ID")).toLongLong());
        if (ids.last() != 9)
            continue;
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(query.value(QStringLiteral("key_correctanswer%1").arg(n)).toInt(), n >= 3 ? 1 : 0);
            QCOMPARE(query.value(QStringLiteral("your_correctanswer%1").arg(n)).toInt(), n == 3 ? 1 : 0);
        }
        QCOMPARE(query.value(QStringLiteral("question")).toString(), QStringLiteral("key text"));
        QCOMPARE(query.value(QStringLiteral("explanation")).toString(), QStringLiteral("why"));
        QCOMPARE(query.value(QStringLiteral("diagram1")).toString(), QStringLiteral("nine.png"));
        QCOMPARE(query.value(QStringLiteral("answer4")).toString(), QStringLiteral("exam2 q9 answer 4"));
    }
    QCOMPARE(ids, (QList<qint64>{4, 9}));
}

void TestStore::resetClearsChoicesAndNothingElse()
{
    TestDatabase fixture;
    fixture.addQuestion(1, 1, {1, 1, 0, 0}, {1, 1, 1, 1});
    fixture.addQuestion(1, 2, {0, 0, 0, 1}, {0, 0, 0, 0});
    fixture.addQuestion(3, 1, {1, 0, 0, 0}, {1, 0, 0, 0});
    const QVariant before = fixture.scalar(QStringLiteral("SELECT group_concat(question || answer1 || explanation)"
                                                          " FROM exam1"));

    QString error;
    QVERIFY(store::execute(fixture.db(), store::sql::reset(1), &error));

    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 1), (Choices{0, 0, 0, 0}));
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 2), (Choices{0, 0, 0, 0}));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT group_concat(question || answer1 || explanation) FROM exam1")),
             before);
    QCOMPARE(fixture.choices(QStringLiteral("exam11"), 1), (Choices{1, 1, 0, 0}));
    QCOMPARE(fixture.choices(QStringLiteral("exam11"), 2), (Choices{0, 0, 0, 1}));
    QCOMPARE(fixture.choices(QStringLiteral("exam3"), 1), (Choices{1, 0, 0, 0}));
}

void TestStore::showAnswer_data()
{
    QTest::addColumn<QVariant>("shown");  // null: showans empty
    QTest::addColumn<int>("rows");
    QTest::newRow("showans empty") << QVariant() << 0;
    QTest::newRow("matching key row") << QVariant(12) << 1;
    QTest::newRow("ID without key row") << QVariant(99) << 0;
}

void TestStore::showAnswer()
{
    QFETCH(QVariant, shown);
    QFETCH(int, rows);
    TestDatabase fixture;
    fixture.addQuestion(3, 12, {0, 1, 1, 0});
    fixture.addQuestion(3, 13, {1, 0, 0, 0});
    fixture.addQuestion(1, 12, {0, 0, 0, 1});
    if (!shown.isNull())
        fixture.exec(QStringLiteral("INSERT INTO showans (id) VALUES (%1)").arg(shown.toInt()));

    QSqlQuery query(fixture.db());
    QVERIFY(query.exec(store::sql::showAnswer(3)));
    int count = 0;
    while (query.next()) {
        ++count;
        QCOMPARE(query.value(QStringLiteral("ID")).toInt(), 12);
        QCOMPARE(query.value(QStringLiteral("correctanswer2")).toInt(), 1);
        QCOMPARE(query.value(QStringLiteral("correctanswer4")).toInt(), 0);
        QCOMPARE(query.value(QStringLiteral("question")).toString(), QStringLiteral("exam3 question 12"));
    }
    QCOMPARE(count, rows);
}

void TestStore::showansHoldsTheLastQuestionOnly()
{
    TestDatabase fixture;
    QString error;
    for (int id : {12, 13, 12, 40})
        QVERIFY2(store::writeShownQuestion(fixture.db(), id, &error), qPrintable(error));
    QCOMPARE(fixture.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{40});

    // A write that fails leaves the question asked for before.
    fixture.exec(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON showans"
                                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    QVERIFY(!store::writeShownQuestion(fixture.db(), 7, &error));
    QVERIFY(error.contains(QStringLiteral("disk is full")));
    QCOMPARE(fixture.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{40});
}

void TestStore::examLoadFollowsDrawOrder()
{
    TestDatabase fixture;
    for (int id : {10, 20, 30})
        fixture.addQuestion(2, id, {1, 0, 0, 0});
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 30), (2, 10), (3, 77), (4, 20)"));

    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2), QStringLiteral("random_id")),
             (QList<qint64>{30, 10, 20}));
    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2), QStringLiteral("question")).size(), 3);

    ScriptedRandom random;
    QCOMPARE(store::drawQuestions(fixture.db(), 2, 4, random).result, store::DrawOutcome::Refused);
    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2)), QList<qint64>{});
}

void TestStore::drawTakesEveryQuestionOnce()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 69);
    StandardRandomSource random(11);

    const auto outcome = store::drawQuestions(fixture.db(), 1, 69, random);

    QCOMPARE(outcome.result, store::DrawOutcome::Drawn);
    QCOMPARE(random.reseedCount(), 1);
    QList<qint64> drawn = fixture.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no"));
    QCOMPARE(fixture.ids(QStringLiteral("SELECT sl_no FROM tblRandom ORDER BY sl_no")).size(), 69);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT min(sl_no) || '-' || max(sl_no) FROM tblRandom")).toString(),
             QStringLiteral("1-69"));
    QVERIFY(drawn != fixture.ids(QStringLiteral("SELECT ID FROM exam1 ORDER BY ID")));
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn, fixture.ids(QStringLiteral("SELECT ID FROM exam1 ORDER BY ID")));
}

void TestStore::drawSkipsGapsInIds()
{
    TestDatabase fixture;
    for (int id : {1, 2, 5, 6, 1000})
        fixture.addQuestion(3, id, {1, 0, 0, 0});
    StandardRandomSource random(3);

    QCOMPARE(store::drawQuestions(fixture.db(), 3, 4, random).result, store::DrawOutcome::Drawn);

    const QList<qint64> drawn = fixture.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no"));
    QCOMPARE(drawn.size(), 4);
    for (qint64 id : drawn)
        QVERIFY(QList<qint64>({1, 2, 5, 6, 1000}).contains(id));
    QCOMPARE(QSet<qint64>(drawn.begin(), drawn.end()).size(), 4);
}

void TestStore::drawRefusesMoreThanTheTableHolds()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 5);
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 4)"));
    StandardRandomSource random(5);

    QCOMPARE(store::drawQuestions(fixture.db(), 1, 6, random).result, store::DrawOutcome::Refused);

    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 0);
    QCOMPARE(random.reseedCount(), 0);
}

void TestStore::drawOfNothingStoresNothing()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 3);
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 2)"));
    ScriptedRandom random;

    QCOMPARE(store::drawQuestions(fixture.db(), 1, 0, random).result, store::DrawOutcome::Drawn);
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 0);
}

void TestStore::drawFailsOnMissingTable()
{
    TestDatabase fixture(QStringLiteral("qeln009.mdb"),
                         TestDatabase::demoTables());
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 2)"));
    ScriptedRandom random;

    const auto outcome = store::drawQuestions(fixture.db(), 2, 20, random);

    QCOMPARE(outcome.result, store::DrawOutcome::Failed);
    QVERIFY2(outcome.error.contains(QStringLiteral("exam2")), qPrintable(outcome.error));
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 0);
}

void TestStore::drawOrderIsUniform()
{
    // Every ID should land in every position about equally often: 6 IDs, 60000 draws,
    // about 10000 per cell. A biased shuffle (say, swapping with any position) is off
    // by far more than the 5 % allowed here.
    const QList<qint64> ids{3, 8, 13, 21, 34, 55};
    StandardRandomSource random(20261212);
    const int draws = 60000;
    QList<QList<int>> landed(ids.size(), QList<int>(ids.size(), 0));
    for (int i = 0; i < draws; ++i) {
        const QList<qint64> order = store::drawOrder(ids, ids.size(), random);
        for (int position = 0; position < order.size(); ++position)
            ++landed[ids.indexOf(order.at(position))][position];
    }
    const double expected = double(draws) / ids.size();
    for (const QList<int> &row : landed) {
        for (int cell : row)
            QVERIFY2(qAbs(cell - expected) < 0.05 * expected, qPrintable(QString::number(cell)));
    }

    // Drawing fewer than all keeps them distinct.
    const QList<qint64> three = store::drawOrder(ids, 3, random);
    QCOMPARE(QSet<qint64>(three.begin(), three.end()).size(), 3);
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
