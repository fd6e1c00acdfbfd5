/*
 * Exercises the store's practice functions against throwaway TestDatabase files. Each slot builds
 * a file with fixture helpers, drives store calls, then checks the rows with raw SQL or by reading
 * them back through the store. The helpers in the anonymous namespace share the fixed instant
 * morning. Every practice answer goes through readOne and reviewOf, so a review always carries the
 * question's content hash as read at that moment. recordExam plays a finished exam 1 through
 * openSession and recordAttempt, and a failure inside readOne, answer or recordExam aborts the
 * whole run with qFatal instead of failing one slot.
 */
#include "attempts.h"
#include "cards.h"
#include "outbox.h"
#include "pool.h"
#include "practicefixture.h"
#include "practicesessions.h"
#include "results.h"
#include "sessions.h"
#include "testdatabase.h"
#include "xapi.h"

#include <QSqlQuery>
#include <QTest>

using namespace vextor;

namespace {

// Fixed UTC instant used as "now" by most slots, so every computed due date and recency weighting
// comes out the same on each run.
const QDateTime morning(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC);

// Builds the input for one practice answer from a question as just read. The content hash comes
// from that read, so a question reworded in the file before the call yields a different hash. The
// fixed 12 seconds is what answerWritesReviewAndCard looks for in tblReview.
store::ReviewInput reviewOf(const PracticeQuestion &q, fsrs::Grade grade, const QDateTime &at)
{
    store::ReviewInput r;
    r.ref = q.ref;
    r.contentHash = q.contentHash();
    r.objective = q.objective;
    r.answeredUtc = at;
    r.grade = grade;
    r.seconds = 12;
    return r;
}

PracticeQuestion readOne(TestDatabase &f, QuestionRef ref)
{
    QList<PracticeQuestion> questions;
    // Exactly one question must come back. A missing, unpractisable or unreadable ref aborts the
    // run, since every later assertion would rest on it.
    if (store::readQuestions(f.location(), {ref}, &questions).isError() || questions.size() != 1)
        qFatal("fixture: question %d/%lld not readable", ref.exam, ref.id);
    return questions.first();
}

void answer(TestDatabase &f, QuestionRef ref, fsrs::Grade grade, const QDateTime &at, fsrs::Card *after = nullptr)
{
    // Scratch card for callers that pass no after pointer, so recordPracticeAnswer always gets
    // somewhere to write the updated card.
    fsrs::Card card;
    const store::DatabaseError error = store::recordPracticeAnswer(f.location(), reviewOf(readOne(f, ref), grade, at),
                                                                   nullptr, after ? after : &card);
    if (error.isError())
        qFatal("answer: %s", qPrintable(error.message()));
}

// A finished exam 1 of the questions `order` with the choices `chosen` (first answer
// right), recorded as the score sheet records it.
qint64 recordExam(TestDatabase &f, const QList<qint64> &order, const QList<TestDatabase::Choices> &chosen,
                  const QDateTime &ended)
{
    // tblRandom holds the question order of the exam being recorded. It is emptied first so that
    // rows from an earlier recordExam call on the same file cannot mix in. sl_no counts from 1.
    f.exec(QStringLiteral("DELETE FROM tblRandom"));
    for (int i = 0; i < order.size(); ++i)
        f.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (%1, %2)").arg(i + 1).arg(order.at(i)));
    ExamSession session;
    session.exam = 1;
    session.candidate = QStringLiteral("Ann Lee");
    // The session starts ten minutes before it ends.
    session.startedUtc = ended.addSecs(-600);
    if (store::openSession(f.location(), &session).isError())
        qFatal("openSession");
    for (int i = 0; i < order.size(); ++i)
        f.setChoices(1, order.at(i), chosen.at(i));
    store::AttemptRecord record;
    record.session = session;
    record.edition = QStringLiteral("full");
    record.endedUtc = ended;
    record.endedBy = EndedByButton;
    record.questions = int(order.size());
    qint64 id = 0;
    bool recorded = false;
    // Both the error and the recorded flag are checked: a call that succeeds without recording
    // would leave the test asserting on an attempt that is not there.
    if (store::recordAttempt(f.location(), record, &id, &recorded).isError() || !recorded)
        qFatal("recordAttempt");
    // The returned ID is the attempt row that reviews made from this exam point back to.
    return id;
}

} // namespace

