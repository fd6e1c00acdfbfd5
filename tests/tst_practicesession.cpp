/*
 * Drives practice::Session directly against a fresh TestDatabase built for each test, with no
 * window involved. init seeds three exams of ten questions and a question pool. Each test fills in
 * a Setup, then calls preview or start (or resume), ticks answers through answerCurrent, checks,
 * and finishes. It then reads the Summary or queries the store's tables. Every session reads the
 * time from m_now through a lambda, so a test moves the session's clock just by assigning m_now. A
 * session must be started or resumed before it is answered, and finished before its summary or its
 * end-of-session reviews exist.
 */
#include "attempts.h"
#include "cards.h"
#include "draw.h"
#include "editionprofile.h"
#include "practicefixture.h"
#include "practicesession.h"
#include "randomsource.h"
#include "score.h"
#include "sessions.h"
#include "steps.h"
#include "testdatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace vextor;
using practice::Feedback;
using practice::Session;
using practice::Setup;
using practice::Source;
using practice::Timing;

// Registering the three enums as metatypes lets them serve as QTest data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(practice::Source)
Q_DECLARE_METATYPE(practice::Feedback)
Q_DECLARE_METATYPE(practice::Timing)

namespace {

// init passes these objectives to both the exam and the pool fixtures, so the Custom setups below
// can name "1.1" or "2.1".
const QStringList objectives = {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("2.1")};

// Every row of the tables the mock exams own, as text, to compare before and after.
QString examTables(TestDatabase &f)
{
    // The dump is built in table order, then row order, with one line per row and '|' after each
    // field, so two dumps match only if every row is identical.
    QString dump;
    for (const QString &table : {QStringLiteral("exam1"), QStringLiteral("exam2"), QStringLiteral("exam3"),
                                 QStringLiteral("exam11"), QStringLiteral("exam22"), QStringLiteral("exam33"),
                                 store::RandomTable, store::ShowAnswerTable, store::SessionTable,
                                 store::SessionOrderTable}) {
        QSqlQuery query(f.db());
        // A table that does not exist makes exec fail and is left out of the dump entirely, the
        // same way before and after. ORDER BY 1, 2 makes the text independent of insertion order.
        if (!query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1, 2").arg(table)))
            continue;
        dump += table + QLatin1Char('\n');
        while (query.next()) {
            for (int c = 0; c < query.record().count(); ++c)
                dump += query.value(c).toString() + QLatin1Char('|');
            dump += QLatin1Char('\n');
        }
    }
    return dump;
}

// Hashes the whole file's bytes with SHA-256, so a write to any page, or a header change left
// unrestored, shows up as a different hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Sets the header's write version: above 2, SQLite lets readers only use the file.
void setWriteVersion(const QString &path, char version)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Offset 18 is the write-version byte of the SQLite file header. The tests set it to 3 to
    // refuse writers and set it back to 1 afterwards.
    file.seek(18);
    file.write(QByteArray(1, version));
}

} // namespace

// One practice session without its window: choosing questions, feedback at once or at the
// end, the shuffle, grades, the clock, the summary, a session cut off and continued, a file
// that cannot be written, and the mock exams' tables left alone.
class TestPracticeSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void previewSaysWhyStartIsDisabled_data();
    void previewSaysWhyStartIsDisabled();
    void weakestDrillTakesTheWeakObjectives();
    void feedbackModes_data();
    void feedbackModes();
    void shuffleKeepsTheKey_data();
    void shuffleKeepsTheKey();
    void gradeFollowsTheAnswer_data();
    void gradeFollowsTheAnswer();
    void timing_data();
    void timing();
    void summaryListsTheMissedWithTheirDates();
    void flagsLastAcrossSessions();
    void killedSessionIsContinued();
    void fileThatCannotBeWritten_data();
    void fileThatCannotBeWritten();
    void blueprintMockFollowsTheShares();
    void examTablesAreNeverTouched();
    void examDateIsChecked_data();
    void examDateIsChecked();

private:
    // Each call builds a new Session on the same database, clock and random source. Tests create a
    // second one to act as the program restarting.
    std::unique_ptr<Session> newSession(const EditionProfile &profile = fullEdition());
    // A session of `count` questions from the exams' objective 1.1 and the pool.
    void startCustom(Session &s, int count, Feedback feedback = Feedback::AtOnce, bool shuffle = false);
    // Ticks the shown key of the current question (right) or its first wrong answer.
    void answerCurrent(Session &s, bool right);

    // Recreated in init and destroyed in cleanup, so no test sees another's rows.
    std::unique_ptr<TestDatabase> m_db;
    // The fake clock. The lambda in newSession returns its current value whenever the session asks
    // for the time.
    QDateTime m_now;
    // A fixed seed makes draws and shuffles repeat from run to run. It is not reseeded in init, so
    // its state carries from one test to the next.
    StandardRandomSource m_random{20260504};
};

