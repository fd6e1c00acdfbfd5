/*
 * Qt Test suite that walks an exam program through its screens: the splash with the exam record,
 * the notice, the exam window Form211, the score sheet Form3, Show Answer in Form5 and the exhibit
 * viewer Form2C. Most tests build an ExamRun over a prepared database, choose or start an exam,
 * then drive widgets by object name and check which windows are visible or loaded, widget
 * properties and the rows written. The countdown is advanced by calling Timer1_Timer directly, one
 * second per call, so no test waits on real time. Each slot ending in _data supplies rows that its
 * partner reads with QFETCH. A few tests skip the windows and call DrawRandomQuestions on a
 * Form211 built over a TestApp.
 */
#include "clock.h"
#include "dataview.h"
#include "examdriver.h"
#include "exhibitcontrol.h"
#include "exhibitfile.h"
#include "exhibitnavigation.h"
#include "showanswer.h"
#include "examinfo.h"
#include "ui.h"
#include "names.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace vextor;

using namespace Qt::StringLiterals;

using Choices = TestDatabase::Choices;

// QTest runs the private slots in declaration order, and each slot named with a _data suffix feeds
// rows to the slot of the same name without it.
class TestExam : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These two call DrawRandomQuestions directly, without opening any window.
    void drawRefusalIsShown();
    void demoAlwaysDrawsExamOne();

    // Splash and notice tests reach the splash through chooseExam and then press its controls.
    void splashShowsTheExamRecord();
    void splashKeepsItsDesignTextsWithoutTheTable_data();
    void splashKeepsItsDesignTextsWithoutTheTable();
    void splashClosesOnAKeyOrAFrameClick_data();
    void splashClosesOnAKeyOrAFrameClick();
    void noticeOpensTheExamOnlyWhenOffered_data();
    void noticeOpensTheExamOnlyWhenOffered();
    void noticeCancelAndCloseBox();

    // Exam window tests use startExam, which returns the Form211 that it opened.
    void examWindowLoads_data();
    void examWindowLoads();
    void previousAndNextStopAtTheEnds();
    void exhibitFollowsTheQuestionFromTheFirst();
    void ticksAreWrittenTheMomentTheyAreMade();
    void endExamOpensTheScoreSheet_data();
    void endExamOpensTheScoreSheet();
    void refusedDrawStillEnds();
    void tickWithoutRowsIsNotKept_data();
    void tickWithoutRowsIsNotKept();
    void timeUpWhileTheDrawMessageIsOpen();

    // Clock tests count one second per Timer1_Timer call, so the expected clock texts are exact.
    void countdown_data();
    void countdown();
    void pauseFreezesTheCountdown();
    void clocksLookAlike_data();
    void clocksLookAlike();

    // Show Answer and exhibit tests, including how they combine with the countdown.
    void showAnswerRoundTrip_data();
    void showAnswerRoundTrip();
    void showAnswerShowsTheQuestionOnScreenNow();
    void showAnswerFailureKeepsTheExam();
    void timeUpWhileShowAnswerIsOpen_data();
    void timeUpWhileShowAnswerIsOpen();
    void exhibitControlsOpenTheViewer_data();
    void exhibitControlsOpenTheViewer();
};

void TestExam::splashShowsTheExamRecord()
{
    // false selects the full edition and true the demo, as the _data rows that pass this flag
    // label them.
    ExamRun run(false);
    run.chooseExam(2);

    // The splash must open on top of the main window while the main window stays visible.
    QVERIFY(run.visible(names::frmSplash));
    QVERIFY(run.visible(names::Form1));  // behind it, not hidden
    QWidget *form = run.windows().instance(names::frmSplash)->form();
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->size(), QSize(492, 522));
    // The version, product and company labels are compared as fixed text. The company label's font
    // family, size and bold weight are also checked.
    QCOMPARE(run.text(names::frmSplash, "lblVersion"), QStringLiteral("Version 2.5.0"));
    QCOMPARE(run.text(names::frmSplash, "lblProductName"), QStringLiteral("QELN test exam"));
    auto *company = run.control<QLabel>(names::frmSplash, "lblCompanyProduct");
    QCOMPARE(company->text(), QStringLiteral("Norvexa"));
    QCOMPARE(company->font().family(), QStringLiteral("Comic Sans MS"));
    QCOMPARE(company->font().pointSizeF(), 18.0);
    QVERIFY(company->font().bold());
    QVERIFY(!run.control<QLabel>(names::frmSplash, "imgLogo")->pixmap().isNull());

    // These are the expected values for Text1 to Text6 in order. The loop builds each name as
    // Text%1 with i + 1, so i = 0 checks Text1 against the exam name and i = 5 checks Text6
    // against the question count.
    const QStringList expected{u"QELN test exam"_s, u"A. Author"_s, u"2026"_s, u"What the exam covers."_s, u"No warranty."_s, u"69"_s};
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("Text%1").arg(i + 1);
        QCOMPARE(run.text(names::frmSplash, name), expected.at(i));
        QWidget *box = run.control(names::frmSplash, name);
        // Read through the readOnly property because Text4 is a QPlainTextEdit and Text2 a
        // QLineEdit, and both classes have that property. On failure the box name is printed.
        QVERIFY2(box->property("readOnly").toBool(), qPrintable(name));
    }
    QVERIFY(qobject_cast<QPlainTextEdit *>(run.control(names::frmSplash, "Text4")));
    QVERIFY(qobject_cast<QLineEdit *>(run.control(names::frmSplash, "Text2")));
    // Loading the record must raise no message.
    QVERIFY(run.t().dialogs().messages.isEmpty());

    // Next: the notice in front, the information window hidden but still loaded.
    run.click(names::frmSplash, controls::Command1);
    // Next hides the splash without unloading it, so visible is false but loaded is true.
    QVERIFY(run.visible(names::Dialog));
    QVERIFY(!run.visible(names::frmSplash));
    QVERIFY(run.loaded(names::frmSplash));
    QWidget *notice = run.windows().instance(names::Dialog)->form();
    QCOMPARE(notice->windowTitle(), QStringLiteral("Please Note..."));
    QCOMPARE(notice->size(), QSize(402, 213));
    // The notice text comes from the edition, so it is compared with fullEdition() and not with a
    // literal.
    QCOMPARE(run.text(names::Dialog, "Label1"), fullEdition().noticeText);
    QVERIFY(run.control<QLabel>(names::Dialog, "Label1")->wordWrap());
    auto *ok = run.control<QPushButton>(names::Dialog, controls::OKButton);
    auto *cancel = run.control<QPushButton>(names::Dialog, "CancelButton");
    // OK has the focus when the notice opens, and Cancel is next in the tab order.
    QCOMPARE(notice->focusWidget(), ok);
    QCOMPARE(ok->nextInFocusChain(), cancel);
    // No default button: Enter presses only the button that has the focus.
    QVERIFY(!ok->isDefault() && !cancel->isDefault());
    // Return on the focused Cancel acts as Cancel does in noticeCancelAndCloseBox: the notice
    // stays open behind the main window and Form211 is never loaded.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    QVERIFY(run.visible(names::Dialog));
    QVERIFY(run.visible(names::Form1));
    QVERIFY(!run.loaded(names::Form211));
}