// The store's side of practice: the pool, cards and reviews, due counts, the weakest
// objectives, flags, settings, the blueprint mock's attempt and the carry-over.
class TestPracticeStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void poolTakesEveryTableTheFileHas_data();
    void poolTakesEveryTableTheFileHas();
    void poolFilterTakesObjectivesAndDomains_data();
    void poolFilterTakesObjectivesAndDomains();
    void readingNeedsNoPracticeTables();
    void olderAttemptItemsAreWidened();
    void answerWritesReviewAndCard_data();
    void answerWritesReviewAndCard();
    void examAttemptsAreReviews();
    void dueCounts_data();
    void dueCounts();
    void weakestObjectivesWeighRecentAnswersMost();
    void flagsAndSettings();
    void blueprintMockIsAnAttempt();
    void carryOverTakesUnchangedCards();
};

void TestPracticeStore::poolTakesEveryTableTheFileHas_data()
{
    QTest::addColumn<QStringList>("tables");  // empty: every table of the schema
    QTest::addColumn<bool>("pool");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("firstObjective");

    const QStringList demo = TestDatabase::demoTables();
    // Three exams of four questions give twelve. The pool adds the eight fixture questions plus
    // 1103, the only usable hand-made row, because 1101 and 1102 are dropped: 12 + 9 = 21.
    QTest::newRow("full file with a pool") << QStringList() << true << 3 * 4 + 9 << QStringLiteral("1.1");
    QTest::newRow("full file before the pool") << QStringList() << false << 3 * 4 << QStringLiteral("1.1");
    // Only exam 1 is filled here. Without objectives, the first entry's objective is empty and its
    // domain is 0.
    QTest::newRow("demo file: one exam, no objectives")
        << demo << false << 4 << QString();
}

void TestPracticeStore::poolTakesEveryTableTheFileHas()
{
    QFETCH(QStringList, tables);
    QFETCH(bool, pool);
    QFETCH(int, questions);
    QFETCH(QString, firstObjective);

    // An empty tables list means the whole schema. Only then are objectives and a blueprint added
    // and three exams filled instead of one.
    TestDatabase f(QStringLiteral("qeln09.mdb"), tables);
    const bool objectives = tables.isEmpty();
    for (int exam = 1; exam <= (objectives ? 3 : 1); ++exam) {
        f.addQuestions(exam, 4);
        if (objectives)
            addObjectives(f, exam, 1, 4, {QStringLiteral("1.1"), QStringLiteral("2.1")});
    }
    if (objectives)
        addPracticeBlueprint(f);
    if (pool) {
        // Pool questions 1001 to 1008, all under objective 1.2.
        addPoolQuestions(f, 1001, 8, {QStringLiteral("1.2")});
        // One answer only, and no key: neither can be practised.
        QString error;
        QVERIFY(store::insertPracticeRows(f.db(), {poolRow(1101, 1, 1), poolRow(1102, 3, 0), poolRow(1103, 6, 32)},
                                          &error));
    } else {
        // Without the practice table the file looks like one made before the pool existed, and
        // both reads below must still succeed.
        f.exec(QStringLiteral("DROP TABLE IF EXISTS practice"));
    }

    QList<store::PoolEntry> entries;
    QVERIFY(!store::readPoolIndex(f.location(), {}, &entries).isError());
    QCOMPARE(entries.size(), questions);
    // Exam questions come before pool entries, so the first entry is exam 1's question 1.
    QCOMPARE(entries.first().ref, (QuestionRef{1, 1}));
    QCOMPARE(entries.first().objective, firstObjective);
    QCOMPARE(entries.first().domain, objectives ? 1 : 0);

    QList<QuestionRef> refs;
    for (const store::PoolEntry &entry : std::as_const(entries))
        refs.append(entry.ref);
    refs.append({store::PoolExam, 1101});  // not practisable: left out
    QList<PracticeQuestion> read;
    // readQuestions skips the unpractisable ref instead of failing, so the count still equals the
    // index's.
    QVERIFY(!store::readQuestions(f.location(), refs, &read).isError());
    QCOMPARE(read.size(), questions);
    QCOMPARE(read.first().answers.size(), 4);
    QCOMPARE(read.first().key, answerBit(1));
    QCOMPARE(read.first().text, QStringLiteral("exam1 question 1"));
    if (pool) {
        // Two to six answers, the key on the answers' own bits.
        const PracticeQuestion &twoKeyed = read.at(3 * 4 + 2);
        // Position 14 is the third pool question, right after the twelve exam questions.
        QCOMPARE(twoKeyed.ref, (QuestionRef{store::PoolExam, 1003}));
        QCOMPARE(twoKeyed.answers.size(), 4);
        QCOMPARE(twoKeyed.key, answerBit(4) | answerBit(1));
        QCOMPARE(twoKeyed.domain, 1);
        // The last question read is the hand-made row 1103, the only one given six answers.
        QCOMPARE(read.last().answers.size(), 6);
        QCOMPARE(read.last().key, answerBit(6));
    }
}