void TestPracticeSession::init()
{
    // The fixture lays down the practice blueprint first; the exam and pool questions refer to its
    // objectives.
    m_db = std::make_unique<TestDatabase>();
    addPracticeBlueprint(*m_db);
    for (int exam = 1; exam <= 3; ++exam)
        addExamQuestions(*m_db, exam, 10, objectives);
    // The pool's question ids start at 1001, clear of the exams' ids 1 to 10.
    addPoolQuestions(*m_db, 1001, 60, objectives);
    // A fixed UTC morning keeps every date below predictable. For example, "due on 2026-05-07" in
    // the preview data is this date plus three days.
    m_now = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
}

void TestPracticeSession::cleanup()
{
    // Dropping the database here gives the next test's init a new one.
    m_db.reset();
}

std::unique_ptr<Session> TestPracticeSession::newSession(const EditionProfile &profile)
{
    return std::make_unique<Session>(profile, m_db->location(), [this] { return m_now; }, m_random);
}

void TestPracticeSession::startCustom(Session &s, int count, Feedback feedback, bool shuffle)
{
    Setup setup;
    setup.source = Source::Custom;
    setup.objectives = {QStringLiteral("1.1")};
    setup.count = count;
    setup.feedback = feedback;
    setup.shuffle = shuffle;
    practice::Preview preview;
    const store::DatabaseError error = s.start(setup, &preview);
    QVERIFY2(!error.isError(), qPrintable(error.message()));
    // An empty reason is what lets start open the session. A non-empty reason would mean the setup
    // was refused rather than failed.
    QVERIFY2(preview.reason.isEmpty(), qPrintable(preview.reason));
    // The requested count must be met exactly, so callers ask for no more questions than objective
    // 1.1 holds.
    QCOMPARE(s.count(), count);
}

void TestPracticeSession::answerCurrent(Session &s, bool right)
{
    // Works on the current position, so callers goTo the question first.
    const int k = s.position();
    const int key = s.shownKey(k);
    // Shown positions run from 1, and answerBit(shown) selects that position's bit in the shown
    // key.
    for (int shown = 1; shown <= s.shownAnswers(k).size(); ++shown) {
        const bool keyed = (key & answerBit(shown)) != 0;
        // A right answer ticks every keyed position. A wrong one ticks only the first unkeyed
        // position and returns at once. With the key at shown 2 and 4 of four answers, right ticks
        // 2 and 4, while wrong ticks 1 alone. If every shown answer is keyed, a wrong call ticks
        // nothing.
        if (right ? keyed : !keyed) {
            QVERIFY(s.setTick(shown, true));
            if (!right)
                return;
        }
    }
}

void TestPracticeSession::previewSaysWhyStartIsDisabled_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QStringList>("chosen");  // Custom's objectives
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answerOne");      // one question answered today, due in 3 days
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("asked");

    // The first six rows are refusals with preview.count 0. The last two are allowed starts, one
    // of which carries a note.
    QTest::newRow("nothing answered, nothing due")
        << Source::Due << QStringList() << 20 << false << QStringLiteral("No question is due for review.")
        << QString() << 0;
    // Here answerOne records a right answer today, and the next due date is reported as three days
    // after m_now.
    QTest::newRow("nothing due: when the next one is")
        << Source::Due << QStringList() << 20 << true
        << QStringLiteral("No question is due for review. The next one is due on 2026-05-07.") << QString() << 0;
    QTest::newRow("weakest without an answer recorded")
        << Source::Weakest << QStringList() << 20 << false
        << QStringLiteral("No answer is recorded yet, so no objective stands out as weakest. "
                          "Take a mock exam or a custom practice first.")
        << QString() << 0;
    QTest::newRow("custom with nothing chosen")
        << Source::Custom << QStringList() << 20 << false
        << QStringLiteral("Choose at least one domain or objective.") << QString() << 0;
    QTest::newRow("custom objective without questions")
        << Source::Custom << QStringList{QStringLiteral("9.9")} << 20 << false
        << QStringLiteral("The domains and objectives chosen hold no question.") << QString() << 0;
    QTest::newRow("nothing flagged")
        << Source::Flagged << QStringList() << 20 << false
        << QStringLiteral("No question is flagged. Flag a question with Ctrl+F while you practise.") << QString() << 0;
    // Asking for 50 where only 29 match is not refused. The note explains it, and start opens a
    // session of all 29.
    QTest::newRow("fewer questions than asked: all of them")
        << Source::Custom << QStringList{QStringLiteral("2.1")} << 50 << false << QString()
        << QStringLiteral("Only 29 questions match: all of them will be asked.") << 29;
    QTest::newRow("enough questions") << Source::Custom << QStringList{QStringLiteral("2.1")} << 20 << false
                                      << QString() << QString() << 20;
}

