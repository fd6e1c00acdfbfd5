/*
 * Exercises the review window, the wrong-answer window, the exam window and the exhibit viewer
 * they open, all through a shared Exams fixture. The fixture seeds question tables and counts
 * window loads, and its fake dialogs record every message. Each test fills a table with keyed
 * questions and opens a window either through the main window's menu or directly through the
 * window registry. It then steps through questions by calling the window's click handlers and
 * checks the bound controls, the shared program state (ExamCode, ExhibitPath) and the messages
 * collected. Data-driven rows repeat the same steps in the full and demo editions, whose captions,
 * exhibit controls and viewer lifetimes differ.
 */
#include "mainwindow.h"
#include "exhibitviewer.h"
#include "reviewfixture.h"
#include "reviewwindow.h"
#include "ui.h"
#include "wronganswerwindow.h"
#include "names.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vextor;

namespace {

// The key of question `id`: one correct answer, going round, and two for question 5.
TestDatabase::Choices keyOf(int id)
{
    // Question 5 is the only key with two ticked boxes, so the check-box comparisons also cover a
    // key with more than one correct answer.
    if (id == 5)
        return {1, 0, 0, 1};
    TestDatabase::Choices key{0, 0, 0, 0};
    // Every other ID ticks one box, rotating through the four: ID 1 ticks box 0, ID 4 ticks box 3,
    // and ID 6 would tick box 1 again.
    key[(id - 1) % 4] = 1;
    return key;
}

// Triggers the main window's review menu item for `exam`, then looks up the review window by its
// registered name, so the caller gets whatever the menu action left in the registry.
ReviewWindow *openReview(Exams &e, int exam)
{
    e.window<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam%1").arg(exam))->trigger();
    return e.window<ReviewWindow>(names::reviewWindow(exam));
}

// A click on the window's exhibit control, button or picture box.
void clickExhibit(Window *window)
{
    // A failed QVERIFY here returns from this helper only; the calling test keeps running but has
    // already been marked failed.
    QWidget *picture1 = control(window, controls::Picture1);
    QVERIFY(picture1 && picture1->isVisible());
    QTest::mouseClick(picture1, Qt::LeftButton);
}

// Looks up the exhibit viewer by its registered name; tests use this both to reach the viewer and
// to check whether it was created.
Form2C *viewer(Exams &e)
{
    return e.window<Form2C>(names::Form2C);
}

void clickReturn(Exams &e)
{
    // Presses the viewer's Return button, the path that closes the viewer and hands control back
    // to whichever window opened it.
    control<QPushButton>(viewer(e), controls::Command1)->click();
}

} // namespace

// Tests the review window, the exhibit viewer, and how both hand control back to the window that
// opened them.
class TestReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reviewPagesEveryKeyRow_data();
    void reviewPagesEveryKeyRow();
    void endRewindsAndShowsTheMainWindow_data();
    void endRewindsAndShowsTheMainWindow();
    void clockKeepsRunningWhileHidden();
    void exhibitControlFollowsTheQuestion_data();
    void exhibitControlFollowsTheQuestion();
    void emptyKeyTableOpensAnEmptyWindow_data();
    void emptyKeyTableOpensAnEmptyWindow();
    void missingKeyTableKeepsTheMainWindow();

    void exhibitOpensAndReturns_data();
    void exhibitOpensAndReturns();
    void viewerDrawsTheImageAsItIs_data();
    void viewerDrawsTheImageAsItIs();
    void eachExhibitShowsItsOwnImage_data();
    void eachExhibitShowsItsOwnImage();
    void unreadableExhibitKeepsTheViewerClosed_data();
    void unreadableExhibitKeepsTheViewerClosed();
    void returnAfterTimeUpLeadsToTheScoreSheet_data();
    void returnAfterTimeUpLeadsToTheScoreSheet();
    void returnScoresNoExamChosenMeanwhile();
};

// Each row gives an edition, the exam whose review is opened, and the caption that review must
// carry; the demo profile offers only review 1, so it has a single row.
void TestReview::reviewPagesEveryKeyRow_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::addColumn<QString>("caption");
    QTest::newRow("full, review 1") << false << 1 << QStringLiteral("Review - Exam #1");
    QTest::newRow("full, review 2") << false << 2 << QStringLiteral("Review - Exam #2");
    QTest::newRow("full, review 3") << false << 3 << QStringLiteral("Review - Exam #3");
    QTest::newRow("demo, review 1") << true << 1 << QStringLiteral("Review - Demo Exam ");
}