// Each row breaks the splash's record read in a different way. One row uses a database file under
// a name the program does not look for. The other builds the right file without the Test
// Information table. reason is a fragment that the single error message must contain.
void TestExam::splashKeepsItsDesignTextsWithoutTheTable_data()
{
    QTest::addColumn<QString>("fileName");  // the fixture's file
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no database file") << QStringLiteral("elsewhere.mdb") << QStringList()
                                      << QStringLiteral("does not exist");
    QTest::newRow("no Test Information table")
        << QStringLiteral("qeln09.mdb") << QStringList{u"exam1"_s, u"exam11"_s, u"tblRandom"_s, u"showans"_s}
        << QStringLiteral("Test Information");
}

void TestExam::splashKeepsItsDesignTextsWithoutTheTable()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, tables);
    QFETCH(QString, reason);
    // The fixture is built by hand here rather than through ExamRun, so the row's file name and
    // table list are passed directly.
    TestDatabase db(fileName, tables);
    TestApp t(fullEdition(), db.folder());
    // Registering the windows and starting must come before the menu item is found through
    // find<Form1> and triggered.
    registerWindows(t.app());
    t->start();
    t->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub1"))->trigger();

    // Exactly one message, naming the cause, is raised for the failed read.
    QCOMPARE(t.dialogs().messages.size(), 1);
    QVERIFY2(t.dialogs().messages.first().text.contains(reason), qPrintable(t.dialogs().messages.first().text));
    QWidget *form = t->windows().instance(names::frmSplash)->form();
    // After the failure each box keeps its design text. For example, Text1 still reads "Exam
    // Name".
    const QStringList design{u"Exam Name"_s, u"Author Name"_s, u"Copy Right Date"_s, u"Test Description"_s, u"Test Disclaimer"_s,
                             u"Number Of Questions"_s};
    for (int i = 0; i < 6; ++i) {
        QWidget *box = form->findChild<QWidget *>(QStringLiteral("Text%1").arg(i + 1));
        // A QLineEdit holds its text in "text" and a QPlainTextEdit in "plainText", so the
        // property is picked by the box's type.
        const QString shown = box->property(qobject_cast<QLineEdit *>(box) ? "text" : "plainText").toString();
        QCOMPARE(shown, design.at(i));
    }
    // Next still works after the failure and brings up the notice.
    form->findChild<QPushButton *>(controls::Command1)->click();
    QVERIFY(t->windows().isVisible(names::Dialog));
}

// closes says whether the action unloads the splash. Tab and a click on the logo are the two
// actions that must leave it open.
void TestExam::splashClosesOnAKeyOrAFrameClick_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closes");
    QTest::newRow("a letter typed in a text box") << QStringLiteral("key a") << true;
    QTest::newRow("Escape") << QStringLiteral("key escape") << true;
    QTest::newRow("a letter on the Next button") << QStringLiteral("key on button") << true;
    QTest::newRow("Tab only moves between controls") << QStringLiteral("key tab") << false;
    QTest::newRow("click on the frame") << QStringLiteral("click frame") << true;
    QTest::newRow("click on the logo") << QStringLiteral("click logo") << false;
}

void TestExam::splashClosesOnAKeyOrAFrameClick()
{
    QFETCH(QString, action);
    QFETCH(bool, closes);
    ExamRun run(false);
    // A candidate name is given so the test can check that closing the splash keeps it.
    run.chooseExam(3, QStringLiteral("Bo"));

    // Each action string selects one event, sent to the control named in its branch.
    if (action == QLatin1String("key a"))
        QTest::keyClick(run.control(names::frmSplash, "Text2"), Qt::Key_A);
    else if (action == QLatin1String("key escape"))
        QTest::keyClick(run.control(names::frmSplash, "Text4"), Qt::Key_Escape);
    else if (action == QLatin1String("key on button"))
        QTest::keyClick(run.control(names::frmSplash, controls::Command1), Qt::Key_X);
    else if (action == QLatin1String("key tab"))
        QTest::keyClick(run.control(names::frmSplash, controls::Text1), Qt::Key_Tab);
    else if (action == QLatin1String("click frame"))
        QTest::mouseClick(run.control(names::frmSplash, "Frame1"), Qt::LeftButton, {}, QPoint(400, 180));
    else
        QTest::mouseClick(run.control(names::frmSplash, "imgLogo"), Qt::LeftButton, {}, QPoint(40, 40));

    // For every row the notice never loads and the main window stays visible. Only the splash's
    // loaded state depends on closes.
    QCOMPARE(run.loaded(names::frmSplash), !closes);
    QVERIFY(!run.loaded(names::Dialog));
    QVERIFY(run.visible(names::Form1));
    // Closing the splash leaves the chosen exam code and candidate name as they were.
    QCOMPARE(run.t()->state().ExamCode, 3);
    QCOMPARE(run.t()->state().CandidateName, QStringLiteral("Bo"));
    if (closes) {
        // The next start loads it afresh.
        run.chooseExam(1);
        // Because the earlier splash was unloaded, this one must show the record again in Text1.
        QVERIFY(run.visible(names::frmSplash));
        QCOMPARE(run.text(names::frmSplash, controls::Text1), QStringLiteral("QELN test exam"));
    }
}

