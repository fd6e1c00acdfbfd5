/*
 * Exercises the question-bank store against a SQLite fixture: opening files, the SQL that scores,
 * lists wrong answers, resets and shows answers, the draw into tblRandom, and the progress tables
 * for sessions, attempts and attempt items. Each test builds its own TestDatabase, so no state
 * passes between tests. The helpers mirror the exam window: setDraw seeds tblRandom, openedSession
 * then opens a session on that draw, and recordOf turns a session into the record that
 * recordAttempt stores. A session must be opened after its draw is seeded, because openSession
 * takes its question order from tblRandom.
 */
#include "attempts.h"
#include "database.h"
#include "draw.h"
#include "names.h"
#include "randomsource.h"
#include "sessions.h"
#include "statements.h"
#include "steps.h"
#include "testdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vextor;

using Choices = TestDatabase::Choices;
// Registers the alias with the meta-type system so that QTest::addColumn<Choices> and QFETCH can
// carry answer flags as row data.
Q_DECLARE_METATYPE(Choices)

namespace {

// Runs the SQL on the fixture's own connection and collects one column as qint64 in the order the
// rows come back. A failed query aborts the whole run, so a bad statement cannot pass as an empty
// list. The column defaults to ID, and examLoad's result is read through random_id instead.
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
    // Hands out 0, 1, 2 and so on, each reduced modulo the bound: with bound 4 the calls give 0,
    // 1, 2, 3, 0. This makes any shuffle that uses it fully predictable.
    quint32 bounded(quint32 bound) override { return next++ % bound; }
    int reseeds = 0;
    quint32 next = 0;
};

} // namespace

namespace {

// tblRandom holding `order`, as a draw leaves it.
void setDraw(TestDatabase &fixture, const QList<qint64> &order)
{
    // Empties the table first so that no earlier draw survives. sl_no counts from 1 in list order,
    // so {3, 1, 2} becomes rows (1, 3), (2, 1), (3, 2) and reading by sl_no gives the list back.
    fixture.exec(QStringLiteral("DELETE FROM tblRandom"));
    for (int i = 0; i < order.size(); ++i)
        fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (%1, %2)").arg(i + 1).arg(order.at(i)));
}

// A session of `exam` opened on the draw `order`, as the exam window opens it.
ExamSession openedSession(TestDatabase &fixture, int exam, const QList<qint64> &order,
                          const QDateTime &started = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC))
{
    // The draw goes in before openSession, since the session's order is read from tblRandom; the
    // progress test checks that the order comes back as {3, 1, 2}.
    setDraw(fixture, order);
    ExamSession session;
    session.exam = exam;
    session.candidate = QStringLiteral("Ann Lee");
    session.startedUtc = started;
    // Any failure stops the run here, so every test that uses this helper can take the session as
    // opened.
    const store::DatabaseError error = store::openSession(fixture.location(), &session);
    if (error.isError())
        qFatal("openSession: %s", qPrintable(error.message()));
    return session;
}

// Builds the record the score sheet stores. The end time is start plus secondsUsed, so 1234
// seconds used gives an end 1234 s after the start, which the attempt test reads back. The
// question count is the length of the draw, and the pass mark is 690: 400 fails and 1000 passes.
store::AttemptRecord recordOf(const ExamSession &session, int wrong, int score)
{
    store::AttemptRecord record;
    record.session = session;
    record.edition = QStringLiteral("full");
    record.endedUtc = session.startedUtc.addSecs(session.secondsUsed);
    record.endedBy = EndedByButton;
    record.questions = int(session.order.size());
    record.wrong = wrong;
    record.score = score;
    record.passed = score >= 690;
    return record;
}

int tableCount(TestDatabase &fixture, const QString &table)
{
    // Counts sqlite_master rows with that name, so the result is 0 when the table is absent and 1
    // when it exists. The name is pasted into the SQL, and only the store's table constants are
    // passed.
    return fixture.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(table)).toInt();
}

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

    // The tests from here on use the progress tables: sessions, their orders, attempts and attempt
    // items.
    void progressTablesAreCreatedOnlyByWriting();
    void attemptFreezesKeyAndObjectives();
    void attemptIsRecordedOnce();
    void sessionFollowsTheExam();
    void sessionOrderOfAnOlderFile_data();
    void sessionOrderOfAnOlderFile();
    void leftoversAreCleared_data();
    void leftoversAreCleared();
    void tickAndPlaceInOneTransaction();
    void historyNewestFirstAndCleared();
    void attemptsCarryOverToANewerFile();
};