void TestPracticeStore::poolFilterTakesObjectivesAndDomains_data()
{
    QTest::addColumn<QStringList>("objectives");
    QTest::addColumn<QList<int>>("domains");
    QTest::addColumn<QList<qint64>>("ids");  // exam * 10000 + ID

    // Exam 1: 1 (1.1), 2 (1.2), 3 (2.1); the pool: 1001 (1.2), 1002 (2.1), 1003 (2.9, an
    // objective the blueprint does not have).
    QTest::newRow("everything") << QStringList() << QList<int>() << QList<qint64>{10001, 10002, 10003, 41001, 41002, 41003};
    // Objective 1.2 picks the exam question and the pool question that share it.
    QTest::newRow("one objective") << QStringList{QStringLiteral("1.2")} << QList<int>() << QList<qint64>{10002, 41001};
    // Domain 2 includes pool question 1003 even though its objective 2.9 is not in the blueprint.
    QTest::newRow("a domain, with an objective beside the blueprint")
        << QStringList() << QList<int>{2} << QList<qint64>{10003, 41002, 41003};
    // Objectives and domains combine as a union: 1.1 adds exam question 1 to domain 2's three
    // entries.
    QTest::newRow("a domain and an objective")
        << QStringList{QStringLiteral("1.1")} << QList<int>{2} << QList<qint64>{10001, 10003, 41002, 41003};
    // An objective with no questions gives an empty index, not the whole pool.
    QTest::newRow("an objective nobody asks") << QStringList{QStringLiteral("7.7")} << QList<int>() << QList<qint64>{};
}

void TestPracticeStore::poolFilterTakesObjectivesAndDomains()
{
    QFETCH(QStringList, objectives);
    QFETCH(QList<int>, domains);
    QFETCH(QList<qint64>, ids);

    TestDatabase f;
    addPracticeBlueprint(f);
    addExamQuestions(f, 1, 3, {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("2.1")});
    addPoolQuestions(f, 1001, 3, {QStringLiteral("1.2"), QStringLiteral("2.1"), QStringLiteral("2.9")});
    // Only pool question 1002 gets a card, so it alone should carry a due date in the index.
    answer(f, {store::PoolExam, 1002}, fsrs::Grade::Good, morning);

    QList<store::PoolEntry> entries;
    // The filter takes objectives then domains. Empty lists put no restriction on the index.
    QVERIFY(!store::readPoolIndex(f.location(), {objectives, domains}, &entries).isError());
    QList<qint64> found;
    for (const store::PoolEntry &entry : std::as_const(entries)) {
        // Encodes each ref as exam times 10000 plus ID, matching the data column. Comparing lists
        // checks order as well as membership.
        found.append(entry.ref.exam * 10000 + entry.ref.id);
        // The card's due date comes along: a first Good is due in three days.
        QCOMPARE(entry.due, entry.ref.id == 1002 ? morning.date().addDays(3) : QDate());
        if (entry.objective == QLatin1String("2.9"))
            QCOMPARE(entry.domain, 2);
    }
    // The index comes back with exam questions first, then pool questions, each in ID order.
    QCOMPARE(found, ids);
}

void TestPracticeStore::readingNeedsNoPracticeTables()
{
    // The file has exam questions only. Every read below must succeed and report empty or default
    // values.
    TestDatabase f;
    f.addQuestions(1, 3);
    store::DueCounts due;
    QList<QuestionRef> refs;
    QList<store::ObjectiveStanding> standings;
    store::PracticeSettings settings;
    // found starts true, so the check at the end proves that readPracticeSession clears it.
    bool found = true;
    store::PracticeSessionRow row;
    QVERIFY(!store::countDue(f.location(), morning.date(), morning.date().addDays(9), &due).isError());
    QVERIFY(!store::readFlags(f.location(), &refs).isError());
    QVERIFY(!store::readObjectiveStandings(f.location(), morning, &standings).isError());
    QVERIFY(!store::readPracticeSettings(f.location(), &settings).isError());
    QVERIFY(!store::readPracticeSession(f.location(), &found, &row).isError());
    QCOMPARE(due.dueToday, 0);
    QVERIFY(!due.nextDue.isValid());
    QVERIFY(standings.isEmpty() && refs.isEmpty() && !found);
    QCOMPARE(settings.retention, fsrs::DefaultRetention);
    // Reading must not create the card table as a side effect.
    QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'tblCard'")).toInt(), 0);
}