// examCode overwrites the state after Next, so the OK press sees the row's value. Code 22 and demo
// exam 2 are the cases where OK must not open the exam.
void TestExam::noticeOpensTheExamOnlyWhenOffered_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("examCode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("full, exam 2") << false << 2 << true;
    QTest::newRow("full, review code left by a review") << false << 22 << false;
    QTest::newRow("demo, exam 1") << true << 1 << true;
    QTest::newRow("demo, exam 2") << true << 2 << false;
}

void TestExam::noticeOpensTheExamOnlyWhenOffered()
{
    QFETCH(bool, demo);
    QFETCH(int, examCode);
    QFETCH(bool, opens);
    ExamRun run(demo);
    run.chooseExam(1);
    run.click(names::frmSplash, controls::Command1);
    // Set after Next and before OK, so the value OK reads is this row's and not the one chooseExam
    // set.
    run.t()->state().ExamCode = examCode;

    run.click(names::Dialog, controls::OKButton);

    // When the exam opens, the notice and main window are hidden. When it does not, both stay
    // visible. The splash stays loaded but hidden in every row.
    QCOMPARE(run.visible(names::Form211), opens);
    QCOMPARE(run.visible(names::Dialog), !opens);
    QCOMPARE(run.visible(names::Form1), !opens);
    QVERIFY(!run.visible(names::frmSplash));
    QVERIFY(run.loaded(names::frmSplash));
    // A draw happens only when the exam opens: tblRandom then holds examLength rows, and otherwise
    // it holds none.
    QCOMPARE(run.db.count(QStringLiteral("tblRandom")), opens ? run.profile.examLength : 0);
}

void TestExam::noticeCancelAndCloseBox()
{
    ExamRun run(false);
    run.chooseExam(1);
    run.click(names::frmSplash, controls::Command1);
    // The notice instance is kept so the next visit can be checked to reuse it.
    Window *notice = run.windows().instance(names::Dialog);

    run.click(names::Dialog, "CancelButton");
    QVERIFY(run.visible(names::Form1));
    // Cancel does not reset the exam code chosen before it.
    QVERIFY(run.visible(names::Dialog));  // left open behind the main window
    QCOMPARE(run.t()->state().ExamCode, 1);

    // Another exam: the same notice comes to the front, and OK opens the new choice.
    run.chooseExam(3);
    QVERIFY(run.visible(names::frmSplash));
    run.click(names::frmSplash, controls::Command1);
    // The second Next brings back the same Window object instead of creating a new one.
    QCOMPARE(run.windows().instance(names::Dialog), notice);
    run.click(names::Dialog, controls::OKButton);
    QVERIFY(run.visible(names::Form211));
    // OK now opens the newly chosen exam, whose caption carries its number.
    QCOMPARE(run.windows().instance(names::Form211)->form()->windowTitle(), QStringLiteral("Exam #3"));

    // A separate run checks the close box. Unlike Cancel, closing the notice unloads it.
    ExamRun second(false);
    second.chooseExam(1);
    second.click(names::frmSplash, controls::Command1);
    second.windows().instance(names::Dialog)->form()->close();
    QVERIFY(!second.loaded(names::Dialog));
    QVERIFY(second.visible(names::Form1));
}

// picture is the expected geometry of Picture1, which differs between the editions. caption is the
// window title.
void TestExam::examWindowLoads_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("full, exam 2") << false << 2 << QStringLiteral("Exam #2") << QRect(696, 40, 89, 49);
    QTest::newRow("demo") << true << 1 << QStringLiteral("Demo Exam") << QRect(688, 40, 105, 49);
}

void TestExam::examWindowLoads()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    QFETCH(QString, caption);
    QFETCH(QRect, picture);
    ExamRun run(demo);
    // startExam returns the exam window, which must exist and be shown.
    Form211 *w = run.startExam(exam);
    QVERIFY(w && w->isVisible());

    QWidget *form = w->form();
    QCOMPARE(form->windowTitle(), caption);
    // The window opens maximized, with a fixed background colour.
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    QCOMPARE(form->palette().color(QPalette::Window), QColor(224, 224, 224));
    // Before any tick the counter reads 1, the clock shows its design text ClockDisplay and the
    // pause label offers Pause Timer. The first tick replaces the clock text, as countdown shows.
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("1"));
    QCOMPARE(run.t()->state().QuestionNumber, 1);
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("ClockDisplay"));
    QCOMPARE(run.text(names::Form211, controls::LblPause), QStringLiteral("Pause Timer"));
    // Timer1 runs from the start with a one-second interval.
    auto *timer = form->findChild<QTimer *>(controls::Timer1);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    // Every question drawn once, shown in draw order from the first.
    const QList<qint64> drawn = run.drawnIds();
    QCOMPARE(drawn.size(), run.profile.examLength);
    QCOMPARE(run.currentId(), drawn.first());
    // The fixture's texts embed the exam number and the question id. For exam 2 with a first drawn
    // id of 17, text2_0 would read "exam2 question 17" and text2_5 "exam2 q17 answer 4".
    QCOMPARE(run.text(names::Form211, controls::text2_0), QStringLiteral("exam%1 question %2").arg(exam).arg(drawn.first()));
    QCOMPARE(run.text(names::Form211, "text2_5"), QStringLiteral("exam%1 q%2 answer 4").arg(exam).arg(drawn.first()));
    // Five read-only answer boxes use the same font, and text2_3 must not exist at all.
    for (const char *name : {"text2_0", "text2_1", "text2_2", "text2_4", "text2_5"}) {
        auto *box = run.control<QPlainTextEdit>(names::Form211, name);
        QVERIFY2(box && box->isReadOnly(), name);
        QCOMPARE(box->font().family(), QStringLiteral("Courier New"));
    }
    QVERIFY(!run.control(names::Form211, "text2_3"));
    // Text1 shows a value but cannot be edited.
    QVERIFY(run.control<QLineEdit>(names::Form211, controls::Text1)->isReadOnly());
    QCOMPARE(run.control(names::Form211, controls::Picture1)->geometry(), picture);
    // Picture1 is hidden on the first question here because the fixture question has no exhibit.
    QVERIFY(!run.control(names::Form211, controls::Picture1)->isVisible());
    QCOMPARE(run.control(names::Form211, controls::CmdNextQ)->geometry(), QRect(328, 512, 177, 33));
    // Once the exam window is up, the main window, splash and notice are all hidden.
    QVERIFY(!run.visible(names::Form1) && !run.visible(names::frmSplash) && !run.visible(names::Dialog));
}