void TestStore::openRefusesWhatIsNotADatabase_data()
{
    // A null array means no file is written at all. The text "fixture" is a marker that means copy
    // the fixture database itself. An empty file is expected to open, because SQLite treats a
    // zero-length file as an empty database.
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
    // The fixture lives under another name, so qeln09.mdb in its folder holds only what the row
    // puts there.
    TestDatabase fixture(QStringLiteral("other.mdb"));
    // Non-null content other than the marker is written as raw bytes, the marker copies a real
    // database, and null content leaves the folder without the file.
    if (content != "fixture" && !content.isNull()) {
        QFile file(fixture.folder() + QStringLiteral("/qeln09.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (content == "fixture") {
        QVERIFY(QFile::copy(fixture.path(), fixture.folder() + QStringLiteral("/qeln09.mdb")));
    }

    store::DatabaseError error;
    {
        // The connection sits in its own scope so that it is closed before the file check below.
        // Its error is copied out first so it can still be inspected afterwards.
        store::Connection connection(QStringLiteral("test"), {fixture.folder(), QStringLiteral("qeln09.mdb")});
        QCOMPARE(connection.isOpen(), opens);
        error = connection.error();
    }
    QCOMPARE(error.isError(), !opens);
    if (!opens) {
        // A refused open must name the file and the folder, and the message must carry both of
        // them plus the reason.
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
    // Choices hold four 0/1 flags for answers 1 to 4. A question counts as wrong when any flag
    // differs from the key. A blank answer against a key with no 1 is therefore right, and a
    // response with no key row is never counted.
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
    // Every row runs once for each exam, 1 to 3, each with a fresh fixture, so the SQL has to pick
    // the right tables for the number it is given.
    for (int exam = 1; exam <= 3; ++exam) {
        TestDatabase fixture;
        // A neighbour answered wrongly in every exam but this one tells the exams apart.
        for (int other = 1; other <= 3; ++other) {
            if (other != exam)
                fixture.addQuestion(other, 7, {1, 0, 0, 0}, {0, 0, 0, 1});
        }
        // Question 3 is answered exactly to its key, so it must never appear.
        fixture.addQuestion(exam, 3, {1, 0, 0, 0}, {1, 0, 0, 0});
        if (hasKeyRow)
            fixture.addQuestion(exam, 5, key, choices);
        else
            fixture.addResponseOnly(exam, 5, choices);

        // Scoring and the wrong-answer list must agree on the same single row, ID 5, or on none at
        // all.
        const QList<qint64> expected = wrong ? QList<qint64>{5} : QList<qint64>{};
        QCOMPARE(rowIds(fixture.db(), store::sql::score(exam)), expected);
        QCOMPARE(rowIds(fixture.db(), store::sql::wrongAnswer(exam)), expected);
    }
}

void TestStore::wrongAnswerCarriesKeyAndChoicesInIdOrder()
{
    // Question 9 has key {0,0,1,1} and answer {0,0,1,0}, question 4 is wrong, and question 6 is
    // right, so only 4 and 9 should come back.
    TestDatabase fixture;
    fixture.addQuestion(2, 9, {0, 0, 1, 1}, {0, 0, 1, 0}, QStringLiteral("nine.png"));
    fixture.addQuestion(2, 4, {1, 0, 0, 0}, {0, 1, 0, 0});
    fixture.addQuestion(2, 6, {0, 1, 0, 0}, {0, 1, 0, 0});
    // The key's texts are shown, not the response table's.
    fixture.exec(QStringLiteral("UPDATE exam22 SET question = 'key text', explanation = 'why' WHERE ID = 9"));

    // Only row 9 is checked in detail. Its key_ flags must be the key and its your_ flags the
    // response, while its texts come from the key table as changed above.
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
        // The exhibit name given to addQuestion has to come through in the diagram1 column.
        QCOMPARE(query.value(fields::diagram1).toString(), QStringLiteral("nine.png"));
        QCOMPARE(query.value(QStringLiteral("answer4")).toString(), QStringLiteral("exam2 q9 answer 4"));
    }
    // The rows come in ascending ID order, 4 before 9, even though 9 was added first, and the
    // correctly answered 6 is left out.
    QCOMPARE(ids, (QList<qint64>{4, 9}));
}

void TestStore::resetClearsChoicesAndNothingElse()
{
    TestDatabase fixture;
    // Question 1 ticks all four answers and question 2 ticks none, so the reset has to zero a full
    // row and leave an empty one as it is.
    fixture.addQuestion(1, 1, {1, 1, 0, 0}, {1, 1, 1, 1});
    fixture.addQuestion(1, 2, {0, 0, 0, 1}, {0, 0, 0, 0});
    fixture.addQuestion(3, 1, {1, 0, 0, 0}, {1, 0, 0, 0});
    // A snapshot of every question, answer and explanation text, to prove that the reset touches
    // only the choice flags.
    const QVariant before = fixture.scalar(QStringLiteral("SELECT group_concat(question || answer1 || explanation)"
                                                          " FROM exam1"));

    QString error;
    // store::execute reports failure through its result and fills the error text.
    QVERIFY(store::execute(fixture.db(), store::sql::reset(1), &error));

    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 1), (Choices{0, 0, 0, 0}));
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 2), (Choices{0, 0, 0, 0}));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT group_concat(question || answer1 || explanation) FROM exam1")),
             before);
    // Judging by these checks, exam11 holds exam 1's key and exam3 another exam's responses, and
    // both keep their flags after reset(1).
    QCOMPARE(fixture.choices(QStringLiteral("exam11"), 1), (Choices{1, 1, 0, 0}));
    QCOMPARE(fixture.choices(QStringLiteral("exam11"), 2), (Choices{0, 0, 0, 1}));
    QCOMPARE(fixture.choices(QStringLiteral("exam3"), 1), (Choices{1, 0, 0, 0}));
}

