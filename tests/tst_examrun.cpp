// Whole exams through the real windows, from the Exam menu to the score sheet and back.

#include "examdriver.h"
#include "names.h"

#include <QLocale>
#include <QTimer>

using namespace vextor;

using Choices = TestDatabase::Choices;

class TestExamRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale makes number and date text independent of the machine's settings, so the
    // literal score, date and time strings compared below match anywhere.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void wholeExam_data();
    void wholeExam();
};

// Each row gives the edition, the exam number, how many leading questions get a wrong tick, the
// name typed at the prompt, and the score and closing message the score sheet must show.
void TestExamRun::wholeExam_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("name");  // null: the prompt cancelled
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("message");
    QTest::newRow("full, exam 1, 21 wrong passes") << false << 1 << 21 << QStringLiteral("Ann Lee")
                                                   << QStringLiteral("695/1000") << QStringLiteral("Congratulations!");
    QTest::newRow("full, exam 2, 22 wrong fails") << false << 2 << 22 << QStringLiteral("Name1")
                                                  << QStringLiteral("681/1000") << QStringLiteral("Please try again!");
    QTest::newRow("full, exam 3, 69 wrong fails") << false << 3 << 69 << QStringLiteral("Bo") << QStringLiteral("0/1000")
                                                  << QStringLiteral("Sorry, Please try again!");
    QTest::newRow("demo, 6 wrong passes") << true << 1 << 6 << QStringLiteral("Cy") << QStringLiteral("700/1000")
                                          << QStringLiteral("Congratulations!");
    QTest::newRow("demo, 7 wrong fails, name cancelled") << true << 1 << 7 << QString() << QStringLiteral("650/1000")
                                                         << QStringLiteral("Please try again!");
}

// One whole exam per row, followed by a second exam in the same run to show that Exit leaves no
// answers, state or windows behind.
void TestExamRun::wholeExam()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    QFETCH(int, wrong);
    QFETCH(QString, name);
    QFETCH(QString, score);
    QFETCH(QString, message);
    ExamRun run(demo);
    const int length = run.profile.examLength;

    // The first draw's IDs are kept so the second exam can be shown to draw anew.
    Form211 *w = run.startExam(exam, name);
    const QList<qint64> firstDraw = run.drawnIds();
    // The first `wrong` questions get a wrong tick, the others the keyed answer.
    for (int n = 1; n <= length; ++n) {
        // The counter label must read the 1-based question number before each answer, so a Next
        // click that skipped or repeated a question fails here.
        QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QString::number(n));
        run.answer(n <= wrong ? Choices{0, 1, 0, 0} : Choices{1, 0, 0, 0});
        // Calling the timer handler directly every tenth question moves the countdown during the
        // exam without waiting on a real QTimer.
        if (n % 10 == 0)
            w->Timer1_Timer();
        // No Next on the last question: End Exam is clicked from it instead.
        if (n < length)
            run.click(names::Form211, controls::CmdNextQ);
    }
    run.click(names::Form211, controls::cmdEndExam);

    QVERIFY(run.visible(names::Form3));
    // A cancelled prompt must leave the name label empty.
    QCOMPARE(run.text(names::Form3, "lblCandName"), name.isNull() ? QString() : name);
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), score);
    QCOMPARE(run.text(names::Form3, "Label1"), message);
    QCOMPARE(run.text(names::Form3, "lblExamDate"), QStringLiteral("12 Dec 2026"));
    QCOMPARE(run.text(names::Form3, "lblExamTime"), QStringLiteral("14:30:05"));

    run.click(names::Form3, controls::CmdExit);

    const QString table = QStringLiteral("exam%1").arg(exam);
    // Exit must clear every stored tick: no row of the exam's table may keep any of its four
    // correctanswer fields above zero.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE correctanswer1 + correctanswer2"
                                          " + correctanswer3 + correctanswer4 > 0")
                               .arg(table))
                 .toInt(),
             0);
    // Exit also resets the shared exam state to zero, destroys both exam windows, returns to Form1
    // and raises no message box.
    QCOMPARE(run.t()->state().ExamCode, 0);
    QCOMPARE(run.t()->state().QuestionNumber, 0);
    QCOMPARE(run.t()->state().WrongAnswerCode, 0);
    QVERIFY(run.visible(names::Form1));
    QVERIFY(!run.windows().instance(names::Form211));
    QVERIFY(!run.windows().instance(names::Form3));
    QVERIFY(run.t().dialogs().messages.isEmpty());

    // A second exam of the run: question 1, the full time, a new draw, nothing ticked.
    Form211 *second = run.startExam(exam);
    // A fresh Form211 instance, not the one destroyed on Exit.
    QVERIFY(second && second != w);
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("1"));
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("ClockDisplay"));
    QCOMPARE(second->elapsedSeconds(), qint64(0));
    second->Timer1_Timer();
    // After one timer call the clock shows one second less than the full time, 00:15:00 in the
    // demo and 01:15:00 in the full edition.
    QCOMPARE(run.text(names::Form211, controls::lblClock), demo ? QStringLiteral("00:14:59") : QStringLiteral("01:14:59"));
    // The new draw must differ from the first, and the question shown is the first drawn ID, with
    // nothing ticked in the database or on Check1.
    QVERIFY(run.drawnIds() != firstDraw);
    QCOMPARE(run.currentId(), run.drawnIds().first());
    QCOMPARE(run.db.choices(table, run.currentId()), (Choices{0, 0, 0, 0}));
    QVERIFY(!run.control<QAbstractButton>(names::Form211, "Check1")->isChecked());
}

QTEST_MAIN(TestExamRun)
#include "tst_examrun.moc"