void TestExam::previousAndNextStopAtTheEnds()
{
    // The demo run is used, so the exam has 20 questions.
    ExamRun run(true);
    run.startExam(1);
    Form211 *w = run.exam();
    const QList<qint64> drawn = run.drawnIds();

    // Previous on the first question stays there, and the counter keeps 1.
    run.click(names::Form211, controls::cmdPrevQ);
    QCOMPARE(run.currentId(), drawn.first());
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("1"));

    // CmdNextQ_Click is called 19 times, for n = 2 to 20. Question n shows drawn.at(n - 1), so n =
    // 2 shows the second drawn id.
    for (int n = 2; n <= 20; ++n) {
        w->CmdNextQ_Click();
        QCOMPARE(run.currentId(), drawn.at(n - 1));
        QCOMPARE(run.t()->state().QuestionNumber, n);
    }
    // Next on the 20th question stays on it, and the counter stays 20.
    run.click(names::Form211, controls::CmdNextQ);
    QCOMPARE(run.currentId(), drawn.last());
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("20"));
    // One Previous from the end goes to drawn.at(18), which is question 19.
    run.click(names::Form211, controls::cmdPrevQ);
    QCOMPARE(run.currentId(), drawn.at(18));
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("19"));
}

void TestExam::exhibitFollowsTheQuestionFromTheFirst()
{
    // A question count of 0 means the run starts without questions, and the loop supplies all 69
    // for exam 1.
    ExamRun run(false, 0);
    for (int id = 1; id <= 69; ++id) {
        // id % 3 sets the diagram column. Remainder 0 gets a path, 1 an empty string and 2 a null
        // value. For example, id 9 gives pics/q9.png, id 10 gives "" and id 11 gives null.
        const QVariant diagram = id % 3 == 0 ? QVariant(QStringLiteral("pics/q%1.png").arg(id))
                                 : id % 3 == 1 ? QVariant(QString(u""_s))
                                               : QVariant();
        run.db.addQuestion(1, id, {1, 0, 0, 0}, {0, 0, 0, 0}, diagram);
    }
    run.startExam(1);
    // Over the first six questions shown, only a real path makes Picture1 visible and sets
    // ExhibitPath. An empty or null diagram both leave Picture1 hidden and ExhibitPath empty.
    for (int n = 0; n < 6; ++n) {
        const qint64 id = run.currentId();
        const bool exhibit = id % 3 == 0;
        QCOMPARE(run.control(names::Form211, controls::Picture1)->isVisible(), exhibit);
        QCOMPARE(run.t()->state().ExhibitPath, exhibit ? QStringLiteral("pics/q%1.png").arg(id) : QString());
        run.click(names::Form211, controls::CmdNextQ);
    }
}

void TestExam::ticksAreWrittenTheMomentTheyAreMade()
{
    ExamRun run(false);
    run.startExam(2);
    // The test moves to question 2 first, so the write goes to a question other than the first
    // shown.
    run.click(names::Form211, controls::CmdNextQ);
    const qint64 id = run.currentId();

    run.click(names::Form211, "Check2");
    run.click(names::Form211, "Check4");
    // In the database before any move, and the window stays on the question.
    QCOMPARE(run.db.choices(QStringLiteral("exam2"), id), (Choices{0, 1, 0, 1}));
    QCOMPARE(run.currentId(), id);
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("2"));

    // Unticking Check4 clears its flag at once, leaving only Check2.
    run.click(names::Form211, "Check4");
    QCOMPARE(run.db.choices(QStringLiteral("exam2"), id), (Choices{0, 1, 0, 0}));
    // The ticks reach only exam2. For the same id, exam22 keeps its {1, 0, 0, 0} flags.
    QCOMPARE(run.db.choices(QStringLiteral("exam22"), id), (Choices{1, 0, 0, 0}));

    // The boxes are reloaded from the row on each move. Check2 is clear on the next question and
    // set again on return.
    run.click(names::Form211, controls::CmdNextQ);
    QVERIFY(!run.control<QCheckBox>(names::Form211, "Check2")->isChecked());
    run.click(names::Form211, controls::cmdPrevQ);
    QVERIFY(run.control<QCheckBox>(names::Form211, "Check2")->isChecked());
    // No message is raised by any of this.
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestExam::endExamOpensTheScoreSheet_data()
{
    // The exam is ended either with the End Exam button or with the window's close box, and both
    // must lead to the score sheet.
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("End Exam") << false;
    QTest::newRow("close box") << true;
}

void TestExam::endExamOpensTheScoreSheet()
{
    QFETCH(bool, closeBox);
    ExamRun run(false);
    Form211 *w = run.startExam(1);
    run.click(names::Form211, controls::CmdNextQ);
    // The tick is made on question 2 and not saved by any move before the exam ends.
    run.answer({1, 0, 0, 0});
    // QPointer guards against the timer being deleted along with the form. The check below accepts
    // either a deleted timer or a stopped one.
    QPointer<QTimer> timer = w->form()->findChild<QTimer *>(controls::Timer1);

    if (closeBox)
        w->form()->close();
    else
        run.click(names::Form211, controls::cmdEndExam);

    // The sheet is shown and the exam window unloaded, whichever way the exam ended.
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    QVERIFY(!timer || !timer->isActive());
    QCOMPARE(run.windows().instance(names::Form211), w);  // kept until Exit
    // Ending keeps the question number where the candidate stopped.
    QCOMPARE(run.t()->state().QuestionNumber, 2);
    QVERIFY(!run.visible(names::Form1));
    // The tick on the question on screen counted.
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("14/1000"));
}