void TestPracticeStore::olderAttemptItemsAreWidened()
{
    // The history's items as files before six answers had them: four answers' bits.
    TestDatabase f;
    // Recreates the item table with the older four-bit CHECK limits and no source_exam column.
    f.exec(QStringLiteral("CREATE TABLE tblAttemptItem (attempt INTEGER NOT NULL REFERENCES tblAttempt(id),"
                          " seq INTEGER NOT NULL, question INTEGER NOT NULL,"
                          " chosen INTEGER NOT NULL CHECK (chosen BETWEEN 0 AND 15),"
                          " correct INTEGER NOT NULL CHECK (correct BETWEEN 0 AND 15), objective TEXT,"
                          " PRIMARY KEY (attempt, seq))"));
    f.exec(QStringLiteral("INSERT INTO tblAttemptItem VALUES (7, 1, 12, 3, 3, '1.1')"));
    // writeFlag is the store call that triggers the widening here. The old row must survive it
    // with its objective intact.
    QVERIFY(!store::writeFlag(f.location(), {1, 1}, true, morning).isError());
    QCOMPARE(f.scalar(QStringLiteral("SELECT objective FROM tblAttemptItem WHERE attempt = 7 AND seq = 1")).toString(),
             QStringLiteral("1.1"));
    // After widening, source_exam exists and values above 15 are accepted.
    f.exec(QStringLiteral("INSERT INTO tblAttemptItem (attempt, seq, question, chosen, correct, source_exam)"
                          " VALUES (8, 1, 1001, 48, 63, 4)"));
    QSqlQuery tooWide(f.db());
    // 64 is still refused, so the widened limit stops at 63.
    QVERIFY(!tooWide.exec(QStringLiteral("INSERT INTO tblAttemptItem (attempt, seq, question, chosen, correct)"
                                         " VALUES (8, 2, 1, 64, 0)")));
}

void TestPracticeStore::answerWritesReviewAndCard_data()
{
    QTest::addColumn<QList<int>>("grades");    // one review a day after the card's due date
    QTest::addColumn<bool>("changeQuestion");  // its text changes before the last review
    QTest::addColumn<int>("reps");
    QTest::addColumn<int>("lapses");

    QTest::newRow("first answer right") << QList<int>{3} << false << 1 << 0;
    // A first Again is not a lapse: one rep, lapses still 0.
    QTest::newRow("first answer wrong") << QList<int>{1} << false << 1 << 0;
    // Again after two successful reviews counts as one lapse over three reps.
    QTest::newRow("right, unsure, then wrong") << QList<int>{3, 2, 1} << false << 3 << 1;
    // The reworded question gets a fresh card in the same row, so reps restart at 1. All three
    // reviews still stay in tblReview.
    QTest::newRow("a changed question starts afresh") << QList<int>{3, 3, 1} << true << 1 << 0;
}

void TestPracticeStore::answerWritesReviewAndCard()
{
    QFETCH(QList<int>, grades);
    QFETCH(bool, changeQuestion);
    QFETCH(int, reps);
    QFETCH(int, lapses);

    TestDatabase f;
    addPoolQuestions(f, 1001, 2, {QStringLiteral("1.2")});
    const QuestionRef ref{store::PoolExam, 1001};
    // The expected card is computed alongside with a default Scheduler, so the store must schedule
    // exactly as it does.
    const fsrs::Scheduler scheduler;
    fsrs::Card expected;
    QDateTime at = morning;
    for (int i = 0; i < grades.size(); ++i) {
        // Before the last review the text changes, which changes the content hash, and the
        // expected card is reset to a new one to match.
        if (changeQuestion && i == grades.size() - 1) {
            f.exec(QStringLiteral("UPDATE practice SET question = 'reworded' WHERE ID = 1001"));
            expected = {};
        }
        fsrs::Card after;
        answer(f, ref, fsrs::Grade(grades.at(i)), at, &after);
        expected = scheduler.review(expected, at.date(), fsrs::Grade(grades.at(i)));
        QCOMPARE(after.due, expected.due);
        // The next answer is at 08:00 one day after the expected due date, so each review lands on
        // an overdue card.
        at = QDateTime(expected.due.addDays(1), QTime(8, 0), Qt::UTC);
    }
    // There is one card per question however many reviews it has, even after the question changed.
    QCOMPARE(f.count(store::CardTable), 1);
    QCOMPARE(f.count(store::ReviewTable), grades.size());
    QSqlQuery card(f.db());
    QVERIFY(card.exec(QStringLiteral("SELECT reps, lapses, due, stability FROM tblCard")) && card.next());
    QCOMPARE(card.value(0).toInt(), reps);
    QCOMPARE(card.value(1).toInt(), lapses);
    QCOMPARE(card.value(2).toString(), expected.due.toString(Qt::ISODate));
    QCOMPARE(card.value(3).toDouble(), expected.memory.stability);
    // Reviews are stored in answer order. Their grades joined as digits must equal the data, e.g.
    // "321" for the third row.
    QCOMPARE(f.scalar(QStringLiteral("SELECT group_concat(grade, '') FROM (SELECT grade FROM tblReview ORDER BY id)"))
                 .toString(),
             [&] {
                 QString text;
                 for (int g : grades)
                     text += QString::number(g);
                 return text;
             }());
    // Every practice review carries reviewOf's 12 seconds, the question's objective and no
    // attempt.
    QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM tblReview WHERE source = 'practice' AND seconds = 12"
                                     " AND objective = '1.2' AND attempt IS NULL"))
                 .toInt(),
             grades.size());
}