void TestPracticeSession::previewSaysWhyStartIsDisabled()
{
    QFETCH(Source, source);
    QFETCH(QStringList, chosen);
    QFETCH(int, count);
    QFETCH(bool, answerOne);
    QFETCH(QString, reason);
    QFETCH(QString, note);
    QFETCH(int, asked);

    // The first session is finished so its review and card are written before the second session
    // previews.
    if (answerOne) {
        auto first = newSession();
        startCustom(*first, 1);
        answerCurrent(*first, true);
        QVERIFY(first->check());
        QVERIFY(!first->finish().isError());
    }
    auto s = newSession();
    Setup setup;
    setup.source = source;
    setup.objectives = chosen;
    setup.count = count;
    practice::Preview preview;
    // A refused preview is still not a database error. The refusal travels in preview.reason.
    QVERIFY(!s->preview(setup, &preview).isError());
    QCOMPARE(preview.reason, reason);
    QCOMPARE(preview.note, note);
    QCOMPARE(preview.count, asked);
    // The offer to drill the weakest objectives is expected only on the Due rows.
    QCOMPARE(preview.offerWeakest, source == Source::Due);
    // Start does what the preview said.
    QVERIFY(!s->start(setup).isError());
    QCOMPARE(s->isOpen(), reason.isEmpty());
    if (s->isOpen())
        QCOMPARE(s->count(), asked);
}

void TestPracticeSession::weakestDrillTakesTheWeakObjectives()
{
    // Exam 1 failed on objective 1.2 and passed on the others.
    ExamSession exam;
    exam.exam = 1;
    exam.startedUtc = m_now.addDays(-1);
    // Replaces the exam's drawn order with ids 1 to 10 in sequence before openSession reads it.
    m_db->exec(QStringLiteral("DELETE FROM tblRandom"));
    for (int id = 1; id <= 10; ++id)
        m_db->exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (%1, %1)").arg(id));
    QVERIFY(!store::openSession(m_db->location(), &exam).isError());
    for (int id = 1; id <= 10; ++id)
        m_db->setChoices(1, id, id % 3 == 2 ? TestDatabase::Choices{0, 0, 1, 0} : TestDatabase::Choices{1, 0, 0, 0});
    store::AttemptRecord record;
    record.session = exam;
    record.edition = QStringLiteral("full");
    record.endedUtc = m_now.addSecs(-3600);
    record.endedBy = EndedByButton;
    qint64 id = 0;
    bool recorded = false;
    // The recorded, scored attempt is the answer history that the Weakest source ranks objectives
    // by.
    QVERIFY(!store::recordAttempt(m_db->location(), record, &id, &recorded).isError());

    auto s = newSession();
    Setup setup;
    setup.source = Source::Weakest;
    // Asks for a single weakest objective. With no count set, the session takes
    // practice::DefaultCount questions.
    setup.weakest = 1;
    practice::Preview preview;
    QVERIFY(!s->start(setup, &preview).isError());
    QCOMPARE(preview.weakestObjectives, QStringList{QStringLiteral("1.2")});
    QCOMPARE(s->count(), practice::DefaultCount);
    // The missed ones come back among them; every question is of the weak objective.
    for (int k = 1; k <= s->count(); ++k)
        QCOMPARE(s->question(k).objective, QStringLiteral("1.2"));
}

void TestPracticeSession::feedbackModes_data()
{
    QTest::addColumn<Feedback>("feedback");
    QTest::newRow("at once") << Feedback::AtOnce;
    QTest::newRow("at the end") << Feedback::AtEnd;
}