void TestStore::showAnswer_data()
{
    // A null value leaves showans empty; any other value is inserted as the ID to show.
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
    // ID 12 exists in exam 3 with key {0,1,1,0} and in exam 1 with key {0,0,0,1}. The checks on
    // correctanswer2 and correctanswer4 prove that showAnswer(3) joins exam 3's key row and not
    // exam 1's.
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
    // An empty showans or an ID with no key row both give no row at all, never a row of nulls.
    QCOMPARE(count, rows);
}

void TestStore::showansHoldsTheLastQuestionOnly()
{
    TestDatabase fixture;
    QString error;
    // Writing 12, 13, 12 and then 40 leaves only 40, so the table holds one row however many
    // writes come, including a repeated ID.
    for (int id : {12, 13, 12, 40})
        QVERIFY2(store::writeShownQuestion(fixture.db(), id, &error), qPrintable(error));
    QCOMPARE(fixture.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{40});

    // A write that fails leaves the question asked for before.
    fixture.exec(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON showans"
                                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    // The trigger aborts every insert. The write must then report false with SQLite's message, and
    // the earlier row 40 must still be there.
    QVERIFY(!store::writeShownQuestion(fixture.db(), 7, &error));
    QVERIFY(error.contains(QStringLiteral("disk is full")));
    QCOMPARE(fixture.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{40});
}

void TestStore::examLoadFollowsDrawOrder()
{
    TestDatabase fixture;
    // Only IDs 10, 20 and 30 exist in exam 2.
    for (int id : {10, 20, 30})
        fixture.addQuestion(2, id, {1, 0, 0, 0});
    // The draw also names 77, which is not in the exam.
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 30), (2, 10), (3, 77), (4, 20)"));

    // The rows follow sl_no, giving 30, 10, 20, and the unknown 77 is dropped rather than returned
    // as an empty row.
    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2), QStringLiteral("random_id")),
             (QList<qint64>{30, 10, 20}));
    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2), QStringLiteral("question")).size(), 3);

    ScriptedRandom random;
    // Four asked of three is refused, and the refusal also empties tblRandom, so the load that
    // follows finds nothing.
    QCOMPARE(store::drawQuestions(fixture.db(), 2, 4, random).result, store::DrawOutcome::Refused);
    QCOMPARE(rowIds(fixture.db(), store::sql::examLoad(2)), QList<qint64>{});
}

void TestStore::drawTakesEveryQuestionOnce()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 69);
    // A fixed seed makes the shuffle the same on every run, which the check that the order differs
    // from ID order relies on.
    StandardRandomSource random(11);

    const auto outcome = store::drawQuestions(fixture.db(), 1, 69, random);

    QCOMPARE(outcome.result, store::DrawOutcome::Drawn);
    // A single draw reseeds the source exactly once.
    QCOMPARE(random.reseedCount(), 1);
    QList<qint64> drawn = fixture.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no"));
    // There must be 69 rows numbered 1 to 69 with no gaps.
    QCOMPARE(fixture.ids(QStringLiteral("SELECT sl_no FROM tblRandom ORDER BY sl_no")).size(), 69);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT min(sl_no) || '-' || max(sl_no) FROM tblRandom")).toString(),
             QStringLiteral("1-69"));
    // Unsorted, the draw must differ from ID order; sorted, it must equal every ID, so it is a
    // permutation of the exam's IDs.
    QVERIFY(drawn != fixture.ids(QStringLiteral("SELECT ID FROM exam1 ORDER BY ID")));
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn, fixture.ids(QStringLiteral("SELECT ID FROM exam1 ORDER BY ID")));
}

void TestStore::drawSkipsGapsInIds()
{
    TestDatabase fixture;
    // The IDs have gaps, up to 1000, so the draw must choose among the IDs that exist, not among
    // numbers in a range.
    for (int id : {1, 2, 5, 6, 1000})
        fixture.addQuestion(3, id, {1, 0, 0, 0});
    StandardRandomSource random(3);

    QCOMPARE(store::drawQuestions(fixture.db(), 3, 4, random).result, store::DrawOutcome::Drawn);

    const QList<qint64> drawn = fixture.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no"));
    QCOMPARE(drawn.size(), 4);
    for (qint64 id : drawn)
        QVERIFY(QList<qint64>({1, 2, 5, 6, 1000}).contains(id));
    // Four distinct IDs out of the five that exist.
    QCOMPARE(QSet<qint64>(drawn.begin(), drawn.end()).size(), 4);
}

void TestStore::drawRefusesMoreThanTheTableHolds()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 5);
    // A leftover row from an earlier draw.
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 4)"));
    StandardRandomSource random(5);

    // Six asked of five is refused. The old row is gone too, and the source is never reseeded, so
    // the count is checked before any randomness is used.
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

    // A draw of zero questions counts as drawn, yet it stores nothing and still clears the old
    // row.
    QCOMPARE(store::drawQuestions(fixture.db(), 1, 0, random).result, store::DrawOutcome::Drawn);
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 0);
}