void TestPracticeStore::examAttemptsAreReviews()
{
    TestDatabase f;
    // Four exam questions, all under objective 1.1.
    addExamQuestions(f, 1, 4, {QStringLiteral("1.1")});
    // Right, wrong, unanswered, right.
    const qint64 attempt = recordExam(f, {1, 2, 3, 4},
                                      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}, morning);
    // The unanswered question gets no card; the other three do.
    QCOMPARE(f.count(store::CardTable), 3);
    QSqlQuery reviews(f.db());
    QVERIFY(reviews.exec(QStringLiteral("SELECT c.question, r.grade, r.source, r.attempt, r.seconds IS NULL,"
                                        " r.reviewed_utc FROM tblReview r INNER JOIN tblCard c ON c.id = r.card"
                                        " ORDER BY c.question")));
    QList<QPair<qint64, int>> seen;
    while (reviews.next()) {
        seen.append({reviews.value(0).toLongLong(), reviews.value(1).toInt()});
        // Reviews made from an attempt carry ReviewFromAttempt, the attempt's ID and no seconds.
        QCOMPARE(reviews.value(2).toString(), store::ReviewFromAttempt);
        QCOMPARE(reviews.value(3).toLongLong(), attempt);
        QVERIFY(reviews.value(4).toBool());
    }
    // Right becomes grade 3 and wrong grade 1, listed by question.
    QCOMPARE(seen, (QList<QPair<qint64, int>>{{1, 3}, {2, 1}, {4, 3}}));
    // The exam's key and choices are only read.
    QCOMPARE(f.choices(store::keyTable(1), 2), (TestDatabase::Choices{1, 0, 0, 0}));
}

void TestPracticeStore::dueCounts_data()
{
    QTest::addColumn<QList<int>>("dueInDays");  // each card's due date from today
    QTest::addColumn<int>("examInDays");        // 0: no exam date
    QTest::addColumn<int>("dueToday");
    QTest::addColumn<int>("nextDueInDays");     // -1: none
    QTest::addColumn<int>("beforeExam");

    QTest::newRow("no cards") << QList<int>{} << 10 << 0 << -1 << 0;
    // The overdue card (-3) and today's (0) count as due today. The next date is the earliest
    // strictly after today, 2, even though cards are due now.
    QTest::newRow("overdue and due today count")
        << QList<int>{-3, 0, 2, 5} << 0 << 2 << 2 << 0;
    QTest::newRow("nothing due: the next date") << QList<int>{4, 9} << 0 << 0 << 4 << 0;
    // With the exam seven days out, cards at -1, 3 and 6 are due before it, while 7 on the exam
    // day and 30 are not. Only -1 is due today, and 3 is the next date.
    QTest::newRow("due before the exam, not on its day")
        << QList<int>{-1, 3, 6, 7, 30} << 7 << 1 << 3 << 3;
}

void TestPracticeStore::dueCounts()
{
    QFETCH(QList<int>, dueInDays);
    QFETCH(int, examInDays);
    QFETCH(int, dueToday);
    QFETCH(int, nextDueInDays);
    QFETCH(int, beforeExam);

    TestDatabase f;
    // At least one pool question is added so that the no-cards row still has a file with
    // questions.
    addPoolQuestions(f, 1001, int(qMax<qsizetype>(1, dueInDays.size())), {QStringLiteral("1.1")});
    const QDate today = morning.date();
    for (int i = 0; i < dueInDays.size(); ++i) {
        // Each question is answered once to create its card, then that card's due date is
        // overwritten with the row's offset.
        answer(f, {store::PoolExam, 1001 + i}, fsrs::Grade::Good, morning);
        f.exec(QStringLiteral("UPDATE tblCard SET due = '%1' WHERE question = %2")
                   .arg(today.addDays(dueInDays.at(i)).toString(Qt::ISODate))
                   .arg(1001 + i));
    }
    store::DueCounts counts;
    // An exam offset of 0 in the data means no exam date, passed as an invalid QDate.
    QVERIFY(!store::countDue(f.location(), today, examInDays ? today.addDays(examInDays) : QDate(), &counts).isError());
    QCOMPARE(counts.dueToday, dueToday);
    QCOMPARE(counts.nextDue, nextDueInDays >= 0 ? today.addDays(nextDueInDays) : QDate());
    QCOMPARE(counts.dueBeforeExam, beforeExam);

    // Most overdue first, as many as asked.
    QList<QuestionRef> due;
    // With a limit of 1, the result holds one ref when anything is due, else none.
    QVERIFY(!store::readDue(f.location(), today, 1, &due).isError());
    QCOMPARE(due.size(), qMin(1, dueToday));
    if (dueToday > 0)
        QCOMPARE(due.first().id, qint64(1001 + dueInDays.indexOf(*std::min_element(dueInDays.cbegin(), dueInDays.cend()))));
}