void TestPracticeSession::feedbackModes()
{
    QFETCH(Feedback, feedback);
    auto s = newSession();
    startCustom(*s, 4, feedback);
    const bool atOnce = feedback == Feedback::AtOnce;

    // Right after 15 seconds, wrong, and two left unanswered.
    QVERIFY(!s->canCheck());
    answerCurrent(*s, true);
    m_now = m_now.addSecs(15);
    // In AtEnd mode canCheck stays false even with ticks, and check returns false.
    QCOMPARE(s->canCheck(), atOnce);
    QCOMPARE(s->check(), atOnce);
    QCOMPARE(s->isChecked(1), atOnce);
    QCOMPARE(s->feedbackText(1), atOnce ? QStringLiteral("Right.") : QString());
    // Checked answers are locked; unchecked ones are not.
    QCOMPARE(s->setTick(1, !s->isTicked(1, 1)), !atOnce);
    if (!atOnce)
        QVERIFY(s->setTick(1, !s->isTicked(1, 1)));
    s->goTo(2);
    answerCurrent(*s, false);
    QCOMPARE(s->check(), atOnce);
    // At once, each check writes a review immediately. At the end, none is written until finish.
    QCOMPARE(m_db->count(store::ReviewTable), atOnce ? 2 : 0);
    QCOMPARE(s->cell(1).mark, atOnce ? practice::Mark::Right : practice::Mark::Answered);
    QCOMPARE(s->cell(2).mark, atOnce ? practice::Mark::Wrong : practice::Mark::Answered);
    QCOMPARE(s->cell(3).mark, practice::Mark::Unanswered);
    QCOMPARE(s->unanswered(), (QList<int>{3, 4}));

    QVERIFY(!s->finish().isError());
    QVERIFY(s->isFinished());
    // A finished session refuses every tick.
    QVERIFY(!s->setTick(1, true));
    // One review per answered question, none for the unanswered, the time spent on each.
    QCOMPARE(m_db->count(store::ReviewTable), 2);
    // The first review holds 15 seconds in both modes, since the clock moved only while question 1
    // was current.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT seconds FROM tblReview ORDER BY id LIMIT 1")).toInt(), 15);
    QCOMPARE(s->cell(2).mark, practice::Mark::Wrong);
    // After finish, unanswered questions are marked Wrong alongside the wrongly answered one.
    QCOMPARE(s->cell(4).mark, practice::Mark::Wrong);
    // Finish removes the session's saved state, leaving no row behind to be offered as
    // interrupted.
    QCOMPARE(m_db->count(store::PracticeSessionTable), 0);
    QCOMPARE(s->summary().right, 1);
    QCOMPARE(s->summary().answered, 2);
}

void TestPracticeSession::shuffleKeepsTheKey_data()
{
    QTest::addColumn<bool>("shuffle");
    QTest::newRow("shuffled") << true;
    QTest::newRow("in order") << false;
}

void TestPracticeSession::shuffleKeepsTheKey()
{
    QFETCH(bool, shuffle);
    auto s = newSession();
    // Objective 2.1's pool questions have two to six answers, one or two of them keyed.
    Setup setup;
    setup.source = Source::Custom;
    setup.objectives = {QStringLiteral("2.1")};
    setup.count = 20;
    setup.shuffle = shuffle;
    QVERIFY(!s->start(setup).isError());
    int moved = 0;
    for (int k = 1; k <= s->count(); ++k) {
        s->goTo(k);
        const PracticeQuestion &q = s->question(k);
        const QStringList shown = s->shownAnswers(k);
        // Shuffling reorders answers but never adds or drops one.
        QCOMPARE(shown.size(), q.answers.size());
        QStringList keyed;
        QStringList shownKeyed;
        for (int n = 1; n <= q.answers.size(); ++n) {
            if (q.key & answerBit(n))
                keyed << q.answers.at(n - 1);
            if (s->shownKey(k) & answerBit(n))
                shownKeyed << shown.at(n - 1);
            // answerShownAt maps a shown position to the stored answer number, so each shown text
            // must equal the stored answer it points to.
            QCOMPARE(shown.at(n - 1), q.answers.at(s->answerShownAt(k, n) - 1));
            moved += s->answerShownAt(k, n) != n ? 1 : 0;
        }
        // Comparing sorted texts checks that the shown key marks the same answers as the stored
        // key, whatever the order.
        std::sort(keyed.begin(), keyed.end());
        std::sort(shownKeyed.begin(), shownKeyed.end());
        QCOMPARE(shownKeyed, keyed);
        QCOMPARE(s->keyCount(k), int(keyed.size()));
        answerCurrent(*s, true);
        // Ticking the shown key must grade as right, which proves the key was permuted along with
        // the answers.
        QVERIFY(s->check());
        QVERIFY(s->isRight(k));
    }
    // With the fixed seed and 20 questions, shuffling moves at least one answer, and an unshuffled
    // session moves none.
    QCOMPARE(moved > 0, shuffle);
}

void TestPracticeSession::gradeFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("unsure");
    QTest::addColumn<int>("grade");
    // Grades 1 to 3 are the review grades, Again, Hard and Good, that are written to tblReview.
    QTest::newRow("wrong: Again") << false << false << 1;
    QTest::newRow("wrong and unsure: Again") << false << true << 1;
    QTest::newRow("right but unsure: Hard") << true << true << 2;
    QTest::newRow("right: Good") << true << false << 3;
}

void TestPracticeSession::gradeFollowsTheAnswer()
{
    QFETCH(bool, right);
    QFETCH(bool, unsure);
    QFETCH(int, grade);
    auto s = newSession();
    // Shuffled, so the feedback must quote shown numbers rather than stored ones.
    startCustom(*s, 1, Feedback::AtOnce, true);
    answerCurrent(*s, right);
    QVERIFY(s->setUnsure(unsure));
    QVERIFY(s->check());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT grade FROM tblReview")).toInt(), grade);
    if (!right) {
        // "Wrong. The answer is 2: ..." in the numbers shown.
        const int key = s->shownKey(1);
        // Finds the lowest shown position in the key. The feedback must quote that number with its
        // shown text.
        int n = 1;
        while (!(key & answerBit(n)))
            ++n;
        QVERIFY2(s->feedbackText(1).startsWith(QStringLiteral("Wrong. The answer")), qPrintable(s->feedbackText(1)));
        QVERIFY(s->feedbackText(1).contains(QStringLiteral("%1: %2").arg(n).arg(s->shownAnswers(1).at(n - 1))));
    }
}