void TestStore::drawFailsOnMissingTable()
{
    // The demo tables used here lack an exam 2 table.
    TestDatabase fixture(QStringLiteral("qeln009.mdb"),
                         TestDatabase::demoTables());
    fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (1, 2)"));
    ScriptedRandom random;

    // The missing table gives Failed rather than Refused. The error names the table, and tblRandom
    // is left empty.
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
    // A fixed seed keeps this statistical check from failing at random on one run and passing on
    // the next.
    StandardRandomSource random(20261212);
    const int draws = 60000;
    // landed[i][p] counts how often ids[i] ended up at position p.
    QList<QList<int>> landed(ids.size(), QList<int>(ids.size(), 0));
    for (int i = 0; i < draws; ++i) {
        const QList<qint64> order = store::drawOrder(ids, ids.size(), random);
        for (int position = 0; position < order.size(); ++position)
            ++landed[ids.indexOf(order.at(position))][position];
    }
    // 60000 draws over 6 positions give 10000 per cell, and 5 % allows each cell anything from
    // 9500 to 10500 exclusive.
    const double expected = double(draws) / ids.size();
    for (const QList<int> &row : landed) {
        for (int cell : row)
            QVERIFY2(qAbs(cell - expected) < 0.05 * expected, qPrintable(QString::number(cell)));
    }

    // Drawing fewer than all keeps them distinct.
    const QList<qint64> three = store::drawOrder(ids, 3, random);
    // Three drawn of six must be three different IDs.
    QCOMPARE(QSet<qint64>(three.begin(), three.end()).size(), 3);
}

void TestStore::progressTablesAreCreatedOnlyByWriting()
{
    // A file built before the history: reads find nothing and leave it as it is.
    TestDatabase fixture;
    // Each read and clear on a file without the progress tables succeeds, returns nothing, and
    // creates no table.
    fixture.addQuestions(1, 3);
    store::History history;
    QVERIFY(!store::readHistory(fixture.location(), &history).isError());
    QVERIFY(history.attempts.isEmpty());
    store::SessionFound found;
    QVERIFY(!store::findSession(fixture.location(), 1, &found).isError());
    QVERIFY(!found.found);
    QList<ObjectiveCount> counts;
    QVERIFY(!store::countByObjectiveOfExam(fixture.location(), 1, &counts).isError());
    QVERIFY(!store::clearHistory(fixture.location()).isError());
    for (const QString &table : {store::SessionTable, store::SessionOrderTable, store::AttemptTable,
                                 store::AttemptItemTable})
        QCOMPARE(tableCount(fixture, table), 0);

    // The first session starts the history.
    const ExamSession session = openedSession(fixture, 1, {3, 1, 2});
    // Opening a session creates all four progress tables at once, not just the session table.
    for (const QString &table : {store::SessionTable, store::SessionOrderTable, store::AttemptTable,
                                 store::AttemptItemTable})
        QCOMPARE(tableCount(fixture, table), 1);
    QCOMPARE(session.order, (QList<qint64>{3, 1, 2}));
    // The order in a row of its own, so that a tick does not rewrite it.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT question_order FROM tblSessionOrder WHERE exam = 1")).toString(),
             QStringLiteral("3,1,2"));
    // tblSession keeps its question_order column but leaves it empty; the order lives in
    // tblSessionOrder.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT question_order FROM tblSession WHERE exam = 1")).toString(),
             QStringLiteral(""));
}