void TestReview::reviewPagesEveryKeyRow()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    QFETCH(QString, caption);
    Exams e(demo);
    // Stored out of ID order; the review shows them in ID order.
    for (int id : {3, 1, 5, 2, 4})
        e.db.addQuestion(exam, id, keyOf(id), {0, 0, 0, 0});

    // The questions were inserted as 3, 1, 5, 2, 4, so showing 1 first proves the review sorts by
    // ID rather than by storage order.
    ReviewWindow *w = openReview(e, exam);
    QVERIFY(w && w->isVisible());
    QVERIFY(!e.windows().isVisible(names::Form1));
    // Opening a review sets ExamCode to the exam digit repeated (11, 22 or 33), which is exam *
    // 11, and hides the main window while the review is up.
    QCOMPARE(e.t->state().ExamCode, exam * 11);
    QCOMPARE(w->form()->windowTitle(), caption);
    // The form is painted in the system menu colour rather than the default window colour.
    QCOMPARE(w->form()->palette().color(QPalette::Window), ui::systemColor(ui::SystemColor::Menu));
    // The counter label's name repeats the exam digit, for example LblRec_Count22 for review 2, so
    // each review looks up its own label.
    auto *counter = control<QLabel>(w, QStringLiteral("LblRec_Count%1%1").arg(exam));
    QVERIFY(counter);

    const QString table = QStringLiteral("exam%1").arg(exam);
    // Checks everything bound to question n. The counter and Text1 both show n, the question text,
    // fourth answer and explanation follow the text the fixture stores for that table, and the
    // four check boxes mirror keyOf(n).
    auto expectQuestion = [&](int n) {
        QCOMPARE(counter->text(), QString::number(n));
        QCOMPARE(control<QLineEdit>(w, controls::Text1)->text(), QString::number(n));
        QCOMPARE(control<QPlainTextEdit>(w, controls::text2_0)->toPlainText(),
                 QStringLiteral("%1 question %2").arg(table).arg(n));
        QCOMPARE(control<QPlainTextEdit>(w, QStringLiteral("text2_5"))->toPlainText(),
                 QStringLiteral("%1 q%2 answer 4").arg(table).arg(n));
        QCOMPARE(control<QPlainTextEdit>(w, controls::Text3)->toPlainText(),
                 QStringLiteral("%1 q%2 explanation").arg(table).arg(n));
        for (int c = 0; c < 4; ++c)
            QCOMPARE(control<QCheckBox>(w, QStringLiteral("Check%1").arg(c + 1))->isChecked(), keyOf(n)[c] == 1);
    };

    expectQuestion(1);
    // Previous on the first question leaves the view on question 1 instead of moving to a blank
    // record before it.
    w->cmdPrevQ_Click();
    expectQuestion(1);
    for (int n = 2; n <= 5; ++n) {
        w->CmdNextQ_Click();
        expectQuestion(n);
    }
    // Next on the last question stays on question 5 in the same way, so the backward walk that
    // follows starts from a real row.
    w->CmdNextQ_Click();
    expectQuestion(5);
    for (int n = 4; n >= 1; --n) {
        w->cmdPrevQ_Click();
        expectQuestion(n);
    }
    // Walking the whole table, including both ends, must not raise any message box.
    QVERIFY(e.t.dialogs().messages.isEmpty());
}

// The End button and the window's close box must end a review in exactly the same way.
void TestReview::endRewindsAndShowsTheMainWindow_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("End") << false;
    QTest::newRow("close box") << true;
}