void TestPracticeStore::weakestObjectivesWeighRecentAnswersMost()
{
    TestDatabase f;
    addPracticeBlueprint(f);
    // Questions 3 and 4 share 2.1, so the old exam gives that objective two items.
    addExamQuestions(f, 1, 4, {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("2.1"),
                               QStringLiteral("2.1")});
    addPoolQuestions(f, 1001, 3, {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("2.1")});

    // Long ago, exam 1: 1.1 wrong, 1.2 right, 2.1 wrong twice (items, and reviews that must
    // not count a second time).
    const QDateTime longAgo = morning.addDays(-200);
    // Question 1 is wrong, 2 right, and 3 and 4 wrong, since the key is the first answer.
    recordExam(f, {1, 2, 3, 4}, {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}}, longAgo);
    // Lately, in practice: 2.1 right three times, 1.2 wrong once.
    for (int day = 1; day <= 3; ++day)
        answer(f, {store::PoolExam, 1003}, fsrs::Grade::Good, morning.addDays(-10 + day));
    answer(f, {store::PoolExam, 1002}, fsrs::Grade::Again, morning.addDays(-5));

    QList<store::ObjectiveStanding> standings;
    QVERIFY(!store::readObjectiveStandings(f.location(), morning, &standings).isError());
    // Standings come back weakest first by weighted share: 1.1 at 0, then 1.2, then 2.1.
    QCOMPARE(standings.size(), 3);
    // 1.1: 0 of 1 (old). 1.2: right long ago (1/4), wrong lately (1): 0.25/1.25 = 0.2.
    // 2.1: wrong twice long ago (2/4), right three times lately: 3/3.5.
    QCOMPARE(standings.at(0).objective, QStringLiteral("1.1"));
    QCOMPARE(standings.at(1).objective, QStringLiteral("1.2"));
    QVERIFY(qAbs(standings.at(1).weightedShare - 0.2) < 1e-9);
    QCOMPARE(standings.at(2).objective, QStringLiteral("2.1"));
    // asked counts the two exam items plus three practice reviews. Counting the exam's own reviews
    // as well would make it 7.
    QCOMPARE(standings.at(2).asked, 5);
    QCOMPARE(standings.at(2).right, 3);
    QVERIFY(qAbs(standings.at(2).weightedShare - 3 / 3.5) < 1e-9);
}

void TestPracticeStore::flagsAndSettings()
{
    TestDatabase f;
    const QuestionRef first{1, 3};
    const QuestionRef second{store::PoolExam, 1001};
    // Flags are ordered by when each was first set, so second comes before first.
    QVERIFY(!store::writeFlag(f.location(), second, true, morning).isError());
    QVERIFY(!store::writeFlag(f.location(), first, true, morning.addSecs(60)).isError());
    // Flagged again later: it keeps its place.
    QVERIFY(!store::writeFlag(f.location(), second, true, morning.addSecs(120)).isError());
    QList<QuestionRef> flags;
    QVERIFY(!store::readFlags(f.location(), &flags).isError());
    QCOMPARE(flags, (QList<QuestionRef>{second, first}));
    // Clearing accepts any time stamp, and the remaining flag keeps its order.
    QVERIFY(!store::writeFlag(f.location(), second, false, morning).isError());
    QVERIFY(!store::readFlags(f.location(), &flags).isError());
    QCOMPARE(flags, QList<QuestionRef>{first});

    const QDate exam(2026, 9, 1);
    QVERIFY(!store::writeExamDate(f.location(), exam).isError());
    // A retention of 0.99 reads back as fsrs::MaxRetention.
    QVERIFY(!store::writeRetention(f.location(), 0.99).isError());
    store::PracticeSettings settings;
    QVERIFY(!store::readPracticeSettings(f.location(), &settings).isError());
    QCOMPARE(settings.examDate, exam);
    QCOMPARE(settings.retention, fsrs::MaxRetention);
    // An invalid date clears the exam date without touching the retention.
    QVERIFY(!store::writeExamDate(f.location(), QDate()).isError());
    QVERIFY(!store::readPracticeSettings(f.location(), &settings).isError());
    QVERIFY(!settings.examDate.isValid());
    QCOMPARE(settings.retention, fsrs::MaxRetention);
}