void TestStore::attemptFreezesKeyAndObjectives()
{
    TestDatabase fixture;
    fixture.addQuestion(2, 10, {1, 0, 0, 0}, {1, 0, 0, 0});  // right
    fixture.addQuestion(2, 11, {0, 1, 0, 1}, {0, 1, 0, 0});  // half of two: wrong
    fixture.addQuestion(2, 12, {0, 0, 1, 0}, {0, 0, 0, 0});  // blank: wrong
    fixture.addQuestion(2, 13, {0, 0, 0, 1}, {0, 0, 0, 1});  // right, no objective
    fixture.addResponseOnly(2, 14, {1, 1, 1, 1});            // no key row: not scored
    // ID 13 has an objective only in exam 1, so in exam 2 it has none. ID 14 has no objective and
    // no key row.
    fixture.exec(QStringLiteral("INSERT INTO tblObjective (exam, ID, objective) VALUES (2, 10, '1.1'), (2, 11, '1.1'),"
                                " (2, 12, '3.2'), (1, 13, '9.9')"));
    // The order shown puts 14, which has no key row, third.
    ExamSession session = openedSession(fixture, 2, {12, 10, 14, 13, 11});
    session.secondsUsed = 1234;

    qint64 id = 0;
    bool recorded = false;
    // The record carries the caller's wrong count and score as given, and the attempt keeps the
    // score that was passed in, 400.
    QVERIFY(!store::recordAttempt(fixture.location(), recordOf(session, 3, 400), &id, &recorded).isError());
    QVERIFY(recorded);
    QVERIFY(id > 0);
    // Recording an attempt also marks the exam's session as scored.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT scored FROM tblSession WHERE exam = 2")).toInt(), 1);

    QList<store::AttemptItem> items;
    // seq is the 1-based place in the order shown, and 14 is skipped, so seq runs 1, 2, 4, 5.
    // Answers become bits, answer n as bit n-1: question 11's key {0,1,0,1} gives 2 + 8 = 10 and
    // its answer {0,1,0,0} gives 2. Question 13 reads back with an empty objective.
    QVERIFY(!store::readAttemptItems(fixture.location(), id, &items).isError());
    // In the order shown; answers 1 to 4 as bits 0 to 3; the objective where the exam has one.
    QCOMPARE(items.size(), 4);
    const struct
    {
        int seq;
        qint64 question;
        int chosen;
        int correct;
        const char *objective;
    } expected[] = {{1, 12, 0, 4, "3.2"}, {2, 10, 1, 1, "1.1"}, {4, 13, 8, 8, ""}, {5, 11, 2, 10, "1.1"}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(items.at(i).seq, expected[i].seq);
        QCOMPARE(items.at(i).question, expected[i].question);
        QCOMPARE(items.at(i).chosen, expected[i].chosen);
        QCOMPARE(items.at(i).correct, expected[i].correct);
        QCOMPARE(items.at(i).objective, QString::fromLatin1(expected[i].objective));
    }
    // The empty objective of question 13 is stored as NULL, not as an empty string.
    QVERIFY(fixture.scalar(QStringLiteral("SELECT objective FROM tblAttemptItem WHERE question = 13")).isNull());

    store::History history;
    QVERIFY(!store::readHistory(fixture.location(), &history).isError());
    QCOMPARE(history.attempts.size(), 1);
    const store::Attempt &attempt = history.attempts.first();
    QCOMPARE(attempt.exam, 2);
    QCOMPARE(attempt.candidate, QStringLiteral("Ann Lee"));
    QCOMPARE(attempt.startedUtc, session.startedUtc);
    QCOMPARE(attempt.endedUtc, session.startedUtc.addSecs(1234));
    QCOMPARE(attempt.secondsUsed, qint64(1234));
    QCOMPARE(attempt.endedBy, EndedByButton);
    QCOMPARE(attempt.score, 400);
    QVERIFY(!attempt.passed);

    // A later bank with another key and new objectives rescores nothing.
    fixture.exec(QStringLiteral("UPDATE exam22 SET correctanswer1 = 0, correctanswer2 = 0, correctanswer3 = 0,"
                                " correctanswer4 = 0"));
    // New objectives for every row, to show that counts come from the stored items and not from
    // the current tables.
    fixture.exec(QStringLiteral("UPDATE tblObjective SET objective = '2.2'"));
    QList<ObjectiveCount> counts;
    // The counts come from the frozen items. The empty objective has question 13 right, 1.1 has
    // two asked and one right (10 right, 11 wrong), and 3.2 has 12 wrong.
    QVERIFY(!store::countByObjective(fixture.location(), id, &counts).isError());
    // Sorted here because the test does not depend on the order in which the counts are returned.
    std::sort(counts.begin(), counts.end(),
              [](const ObjectiveCount &a, const ObjectiveCount &b) { return a.objective < b.objective; });
    QCOMPARE(counts.size(), 3);
    QCOMPARE(counts.at(0).objective, QString());
    QCOMPARE(counts.at(0).right, 1);
    QCOMPARE(counts.at(1).objective, QStringLiteral("1.1"));
    QCOMPARE(counts.at(1).asked, 2);
    QCOMPARE(counts.at(1).right, 1);
    QCOMPARE(counts.at(2).objective, QStringLiteral("3.2"));
    QCOMPARE(counts.at(2).right, 0);
    QVERIFY(!store::readHistory(fixture.location(), &history).isError());
    // Changing the key afterwards does not alter the stored score.
    QCOMPARE(history.attempts.first().score, 400);
}

void TestStore::attemptIsRecordedOnce()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 4);
    const ExamSession session = openedSession(fixture, 1, {1, 2, 3, 4});
    qint64 first = 0;
    qint64 again = 0;
    bool recorded = false;
    QVERIFY(!store::recordAttempt(fixture.location(), recordOf(session, 0, 1000), &first, &recorded).isError());
    QVERIFY(recorded);
    // The score sheet made again for the same exam: its session is scored.
    QVERIFY(!store::recordAttempt(fixture.location(), recordOf(session, 0, 1000), &again, &recorded).isError());
    QVERIFY(!recorded);
    QCOMPARE(again, first);
    QCOMPARE(fixture.count(store::AttemptTable), 1);
    QCOMPARE(fixture.count(store::AttemptItemTable), 4);

    // The next exam of the number, started at the same moment, is an attempt of its own.
    const ExamSession next = openedSession(fixture, 1, {4, 3, 2, 1});
    QVERIFY(!store::recordAttempt(fixture.location(), recordOf(next, 4, 0), &again, &recorded).isError());
    QVERIFY(recorded);
    QVERIFY(again != first);
    QCOMPARE(fixture.count(store::AttemptTable), 2);
}

