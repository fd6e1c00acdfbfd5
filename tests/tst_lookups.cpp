// Whole runs through the windows that look a question up: the exhibit viewer opened from
// every kind of window, the wrong answers of a real exam, and the countdown running out
// while a look-up is on screen.

#include "examdriver.h"
#include "dataview.h"
#include "examwindow.h"
#include "wronganswerwindow.h"
#include "names.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace vextor;

namespace {

void clickExhibit(ExamRun &run, const QString &window)
{
    QWidget *control = run.control(window, controls::Picture1);
    QVERIFY2(control && control->isVisible(), qPrintable(window));
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->click();
    else
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
}

void tick(Form211 *exam, int seconds)
{
    for (int i = 0; i < seconds && exam->isLoaded(); ++i)
        exam->Timer1_Timer();
}

} // namespace

class TestLookups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exhibitRoundTrip_data();
    void exhibitRoundTrip();
    void wrongAnswersOfARealExam_data();
    void wrongAnswersOfARealExam();
    void timeUpWhileTheViewerIsOpen_data();
    void timeUpWhileTheViewerIsOpen();
};

void TestLookups::exhibitRoundTrip_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("caller");
    for (bool demo : {false, true}) {
        for (const QString &caller : {names::Form211, names::Form5, names::wrongAnswerWindow(1), names::reviewWindow(1)})
            QTest::addRow("%s, from %s", demo ? "demo" : "full", qPrintable(caller)) << demo << caller;
    }
}

void TestLookups::exhibitRoundTrip()
{
    QFETCH(bool, demo);
    QFETCH(QString, caller);
    ExamRun run(demo);
    run.giveEveryQuestionAnExhibit();

    if (caller == names::reviewWindow(1)) {
        run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
        run.click(names::reviewWindow(1), controls::CmdNextQ);
    } else {
        run.startExam(1);
        run.click(names::Form211, controls::CmdNextQ);
        if (caller == names::Form5) {
            run.click(names::Form211, controls::Command1);
        } else if (caller == names::wrongAnswerWindow(1)) {
            run.click(names::Form211, controls::cmdEndExam);
            run.click(names::Form3, controls::CmdAnswers);
            run.click(names::wrongAnswerWindow(1), controls::cmdNextQ);
        }
    }
    QVERIFY(run.visible(caller));
    const QString before = run.text(caller, caller == names::wrongAnswerWindow(1) ? "Text1" : "text2_0");
    const int questionNumber = run.t()->state().QuestionNumber;
    const qint64 countdown = run.exam() ? run.exam()->elapsedSeconds() : 0;

    clickExhibit(run, caller);

    QVERIFY(run.visible(names::Form2C));
    QVERIFY(run.t()->state().ExhibitPath.startsWith(QStringLiteral("pics/q")));
    // The full edition hides the caller while the viewer is open; the demo leaves it.
    QCOMPARE(run.visible(caller), demo);
    if (run.exam() && run.exam()->isLoaded())
        tick(run.exam(), 30);  // the countdown goes on meanwhile

    run.click(names::Form2C, controls::Command1);

    QVERIFY(!run.visible(names::Form2C));
    if (demo) {
        QCOMPARE(run.windows().instance(names::Form2C), nullptr);
        QVERIFY(run.visible(caller));
    } else {
        // Back where it was opened; from Show Answer, back to the exam itself.
        const QString back = caller == names::Form5 ? names::Form211 : caller;
        QVERIFY(run.visible(back));
        // Unloaded, not discarded: the next exhibit loads the same viewer again.
        QVERIFY(!run.loaded(names::Form2C));
        QVERIFY(run.windows().instance(names::Form2C));
        if (caller == names::Form5)
            QVERIFY(!run.visible(names::Form5));
    }
    if (caller != names::reviewWindow(1) && caller != names::wrongAnswerWindow(1)) {
        QCOMPARE(run.t()->state().QuestionNumber, questionNumber);
        QCOMPARE(run.exam()->elapsedSeconds(), countdown + 30);
    }
    if (caller != names::Form5)
        QCOMPARE(run.text(caller, caller == names::wrongAnswerWindow(1) ? "Text1" : "text2_0"), before);
}