void TestReview::endRewindsAndShowsTheMainWindow()
{
    QFETCH(bool, closeBox);
    Exams e(false);
    for (int id = 1; id <= 4; ++id)
        e.db.addQuestion(2, id, keyOf(id));
    ReviewWindow *w = openReview(e, 2);
    // Two moves put the view on question 3, so the rewind to question 1 after ending can be
    // observed.
    w->CmdNextQ_Click();
    w->CmdNextQ_Click();
    QWidget *form = w->form();

    if (closeBox)
        form->close();
    else
        control<QPushButton>(w, controls::cmdEnd)->click();

    // After ending, the main window is back and the review is hidden but still loaded, with its
    // view rewound to ID 1; ExamCode keeps the review's value of 22.
    QVERIFY(e.windows().isVisible(names::Form1));
    QVERIFY(!w->isVisible());
    QVERIFY(w->isLoaded());
    QCOMPARE(control<QLabel>(w, QStringLiteral("LblRec_Count22"))->text(), QStringLiteral("1"));
    QCOMPARE(w->view()->field(QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(e.t->state().ExamCode, 22);

    // The same review again: the window as End left it, not loaded a second time.
    QCOMPARE(openReview(e, 2), w);
    // The same form object shows the window was not rebuilt. Next then moving to 2 shows the view
    // position itself was rewound, not only the counter label.
    QCOMPARE(w->form(), form);
    QCOMPARE(w->counter(), 1);
    QCOMPARE(control<QLabel>(w, QStringLiteral("LblRec_Count22"))->text(), QStringLiteral("1"));
    w->CmdNextQ_Click();
    QCOMPARE(w->counter(), 2);
}

void TestReview::clockKeepsRunningWhileHidden()
{
    Exams e(false);
    e.db.addQuestion(1, 1, keyOf(1));
    ReviewWindow *w = openReview(e, 1);
    auto *clock = control<QLabel>(w, controls::lblClock);
    auto *timer = control<QTimer>(w, controls::Timer1);
    // Before the first tick the clock label still shows its design-time text.
    QCOMPARE(clock->text(), QStringLiteral("ClockDisplay"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    // Ticks are produced by calling the slot directly, so the test checks the one-second interval
    // but never waits for it.
    w->Timer1_Timer();
    QCOMPARE(clock->text(), QStringLiteral("00:00:01"));

    w->cmdEnd_Click();
    // End hides the review but leaves the timer active, so the ticks below keep counting while the
    // window is hidden.
    QVERIFY(timer->isActive());
    for (int tick = 2; tick <= 60; ++tick)
        w->Timer1_Timer();
    openReview(e, 1);
    // Reopening shows the count reached while hidden: 60 ticks read 00:01:00.
    QCOMPARE(clock->text(), QStringLiteral("00:01:00"));

    // Past what a 16-bit count holds, the clock goes on.
    while (w->elapsedSeconds() < 32768)
        w->Timer1_Timer();
    // 32768 seconds is 9 hours (32400 s) plus 6 minutes (360 s) plus 8 s, which gives 09:06:08.
    QCOMPARE(clock->text(), QStringLiteral("09:06:08"));
}

// Crosses the edition with whether question 1 or question 2 carries the exhibit, so both the state
// on opening and a change on Next are checked.
void TestReview::exhibitControlFollowsTheQuestion_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("firstHasExhibit");
    QTest::newRow("full, first question with exhibit") << false << true;
    QTest::newRow("full, first question without") << false << false;
    QTest::newRow("demo, first question with exhibit") << true << true;
    QTest::newRow("demo, first question without") << true << false;
}

void TestReview::exhibitControlFollowsTheQuestion()
{
    QFETCH(bool, demo);
    QFETCH(bool, firstHasExhibit);
    Exams e(demo);
    const QString path = QStringLiteral("exhibits/q.png");
    // withExhibit is the only ID that gets an exhibit path; every other question is stored with a
    // null value.
    const int withExhibit = firstHasExhibit ? 1 : 2;
    for (int id = 1; id <= 3; ++id)
        e.db.addQuestion(1, id, keyOf(id), {0, 0, 0, 0}, id == withExhibit ? QVariant(path) : QVariant());

    ReviewWindow *w = openReview(e, 1);
    QWidget *picture1 = control(w, controls::Picture1);
    // The demo uses a picture box holding a fixed 104 x 33 image as the exhibit control, while the
    // full edition uses a push button with spaced-out text.
    if (demo) {
        auto *box = qobject_cast<QLabel *>(picture1);
        QVERIFY(box);
        QCOMPARE(box->pixmap().size(), QSize(104, 33));
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(picture1)->text(), QStringLiteral("E x h i b i t"));
    }
    // At question `id` the view must sit on that ID. The exhibit control must be visible to the
    // form only for the exhibit question, and ExhibitPath must hold its path there and an empty
    // string elsewhere.
    auto expect = [&](int id) {
        QCOMPARE(w->view()->field(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(picture1->isVisibleTo(w->form()), id == withExhibit);
        QCOMPARE(e.t->state().ExhibitPath, id == withExhibit ? path : QString());
    };
    expect(1);
    w->CmdNextQ_Click();
    expect(2);
    w->CmdNextQ_Click();
    expect(3);
    // Next on the last question stays on 3, so the exhibit state does not change.
    w->CmdNextQ_Click();
    expect(3);
    w->cmdPrevQ_Click();
    expect(2);
    // End rewinds the view to the first row, so the exhibit state follows question 1 again even
    // though the window is hidden.
    w->cmdEnd_Click();
    expect(1);
}

// An empty table must behave the same way in both editions.
void TestReview::emptyKeyTableOpensAnEmptyWindow_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestReview::emptyKeyTableOpensAnEmptyWindow()
{
    QFETCH(bool, demo);
    Exams e(demo);
    // No question is added, so the review's table has no rows.
    ReviewWindow *w = openReview(e, 1);
    QVERIFY(w->isVisible());
    auto *counter = control<QLabel>(w, QStringLiteral("LblRec_Count11"));
    // An empty view shows 0 in the counter and hides the exhibit control.
    QCOMPARE(counter->text(), QStringLiteral("0"));
    QVERIFY(!control(w, controls::Picture1)->isVisible());

    // Moves on an empty view must not change the counter, fill any text, or raise a message.
    w->CmdNextQ_Click();
    w->cmdPrevQ_Click();
    w->cmdPrevQ_Click();
    QCOMPARE(counter->text(), QStringLiteral("0"));
    QCOMPARE(control<QPlainTextEdit>(w, controls::text2_0)->toPlainText(), QString());
    w->cmdEnd_Click();
    QCOMPARE(counter->text(), QStringLiteral("0"));
    QVERIFY(e.windows().isVisible(names::Form1));
    QVERIFY(e.t.dialogs().messages.isEmpty());
}

void TestReview::missingKeyTableKeepsTheMainWindow()
{
    Exams e(false);
    // Dropping the table makes the review's query fail at the moment the review is opened.
    e.db.exec(QStringLiteral("DROP TABLE exam33"));

    openReview(e, 3);
    // The failure is reported once with the database file name, and the main window stays visible
    // while the review does not appear, so the user is not left without a window.
    QVERIFY(e.windows().isVisible(names::Form1));
    QVERIFY(!e.windows().isVisible(names::reviewWindow(3)));
    QCOMPARE(e.t.dialogs().messages.size(), 1);
    QVERIFY(e.t.dialogs().messages.first().text.contains(QStringLiteral("qeln09.mdb")));

    // With the table back, the review opens at its first question.
    e.db.exec(QStringLiteral("CREATE TABLE exam33 AS SELECT * FROM exam11 WHERE 0"));
    e.db.addQuestion(3, 1, keyOf(1));
    // The failed attempt must not block a later open: once the table holds a row, the same menu
    // item shows the review on its first question.
    ReviewWindow *w = openReview(e, 3);
    QVERIFY(w->isVisible());
    QCOMPARE(control<QLabel>(w, QStringLiteral("LblRec_Count33"))->text(), QStringLiteral("1"));
}

// Callers cover review windows, wrong-answer windows and the exam window in both editions.
// examCode is the value ExamCode holds while that caller is open (11 to 33 for reviews, 1 to 3
// otherwise), and some rows leave the viewer through its close box instead of Return.
void TestReview::exhibitOpensAndReturns_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("examCode");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("full, review 1") << false << names::reviewWindow(1) << 11 << false;
    QTest::newRow("full, review 3, close box") << false << names::reviewWindow(3) << 33 << true;
    QTest::newRow("full, wrong answers 1") << false << names::wrongAnswerWindow(1) << 1 << false;
    QTest::newRow("full, wrong answers 2") << false << names::wrongAnswerWindow(2) << 2 << false;
    QTest::newRow("full, exam window 3") << false << names::Form211 << 3 << false;
    QTest::newRow("demo, review 1") << true << names::reviewWindow(1) << 11 << false;
    QTest::newRow("demo, wrong answers 1, close box") << true << names::wrongAnswerWindow(1) << 1 << true;
    QTest::newRow("demo, exam window") << true << names::Form211 << 1 << false;
}

void TestReview::exhibitOpensAndReturns()
{
    QFETCH(bool, demo);
    QFETCH(QString, caller);
    QFETCH(int, examCode);
    QFETCH(bool, closeBox);
    Exams e(demo);
    // Turns ExamCode back into the exam number: 33 becomes 3 and 11 becomes 1, while 1, 2 and 3
    // are already exam numbers.
    const int exam = examCode > 3 ? examCode / 11 : examCode;
    const QString path = e.image(QStringLiteral("exhibits/q1.png"), QSize(40, 30), Qt::red);
    // Answered wrongly, so that the wrong-answer window lists it too.
    e.db.addQuestion(exam, 1, {1, 0, 0, 0}, {0, 1, 0, 0}, path);
    // The caller is shown directly through the registry instead of through a menu. ExamCode is set
    // first and the main window hidden, as the menu would leave them.
    e.t->state().ExamCode = examCode;
    e.windows().show(caller);
    e.windows().hide(names::Form1);
    Window *w = e.windows().instance(caller);
    QVERIFY(w && w->isVisible());

    if (caller == names::Form211) {
        // The exam window is driven by setting its diagram1 path and calling its Picture1_Click
        // handler, instead of clicking a widget.
        e.standIn(caller)->diagram1 = path;
        e.standIn(caller)->Picture1_Click();
    } else {
        clickExhibit(w);
    }

    Form2C *v = viewer(e);
    QVERIFY(v && v->isVisible());
    // The viewer's caption depends on the edition, and it shows the image at its own 40 x 30 size.
    QCOMPARE(v->form()->windowTitle(), demo ? QStringLiteral("Image") : QStringLiteral("Exhibit"));
    QCOMPARE(v->picture()->pixmap().size(), QSize(40, 30));
    // The full edition hides the caller while the viewer is open; the demo leaves it shown.
    QCOMPARE(w->isVisible(), demo);

    if (closeBox)
        v->form()->close();
    else
        clickReturn(e);

    // Both ways of leaving unload the viewer and show the caller again, without bringing back the
    // main window.
    QVERIFY(w->isVisible());
    QVERIFY(!e.windows().isVisible(names::Form2C));
    QVERIFY(!e.windows().isLoaded(names::Form2C));
    // The full edition keeps the viewer for the next exhibit; the demo starts afresh.
    QCOMPARE(e.windows().instance(names::Form2C) != nullptr, !demo);
    QVERIFY(!e.windows().isVisible(names::Form1));
    // The only exam-window load counted is the show made above for that row, so leaving the viewer
    // never loads the exam window again.
    QCOMPARE(e.examWindowLoads, caller == names::Form211 ? 1 : 0);
    QVERIFY(e.t.dialogs().messages.isEmpty());
}

// Each edition places the picture box differently and fills it with a different background colour.
void TestReview::viewerDrawsTheImageAsItIs_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QColor>("background");
    QTest::newRow("full") << false << ui::place(480, 120, 10935, 7095)
                          << ui::systemColor(ui::SystemColor::Highlight3D);
    QTest::newRow("demo") << true << ui::place(480, 480, 8175, 6015) << QColor(192, 192, 192);
}

void TestReview::viewerDrawsTheImageAsItIs()
{
    QFETCH(bool, demo);
    QFETCH(QRect, place);
    QFETCH(QColor, background);
    Exams e(demo);
    // A small image on the box's background, and one far larger than the box: red in its
    // top-left corner only, so scaling it down would shrink the corner.
    const QString small = e.image(QStringLiteral("small.png"), QSize(40, 30), Qt::red);
    const QString large = QStringLiteral("large.png");
    QImage big(2000, 1500, QImage::Format_RGB32);
    big.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            big.setPixel(x, y, qRgb(255, 0, 0));
    QVERIFY(big.save(QDir(e.db.folder()).filePath(large)));
    e.db.addQuestion(1, 1, keyOf(1), {0, 0, 0, 0}, small);
    e.db.addQuestion(1, 2, keyOf(2), {0, 0, 0, 0}, large);
    ReviewWindow *w = openReview(e, 1);

    clickExhibit(w);
    QLabel *picture = viewer(e)->picture();
    // The picture box sits at the edition's fixed place and is disabled with no focus, so it takes
    // no input.
    QCOMPARE(picture->geometry(), place);
    QVERIFY(!picture->isEnabled());
    QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
    // Grabbing the widget reads back what was actually drawn. The 40 x 30 red image covers (0,0)
    // to (39,29), and (60,60) lies outside it on the background colour.
    QImage shown = picture->grab().toImage();
    QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(39, 29), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(60, 60), background);
    QPushButton *ret = control<QPushButton>(viewer(e), controls::Command1);
    QCOMPARE(ret->text(), QStringLiteral("&Return"));
    // The Return button's caption is the same in both editions, but its place differs.
    QCOMPARE(ret->geometry(), demo ? ui::place(6720, 6840, 1935, 495) : ui::place(9480, 7320, 1935, 495));
    clickReturn(e);

    // The second question holds the 2000 x 1500 image.
    w->CmdNextQ_Click();
    clickExhibit(w);
    shown = viewer(e)->picture()->grab().toImage();
    // The grab is exactly the box's size, so the large image is clipped to the box and does not
    // enlarge it.
    QCOMPARE(shown.size(), place.size());
    // Pixel (19,19) is still inside the 20 x 20 red corner and (20,20) is already blue, which
    // holds only if the image is drawn unscaled.
    QCOMPARE(shown.pixelColor(19, 19), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(20, 20), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(place.width() - 1, place.height() - 1), QColor(Qt::blue));
}

// Each edition reaches the second exhibit by a different path: the full edition after closing the
// first viewer, the demo with the first one still open.
void TestReview::eachExhibitShowsItsOwnImage_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full: one after the other") << false;
    QTest::newRow("demo: the second while the first is open") << true;
}