void TestStore::sessionFollowsTheExam()
{
    TestDatabase fixture;
    fixture.addQuestions(3, 5);
    ExamSession session = openedSession(fixture, 3, {5, 4, 3, 2, 1});
    // Ticks on two questions, so the session found reports two answered.
    fixture.setChoices(3, 4, {0, 1, 0, 0});
    fixture.setChoices(3, 2, {1, 0, 0, 1});

    // The three values are exam, seconds used and current question, as the later tblSession check
    // of 42/2 shows for {1, 42, 2}.
    QVERIFY(!store::saveProgress(fixture.location(), {3, 95, 4}).isError());
    store::SessionFound found;
    QVERIFY(!store::findSession(fixture.location(), 3, &found).isError());
    QVERIFY(found.found);
    QCOMPARE(found.answered, 2);
    QCOMPARE(found.session.candidate, QStringLiteral("Ann Lee"));
    QCOMPARE(found.session.startedUtc, session.startedUtc);
    QCOMPARE(found.session.secondsUsed, qint64(95));
    QCOMPARE(found.session.question, 4);
    QCOMPARE(found.session.order, session.order);
    QVERIFY(!found.session.scored);
    // A session belongs to its exam number; exam 1 has none.
    QVERIFY(!store::findSession(fixture.location(), 1, &found).isError());
    QVERIFY(!found.found);

    // Another exam's draw in between; continuing puts this order back.
    setDraw(fixture, {9, 8});
    // restoreDraw rewrites tblRandom with the session's order, replacing the other draw of 9 and
    // 8.
    QVERIFY(!store::restoreDraw(fixture.location(), session.order).isError());
    QCOMPARE(fixture.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no")), session.order);

    // Scored, the place is no longer moved.
    qint64 id = 0;
    bool recorded = false;
    // The 100 seconds go only into the attempt record.
    session.secondsUsed = 100;
    QVERIFY(!store::recordAttempt(fixture.location(), recordOf(session, 2, 600), &id, &recorded).isError());
    // After scoring, saveProgress still reports success but no longer changes the session, so it
    // keeps the 95 seconds saved before.
    QVERIFY(!store::saveProgress(fixture.location(), {3, 140, 1}).isError());
    QVERIFY(!store::findSession(fixture.location(), 3, &found).isError());
    QVERIFY(found.session.scored);
    QCOMPARE(found.session.secondsUsed, qint64(95));

    // Exit: the choices and the session go together.
    QVERIFY(!store::closeExam(fixture.location(), 3).isError());
    QCOMPARE(fixture.count(store::SessionTable), 0);
    QCOMPARE(fixture.count(store::SessionOrderTable), 0);
    QCOMPARE(fixture.choices(QStringLiteral("exam3"), 2), (Choices{0, 0, 0, 0}));
    QCOMPARE(fixture.count(store::AttemptTable), 1);

    // No on the question to continue does the same.
    openedSession(fixture, 3, {1, 2});
    fixture.setChoices(3, 1, {1, 0, 0, 0});
    // Declining to continue clears the session, its order and the ticks, just as Exit does.
    QVERIFY(!store::discardSession(fixture.location(), 3).isError());
    QCOMPARE(fixture.count(store::SessionTable), 0);
    QCOMPARE(fixture.count(store::SessionOrderTable), 0);
    QCOMPARE(fixture.choices(QStringLiteral("exam3"), 1), (Choices{0, 0, 0, 0}));
}

// Files of the build before tblSessionOrder keep a session's order in tblSession; that
// build, run again on a newer file, writes it there too, beside an older row of the table.
void TestStore::sessionOrderOfAnOlderFile_data()
{
    // When true, tblSessionOrder exists and already holds a different order for the same exam.
    QTest::addColumn<bool>("orderTable");  // tblSessionOrder is there, with another order
    QTest::newRow("file from before the order table") << false;
    QTest::newRow("older build wrote the session last") << true;
}

void TestStore::sessionOrderOfAnOlderFile()
{
    QFETCH(bool, orderTable);
    TestDatabase fixture;
    fixture.addQuestions(3, 5);
    // The session table is built by hand in the older layout, with the order held in its
    // question_order column.
    fixture.exec(QStringLiteral("CREATE TABLE tblSession (exam INTEGER PRIMARY KEY, candidate TEXT NOT NULL,"
                                " started_utc TEXT NOT NULL, seconds_used INTEGER NOT NULL, question INTEGER NOT NULL,"
                                " question_order TEXT NOT NULL, scored INTEGER NOT NULL CHECK (scored IN (0, 1)))"));
    fixture.exec(QStringLiteral("INSERT INTO tblSession VALUES (3, 'Ann Lee', '2026-03-01T09:00:00.000Z', 95, 4,"
                                " '5,4,3,2,1', 0)"));
    if (orderTable) {
        fixture.exec(QStringLiteral("CREATE TABLE tblSessionOrder (exam INTEGER PRIMARY KEY,"
                                    " question_order TEXT NOT NULL)"));
        // A stale order row that must not take the place of tblSession's non-empty order.
        fixture.exec(QStringLiteral("INSERT INTO tblSessionOrder VALUES (3, '1,2')"));
    }

    store::SessionFound found;
    // In both rows the order comes from tblSession, 5,4,3,2,1, and the saved seconds are kept.
    QVERIFY(!store::findSession(fixture.location(), 3, &found).isError());
    QVERIFY(found.found);
    QCOMPARE(found.session.order, (QList<qint64>{5, 4, 3, 2, 1}));
    QCOMPARE(found.session.secondsUsed, qint64(95));

    // A new session of the exam takes the new layout.
    openedSession(fixture, 3, {2, 4});
    // Once the exam is opened again, the order comes from the new session.
    QVERIFY(!store::findSession(fixture.location(), 3, &found).isError());
    QCOMPARE(found.session.order, (QList<qint64>{2, 4}));
}

void TestStore::leftoversAreCleared_data()
{
    // -1 means no session, 0 an unscored session and 1 a scored one; ticked is how many of exam
    // 1's questions carry ticks.
    QTest::addColumn<int>("session");  // -1 none, 0 not scored, 1 scored
    QTest::addColumn<int>("ticked");   // questions with a tick
    QTest::newRow("nothing left") << -1 << 0;
    QTest::newRow("ticks of an older build, no session") << -1 << 2;
    QTest::newRow("scored, not cleared") << 1 << 3;
    QTest::newRow("not continued, no ticks") << 0 << 0;
    QTest::newRow("not continued, ticks") << 0 << 1;
}

void TestStore::leftoversAreCleared()
{
    QFETCH(int, session);
    QFETCH(int, ticked);
    TestDatabase fixture;
    fixture.addQuestions(1, 4);
    fixture.addQuestions(2, 4);
    // Exam 2's tick has to survive clearing exam 1.
    fixture.setChoices(2, 1, {1, 0, 0, 0});  // another exam's ticks stay
    if (session >= 0) {
        openedSession(fixture, 1, {1, 2, 3, 4});
        // The scored flag is set directly, since this test needs an unscored session as well as a
        // scored one.
        fixture.exec(QStringLiteral("UPDATE tblSession SET scored = %1").arg(session));
    }
    for (int id = 1; id <= ticked; ++id)
        fixture.setChoices(1, id, {0, 0, 1, 1});
    // data_version on the fixture's connection changes when another connection commits to the
    // file, and total_changes counts this connection's own writes. Both must stay put when nothing
    // was left.
    const qint64 versionBefore = fixture.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    const qint64 changesBefore = fixture.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();

    store::Leftovers found;
    QVERIFY(!store::clearLeftovers(fixture.location(), 1, &found).isError());
    // The result reports whether a session was there, scored or not, and how many questions had
    // ticks.
    QCOMPARE(found.session, session >= 0);
    QCOMPARE(found.ticked, ticked);
    // No row of exam 1 may keep a tick afterwards, whatever the session's state.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM exam1 WHERE correctanswer1 + correctanswer2 +"
                                           " correctanswer3 + correctanswer4 > 0"))
                 .toInt(),
             0);
    QCOMPARE(fixture.choices(QStringLiteral("exam2"), 1), (Choices{1, 0, 0, 0}));
    if (session >= 0)
        QCOMPARE(fixture.count(store::SessionTable), 0);
    // Nothing left: nothing written, so that a file that cannot be written starts as before.
    if (session < 0 && ticked == 0) {
        QCOMPARE(fixture.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(), versionBefore);
        QCOMPARE(fixture.scalar(QStringLiteral("SELECT total_changes()")).toLongLong(), changesBefore);
    }
}