void TestPracticeSession::timing_data()
{
    QTest::addColumn<Timing>("timing");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("allowed");
    // The full edition's pace: 75 minutes for 69 questions.
    QTest::newRow("untimed") << Timing::None << 20 << qint64(0);
    // 90000 / 69 truncates to 1304 seconds. The next row gives 270000 / 138 = 1956, and double
    // pace gives 180000 / 69 = 2608.
    QTest::newRow("the mock exams' pace") << Timing::Pace << 20 << qint64(20 * 4500 / 69);
    QTest::newRow("pace and a half") << Timing::PaceAndAHalf << 20 << qint64(20 * 4500 * 3 / (2 * 69));
    QTest::newRow("double pace") << Timing::DoublePace << 20 << qint64(20 * 4500 * 2 / 69);
    // A full exam's worth of questions at pace gets exactly the exam's 4500 seconds.
    QTest::newRow("a whole exam's length at pace") << Timing::Pace << 69 << qint64(4500);
}

void TestPracticeSession::timing()
{
    QFETCH(Timing, timing);
    QFETCH(int, count);
    QFETCH(qint64, allowed);
    auto s = newSession();
    Setup setup;
    setup.source = Source::Custom;
    // Domains are chosen here instead of objectives.
    setup.domains = {1, 2};
    setup.count = count;
    setup.timing = timing;
    QVERIFY(!s->start(setup).isError());
    QCOMPARE(s->secondsAllowed(), allowed);
    m_now = m_now.addSecs(100);
    QCOMPARE(s->secondsUsed(), qint64(100));
    // secondsLeft never goes below zero. Untimed sessions allow 0 and report 0 left.
    QCOMPARE(s->secondsLeft(), qMax<qint64>(0, allowed - 100));
    QVERIFY(!s->timeIsUp());
    // Moves the clock to 100 seconds past the allowance. An untimed session adds nothing and never
    // runs out of time.
    m_now = m_now.addSecs(allowed);
    QCOMPARE(s->timeIsUp(), allowed > 0);
    QVERIFY(!s->finish().isError());
    // The clock stops at Finish.
    m_now = m_now.addSecs(500);
    // Time stops at finish: 500 more seconds leave secondsUsed at allowed + 100, for example 1404
    // at pace.
    QCOMPARE(s->secondsUsed(), allowed + 100);
}

void TestPracticeSession::summaryListsTheMissedWithTheirDates()
{
    QString refusal;
    // Sets the exam date 16 days after m_now, so the summary can count what falls due before it.
    QVERIFY(!practice::setExamDate(m_db->location(), QStringLiteral("2026-05-20"), m_now.date(), &refusal).isError());
    QVERIFY(refusal.isEmpty());
    auto s = newSession();
    startCustom(*s, 4);
    for (int k = 1; k <= 3; ++k) {
        s->goTo(k);
        // Question 2 is answered wrongly, and question 4 is left unanswered.
        answerCurrent(*s, k != 2);
        QVERIFY(s->check());
    }
    QVERIFY(!s->finish().isError());
    const practice::Summary &summary = s->summary();
    QCOMPARE(summary.questions, 4);
    QCOMPARE(summary.right, 2);
    // 2 right of 4 questions gives 50.
    QCOMPARE(summary.percent, 50);
    QVERIFY(!summary.mock);
    QVERIFY(summary.saved);
    // The missed list holds the wrong question 2 first and the unanswered question 4 last.
    QCOMPARE(summary.missed.size(), 2);
    const practice::MissedQuestion &wrong = summary.missed.first();
    QCOMPARE(wrong.position, 2);
    QVERIFY(wrong.answered);
    QCOMPARE(wrong.question.explanation, s->question(2).explanation);
    // The due date shown for a missed question is the one stored on its card.
    QCOMPARE(wrong.due.toString(Qt::ISODate),
             m_db->scalar(QStringLiteral("SELECT due FROM tblCard WHERE source_exam = %1 AND question = %2")
                              .arg(s->question(2).ref.exam)
                              .arg(s->question(2).ref.id))
                 .toString());
    QVERIFY(!summary.missed.last().answered);
    // An unanswered question gets no review, so it has no due date.
    QVERIFY(!summary.missed.last().due.isValid());
    QCOMPARE(summary.byObjective.objectives.size(), 1);
    QCOMPARE(summary.byObjective.objectives.first().asked, 4);
    QCOMPARE(summary.byObjective.objectives.first().title, QStringLiteral("Models"));
    // The wrong one is due tomorrow; the right ones within the 16 days left before the exam.
    QCOMPARE(summary.dueToday, 0);
    QCOMPARE(summary.nextDue, m_now.date().addDays(1));
    QCOMPARE(summary.examDate, QDate(2026, 5, 20));
    QCOMPARE(summary.dueBeforeExam, 3);
}