void TestExam::refusedDrawStillEnds()
{
    // The run is built with 68 questions, too few for the draw. Starting the exam therefore raises
    // the same refusal that drawRefusalIsShown checks.
    ExamRun run(false, 68);
    Form211 *w = run.startExam(1);

    QCOMPARE(run.t().dialogs().texts(),
             QStringList{QStringLiteral("Request is greated than the total number of records.")});
    QVERIFY(w->isVisible());
    // Nothing was drawn, yet the window opens with an empty question.
    QCOMPARE(run.text(names::Form211, controls::text2_0), QString());
    // Next, Previous, a tick and Show Answer (Command1) all change nothing. The counter stays 1,
    // no picture shows, the window stays up and no showans row is written.
    run.click(names::Form211, controls::CmdNextQ);
    run.click(names::Form211, controls::cmdPrevQ);
    run.click(names::Form211, "Check1");
    run.click(names::Form211, controls::Command1);
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("1"));
    QVERIFY(!run.control(names::Form211, controls::Picture1)->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(run.db.count(QStringLiteral("showans")), 0);

    // 4500 ticks, the full edition's allowance in countdown, still end a refused exam into the
    // score sheet.
    for (int s = 0; s < 4500; ++s)
        w->Timer1_Timer();
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    // The refusal is still the only message.
    QCOMPARE(run.t().dialogs().messages.size(), 1);
}

void TestExam::tickWithoutRowsIsNotKept_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("fileName");  // of the database built; the program looks for qeln09.mdb
    QTest::newRow("refused draw") << 68 << QString();
    QTest::newRow("no database file") << 69 << QStringLiteral("elsewhere.mdb");
}

void TestExam::tickWithoutRowsIsNotKept()
{
    QFETCH(int, questions);
    QFETCH(QString, fileName);
    // Each row leaves the exam with nothing to write to: one through a refused draw, the other
    // because the program finds no database file.
    ExamRun run(false, questions, fileName);
    Form211 *w = run.startExam(1);
    QVERIFY(w && w->isVisible());

    auto *box = run.control<QCheckBox>(names::Form211, "Check2");
    // click() is used so that the handler sees a real toggle.
    box->click();
    // No row, nothing written: the box shows so.
    QVERIFY(!box->isChecked());
    // No row of exam1 has its second answer flag set.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT COUNT(*) FROM exam1 WHERE correctanswer2 = 1")).toInt(), 0);
}

void TestExam::timeUpWhileTheDrawMessageIsOpen()
{
    // 19 demo questions are one fewer than the 20 that the demo draw takes in
    // demoAlwaysDrawsExamOne, so startExam raises the refusal message.
    ExamRun run(true, 19);
    // The countdown keeps ticking behind a message box; here it runs out there.
    run.t().dialogs().onMessage = [&run](const FakeDialogs::Message &) {
        // 900 ticks are the demo's full allowance, so time runs out while the message is pending.
        for (int s = 0; s < 900; ++s)
            run.exam()->Timer1_Timer();
    };

    run.startExam(1);

    // When startExam returns, the exam has already ended into the score sheet, and no earlier
    // window has come back.
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    QVERIFY(!run.visible(names::Form1) && !run.visible(names::Dialog) && !run.visible(names::frmSplash));
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("50/1000"));
}

// allowed is the countdown in seconds and first is the clock after one tick. For full, 4500 s is
// 75 minutes, so 01:15:00 minus one second gives 01:14:59. For demo, 900 s gives 00:14:59.
void TestExam::countdown_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("allowed");
    QTest::newRow("full") << false << QStringLiteral("01:14:59") << 4500;
    QTest::newRow("demo") << true << QStringLiteral("00:14:59") << 900;
}

void TestExam::countdown()
{
    QFETCH(bool, demo);
    QFETCH(QString, first);
    QFETCH(int, allowed);
    ExamRun run(demo);
    Form211 *w = run.startExam(1);

    w->Timer1_Timer();
    QCOMPARE(run.text(names::Form211, controls::lblClock), first);
    // ExamMinutes is the allowance in minutes, for example 4500 / 60 = 75.
    QCOMPARE(run.t()->state().ExamMinutes, allowed / 60);
    // s runs from 2 to allowed - 1, which is allowed - 2 more ticks and allowed - 1 in all. That
    // leaves one second, 00:00:01, and the exam is still open.
    for (int s = 2; s < allowed; ++s)
        w->Timer1_Timer();
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("00:00:01"));
    QVERIFY(run.loaded(names::Form211));
    QVERIFY(!run.loaded(names::Form3));

    // The label pointer is taken before the last tick and read through it after Form211 has
    // unloaded.
    QLabel *clock = run.control<QLabel>(names::Form211, controls::lblClock);
    // The allowed-th tick shows 00:00:00, sets elapsedSeconds to allowed, opens the sheet and
    // unloads the exam window.
    w->Timer1_Timer();
    QCOMPARE(clock->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w->elapsedSeconds(), qint64(allowed));
    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));

    // Ended once: later ticks reach a window that is no longer loaded.
    Window *sheet = run.windows().instance(names::Form3);
    // With the sheet hidden, one more tick must neither show it again nor make a new one, and
    // elapsed time does not grow.
    run.windows().hide(names::Form3);
    w->Timer1_Timer();
    QVERIFY(!run.visible(names::Form3));
    QCOMPARE(run.windows().instance(names::Form3), sheet);
    QCOMPARE(w->elapsedSeconds(), qint64(allowed));
}