void TestReview::eachExhibitShowsItsOwnImage()
{
    QFETCH(bool, demo);
    Exams e(demo);
    e.db.addQuestion(1, 1, keyOf(1), {0, 0, 0, 0}, e.image(QStringLiteral("a.png"), QSize(10, 10), Qt::red));
    e.db.addQuestion(1, 2, keyOf(2), {0, 0, 0, 0}, e.image(QStringLiteral("b.png"), QSize(10, 10), Qt::green));
    ReviewWindow *w = openReview(e, 1);

    clickExhibit(w);
    QCOMPARE(viewer(e)->picture()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    // The demo's caller stays usable under the viewer.
    if (!demo)
        clickReturn(e);
    // In the demo the second click reaches the caller while the viewer is still open. The open
    // viewer must then switch to the second image instead of keeping the first.
    w->CmdNextQ_Click();
    clickExhibit(w);
    QVERIFY(viewer(e)->isVisible());
    QCOMPARE(viewer(e)->picture()->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
}

// Each row names a path that cannot be shown and a phrase the warning must contain; the demo rows
// repeat the first two cases.
void TestReview::unreadableExhibitKeepsTheViewerClosed_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full, missing file") << false << "exhibits/none.png" << "There is no file";
    QTest::newRow("full, text named .png") << false << "exhibits/notes.png" << "not an image";
    QTest::newRow("full, beyond the allocation limit") << false << "exhibits/huge.ppm" << "too large";
    QTest::newRow("full, a folder") << false << "exhibits" << "folder";
    QTest::newRow("demo, missing file") << true << "exhibits/none.png" << "There is no file";
    QTest::newRow("demo, text named .png") << true << "exhibits/notes.png" << "not an image";
}

void TestReview::unreadableExhibitKeepsTheViewerClosed()
{
    QFETCH(bool, demo);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    Exams e(demo);
    const QDir folder(e.db.folder());
    // The text file gets an image extension, so only its content can reveal that it is not an
    // image.
    folder.mkpath(QStringLiteral("exhibits"));
    QFile notes(folder.filePath(QStringLiteral("exhibits/notes.png")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Question 1: see the network diagram.\n");
    notes.close();
    // The header claims 30000 x 30000 pixels; no pixel follows.
    QFile huge(folder.filePath(QStringLiteral("exhibits/huge.ppm")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write("P6\n30000 30000\n255\n");
    huge.close();
    // The question's exhibit path is stored exactly as the row gives it, and the warning is
    // expected to quote that same text.
    e.db.addQuestion(1, 1, keyOf(1), {0, 0, 0, 0}, file);
    ReviewWindow *w = openReview(e, 1);

    clickExhibit(w);

    // The viewer is never loaded and the caller stays up. A single warning quotes the path in
    // double quotes together with the reason, and ExhibitPath still holds the path that was tried.
    QVERIFY(!e.windows().isLoaded(names::Form2C));
    QVERIFY(w->isVisible());
    QCOMPARE(e.t.dialogs().messages.size(), 1);
    const FakeDialogs::Message &message = e.t.dialogs().messages.first();
    QVERIFY2(message.text.contains(QLatin1Char('"') + file + QLatin1Char('"')), qPrintable(message.text));
    QVERIFY2(message.text.contains(reason), qPrintable(message.text));
    QCOMPARE(message.title, QStringLiteral("Norvexa"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    QCOMPARE(e.t->state().ExhibitPath, file);
}

// The viewer can be opened from the exam window itself or from the Show Answer window.
void TestReview::returnAfterTimeUpLeadsToTheScoreSheet_data()
{
    QTest::addColumn<QString>("caller");
    QTest::newRow("opened from the exam window") << names::Form211;
    QTest::newRow("opened from the Show Answer window") << names::Form5;
}

void TestReview::returnAfterTimeUpLeadsToTheScoreSheet()
{
    QFETCH(QString, caller);
    Exams e(false);
    // Form5 is registered with a window that counts its own loads into showAnswerLoads, so a test
    // can see if it was loaded.
    int showAnswerLoads = 0;
    e.windows().add(names::Form5, [&](Application &a) {
        return new StandIn(a, names::Form5, &showAnswerLoads);
    });
    const QString path = e.image(QStringLiteral("q.png"), QSize(10, 10), Qt::red);
    // ExamCode 2 marks an exam in progress, not a review.
    e.t->state().ExamCode = 2;
    e.windows().show(names::Form211);
    if (caller == names::Form5) {
        // For the Show Answer row the exam window is hidden and Form5 shown before the exhibit is
        // opened from it.
        e.windows().hide(names::Form211);
        e.windows().show(names::Form5);
    }
    e.standIn(caller)->diagram1 = path;
    e.standIn(caller)->Picture1_Click();
    QVERIFY(viewer(e)->isVisible());
    // Opening the viewer hides whichever window opened it.
    QVERIFY(!e.windows().isVisible(caller));

    // The countdown ends the exam: the score sheet comes, the exam window goes.
    e.windows().show(names::Form3);
    e.windows().unload(names::Form211);

    // Return must now go to the score sheet. It must not reload the unloaded exam window (still
    // one load), it unloads the viewer, and it leaves Form5 hidden.
    clickReturn(e);
    QVERIFY(e.windows().isVisible(names::Form3));
    QVERIFY(!e.windows().isLoaded(names::Form211));
    QCOMPARE(e.examWindowLoads, 1);
    QVERIFY(!e.windows().isLoaded(names::Form2C));
    QVERIFY(!e.windows().isVisible(names::Form5));
}

void TestReview::returnScoresNoExamChosenMeanwhile()
{
    // The viewer opened from a review, and an exam chosen from the main window before its
    // Return: ExamCode names that exam, which has not started. Return makes no score sheet.
    Exams e(false);
    e.db.addQuestion(2, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, e.image(QStringLiteral("q.png"), QSize(10, 10), Qt::red));
    // The viewer is opened from review 2, so ExamCode is 22 until the menu item below changes it.
    clickExhibit(openReview(e, 2));
    QVERIFY(viewer(e)->isVisible());
    // The name prompt gets a queued answer so that choosing exam 3 completes.
    e.t.dialogs().promptAnswers = {QStringLiteral("Ann Lee")};
    e.window<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub3"))->trigger();
    QCOMPARE(e.t->state().ExamCode, 3);

    clickReturn(e);
    // Return creates no score sheet and loads no exam window, unloads the viewer, and shows the
    // main window again.
    QVERIFY(!e.windows().instance(names::Form3));
    QCOMPARE(e.scoreSheetLoads, 0);
    QCOMPARE(e.examWindowLoads, 0);
    QVERIFY(!e.windows().isLoaded(names::Form2C));
    QVERIFY(e.windows().isVisible(names::Form1));
}

QTEST_MAIN(TestReview)
#include "tst_review.moc"