void TestPracticeSession::flagsLastAcrossSessions()
{
    QList<QuestionRef> flagged;
    {
        auto s = newSession();
        startCustom(*s, 5);
        QVERIFY(!s->setFlagged(true).isError());
        s->goTo(4);
        // The clock moves a second between the two flags, so each gets a different time.
        m_now = m_now.addSecs(1);
        QVERIFY(!s->setFlagged(true).isError());
        QCOMPARE(s->flagged(), (QList<int>{1, 4}));
        QVERIFY(s->cell(4).flagged);
        flagged = {s->question(1).ref, s->question(4).ref};
    }
    auto s = newSession();
    Setup setup;
    setup.source = Source::Flagged;
    QVERIFY(!s->start(setup).isError());
    QCOMPARE(s->count(), 2);
    QCOMPARE(s->question(1).ref, flagged.at(0));
    QVERIFY(s->isFlagged(2));
    // Unflagging question 1 of the Flagged session removes its flag from the store at once,
    // leaving only the other.
    QVERIFY(!s->setFlagged(false).isError());
    QList<QuestionRef> left;
    QVERIFY(!store::readFlags(m_db->location(), &left).isError());
    QCOMPARE(left, QList<QuestionRef>{flagged.at(1)});
}

void TestPracticeSession::killedSessionIsContinued()
{
    QStringList order;
    {
        auto s = newSession();
        // Shuffled, so the shown order of every question must come back unchanged after the
        // restart.
        startCustom(*s, 5, Feedback::AtOnce, true);
        answerCurrent(*s, true);
        QVERIFY(s->check());
        s->goTo(2);
        answerCurrent(*s, false);
        // Question 2 is ticked and marked unsure but never checked before the session is dropped.
        QVERIFY(s->setUnsure(true));
        m_now = m_now.addSecs(90);
        s->goTo(3);
        for (int k = 1; k <= 5; ++k)
            order << s->shownAnswers(k).join(QLatin1Char('/'));
        // The program dies here: nothing more is written.
    }
    practice::Interrupted found;
    QVERIFY(!Session::findInterrupted(m_db->location(), &found).isError());
    QVERIFY(found.found);
    // Question 2 counts as answered because it has ticks, even though it was never checked.
    QCOMPARE(found.answered, 2);
    QCOMPARE(found.questions, 5);
    QCOMPARE(found.source, Source::Custom);

    // The hour spent closed must not count: secondsUsed stays at the 90 seconds spent while open.
    m_now = m_now.addSecs(3600);
    auto s = newSession();
    QVERIFY(!s->resume().isError());
    QVERIFY(s->isOpen());
    QCOMPARE(s->position(), 3);
    QCOMPARE(s->setup().feedback, Feedback::AtOnce);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(s->shownAnswers(k).join(QLatin1Char('/')), order.at(k - 1));
    QVERIFY(s->isChecked(1) && s->isRight(1));
    QVERIFY(!s->isChecked(2));
    QCOMPARE(s->cell(2).mark, practice::Mark::Answered);
    QVERIFY(s->isUnsure(2));
    QCOMPARE(s->secondsUsed(), qint64(90));
    s->goTo(2);
    QVERIFY(s->check());
    QVERIFY(!s->finish().isError());
    // One review per answered question, whatever the kill.
    QCOMPARE(m_db->count(store::ReviewTable), 2);
    QVERIFY(!Session::findInterrupted(m_db->location(), &found).isError());
    QVERIFY(!found.found);

    // Not continued: it is gone.
    {
        // A second session is started and dropped, leaving a new interrupted session for
        // discardInterrupted to remove.
        auto other = newSession();
        startCustom(*other, 2);
    }
    QVERIFY(!Session::discardInterrupted(m_db->location()).isError());
    QVERIFY(!Session::findInterrupted(m_db->location(), &found).isError());
    QVERIFY(!found.found);
}

void TestPracticeSession::fileThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("openedReadOnly");
    QTest::newRow("opened read-only") << true;
    QTest::newRow("the file admits readers only") << false;
}