void TestExam::pauseFreezesTheCountdown()
{
    ExamRun run(false);
    Form211 *w = run.startExam(1);
    // Ten ticks from 01:15:00 leave 01:14:50.
    for (int s = 0; s < 10; ++s)
        w->Timer1_Timer();
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("01:14:50"));
    auto *timer = w->form()->findChild<QTimer *>(controls::Timer1);
    QLabel *pause = run.control<QLabel>(names::Form211, controls::LblPause);
    // The pause label is drawn as a boxed control and acts on a mouse click.
    QCOMPARE(pause->frameShape(), QFrame::Box);

    // The first click pauses: the text switches to Restart Timer and Timer1 stops.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Restart Timer"));
    QVERIFY(!timer->isActive());
    w->Timer1_Timer();  // no tick comes while paused
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("01:14:50"));
    QCOMPARE(w->elapsedSeconds(), qint64(10));

    // Still usable while paused.
    run.click(names::Form211, controls::CmdNextQ);
    run.click(names::Form211, "Check3");
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("2"));
    // A tick made while paused is still written at once.
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), run.currentId()), (Choices{0, 0, 1, 0}));

    // A second click resumes, and one tick takes the clock from 01:14:50 to 01:14:49.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Pause Timer"));
    QVERIFY(timer->isActive());
    w->Timer1_Timer();
    QCOMPARE(run.text(names::Form211, controls::lblClock), QStringLiteral("01:14:49"));

    // A double click is one click, as the window system delivers it: press, release, then
    // a press that is the double click, and its release. The countdown pauses once.
    QWidget *form = w->form();
    // The double click is sent to the window handle at the label's centre, mapped into form
    // coordinates, so the window must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, pause->mapTo(form, pause->rect().center()));
    QCOMPARE(pause->text(), QStringLiteral("Restart Timer"));
    QVERIFY(!timer->isActive());
    // One more click resumes the countdown after the double click.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Pause Timer"));

    // End Exam ends a paused exam too.
    QTest::mouseClick(pause, Qt::LeftButton);
    run.click(names::Form211, controls::cmdEndExam);
    QVERIFY(run.visible(names::Form3));
}

void TestExam::clocksLookAlike_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestExam::clocksLookAlike()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    // The review window for exam 1 is opened from the menu and ended with cmdEnd. Its clock is
    // still compared below, so its instance must remain.
    run.windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
    run.click(names::reviewWindow(1), controls::cmdEnd);
    run.startExam(1);
    // Command1 opens Show Answer, which gives Form5 an instance with a clock.
    run.click(names::Form211, controls::Command1);

    const QLabel *exam = run.control<QLabel>(names::Form211, controls::lblClock);
    QVERIFY(exam);
    // Each other clock must match the exam clock in geometry, frame, alignment, font and text
    // colour.
    for (const QString &window : {names::Form5, names::reviewWindow(1)}) {
        Window *w = run.windows().instance(window);
        QVERIFY2(w && w->form(), qPrintable(window));
        const QLabel *clock = w->form()->findChild<QLabel *>(controls::lblClock);
        QVERIFY2(clock, qPrintable(window));
        QCOMPARE(clock->geometry(), exam->geometry());
        QCOMPARE(clock->frameStyle(), exam->frameStyle());
        QCOMPARE(clock->alignment(), exam->alignment());
        QCOMPARE(clock->font(), exam->font());
        QCOMPARE(clock->palette().color(QPalette::WindowText), exam->palette().color(QPalette::WindowText));
    }
    // Where its window places it, grown to the right for "ClockDisplay".
    QCOMPARE(exam->pos(), ui::place(8880, 120, 1455, 465).topLeft());
    QCOMPARE(exam->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    QVERIFY(exam->font().bold());

    // The pause label grew for "Restart Timer", short of "Time Left:" beside it.
    QWidget *pause = run.control(names::Form211, controls::LblPause);
    // As with the clock, only the position is compared, and the grown label must not overlap
    // Label1.
    QCOMPARE(pause->pos(), ui::place(6000, 120, 1455, 375).topLeft());
    QVERIFY(!pause->geometry().intersects(run.control(names::Form211, "Label1")->geometry()));
}