void TestLookups::wrongAnswersOfARealExam_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestLookups::wrongAnswersOfARealExam()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    // Question 4 needs two answers; a candidate ticking one of them is wrong.
    run.db.exec(QStringLiteral("UPDATE exam11 SET correctanswer3 = 1 WHERE ID = 4"));
    run.startExam(1);

    // Walk the exam in draw order: every third question answered with a wrong extra tick,
    // every fifth left blank, question 4 with one of its two answers, the rest right.
    QList<qint64> wrong;
    const QList<qint64> order = run.drawnIds();
    for (int i = 0; i < order.size(); ++i) {
        const qint64 id = run.currentId();
        QCOMPARE(id, order.at(i));
        if (id == 4) {
            run.answer({1, 0, 0, 0});
            wrong << id;
        } else if (id % 3 == 0) {
            run.answer({1, 0, 0, 1});
            wrong << id;
        } else if (id % 5 == 0) {
            wrong << id;
        } else {
            run.answer({1, 0, 0, 0});
        }
        run.click(names::Form211, controls::CmdNextQ);
    }
    std::sort(wrong.begin(), wrong.end());
    run.click(names::Form211, controls::cmdEndExam);
    const int length = run.profile.examLength;
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained),
             QStringLiteral("%1/1000").arg(1000 * (length - wrong.size()) / length));

    run.click(names::Form3, controls::CmdAnswers);
    QVERIFY(run.visible(names::wrongAnswerWindow(1)));
    // The window lists exactly the wrong questions, in ID order, both columns right.
    QList<qint64> listed;
    for (int i = 0; i < wrong.size(); ++i) {
        const qint64 id = run.windows()
                              .find<WrongAnswerWindow>(names::wrongAnswerWindow(1))
                              ->view()
                              ->field(QStringLiteral("ID"))
                              .toLongLong();
        listed << id;
        const auto checked = [&](const char *box) { return run.control<QAbstractButton>(names::wrongAnswerWindow(1), box)->isChecked(); };
        // Left: the key; right: what the candidate ticked.
        QCOMPARE(checked("Chk1"), true);
        QCOMPARE(checked("ch3"), id == 4);
        QCOMPARE(checked("ChkYourChoice1"), id == 4 || id % 3 == 0);
        QCOMPARE(checked("ChkYourChoice4"), id != 4 && id % 3 == 0);
        QCOMPARE(run.text(names::wrongAnswerWindow(1), controls::Text1), QStringLiteral("exam1 question %1").arg(id));
        run.click(names::wrongAnswerWindow(1), controls::cmdNextQ);
    }
    QCOMPARE(listed, wrong);
}

void TestLookups::timeUpWhileTheViewerIsOpen_data()
{
    QTest::addColumn<bool>("fromShowAnswer");
    QTest::newRow("opened from the exam window") << false;
    QTest::newRow("opened from Show Answer") << true;
}

void TestLookups::timeUpWhileTheViewerIsOpen()
{
    QFETCH(bool, fromShowAnswer);
    ExamRun run(false);
    run.giveEveryQuestionAnExhibit();
    Form211 *exam = run.startExam(2);
    if (fromShowAnswer) {
        run.click(names::Form211, controls::Command1);
        clickExhibit(run, names::Form5);
    } else {
        clickExhibit(run, names::Form211);
    }
    QVERIFY(run.visible(names::Form2C));
    const QList<qint64> drawn = run.drawnIds();
    const int reseeds = run.t().random().reseedCount();

    tick(exam, 4500);

    // The score sheet is in front; the viewer's Return leads there, not to a new exam.
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    run.click(names::Form2C, controls::Command1);
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.visible(names::Form2C));
    QVERIFY(!run.loaded(names::Form211));
    QCOMPARE(run.drawnIds(), drawn);
    QCOMPARE(run.t().random().reseedCount(), reseeds);
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("0/1000"));
}

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