void TestPracticeSession::fileThatCannotBeWritten()
{
    QFETCH(bool, openedReadOnly);
    // Hashed before the header byte changes, so the final comparison needs that byte set back.
    const QByteArray before = fileHash(m_db->path());
    store::Location where = m_db->location();
    if (openedReadOnly)
        where.readOnly = true;
    else
        setWriteVersion(m_db->path(), 3);

    // The session opens through the non-writable location and runs entirely in memory.
    Session s(fullEdition(), where, [this] { return m_now; }, m_random);
    Setup setup;
    setup.source = Source::Custom;
    setup.domains = {1};
    setup.count = 3;
    const store::DatabaseError error = s.start(setup);
    QVERIFY2(!error.isError(), qPrintable(error.message()));
    QVERIFY(s.isOpen());
    // saves() reports that nothing will be written, yet start, ticks, flags, check and finish all
    // succeed.
    QVERIFY(!s.saves());
    answerCurrent(s, true);
    QVERIFY(!s.setFlagged(true).isError());
    QVERIFY(s.check());
    QVERIFY(s.isRight(1));
    QVERIFY(!s.finish().isError());
    // The summary still grades the answers but reports saved as false.
    QVERIFY(!s.summary().saved);
    QCOMPARE(s.summary().right, 1);
    if (!openedReadOnly)
        setWriteVersion(m_db->path(), 1);
    QCOMPARE(fileHash(m_db->path()), before);
}

void TestPracticeSession::blueprintMockFollowsTheShares()
{
    // The demo edition's: 20 questions in 15 minutes.
    auto s = newSession(demoEdition());
    Setup setup;
    setup.source = Source::BlueprintMock;
    // The mock ignores this count and takes the edition's exam length of 20 instead.
    setup.count = 5;  // the mock takes the edition's exam length
    setup.feedback = Feedback::AtOnce;
    setup.candidate = QStringLiteral("Ann Lee");
    QVERIFY(!s->start(setup).isError());
    QCOMPARE(s->count(), 20);
    // A blueprint mock always gives feedback at the end, whatever the setup asked for.
    QCOMPARE(s->setup().feedback, Feedback::AtEnd);
    QCOMPARE(s->secondsAllowed(), qint64(15 * 60));
    // 60 % of 20 to domain 1, 40 % to domain 2.
    int domainOne = 0;
    QSet<QuestionRef> distinct;
    for (int k = 1; k <= s->count(); ++k) {
        domainOne += s->question(k).domain == 1 ? 1 : 0;
        distinct.insert(s->question(k).ref);
    }
    // 60 % of 20 is 12 questions from domain 1, and the other 8 come from domain 2.
    QCOMPARE(domainOne, 12);
    QCOMPARE(distinct.size(), 20);

    // Answers the first 14 rightly and leaves the last 6 unanswered.
    for (int k = 1; k <= 14; ++k) {
        s->goTo(k);
        answerCurrent(*s, true);
    }
    // No check is offered in a mock, since its feedback waits for the end.
    QVERIFY(!s->canCheck());
    // The clock reaches the 15-minute limit, and finish then records the attempt as ended by time.
    m_now = m_now.addSecs(15 * 60);
    QVERIFY(s->timeIsUp());
    QVERIFY(!s->finish().isError());
    const practice::Summary &summary = s->summary();
    QVERIFY(summary.mock);
    QCOMPARE(summary.score, ComputeScore(20, 6));
    QCOMPARE(summary.passScore, 690);
    QCOMPARE(summary.passed, Passes(summary.score, 690));
    QVERIFY(summary.attempt > 0);
    store::History history;
    QVERIFY(!store::readHistory(m_db->location(), &history).isError());
    QCOMPARE(history.attempts.size(), 1);
    QCOMPARE(history.attempts.first().exam, store::BlueprintMockExam);
    QCOMPARE(history.attempts.first().endedBy, EndedByTime);
    // The candidate name given in the setup is stored with the attempt.
    QCOMPARE(history.attempts.first().candidate, QStringLiteral("Ann Lee"));
    QCOMPARE(history.attempts.first().score, summary.score);
    // Each item names its question's own table.
    QList<qint64> items;
    for (int k = 1; k <= s->count(); ++k)
        items.append(s->question(k).ref.exam * 10000 + s->question(k).ref.id);
    QCOMPARE(m_db->ids(QStringLiteral("SELECT source_exam * 10000 + question FROM tblAttemptItem ORDER BY seq")), items);
    // Only the 14 answered questions get a review.
    QCOMPARE(m_db->count(store::ReviewTable), 14);
    // The missed ones that were answered are due; the unanswered have no date.
    for (const practice::MissedQuestion &missed : summary.missed)
        QCOMPARE(missed.due.isValid(), missed.answered);
}