void TestExam::showAnswerRoundTrip_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestExam::showAnswerRoundTrip()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    // The demo always uses exam 1, so the full row takes exam 2 to show that the exam number
    // reaches the key table.
    const int exam = demo ? 1 : 2;
    // The key table's question text becomes "key " plus the id, so id 17 reads "key 17". Form5's
    // text2_0 is checked against this below.
    run.db.exec(QStringLiteral("UPDATE exam%1%1 SET question = 'key ' || ID").arg(exam));
    Form211 *w = run.startExam(exam);
    // On the third question Check3 is ticked, and five ticks run before Show Answer opens.
    run.click(names::Form211, controls::CmdNextQ);
    run.click(names::Form211, controls::CmdNextQ);
    run.click(names::Form211, "Check3");
    const qint64 id = run.currentId();
    for (int s = 0; s < 5; ++s)
        w->Timer1_Timer();

    run.click(names::Form211, controls::Command1);

    // Show Answer hides the exam window but keeps it loaded.
    QVERIFY(run.visible(names::Form5));
    QVERIFY(!run.visible(names::Form211));
    QVERIFY(run.loaded(names::Form211));
    // showans holds exactly one row, the id of the question on screen.
    QCOMPARE(run.db.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{id});
    auto *form5 = run.windows().find<Form5>(names::Form5);
    QCOMPARE(form5->form()->windowTitle(), run.profile.showAnswerCaption);
    // The id is shown in a disabled box.
    QCOMPARE(run.text(names::Form5, "text2_1"), QString::number(id));
    QVERIFY(!run.control(names::Form5, "text2_1")->isEnabled());
    QCOMPARE(run.text(names::Form5, controls::text2_0), QStringLiteral("key %1").arg(id));
    QCOMPARE(run.text(names::Form5, controls::Text3), QStringLiteral("exam%1 q%2 explanation").arg(exam).arg(id));
    // The key's flags, not the candidate's ticks; nothing there takes input.
    QVERIFY(run.control<QCheckBox>(names::Form5, "Check1")->isChecked());
    QVERIFY(!run.control<QCheckBox>(names::Form5, "Check3")->isChecked());
    for (const char *name : {"text2_0", "text2_2", "text2_3", "text2_4", "text2_5", "Text3"})
        QVERIFY2(run.control<QPlainTextEdit>(names::Form5, name)->isReadOnly(), name);
    // Clicking a box in Form5 does not tick it.
    QTest::mouseClick(run.control(names::Form5, "Check2"), Qt::LeftButton);
    QVERIFY(!run.control<QCheckBox>(names::Form5, "Check2")->isChecked());
    QCOMPARE(run.text(names::Form5, controls::lblClock), QStringLiteral("ClockDisplay"));

    // Both clocks run: the exam's countdown while its window is hidden.
    for (int s = 0; s < 3; ++s) {
        form5->Timer1_Timer();
        w->Timer1_Timer();
    }
    // Form5 counts up from zero, so three of its ticks give 00:00:03.
    QCOMPARE(run.text(names::Form5, controls::lblClock), QStringLiteral("00:00:03"));

    // Ending Show Answer unloads Form5 and brings back the same question, with its counter and
    // Check3 tick.
    run.click(names::Form5, controls::cmdEnd);

    QVERIFY(run.visible(names::Form211));
    QVERIFY(!run.loaded(names::Form5));
    QCOMPARE(run.currentId(), id);
    QCOMPARE(run.text(names::Form211, controls::LblRec_Count), QStringLiteral("3"));
    QVERIFY(run.control<QCheckBox>(names::Form211, "Check3")->isChecked());
    // The exam ticked 5 + 3 = 8 times, so 01:15:00 becomes 01:14:52 in full and 00:14:52 in demo.
    QCOMPARE(run.text(names::Form211, controls::lblClock), run.profile.isDemo() ? QStringLiteral("00:14:52")
                                                                    : QStringLiteral("01:14:52"));
    // The candidate's Check3 tick did not reach the key row.
    QCOMPARE(run.db.choices(QStringLiteral("exam%1%1").arg(exam), id), (Choices{1, 0, 0, 0}));

    // A second visit: one showans row, the new question; the clock starts afresh in the
    // full edition and goes on in the demo.
    run.click(names::Form211, controls::CmdNextQ);
    const qint64 next = run.currentId();
    run.click(names::Form211, controls::Command1);
    // The second visit replaces the showans row, so only the new id is left.
    QCOMPARE(run.db.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{next});
    QCOMPARE(run.text(names::Form5, "text2_1"), QString::number(next));
    form5 = run.windows().find<Form5>(names::Form5);
    form5->Timer1_Timer();
    // After one tick the full edition reads 00:00:01. The demo goes on from its earlier 3 seconds
    // to 4.
    QCOMPARE(run.text(names::Form5, controls::lblClock), demo ? QStringLiteral("00:00:04") : QStringLiteral("00:00:01"));

    // Its close box returns as well.
    form5->form()->close();
    QVERIFY(run.visible(names::Form211));
    QVERIFY(!run.loaded(names::Form5));
    // No message arises over the whole round trip.
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestExam::showAnswerShowsTheQuestionOnScreenNow()
{
    ExamRun run(false);
    run.startExam(1);
    run.click(names::Form211, controls::Command1);
    const qint64 first = run.currentId();
    auto *form5 = run.windows().find<Form5>(names::Form5);
    // One tick runs before hiding, so the later zero proves the elapsed count was reset.
    form5->Timer1_Timer();
    // As the exhibit viewer leaves it: Show Answer hidden but loaded, the exam in front.
    run.windows().hide(names::Form5);
    run.windows().show(names::Form211);

    run.click(names::Form211, controls::CmdNextQ);
    const qint64 second = run.currentId();
    // The test goes on only if the question on screen has changed.
    QVERIFY(second != first);
    // What the box shows is not what is handed on: the row is.
    run.control<QLineEdit>(names::Form211, controls::Text1)->setText(QStringLiteral("999"));
    run.click(names::Form211, controls::Command1);

    // Form5 shows and stores the second question, and its count restarts at 0.
    QVERIFY(run.visible(names::Form5));
    QCOMPARE(run.text(names::Form5, "text2_1"), QString::number(second));
    QCOMPARE(run.db.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{second});
    QCOMPARE(run.windows().find<Form5>(names::Form5)->elapsedSeconds(), qint64(0));
}

void TestExam::showAnswerFailureKeepsTheExam()
{
    ExamRun run(false);
    // A row for id 12345 is put in first. The trigger then makes every insert into showans abort
    // with the given text.
    run.db.exec(QStringLiteral("INSERT INTO showans (id) VALUES (12345)"));
    run.db.exec(QStringLiteral("CREATE TRIGGER nowrite BEFORE INSERT ON showans"
                               " BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    run.startExam(1);

    run.click(names::Form211, controls::Command1);

    // The single message carries the database error text.
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QVERIFY(run.t().dialogs().messages.first().text.contains(QStringLiteral("disk I/O error")));
    // The exam window stays in front and Form5 is never loaded.
    QVERIFY(run.visible(names::Form211));
    QVERIFY(!run.loaded(names::Form5));
    // Nothing half done: the earlier row is still there.
    QCOMPARE(run.db.ids(QStringLiteral("SELECT id FROM showans")), QList<qint64>{12345});
}

void TestExam::timeUpWhileShowAnswerIsOpen_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestExam::timeUpWhileShowAnswerIsOpen()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    Form211 *w = run.startExam(1);
    run.click(names::Form211, controls::Command1);
    // The draw and the reseed count are recorded so later checks can show that Show Answer's
    // return does not redraw.
    const QList<qint64> drawn = run.drawnIds();
    const int reseeds = run.t().random().reseedCount();

    // One tick per allowed second is enough to end the exam, as in countdown.
    const int allowed = run.profile.examMinutes * 60;
    for (int s = 0; s < allowed; ++s)
        w->Timer1_Timer();

    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    QVERIFY(run.visible(names::Form5));  // still open beside the sheet
    // Ended once: the sheet is not made again by later ticks.
    Window *sheet = run.windows().instance(names::Form3);
    run.windows().hide(names::Form3);
    for (int s = 0; s < 3; ++s)
        w->Timer1_Timer();
    QVERIFY(!run.visible(names::Form3));
    QCOMPARE(run.windows().instance(names::Form3), sheet);

    // Ending Show Answer after time ran out returns to the sheet, not to the exam.
    run.click(names::Form5, controls::cmdEnd);

    QVERIFY(run.visible(names::Form3));
    QVERIFY(!run.loaded(names::Form211));
    QVERIFY(!run.loaded(names::Form5));
    // The draw, reseed count and question number are unchanged, so nothing restarts the exam.
    QCOMPARE(run.drawnIds(), drawn);
    QCOMPARE(run.t().random().reseedCount(), reseeds);
    QCOMPARE(run.t()->state().QuestionNumber, 1);
}

void TestExam::exhibitControlsOpenTheViewer_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    QTest::newRow("full, exam window") << false << names::Form211;
    QTest::newRow("full, Show Answer") << false << names::Form5;
    QTest::newRow("demo, exam window") << true << names::Form211;
    QTest::newRow("demo, Show Answer") << true << names::Form5;
}