void TestPracticeStore::blueprintMockIsAnAttempt()
{
    TestDatabase f;
    addExamQuestions(f, 2, 2, {QStringLiteral("1.1")});
    addPoolQuestions(f, 1001, 5, {QStringLiteral("2.1")});
    store::PracticeSessionRow row;
    // An open mock session row, which recording the mock must remove.
    row.source = QStringLiteral("mock");
    row.startedUtc = morning;
    QVERIFY(!store::writePracticeSession(f.location(), row).isError());

    store::MockAttempt mock;
    mock.edition = QStringLiteral("full");
    mock.startedUtc = morning;
    mock.endedUtc = morning.addSecs(4000);
    mock.endedBy = EndedByTime;
    mock.secondsUsed = 4000;
    const PracticeQuestion six = readOne(f, {store::PoolExam, 1005});
    const PracticeQuestion exam = readOne(f, {2, 1});
    // Item fields in order: ref, content hash, objective, chosen bits, key bits, the unsure flag,
    // seconds. The third item has no hash and nothing chosen, standing for an unanswered question.
    mock.items = {{six.ref, six.contentHash(), six.objective, answerBit(6), six.key, true, 30},
                  {exam.ref, exam.contentHash(), exam.objective, answerBit(2), exam.key, false, 40},
                  {{store::PoolExam, 1002}, {}, QStringLiteral("2.1"), 0, answerBit(3), false, 0}};
    // wrong counts both the wrong item and the unanswered one.
    mock.wrong = 2;
    mock.score = 333;
    // A learning record store is set: the mock's statements wait in the outbox with it.
    const lrs::Settings lrsSettings{QStringLiteral("https://lrs.example/xapi/"), QStringLiteral("seat"), {}};
    QVERIFY(!store::writeLrsSettings(f.location(), lrsSettings).isError());
    qint64 id = 0;
    QVERIFY(!store::recordMockAttempt(f.location(), mock, &id).isError());
    QVERIFY(id > 0);
    QList<AttemptResult> results;
    QVERIFY(!store::readAttemptResults(f.location(), &results).isError());
    QCOMPARE(results.size(), 1);
    // The outbox holds exactly as many rows as xapi builds for the attempt read back, with the
    // actor taken from the saved LRS settings.
    QCOMPARE(f.count(store::OutboxTable),
             int(xapi::attemptStatements(results.constFirst(), lrs::actor(lrsSettings)).size()));
    // The attempt is filed under BlueprintMockExam rather than under either source exam.
    QCOMPARE(f.scalar(QStringLiteral("SELECT exam FROM tblAttempt")).toInt(), store::BlueprintMockExam);
    // Items keep their order and record each question's own source exam, so pool and exam
    // questions sit in one attempt.
    QCOMPARE(f.scalar(QStringLiteral("SELECT group_concat(source_exam || ':' || question || ':' || chosen || ':' ||"
                                     " correct, ' ') FROM (SELECT * FROM tblAttemptItem ORDER BY seq)"))
                 .toString(),
             QStringLiteral("4:1005:32:32 2:1:2:1 4:1002:0:4"));
    // A review for each answered item: right but unsure is Hard.
    QCOMPARE(f.scalar(QStringLiteral("SELECT group_concat(grade, '') FROM (SELECT grade FROM tblReview"
                                     " WHERE source = 'attempt' ORDER BY id)"))
                 .toString(),
             QStringLiteral("21"));
    // After recording, the open mock session row is gone.
    QCOMPARE(f.count(store::PracticeSessionTable), 0);
}