void TestPracticeSession::examTablesAreNeverTouched()
{
    // An exam in progress: drawn, its session open, two ticks in.
    StandardRandomSource draw(7);
    store::DatabaseError drawn;
    // Draws ten questions for exam 2 with its own seed, leaving m_random unused.
    QCOMPARE(store::draw(m_db->location(), 2, 10, draw, &drawn), store::DrawOutcome::Drawn);
    ExamSession exam;
    exam.exam = 2;
    exam.startedUtc = m_now;
    QVERIFY(!store::openSession(m_db->location(), &exam).isError());
    m_db->setChoices(2, exam.order.at(0), {0, 1, 0, 0});
    m_db->setChoices(2, exam.order.at(1), {1, 0, 0, 0});
    QVERIFY(!store::handOverQuestion(m_db->location(), exam.order.at(1)).isError());
    // Snapshot of every exam-owned table with the exam in progress, compared after five practice
    // sessions.
    const QString before = examTables(*m_db);

    const QList<Source> sources = {Source::Custom, Source::Custom, Source::BlueprintMock, Source::Due, Source::Flagged};
    for (int i = 0; i < sources.size(); ++i) {
        auto s = newSession(demoEdition());
        Setup setup;
        setup.source = sources.at(i);
        setup.domains = {1, 2};
        setup.count = 6;
        // Even-numbered runs give feedback at once, and odd-numbered runs at the end.
        setup.feedback = i % 2 == 0 ? Feedback::AtOnce : Feedback::AtEnd;
        QVERIFY(!s->start(setup).isError());
        for (int k = 1; k <= s->count(); ++k) {
            s->goTo(k);
            answerCurrent(*s, k % 2 == 0);
            // The result is ignored because check returns false in AtEnd sessions.
            s->check();
            if (k % 3 == 0)
                QVERIFY(!s->setFlagged(true).isError());
        }
        QVERIFY(!s->finish().isError());
        // Each run takes place five days after the last, so later sources can find questions that
        // the earlier reviews made due.
        m_now = m_now.addDays(5);
    }
    QVERIFY(m_db->count(store::ReviewTable) > 0);
    QCOMPARE(examTables(*m_db), before);
    store::SessionFound found;
    QVERIFY(!store::findSession(m_db->location(), 2, &found).isError());
    QVERIFY(found.found && !found.session.scored);
    // The exam session is still unscored with its two answers, as if practice had never happened.
    QCOMPARE(found.answered, 2);
}

void TestPracticeSession::examDateIsChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QDate>("kept");

    // Today is 2026-05-04.
    QTest::newRow("a date ahead") << QStringLiteral(" 2026-06-15 ") << QString() << QDate(2026, 6, 15);
    QTest::newRow("today") << QStringLiteral("2026-05-04") << QString() << QDate(2026, 5, 4);
    // Empty text clears the stored date, which reads back as an invalid QDate.
    QTest::newRow("empty clears it") << QString() << QString() << QDate();
    QTest::newRow("in the past") << QStringLiteral("2026-05-03")
                                 << QStringLiteral("The exam date 2026-05-03 is in the past.") << QDate(2026, 9, 1);
    QTest::newRow("no such day") << QStringLiteral("2026-02-30")
                                 << QStringLiteral("\"2026-02-30\" is not a date. Enter the exam date as YYYY-MM-DD, "
                                                   "for example 2026-06-03.")
                                 << QDate(2026, 9, 1);
    QTest::newRow("words") << QStringLiteral("next Friday")
                           << QStringLiteral("\"next Friday\" is not a date. Enter the exam date as YYYY-MM-DD, "
                                             "for example 2026-06-03.")
                           << QDate(2026, 9, 1);
    // A date with a time part is refused like any other non-date.
    QTest::newRow("a date and more") << QStringLiteral("2026-06-15T10:00")
                                     << QStringLiteral("\"2026-06-15T10:00\" is not a date. Enter the exam date as "
                                                       "YYYY-MM-DD, for example 2026-06-03.")
                                     << QDate(2026, 9, 1);
}

void TestPracticeSession::examDateIsChecked()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(QDate, kept);
    // Stores a known date first, so refusals can be shown to leave it unchanged.
    QVERIFY(!store::writeExamDate(m_db->location(), QDate(2026, 9, 1)).isError());
    QString said;
    QVERIFY(!practice::setExamDate(m_db->location(), text, m_now.date(), &said).isError());
    QCOMPARE(said, refusal);
    practice::Settings settings;
    QVERIFY(!practice::readSettings(m_db->location(), &settings).isError());
    QCOMPARE(settings.examDate, kept);

    // 0.5 lies outside 0.70 to 0.97, so it is refused and the message goes into said.
    QVERIFY(!practice::setRetention(m_db->location(), 0.5, &said).isError());
    QCOMPARE(said, QStringLiteral("The desired retention must be between 0.70 and 0.97."));
    QVERIFY(!practice::setRetention(m_db->location(), 0.85, &said).isError());
    // The same string is reused, so an accepted value must clear the earlier refusal.
    QVERIFY(said.isEmpty());
    QVERIFY(!practice::readSettings(m_db->location(), &settings).isError());
    QCOMPARE(settings.retention, 0.85);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPracticeSession)
#include "tst_practicesession.moc"