void TestStore::tickAndPlaceInOneTransaction()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 3);
    openedSession(fixture, 1, {2, 3, 1});
    // A separate named connection to the same file; the writes below go through it.
    store::Connection connection(QStringLiteral("view"), fixture.location());
    QVERIFY(connection.isOpen());
    QString reason;
    bool placeSaved = false;
    // Judging by the checks, this ticks answer 3 of question ID 3 and saves second 42 and question
    // 2 in the same call.
    QVERIFY(store::writeChoiceAndProgress(connection.database(), 1, 3, qint64(3), true, {1, 42, 2}, &reason,
                                          &placeSaved));
    QVERIFY(placeSaved);
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 3), (Choices{0, 0, 1, 0}));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT seconds_used || '/' || question FROM tblSession")).toString(),
             QStringLiteral("42/2"));

    // A tick that cannot be written moves nothing: the place stays where it was.
    QVERIFY(!store::writeChoiceAndProgress(connection.database(), 1, 1, qint64(99), true, {1, 50, 3}, &reason,
                                           &placeSaved));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT seconds_used || '/' || question FROM tblSession")).toString(),
             QStringLiteral("42/2"));

    // Without a session the tick is written all the same.
    fixture.exec(QStringLiteral("DROP TABLE tblSession"));
    // With tblSession dropped there is no place to save. The tick is still written, and placeSaved
    // reports false.
    QVERIFY(store::writeChoiceAndProgress(connection.database(), 1, 1, qint64(1), true, {1, 60, 3}, &reason,
                                          &placeSaved));
    QVERIFY(!placeSaved);
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 1), (Choices{1, 0, 0, 0}));
}

void TestStore::historyNewestFirstAndCleared()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 2);
    fixture.addQuestions(2, 2);
    // Two blueprint rows, which readHistory returns alongside the attempts.
    fixture.exec(QStringLiteral("INSERT INTO tblBlueprint (objective, domain, title, weight) VALUES"
                                " ('1.1', 1, 'Models', 25), ('2.1', 2, 'Switching', 20)"));
    const QDateTime start(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    // Exams 2, 1 and 2 start on consecutive days and use 60, 120 and 180 seconds. The scores, 500
    // times i mod 3, are 0, 500 and 1000.
    const int exams[] = {2, 1, 2};
    for (int i = 0; i < 3; ++i) {
        ExamSession session = openedSession(fixture, exams[i], {1, 2}, start.addDays(i));
        session.secondsUsed = 60 * (i + 1);
        qint64 id = 0;
        bool recorded = false;
        QVERIFY(!store::recordAttempt(fixture.location(), recordOf(session, i % 2, 500 * (i % 3)), &id, &recorded)
                     .isError());
        // Closing each exam lets the next one open a fresh session.
        QVERIFY(!store::closeExam(fixture.location(), exams[i]).isError());
    }
    store::History history;
    QVERIFY(!store::readHistory(fixture.location(), &history).isError());
    QCOMPARE(history.attempts.size(), 3);
    // The newest attempt comes first: index 0 ended two days and 180 s after the start, index 2
    // ended 60 s after it.
    QCOMPARE(history.attempts.at(0).endedUtc, start.addDays(2).addSecs(180));
    QCOMPARE(history.attempts.at(2).endedUtc, start.addSecs(60));
    QCOMPARE(history.blueprint.size(), 2);

    QList<ObjectiveCount> counts;
    // The counts add up over both of exam 2's attempts: two questions each, with no objectives,
    // make one group with four asked.
    QVERIFY(!store::countByObjectiveOfExam(fixture.location(), 2, &counts).isError());
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.first().asked, 4);

    // Clearing removes the attempts and their items as well.
    QVERIFY(!store::clearHistory(fixture.location()).isError());
    QVERIFY(!store::readHistory(fixture.location(), &history).isError());
    QVERIFY(history.attempts.isEmpty());
    QCOMPARE(fixture.count(store::AttemptItemTable), 0);
}