void TestPracticeStore::carryOverTakesUnchangedCards()
{
    // The old file: exam question 1 right and 2 wrong in one attempt, three pool answers, two
    // flags and an exam date.
    TestDatabase old(QStringLiteral("old.mdb"));
    addExamQuestions(old, 1, 3, {QStringLiteral("1.1")});
    addPoolQuestions(old, 1001, 3, {QStringLiteral("2.1")});
    recordExam(old, {1, 2}, {{1, 0, 0, 0}, {0, 1, 0, 0}}, morning.addDays(-3));
    answer(old, {store::PoolExam, 1001}, fsrs::Grade::Good, morning);
    answer(old, {store::PoolExam, 1002}, fsrs::Grade::Again, morning);
    answer(old, {store::PoolExam, 1003}, fsrs::Grade::Good, morning);
    QVERIFY(!store::writeFlag(old.location(), {store::PoolExam, 1001}, true, morning).isError());
    QVERIFY(!store::writeFlag(old.location(), {store::PoolExam, 1003}, true, morning).isError());
    QVERIFY(!store::writeExamDate(old.location(), QDate(2026, 8, 1)).isError());

    // The new bank rewords exam question 2 and drops pool question 1003.
    TestDatabase fresh;
    addExamQuestions(fresh, 1, 3, {QStringLiteral("1.1")});
    addPoolQuestions(fresh, 1001, 2, {QStringLiteral("2.1")});
    // Changing a distractor changes exam question 2's content, so its card must not be carried
    // over.
    fresh.exec(QStringLiteral("UPDATE exam11 SET answer3 = 'a better distractor' WHERE ID = 2"));

    int copied = 0;
    int cards = 0;
    // copied counts attempts; cards counts carried cards.
    QVERIFY(!store::carryOverAttempts(old.location(), fresh.location(), &copied, &cards).isError());
    QCOMPARE(copied, 1);
    // Three cards come over: exam question 1 and pool 1001 and 1002. Exam question 2 changed, and
    // 1003 is gone from the new bank.
    QCOMPARE(cards, 3);
    QCOMPARE(fresh.ids(QStringLiteral("SELECT source_exam * 10000 + question FROM tblCard ORDER BY 1")),
             (QList<qint64>{10001, 41001, 41002}));
    // A carried card keeps its schedule, so 1002's due date matches the old file's.
    QCOMPARE(fresh.scalar(QStringLiteral("SELECT due FROM tblCard WHERE question = 1002")),
             old.scalar(QStringLiteral("SELECT due FROM tblCard WHERE question = 1002")));
    // Reviews follow their cards; the exam's follows its attempt to its new ID.
    QCOMPARE(fresh.count(store::ReviewTable), 3);
    QCOMPARE(fresh.scalar(QStringLiteral("SELECT count(*) FROM tblReview r INNER JOIN tblAttempt a ON a.id = r.attempt"))
                 .toInt(),
             1);
    // Only flags on questions still present are kept.
    QCOMPARE(fresh.ids(QStringLiteral("SELECT question FROM tblFlag")), QList<qint64>{1001});
    store::PracticeSettings settings;
    QVERIFY(!store::readPracticeSettings(fresh.location(), &settings).isError());
    QCOMPARE(settings.examDate, QDate(2026, 8, 1));
    // The carried reviews count for the objectives: the exam's items, and practice's two
    // on 2.1 (1003's went with its question).
    QList<store::ObjectiveStanding> standings;
    QVERIFY(!store::readObjectiveStandings(fresh.location(), morning, &standings).isError());
    QCOMPARE(standings.size(), 2);
    QCOMPARE(standings.at(0).objective, QStringLiteral("1.1"));
    // 1.1 still counts two asks, because both attempt items come along with the attempt even
    // though question 2's card did not.
    QCOMPARE(standings.at(0).asked, 2);
    QCOMPARE(standings.at(1).objective, QStringLiteral("2.1"));
    // 2.1 has 1001's Good and 1002's Again: two asked, one right.
    QCOMPARE(standings.at(1).asked, 2);
    QCOMPARE(standings.at(1).right, 1);

    // Again: nothing twice.
    QVERIFY(!store::carryOverAttempts(old.location(), fresh.location(), &copied, &cards).isError());
    // A second run carries no cards and adds no reviews.
    QCOMPARE(cards, 0);
    QCOMPARE(fresh.count(store::ReviewTable), 3);

    // Practice without any exam taken is carried too.
    TestDatabase practisedOnly(QStringLiteral("practised.mdb"));
    addPoolQuestions(practisedOnly, 1001, 1, {QStringLiteral("2.1")});
    answer(practisedOnly, {store::PoolExam, 1001}, fsrs::Grade::Good, morning);
    TestDatabase another(QStringLiteral("another.mdb"));
    addPoolQuestions(another, 1001, 1, {QStringLiteral("2.1")});
    // A file with practice but no attempts: no attempts copied, its one card carried.
    QVERIFY(!store::carryOverAttempts(practisedOnly.location(), another.location(), &copied, &cards).isError());
    QCOMPARE(copied, 0);
    QCOMPARE(cards, 1);
}

// Runs the slots with QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestPracticeStore)
#include "tst_practicestore.moc"