void TestExam::exhibitControlsOpenTheViewer()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    // The run starts with no questions, and the loop adds exactly examLength, so every question is
    // drawn.
    ExamRun run(demo, 0);
    // Every question has an exhibit but question 1.
    const int length = run.profile.examLength;
    for (int id = 1; id <= length; ++id)
        run.db.addQuestion(1, id, {1, 0, 0, 0}, {0, 0, 0, 0},
                           id == 1 ? QVariant() : QVariant(QStringLiteral("pics/q%1.png").arg(id)));
    // The viewer opens only on a file that loads as an image.
    QVERIFY(QDir(run.db.folder()).mkpath(QStringLiteral("pics")));
    // A 16 by 8 image is saved as pics/q<id>.png for ids 2 and up, so each exhibit path loads.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int id = 2; id <= length; ++id)
        QVERIFY(image.save(run.db.folder() + QStringLiteral("/pics/q%1.png").arg(id)));
    addStandIns(run.windows(), {names::Form2C});
    run.startExam(1);
    // The test steps forward until question 1, the one without an exhibit, is on screen. It is
    // always reached because every question is drawn.
    while (run.currentId() != 1)
        run.click(names::Form211, controls::CmdNextQ);

    // Without an exhibit: the exam's picture is hidden, the Show Answer button does nothing.
    if (window == names::Form5) {
        run.click(names::Form211, controls::Command1);
        // In Form5 the picture is hidden too, and clicking it neither loads the viewer nor leaves
        // Show Answer.
        QVERIFY(!run.control(names::Form5, controls::Picture1)->isVisible());
        run.click(names::Form5, controls::Picture1);
        QVERIFY(!run.loaded(names::Form2C));
        QVERIFY(run.visible(names::Form5));
        run.click(names::Form5, controls::cmdEnd);
    } else {
        QVERIFY(!run.control(names::Form211, controls::Picture1)->isVisible());
    }

    // The test moves one question away, back if on the last, so the new question is one of those
    // with an exhibit.
    run.click(names::Form211, run.t()->state().QuestionNumber == length ? "cmdPrevQ" : "CmdNextQ");
    const qint64 id = run.currentId();
    if (window == names::Form5) {
        run.click(names::Form211, controls::Command1);
        QVERIFY(run.control(names::Form5, controls::Picture1)->isVisible());
        run.click(names::Form5, controls::Picture1);
    } else {
        QWidget *picture = run.control(names::Form211, controls::Picture1);
        QVERIFY(picture->isVisible());
        // The click lands inside the visible picture.
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // ExhibitPath holds the path stored for the question, relative to the database folder.
    QCOMPARE(run.t()->state().ExhibitPath, QStringLiteral("pics/q%1.png").arg(id));
    QVERIFY(run.visible(names::Form2C));
    // The full edition hides the caller while the viewer is open.
    QCOMPARE(run.windows().isVisible(window), demo);
    QVERIFY(run.loaded(window));
}

void TestExam::drawRefusalIsShown()
{
    TestDatabase fixture;
    // Exam 2 gets 68 questions, and a draw of 69 is asked for.
    fixture.addQuestions(2, 68);
    TestApp t(fullEdition(), fixture.folder());
    t->state().ExamCode = 2;

    // A temporary Form211 is built only to run the draw.
    Form211(t.app()).DrawRandomQuestions(69);

    QCOMPARE(t.dialogs().messages.size(), 1);
    const FakeDialogs::Message &m = t.dialogs().messages.first();
    QCOMPARE(m.text, QStringLiteral("Request is greated than the total number of records."));
    // The refusal has a single OK button, and its title matches the splash's company label text.
    QCOMPARE(m.title, QStringLiteral("Norvexa"));
    QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A refused draw writes no tblRandom rows and never reseeds.
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 0);
    QCOMPARE(t.random().reseedCount(), 0);

    // A 69th question (id 100) is added. The same draw then fills tblRandom with 69 rows and
    // raises no further message.
    fixture.addQuestion(2, 100, {0, 1, 0, 0});
    Form211(t.app()).DrawRandomQuestions(69);
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 69);
    QCOMPARE(t.dialogs().messages.size(), 1);
}

void TestExam::demoAlwaysDrawsExamOne()
{
    // The demo database has its own file name and table set.
    TestDatabase fixture(QStringLiteral("qeln009.mdb"),
                         TestDatabase::demoTables());
    fixture.addQuestions(1, 20);
    TestApp t(demoEdition(), fixture.folder());
    // ExamCode is set to 3, yet the draw of 20 from exam 1 succeeds without a message.
    t->state().ExamCode = 3;

    Form211(t.app()).DrawRandomQuestions(20);

    QVERIFY(t.dialogs().messages.isEmpty());
    QCOMPARE(fixture.count(QStringLiteral("tblRandom")), 20);
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExam)
#include "tst_exam.moc"