void TestStore::attemptsCarryOverToANewerFile()
{
    TestDatabase old(QStringLiteral("old.mdb"));
    old.addQuestions(1, 3);
    old.exec(QStringLiteral("INSERT INTO tblObjective (exam, ID, objective) VALUES (1, 1, '4.1')"));
    const QDateTime start(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    // Two attempts in the old file, on consecutive days, scored 900 and then 600.
    for (int i = 0; i < 2; ++i) {
        const ExamSession session = openedSession(old, 1, {3, 2, 1}, start.addDays(i));
        qint64 id = 0;
        bool recorded = false;
        QVERIFY(!store::recordAttempt(old.location(), recordOf(session, i, 900 - 300 * i), &id, &recorded).isError());
    }

    // The newer bank has an attempt of its own already, under the first ID.
    TestDatabase fresh;
    fresh.addQuestions(1, 3);
    {
        // The newer file's own attempt, a week later, scored 1000.
        const ExamSession session = openedSession(fresh, 1, {1, 2, 3}, start.addDays(7));
        qint64 id = 0;
        bool recorded = false;
        QVERIFY(!store::recordAttempt(fresh.location(), recordOf(session, 0, 1000), &id, &recorded).isError());
    }

    int copied = -1;
    QVERIFY(!store::carryOverAttempts(old.location(), fresh.location(), &copied).isError());
    QCOMPARE(copied, 2);
    store::History history;
    QVERIFY(!store::readHistory(fresh.location(), &history).isError());
    // Newest first: the newer file's 1000, then 600, then 900.
    QCOMPARE(history.attempts.size(), 3);
    QCOMPARE(history.attempts.at(1).score, 600);
    QCOMPARE(history.attempts.at(2).score, 900);
    QList<store::AttemptItem> items;
    // The items are read under the ID the attempt has in the newer file. They keep the order
    // shown, 3, 2, 1, and the old file's objective 4.1 for question 1.
    QVERIFY(!store::readAttemptItems(fresh.location(), history.attempts.at(2).id, &items).isError());
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(2).question, qint64(1));
    QCOMPARE(items.at(2).objective, QStringLiteral("4.1"));
    // The old file is only read, and a second run copies nothing twice.
    QCOMPARE(old.count(store::AttemptTable), 2);
    // The second run finds both attempts already present and copies none.
    QVERIFY(!store::carryOverAttempts(old.location(), fresh.location(), &copied).isError());
    QCOMPARE(copied, 0);
    QCOMPARE(fresh.count(store::AttemptTable), 3);

    // A file from before the history has nothing to carry, one with attempts but no
    // items carries the attempts; a missing one is an error and is not made.
    TestDatabase older(QStringLiteral("older.mdb"));
    // A file without progress tables has nothing to carry, and that is not an error.
    QVERIFY(!store::carryOverAttempts(older.location(), fresh.location(), &copied).isError());
    QCOMPARE(copied, 0);
    // Other attempts than those copied: another candidate, and no UUIDs (an attempt keeps
    // its UUID, and one UUID is one attempt).
    old.exec(QStringLiteral("DROP TABLE tblAttemptItem"));
    // With the items table gone and both the candidate and the UUIDs changed, the two rows count
    // as new attempts and are copied.
    old.exec(QStringLiteral("UPDATE tblAttempt SET candidate = 'Someone Else', uuid = NULL"));
    QVERIFY(!store::carryOverAttempts(old.location(), fresh.location(), &copied).isError());
    QCOMPARE(copied, 2);
    // Nine items: three from the newer file's own attempt and three from each of the first two
    // copies, while the last copy brings none.
    QCOMPARE(fresh.count(store::AttemptTable), 5);
    QCOMPARE(fresh.count(store::AttemptItemTable), 9);
    const store::Location missing{older.folder(), QStringLiteral("gone.mdb")};
    // A missing source is an error, the file is not created, and the target keeps its five
    // attempts.
    const store::DatabaseError error = store::carryOverAttempts(missing, fresh.location(), &copied);
    QVERIFY(error.isError());
    QVERIFY(!QFile::exists(missing.path()));
    QCOMPARE(fresh.count(store::AttemptTable), 5);
}

// Runs the tests without a GUI application object. The moc file included below is needed because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
