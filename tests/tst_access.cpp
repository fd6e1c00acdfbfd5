// What assistive technology reads of the windows and does with them, and the keys that
// only add. Qt's accessibility is switched on as a screen reader switches it on, and every
// event it raises is recorded: the same events its AT-SPI bridge passes on to a screen
// reader (tests/atspi-check.py shows which of them arrive).

#include "examdriver.h"
#include "access.h"
#include "exhibitcontrol.h"
#include "examwindow.h"
#include "historywindow.h"
#include "seams.h"
#include "names.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace vextor;

namespace {

// One accessibility event as the handler saw it. Tests match entries by object address, so an
// entry is still useful after its object has been deleted.
struct Raised
{
    // Kept only to compare addresses in raisedBy. It may point at an object that no longer exists,
    // so it is never dereferenced.
    const QObject *object;
    QAccessible::Event type;
    // This is the accessible name at the moment the event was raised. It is empty for
    // ObjectDestroyed events and when Qt found no interface for the object.
    QString name;
};
// QAccessible::installUpdateHandler takes a plain function pointer, so the log has to be global.
// init() clears it before every test row, and a test may clear it again so that it sees only later
// events.
QList<Raised> raised;

// Installed as Qt's update handler in initTestCase. Qt calls it for each accessibility event while
// accessibility is active.
void record(QAccessibleEvent *event)
{
    // An object on its way out is not asked for anything.
    if (event->type() == QAccessible::ObjectDestroyed) {
        raised.append({event->object(), event->type(), QString()});
        return;
    }
    // The name is read now rather than later. A later name change therefore leaves earlier entries
    // as they were, which lets announced() pair each show with the name it had then.
    QAccessibleInterface *iface = event->accessibleInterface();
    raised.append({event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Returns the log entries raised by one object, in the order they were raised, matched by address
// alone.
QList<Raised> raisedBy(const QObject *object)
{
    QList<Raised> list;
    for (const Raised &r : std::as_const(raised)) {
        if (r.object == object)
            list.append(r);
    }
    return list;
}

// What the announcer said, in order: each a name change followed by a show.
QStringList announced(const QObject *announcer)
{
    // The walk covers only the announcer's own events, so the check before each show looks at the
    // announcer's previous event, not at events from other objects.
    QStringList said;
    const QList<Raised> events = raisedBy(announcer);
    // Worked example: NameChanged("5 minutes left") then ObjectShow("5 minutes left") gives ["5
    // minutes left"]. A lone ObjectShow("x") gives ["(shown without a name change)", "x"], so a
    // QCOMPARE against the expected list fails and shows where.
    for (int i = 0; i < events.size(); ++i) {
        if (events[i].type != QAccessible::ObjectShow)
            continue;
        if (i == 0 || events[i - 1].type != QAccessible::NameChanged)
            said << QStringLiteral("(shown without a name change)");
        said << events[i].name;
    }
    return said;
}

// Returns null when Qt has no interface for the object. Only nameOf checks for that case.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A control without an interface gets an empty name here, which the name checks then treat as
// unnamed.
QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = accessible(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Key clicks and focus changes need the window to be active. The result is whether it became
// active within qWaitForWindowActive's default wait.
bool activate(QWidget *form)
{
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

// Opens `window` through the steps a candidate takes; false if it did not show.
bool open(ExamRun &run, const QString &window)
{
    // The main window is needed only to fire its menu entries by object name in the branches
    // below.
    Form1 *main = run.t()->windows().find<Form1>(names::Form1);
    auto trigger = [main](const QString &item) { main->item(item)->trigger(); };
    // Form1 is already open when the run starts, so for it only its visibility is checked.
    if (window == names::Form1)
        return run.visible(window);
    // The order of these tests matters. Form1 is handled first, so the "Form1" prefix branch
    // further down only sees longer names. Form211 does not start with "Form1", and Form31 to
    // Form34 match none of the prefixes, so they fall through to the help-page map.
    if (window == names::frmSplash) {
        run.chooseExam(1);
    } else if (window == names::Dialog) {
        // Dialog is reached from frmSplash by pressing its Command1.
        run.chooseExam(1);
        run.click(names::frmSplash, controls::Command1);
    } else if (window == names::Form211 || window == names::Form5 || window == names::Form2C) {
        // Form5 comes from the exam's Command1. Form2C comes from clicking the exam's Picture1 as
        // a ClickLabel.
        run.startExam(1);
        if (window == names::Form5)
            run.click(names::Form211, controls::Command1);
        if (window == names::Form2C)
            static_cast<ClickLabel *>(run.control(names::Form211, controls::Picture1))->click();
    } else if (window == names::Form3 || window.startsWith(QStringLiteral("Form4"))) {
        // The last character of the name gives the exam number. A name ending in "2" starts exam
        // 2, while Form3 itself uses exam 1.
        const int exam = window == names::Form3 ? 1 : window.right(1).toInt();
        run.startExam(exam);
        // Ending the exam shows Form3. From there, CmdAnswers opens the wrong-answer window.
        run.click(names::Form211, controls::cmdEndExam);
        if (window != names::Form3)
            run.click(names::Form3, controls::CmdAnswers);
    } else if (window.startsWith(QStringLiteral("Form1"))) {
        // The review windows open from the main menu entry menuFileSubExam followed by the exam
        // number taken from the window name.
        trigger(QStringLiteral("menuFileSubExam%1").arg(window.right(1).toInt()));
    } else if (window == names::frmAbout) {
        trigger(QStringLiteral("mnuHelpsubCertification"));
    } else {
        // Maps each help page to the main-menu entry that opens it. frmAbout has its own branch
        // above.
        static const QHash<QString, QString> pages = {{names::Form31, QStringLiteral("mnuHelpsubNavigate")},
                                                      {names::Form32, QStringLiteral("mnuHelpSubCer")},
                                                      {names::Form33, QStringLiteral("mnuhelpsubmnureadme")},
                                                      {names::Form34, QStringLiteral("mnuhelpsubmnuorder")}};
        trigger(pages.value(window));
    }
    // Every branch returns through this one visibility check, so a window that failed to open
    // gives false rather than a crash later.
    return run.visible(window);
}

// The windows a candidate of the edition can open.
QStringList windowsOf(bool demo)
{
    // These twelve windows exist in both editions.
    QStringList list = {names::Form1, names::frmSplash, names::Dialog, names::Form211, names::Form5,
                        names::Form2C, names::Form3, names::Form31, names::Form32, names::Form33,
                        names::Form34, names::frmAbout};
    // The demo adds only exam 1's wrong-answer and review windows, giving 14 names. The full
    // edition adds three of each, giving 18.
    for (int k = 1; k <= (demo ? 1 : 3); ++k)
        list << names::wrongAnswerWindow(k) << names::reviewWindow(k);
    return list;
}

// The values travel through the data tables as int. Their order must match the ways[] labels in
// addWays.
enum class Way { Mouse, Space, Enter, Digit, AccessibleToggle };

// n is the answer number and is used only by Digit. form is used only to find the question box for
// Digit.
void tickBy(Way way, QAbstractButton *box, int n, QWidget *form)
{
    switch (way) {
    case Way::Mouse:
        QTest::mouseClick(box, Qt::LeftButton);
        break;
    case Way::Space:
        // The box is focused first so that the key event reaches it and not some other widget.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        break;
    case Way::Enter:
        box->setFocus();
        // A plain QCheckBox does not toggle on Return, so this case relies on the window's own key
        // handling for the tick.
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Way::Digit: {
        // From the question's box, which the candidate cannot edit.
        auto *question = form->findChild<QPlainTextEdit *>(controls::text2_0);
        question->setFocus();
        // Qt::Key_0 to Qt::Key_9 are consecutive values, so n = 2 gives Qt::Key_2.
        QTest::keyClick(question, Qt::Key(Qt::Key_0 + n));
        break;
    }
    case Way::AccessibleToggle:
        // This goes through the accessibility interface, as a screen reader would. No mouse or key
        // event reaches the widget.
        accessible(box)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
}

// The windows that show a question with its answers, in both editions.
void addQuestionWindows()
{
    // Produces 2 editions × 4 windows = 8 rows, each named like "full, <window>".
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    for (bool demo : {false, true}) {
        for (const QString &window :
             {names::Form211, names::Form5, names::reviewWindow(1), names::wrongAnswerWindow(1)})
            QTest::addRow("%s, %s", demo ? "demo" : "full", qPrintable(window)) << demo << window;
    }
}

// Produces 2 editions × 5 ways = 10 rows. The way is stored as int and cast back to Way in the
// test.
void addWays()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("way");
    const char *const ways[] = {"mouse", "Space", "Enter", "digit key", "accessible Toggle"};
    for (bool demo : {false, true}) {
        // The bound of 5 must match both the ways[] array and the number of Way enumerators.
        for (int way = 0; way < 5; ++way)
            QTest::addRow("%s, %s", demo ? "demo" : "full", ways[way]) << demo << way;
    }
}

} // namespace

// Each slot with a _data companion runs once per row added there, and init() runs before every
// row.
class TestAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void everyWayOfTickingWritesOnce_data();
    void everyWayOfTickingWritesOnce();
    void historyScopeFollowsEveryWay_data();
    void historyScopeFollowsEveryWay();
    void aRefusedTickShowsWhatIsHeld_data();
    void aRefusedTickShowsWhatIsHeld();
    void lookUpBoxesRefuseEveryChange_data();
    void lookUpBoxesRefuseEveryChange();
    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void tabFollowsTheReadingOrder_data();
    void tabFollowsTheReadingOrder();
    void answerNamesFollowTheQuestion_data();
    void answerNamesFollowTheQuestion();
    void countdownSpeaksOnlyAtItsThresholds_data();
    void countdownSpeaksOnlyAtItsThresholds();
    void spokenDuration_data();
    void spokenDuration();
    void timeLeftOnDemand_data();
    void timeLeftOnDemand();
    void exhibitAndPauseArePressable_data();
    void exhibitAndPauseArePressable();
    void labelsAndLinksActOnceEveryWay_data();
    void labelsAndLinksActOnceEveryWay();
    void messageBoxIsReadAsADialog();
    void wholeRunByKeys_data();
    void wholeRunByKeys();
};

void TestAccess::initTestCase()
{
    // The handler stays installed for the whole run. The log is emptied per row instead of
    // reinstalling it.
    QAccessible::installUpdateHandler(record);
    // What a screen reader's arrival does to the platform's accessibility.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    // Qt drops accessibility events while accessibility is inactive, so without this check every
    // event-based test would pass or fail for the wrong reason.
    QVERIFY(QAccessible::isActive());
}

void TestAccess::init()
{
    // Clearing here keeps one row's events out of the next row's checks.
    raised.clear();
}

void TestAccess::everyWayOfTickingWritesOnce_data()
{
    addWays();
}

void TestAccess::everyWayOfTickingWritesOnce()
{
    QFETCH(bool, demo);
    QFETCH(int, way);
    ExamRun run(demo);
    // The trigger is an AFTER UPDATE trigger, and SQLite runs it once per updated row. The writes
    // table therefore counts updated rows of exam1, and a tick stored twice would count 2.
    run.db.exec(QStringLiteral("CREATE TABLE writes (n INTEGER)"));
    run.db.exec(QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON exam1"
                               " BEGIN INSERT INTO writes VALUES (1); END"));
    Form211 *exam = run.startExam(1);
    // The key ways need an active window. Mouse and accessible toggles would work without one.
    QVERIFY(activate(exam->form()));
    const qint64 id = run.currentId();
    // Check2 is answer 2, which is why tickBy gets n = 2 and the digit way presses 2.
    auto *box = run.control<QCheckBox>(names::Form211, "Check2");

    tickBy(Way(way), box, 2, exam->form());

    QVERIFY(box->isChecked());
    QCOMPARE(run.db.count(QStringLiteral("writes")), 1);
    // Only the second of the four stored choices for this question is set.
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), id), (TestDatabase::Choices{0, 1, 0, 0}));
    // No message box was recorded, which shows the write did not fail.
    QVERIFY(run.t().dialogs().messages.isEmpty());
    // Moving to the next question and back must return to the same id with the box still ticked.
    run.click(names::Form211, controls::CmdNextQ);
    run.click(names::Form211, controls::cmdPrevQ);
    QCOMPARE(run.currentId(), id);
    QVERIFY(box->isChecked());

    // A second tick on the same box unticks it. That is exactly one more write, so the count
    // becomes 2.
    tickBy(Way(way), box, 2, exam->form());

    QVERIFY(!box->isChecked());
    QCOMPARE(run.db.count(QStringLiteral("writes")), 2);
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), id), (TestDatabase::Choices{0, 0, 0, 0}));
}

void TestAccess::historyScopeFollowsEveryWay_data()
{
    // Only these three ways apply to the history window's option buttons.
    QTest::addColumn<int>("way");
    QTest::newRow("mouse") << int(Way::Mouse);
    QTest::newRow("Space") << int(Way::Space);
    QTest::newRow("accessible Toggle") << int(Way::AccessibleToggle);
}

// A screen reader's Toggle turns an option on without a click; the results follow it
// all the same.
void TestAccess::historyScopeFollowsEveryWay()
{
    QFETCH(int, way);
    ExamRun run(false);
    // A finished attempt by this candidate gives the history window an attempt to select.
    run.startExam(1, QStringLiteral("Ann Lee"));
    run.click(names::Form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);
    run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuProgressHistory"))->trigger();
    auto *window = run.t()->windows().find<HistoryWindow>(names::frmHistory);
    QVERIFY(window && window->form());
    // Selecting the first attempt makes the scope text name its candidate, which the next check
    // relies on.
    window->selectAttempt(0);
    const QString attempt = window->scope();
    QVERIFY(attempt.contains(QStringLiteral("Ann Lee")));

    // The 0 passed as n is ignored, because the digit way is not among this test's rows.
    tickBy(Way(way), run.control<QRadioButton>(names::frmHistory, "optExam"), 0, window->form());
    QCOMPARE(window->scope(), QStringLiteral("the one attempt of Exam #1"));
    // The label on the window must begin with the same scope text the window reports.
    QVERIFY(run.text(names::frmHistory, "lblScope").startsWith(window->scope()));

    // Switching back to optAttempt must restore exactly the attempt's scope string.
    tickBy(Way(way), run.control<QRadioButton>(names::frmHistory, "optAttempt"), 0, window->form());
    QCOMPARE(window->scope(), attempt);
}

void TestAccess::aRefusedTickShowsWhatIsHeld_data()
{
    addWays();
}

void TestAccess::aRefusedTickShowsWhatIsHeld()
{
    QFETCH(bool, demo);
    QFETCH(int, way);
    ExamRun run(demo);
    Form211 *exam = run.startExam(1);
    QVERIFY(activate(exam->form()));
    // The trigger is created only after the exam has started, so only the tick's own update meets
    // it.
    const qint64 id = run.currentId();
    // Stands for a full disk: every write of a tick fails.
    run.db.exec(QStringLiteral("CREATE TRIGGER nowrite BEFORE UPDATE ON exam1"
                               " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    // Check3 is answer 3, matching n = 3 for the digit way.
    auto *box = run.control<QCheckBox>(names::Form211, "Check3");

    tickBy(Way(way), box, 3, exam->form());

    // Exactly one message box must appear per refused tick, not one per way the key or click was
    // handled.
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QVERIFY(run.t().dialogs().messages.first().text.startsWith(QStringLiteral("Your answer was not saved.")));
    // The box must show what is stored, unticked, and not the tick that failed.
    QVERIFY(!box->isChecked());
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), id), (TestDatabase::Choices{0, 0, 0, 0}));
    // The refused tick must not move the run to another question.
    QCOMPARE(run.currentId(), id);
}

void TestAccess::lookUpBoxesRefuseEveryChange_data()
{
    // Form211 is left out here because its boxes are the ones a candidate can change.
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    for (bool demo : {false, true}) {
        for (const QString &window : {names::Form5, names::reviewWindow(1), names::wrongAnswerWindow(1)})
            QTest::addRow("%s, %s", demo ? "demo" : "full", qPrintable(window)) << demo << window;
    }
}

void TestAccess::lookUpBoxesRefuseEveryChange()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    ExamRun run(demo);
    QVERIFY(open(run, window));
    QWidget *form = run.windows().instance(window)->form();
    QVERIFY(activate(form));
    const QList<QCheckBox *> boxes = form->findChildren<QCheckBox *>();
    // The wrong-answer window has two boxes per answer, the key's and the candidate's choice, so
    // 8. The others have one per answer, so 4.
    QCOMPARE(boxes.size(), window == names::wrongAnswerWindow(1) ? 8 : 4);
    int ticked = 0;
    for (QCheckBox *box : boxes) {
        // The shown state is captured before every attempt to change it. It is the value the box
        // must keep.
        const bool shown = box->isChecked();
        ticked += shown;
        QAccessibleInterface *iface = accessible(box);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        // The interface must report the box as read-only and report its real checked state, and it
        // must not offer a Toggle action.
        QVERIFY(iface->state().readOnly);
        QCOMPARE(bool(iface->state().checked), shown);
        QVERIFY(!iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

        // Every route is tried in turn, including setChecked and toggle called from code. None of
        // them may change the box.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Return);
        box->click();
        box->toggle();
        box->setChecked(!shown);

        QCOMPARE(box->isChecked(), shown);
    }
    // The view still shows its rows: the key of the first question was ticked.
    QVERIFY(ticked > 0);
    // Form5 has no Next button. On the other windows, stepping on must still tick boxes, which
    // shows the boxes keep following the stored rows after refusing every change.
    if (window != names::Form5) {
        // The wrong-answer window spells its button cmdNextQ, while the review window uses
        // CmdNextQ.
        run.click(window, window == names::wrongAnswerWindow(1) ? "cmdNextQ" : "CmdNextQ");
        int after = 0;
        for (QCheckBox *box : boxes)
            after += box->isChecked();
        QVERIFY(after > 0);
    }
    // Refusing a change is silent: no message box is raised.
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestAccess::everyFocusableControlHasAName_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    for (bool demo : {false, true}) {
        for (const QString &window : windowsOf(demo))
            QTest::addRow("%s, %s", demo ? "demo" : "full", qPrintable(window)) << demo << window;
    }
}

void TestAccess::everyFocusableControlHasAName()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    ExamRun run(demo);
    // With an exhibit on every question, each window's Picture1 is shown and therefore checked for
    // a name.
    run.giveEveryQuestionAnExhibit();
    QVERIFY(open(run, window));
    QWidget *form = run.windows().instance(window)->form();
    int checked = 0;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        // A ClickLabel counts only when acts() is true, so plain labels are skipped even though
        // they share the class.
        const bool pressable = qobject_cast<QAbstractButton *>(control)
                               || (qobject_cast<ClickLabel *>(control) && static_cast<ClickLabel *>(control)->acts());
        // A control is checked if Tab can reach it or if it can be pressed even without Tab focus.
        if (!control->isVisibleTo(form) || !((control->focusPolicy() & Qt::TabFocus) || pressable))
            continue;
        // Parts of a control (a scroll area's viewport) speak through the control.
        if (!control->parentWidget() || control->parentWidget() != form)
            continue;
        // Counting the checked controls lets the test prove later that the window was not skipped
        // outright.
        ++checked;
        // The control's object name becomes the failure message, so an unnamed control is easy to
        // identify.
        QVERIFY2(!nameOf(control).trimmed().isEmpty(), qPrintable(control->objectName()));
    }
    // Menus and their items speak their captions.
    for (QMenuBar *bar : form->findChildren<QMenuBar *>()) {
        for (QAction *title : bar->actions()) {
            QVERIFY2(!title->text().isEmpty(), qPrintable(title->objectName()));
            for (QAction *item : title->menu()->actions())
                QVERIFY2(item->isSeparator() || !item->text().isEmpty(), qPrintable(item->objectName()));
        }
    }
    // Every window except Form1 must have at least one control that was checked.
    if (window != names::Form1)
        QVERIFY(checked > 0);

    // Controls that share an object name across windows must carry these names wherever they
    // appear.
    const QHash<QString, QString> named = {{controls::text2_0, QStringLiteral("Question")},
                                           {controls::LblRec_Count, QStringLiteral("Question number")},
                                           {controls::LblPause, QStringLiteral("Pause timer")},
                                           {controls::Picture1, QStringLiteral("Exhibit")}};
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        // The viewer's and the About box's Picture1 are pictures, not exhibit controls.
        if (QWidget *control = form->findChild<QWidget *>(it.key());
            control && window != names::Form2C && window != names::frmAbout)
            QCOMPARE(nameOf(control), it.value());
    }
    // The exam window counts down, so its clock reads "Time left". Every other window's clock
    // reads "Time elapsed".
    if (QWidget *clock = form->findChild<QWidget *>(controls::lblClock))
        QCOMPARE(nameOf(clock),
                 window == names::Form211 ? QStringLiteral("Time left") : QStringLiteral("Time elapsed"));
    // The label's name repeats the exam digit. For example, a window name ending in "1" gives
    // LblRec_Count11, the label the review run reads near the end.
    if (window.startsWith(QStringLiteral("Form1")) && window != names::Form1)
        QCOMPARE(nameOf(form->findChild<QWidget *>(QStringLiteral("LblRec_Count%1%1").arg(window.right(1)))),
                 QStringLiteral("Question number"));
    // Read-only texts say so.
    for (QPlainTextEdit *text : form->findChildren<QPlainTextEdit *>()) {
        // Read-only text boxes must report that state to assistive technology.
        if (text->isReadOnly())
            QVERIFY2(accessible(text)->state().readOnly, qPrintable(text->objectName()));
    }
}

void TestAccess::tabFollowsTheReadingOrder_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");
    // Object names, in the order Tab reaches them.
    auto chain = [](const char *names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); };
    // The lists are exact. Any control added, removed or moved in a window's Tab order must be
    // changed here too.
    const QStringList exam = chain("Text1 LblPause text2_0 Picture1 Check1 text2_1 Check2 text2_2 Check3 text2_4 "
                                   "Check4 text2_5 cmdEndExam Command1 cmdPrevQ CmdNextQ");
    const QStringList showAnswer =
        chain("text2_0 Picture1 Check1 text2_2 Check2 text2_3 Check3 text2_4 Check4 text2_5 Text3 cmdEnd");
    const QStringList review = chain("text2_0 Picture1 Check1 text2_1 Check2 text2_2 Check3 text2_4 Check4 text2_5 "
                                     "Text3 cmdPrevQ CmdNextQ cmdEnd");
    const QStringList wrongAnswers = chain("Text1 Picture1 Chk1 Text2 ChkYourChoice1 chk2 Text3 ChkYourChoice2 ch3 "
                                           "Text4 ChkYourChoice3 Ch4 Text5 ChkYourChoice4 Text6 cmdPrevQ cmdNextQ "
                                           "cmdPrintQ cmdScoreRep");
    for (bool demo : {false, true}) {
        const char *edition = demo ? "demo" : "full";
        QTest::addRow("%s, exam", edition) << demo << names::Form211 << exam;
        QTest::addRow("%s, Show Answer", edition) << demo << names::Form5 << showAnswer;
        QTest::addRow("%s, review", edition) << demo << names::reviewWindow(1) << review;
        QTest::addRow("%s, wrong answers", edition) << demo << names::wrongAnswerWindow(1) << wrongAnswers;
        QTest::addRow("%s, score sheet", edition) << demo << names::Form3 << chain("cmdPrint CmdAnswers CmdExit");
        QTest::addRow("%s, viewer", edition) << demo << names::Form2C << chain("Command1");
    }
}

void TestAccess::tabFollowsTheReadingOrder()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    ExamRun run(demo);
    run.giveEveryQuestionAnExhibit();
    QVERIFY(open(run, window));
    // The demo's picture boxes show the exhibit from the first move on.
    if (window == names::reviewWindow(1) || window == names::wrongAnswerWindow(1))
        run.click(window, window == names::wrongAnswerWindow(1) ? "cmdNextQ" : "CmdNextQ");
    // The window is fetched only after the move above, so the Picture1 shown by that move is part
    // of the chain.
    QWidget *form = run.windows().instance(window)->form();
    QStringList chain;
    // The focus chain is circular, so the walk stops once it comes back to the form.
    for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain()) {
        // Only direct children that are visible, enabled and accept Tab are kept, because those
        // are the only ones Tab can stop on.
        if (w->parentWidget() == form && w->isVisibleTo(form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w->objectName();
    }
    QCOMPARE(chain, order);
}

void TestAccess::answerNamesFollowTheQuestion_data()
{
    addQuestionWindows();
}

void TestAccess::answerNamesFollowTheQuestion()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    ExamRun run(demo);
    QVERIFY(open(run, window));
    QWidget *form = run.windows().instance(window)->form();
    // The wrong-answer window names its question Text1 and its answers Text2 to Text5, unlike the
    // other windows.
    const bool wrongAnswers = window == names::wrongAnswerWindow(1);
    const QString question = wrongAnswers ? controls::Text1 : controls::text2_0;
    // Maps answer numbers to text box names. The exam and review windows skip text2_3, while Show
    // Answer uses text2_2 to text2_5.
    static const char *const answerBoxes[4] = {"text2_1", "text2_2", "text2_4", "text2_5"};
    static const char *const showAnswerBoxes[4] = {"text2_2", "text2_3", "text2_4", "text2_5"};
    auto check = [&] {
        for (int n = 1; n <= 4; ++n) {
            // answerName stays null only for the wrong-answer window, where the answer box name is
            // built from n instead.
            const char *answerName = wrongAnswers ? nullptr : window == names::Form5 ? showAnswerBoxes[n - 1]
                                                                                     : answerBoxes[n - 1];
            const QString answer = wrongAnswers ? QStringLiteral("Text%1").arg(n + 1)
                                                : QString::fromLatin1(answerName);
            const QString text = form->findChild<QPlainTextEdit *>(answer)->toPlainText();
            // Every answer text in the test data contains " answer " and its number. This ties
            // each box to the right answer.
            QVERIFY(text.contains(QStringLiteral(" answer %1").arg(n)));
            static const char *const keyBoxes[4] = {"Chk1", "chk2", "ch3", "Ch4"};
            // In the wrong-answer window, both the key box and the candidate's box for an answer
            // carry the same name.
            const QStringList boxes = wrongAnswers ? QStringList{QString::fromLatin1(keyBoxes[n - 1]),
                                                                 QStringLiteral("ChkYourChoice%1").arg(n)}
                                                   : QStringList{QStringLiteral("Check%1").arg(n)};
            for (const QString &box : boxes)
                QCOMPARE(nameOf(form->findChild<QCheckBox *>(box)), QStringLiteral("Answer %1: %2").arg(n).arg(text));
            QCOMPARE(nameOf(form->findChild<QPlainTextEdit *>(answer)), QStringLiteral("Answer %1").arg(n));
        }
    };
    // Show Answer has no next question, so it is checked once and the test stops.
    check();
    if (window == names::Form5)
        return;
    const QString before = form->findChild<QPlainTextEdit *>(question)->toPlainText();
    run.click(window, wrongAnswers ? "cmdNextQ" : "CmdNextQ");
    // The question text must change after Next, otherwise the second check would prove nothing
    // about names following the question.
    QVERIFY(form->findChild<QPlainTextEdit *>(question)->toPlainText() != before);
    check();
}

void TestAccess::countdownSpeaksOnlyAtItsThresholds_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("covering");
    QTest::addColumn<QStringList>("expected");
    const QString up = QStringLiteral("Time is up. The exam has ended.");
    // Each edition is run with the exam in front, with Show Answer covering it, and with the
    // exhibit viewer covering it.
    for (const QString &covering : {QString(), names::Form5, names::Form2C}) {
        QTest::addRow("full, %s", covering.isEmpty() ? "in front" : qPrintable(covering))
            << false << covering
            << QStringList{QStringLiteral("15 minutes left"), QStringLiteral("5 minutes left"),
                           QStringLiteral("1 minute left"), up};
        QTest::addRow("demo, %s", covering.isEmpty() ? "in front" : qPrintable(covering))
            << true << covering << QStringList{QStringLiteral("5 minutes left"), QStringLiteral("1 minute left"), up};
    }
}

void TestAccess::countdownSpeaksOnlyAtItsThresholds()
{
    QFETCH(bool, demo);
    QFETCH(QString, covering);
    QFETCH(QStringList, expected);
    ExamRun run(demo);
    run.giveEveryQuestionAnExhibit();
    Form211 *exam = run.startExam(1);
    QLabel *clock = run.control<QLabel>(names::Form211, controls::lblClock);
    // The QPointer is kept only to hold a reference to the object; it is never read.
    const QPointer<QObject> clockObject(clock);
    // The raw address is kept so the clock's events can still be matched after the label has been
    // deleted.
    const QObject *clockAddress = clock;
    // Show Answer is opened with Command1. The exhibit viewer is opened by clicking Picture1.
    if (covering == names::Form5)
        run.click(names::Form211, controls::Command1);
    else if (!covering.isEmpty())
        static_cast<ClickLabel *>(run.control(names::Form211, controls::Picture1))->click();
    QVERIFY(covering.isEmpty() || run.visible(covering));
    // Events raised while opening the exam and the covering window are dropped, so only the ticks
    // below are checked.
    raised.clear();

    exam->Timer1_Timer();
    QAccessibleInterface *iface = accessible(clock);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Time left"));
    // After one tick, the full exam shows 01:14 and the demo shows 00:14. The spoken-duration data
    // below gives the full exam as 4500 seconds.
    QVERIFY(clock->text().startsWith(demo ? QStringLiteral("00:14:") : QStringLiteral("01:14:")));
    // The Value and the text interface must both read exactly what the label shows.
    QCOMPARE(iface->text(QAccessible::Value), clock->text());
    QCOMPARE(iface->textInterface()->text(0, -1), clock->text());
    // The window's own timer may have ticked before; the count says how far it is.
    const int allowed = run.profile.examMinutes * 60;
    // For the full exam, allowed is 4500, so the loop stops at 4499 seconds elapsed and the clock
    // reads 00:00:01.
    while (exam->elapsedSeconds() < allowed - 1)
        exam->Timer1_Timer();
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("00:00:01"));
    // During the whole countdown, the clock raised no events of its own. Everything spoken came
    // from the announcer.
    QVERIFY(raisedBy(clockAddress).isEmpty());
    // Every threshold has been spoken except the time-up message.
    QCOMPARE(announced(exam->announcer()).size(), expected.size() - 1);

    // This last tick reaches the allowed time. It closes the exam window and opens the score
    // sheet.
    exam->Timer1_Timer();  // time up

    QVERIFY(!exam->isLoaded());
    QVERIFY(run.visible(names::Form3));
    QCOMPARE(announced(exam->announcer()), expected);
    // Nothing from the clock but its going with the window.
    for (const Raised &r : raisedBy(clockAddress))
        QVERIFY2(r.type == QAccessible::ObjectHide || r.type == QAccessible::ObjectDestroyed, qPrintable(r.name));
    Q_UNUSED(clockObject);
}

void TestAccess::spokenDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("said");
    // These rows check the spoken durations. Units that are zero are left out, as 4500 shows. 4439
    // is 3600 + 13 × 60 + 59. A unit of 1 is singular. Zero and negative counts both say "0
    // seconds".
    QTest::newRow("full exam") << qint64(4500) << QStringLiteral("1 hour 15 minutes");
    QTest::newRow("every unit") << qint64(4439) << QStringLiteral("1 hour 13 minutes 59 seconds");
    QTest::newRow("ones") << qint64(3661) << QStringLiteral("1 hour 1 minute 1 second");
    QTest::newRow("one minute") << qint64(60) << QStringLiteral("1 minute");
    QTest::newRow("nothing left") << qint64(0) << QStringLiteral("0 seconds");
    QTest::newRow("overrun") << qint64(-5) << QStringLiteral("0 seconds");
}

void TestAccess::spokenDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, said);
    QCOMPARE(a11y::spokenDuration(seconds), said);
}

void TestAccess::timeLeftOnDemand_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestAccess::timeLeftOnDemand()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    Form211 *exam = run.startExam(1);
    QVERIFY(activate(exam->form()));
    // Ctrl+T is sent from the question box, so the shortcut must work while a text control has the
    // focus.
    QWidget *question = run.control(names::Form211, controls::text2_0);
    question->setFocus();
    const qint64 allowed = run.profile.examMinutes * 60;
    // The expected text is built from elapsedSeconds at the moment of each request, just after the
    // key was sent.
    auto left = [&] { return QStringLiteral("Time left: ") + a11y::spokenDuration(allowed - exam->elapsedSeconds()); };
    QStringList expected;

    QTest::keyClick(question, Qt::Key_T, Qt::ControlModifier);
    expected << left();
    // These 61 timer ticks advance the elapsed count between the first and second request.
    for (int i = 0; i < 61; ++i)
        exam->Timer1_Timer();
    QTest::keyClick(question, Qt::Key_T, Qt::ControlModifier);
    expected << left();
    auto *pause = static_cast<ClickLabel *>(run.control(names::Form211, controls::LblPause));
    pause->setFocus();
    // Space on the pause label pauses the timer. The label's accessible name then changes to
    // "Restart timer".
    QTest::keyClick(pause, Qt::Key_Space);
    QCOMPARE(nameOf(pause), QStringLiteral("Restart timer"));
    QTest::keyClick(pause, Qt::Key_T, Qt::ControlModifier);
    // A request while paused adds ", paused" to the spoken time.
    expected << left() + QStringLiteral(", paused");

    QCOMPARE(announced(exam->announcer()), expected);
    // The first request comes right after the start. The full edition's time left therefore begins
    // with one hour and one more unit of 1, and the demo's begins with 1.
    QVERIFY(expected.first().startsWith(demo ? QStringLiteral("Time left: 1") : QStringLiteral("Time left: 1 hour 1")));
    QAccessibleInterface *iface = accessible(exam->announcer());
    // The announcer is exposed with the Notification role. Its name is whatever it said last.
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), expected.last());
}

void TestAccess::exhibitAndPauseArePressable_data()
{
    addQuestionWindows();
}

void TestAccess::exhibitAndPauseArePressable()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    ExamRun run(demo);
    run.giveEveryQuestionAnExhibit();
    QVERIFY(open(run, window));
    // In the review and wrong-answer windows, Picture1 is shown only after the first move, so the
    // test moves on first.
    if (window != names::Form211 && window != names::Form5)
        run.click(window, window == names::wrongAnswerWindow(1) ? "cmdNextQ" : "CmdNextQ");
    QWidget *exhibit = run.control(window, controls::Picture1);
    QVERIFY(exhibit->isVisible());
    QAccessibleInterface *iface = accessible(exhibit);
    // Whatever widget class the exhibit uses, it must present itself as a button named Exhibit
    // with a Press action.
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Exhibit"));
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (qobject_cast<QAbstractButton *>(exhibit))
        QTRY_VERIFY(run.visible(names::Form2C));  // a push button's press is an animated click
    QVERIFY(run.visible(names::Form2C));
    // Closing the viewer here keeps the pause check below from running with another window in
    // front.
    run.click(names::Form2C, controls::Command1);

    if (window == names::Form211) {
        QAccessibleInterface *pause = accessible(run.control(names::Form211, controls::LblPause));
        QCOMPARE(pause->role(), QAccessible::Button);
        pause->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The label shows "Restart Timer" with a capital T, while its accessible name uses a
        // lower-case t. Both are checked.
        QCOMPARE(run.text(names::Form211, controls::LblPause), QStringLiteral("Restart Timer"));
        QCOMPARE(pause->text(QAccessible::Name), QStringLiteral("Restart timer"));
    }
}

void TestAccess::labelsAndLinksActOnceEveryWay_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("role");
    // Because a name followed by :: looks up only namespaces and types, controls::LblPause still
    // refers to the namespace even though the array is named controls.
    const struct
    {
        QString window;
        QString control;
        QAccessible::Role role;
    } controls[] = {{names::Form211, controls::LblPause, QAccessible::Button},
                    {names::Form31, controls::HyperLink1, QAccessible::Link}};
    for (const auto &c : controls) {
        for (const char *way : {"click", "double click", "Space held", "Enter held", "Press"})
            QTest::addRow("%s, %s", qPrintable(c.control), way) << c.window << c.control << way << int(c.role);
    }
}

// A label that acts as a button and a help page's link act the same way: once for a
// click, a double click, a key held down or the Press action.
void TestAccess::labelsAndLinksActOnceEveryWay()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, way);
    QFETCH(int, role);
    ExamRun run(false);
    QVERIFY(open(run, window));
    QWidget *widget = run.windows().instance(window)->form()->findChild<QWidget *>(control);
    QVERIFY(widget);
    int clicks = 0;
    // A ClickLabel's clicked signal is counted. The link instead reports through the launcher's
    // recorded URLs, and acted adds the two together.
    if (auto *label = qobject_cast<ClickLabel *>(widget))
        connect(label, &ClickLabel::clicked, label, [&clicks] { ++clicks; });
    const auto acted = [&] { return clicks + int(run.t().launcher().urls.size()); };

    const QPoint at = widget->rect().center();
    // Events are sent straight to the widget at its centre, with no window system involved. The
    // release carries NoButton as its button state.
    auto mouse = [&](QEvent::Type type) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    auto key = [&](Qt::Key k, bool repeated) {
        // The last argument is the autorepeat flag. "Held" is one press followed by two repeats,
        // with no release, and it must act only once.
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(widget, &event);
    };
    if (way == QLatin1String("click") || way == QLatin1String("double click")) {
        // A double click is sent the way Qt delivers one: press, release, double click, release.
        // It must still act only once.
        mouse(QEvent::MouseButtonPress);
        mouse(QEvent::MouseButtonRelease);
        if (way == QLatin1String("double click")) {
            mouse(QEvent::MouseButtonDblClick);
            mouse(QEvent::MouseButtonRelease);
        }
    } else if (way.endsWith(QLatin1String("held"))) {
        widget->setFocus();
        const Qt::Key k = way.startsWith(QLatin1String("Space")) ? Qt::Key_Space : Qt::Key_Return;
        key(k, false);
        key(k, true);
        key(k, true);
    } else {
        QAccessibleInterface *iface = accessible(widget);
        // The role is checked only on the Press path, because only a screen reader sees it.
        QCOMPARE(int(iface->role()), role);
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // Exactly one action across all these events: a second one from a repeat or a double click
    // fails the test.
    QCOMPARE(acted(), 1);
}

void TestAccess::messageBoxIsReadAsADialog()
{
    // The real dialogs are used, so the box is a real QMessageBox with Qt's own accessibility.
    QtDialogs dialogs;
    QMessageBox *shown = nullptr;  // gone once answered
    bool alerted = false;
    QAccessible::Role role = QAccessible::NoRole;
    QString value;
    // A zero-time single shot runs inside the message box's modal event loop. It inspects the box
    // and then answers it so that message() returns.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                shown = box;
        }
        if (!shown)
            return;
        // The Alert event must have been raised for the box itself before it was answered.
        for (const Raised &r : std::as_const(raised))
            alerted = alerted || (r.object == shown && r.type == QAccessible::Alert);
        role = accessible(shown)->role();
        value = accessible(shown)->text(QAccessible::Value);
        // Pressing OK ends the modal loop. The test never touches shown after this except to check
        // that it is set.
        shown->button(QMessageBox::Ok)->click();
    });
    dialogs.message(QStringLiteral("Your answer was not saved."), QStringLiteral("Norvexa"), QMessageBox::Ok,
                    QMessageBox::Warning);
    QVERIFY(shown);
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(value, QStringLiteral("Your answer was not saved."));
    QVERIFY(alerted);
}

void TestAccess::wholeRunByKeys_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

namespace {

// The window in front, which takes the keys.
QWidget *front()
{
    // Keys go to the active window when no widget has the focus.
    return QApplication::activeWindow();
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QVERIFY in a void function returns early on failure, so a missing target stops this key
    // without crashing.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : front();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Tab until `name` has the focus, within one round of the window's controls.
bool tabTo(const QString &name)
{
    // 60 presses is more than any window's Tab chain. The longest list above has 20 entries, so
    // this bounds one full round.
    for (int i = 0; i < 60; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
            return true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : front(), Qt::Key_Tab);
    }
    return false;
}

// Alt+letter, an access key: a button takes it as an animated click.
void accessKey(Qt::Key letter)
{
    // This relies on Alt plus a letter reaching the focused widget or the active window the same
    // way a real keypress would.
    key(letter, Qt::AltModifier);
}

} // namespace

void TestAccess::wholeRunByKeys()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    run.giveEveryQuestionAnExhibit();
    QWidget *main = run.windows().instance(names::Form1)->form();
    QVERIFY(activate(main));
    // A window counts as in front only if it is visible and is also the active window.
    auto frontIs = [&run](const QString &window) {
        return run.visible(window) && front() == run.windows().instance(window)->form();
    };

    // The Exam menu, its first item, the name prompt (answered by the fake), Next, OK.
    run.t().dialogs().promptAnswers = {QStringLiteral("Ann Lee")};
    // Alt+E opens the Exam menu as a popup, and Return picks its first item.
    accessKey(Qt::Key_E);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    QTRY_VERIFY(frontIs(names::frmSplash));
    accessKey(Qt::Key_N);
    QTRY_VERIFY(frontIs(names::Dialog));
    // Return on Dialog starts the exam.
    key(Qt::Key_Return);
    QTRY_VERIFY(frontIs(names::Form211));

    // Digits tick, Alt+N moves on, and the exam window's own keys.
    const qint64 first = run.currentId();
    // Digit 1 ticks answer 1 of the first question before Alt+N moves to the next one.
    key(Qt::Key_1);
    accessKey(Qt::Key_N);
    QTRY_VERIFY(run.currentId() != first);
    const qint64 second = run.currentId();
    // 3 ticks answer 3. Then 4 ticks and unticks answer 4, leaving {0, 0, 1, 0} stored.
    key(Qt::Key_3);
    key(Qt::Key_4);
    key(Qt::Key_4);
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), first), (TestDatabase::Choices{1, 0, 0, 0}));
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), second), (TestDatabase::Choices{0, 0, 1, 0}));
    key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(run.exam()->announcer()->text().startsWith(QStringLiteral("Time left: ")));

    // The exhibit from the exam window; Return gives the keyboard back to it.
    QVERIFY(tabTo(controls::Picture1));
    key(Qt::Key_Space);
    QTRY_VERIFY(frontIs(names::Form2C));
    accessKey(Qt::Key_R);
    QTRY_VERIFY(frontIs(names::Form211));
    QCOMPARE(QApplication::focusWidget(), run.control(names::Form211, controls::Picture1));

    // Show Answer, its exhibit, and back to the exam.
    QVERIFY(tabTo(controls::Command1));
    key(Qt::Key_Space);
    QTRY_VERIFY(frontIs(names::Form5));
    QVERIFY(tabTo(controls::Picture1));
    key(Qt::Key_Return);
    QTRY_VERIFY(frontIs(names::Form2C));
    accessKey(Qt::Key_R);
    // The full edition's viewer goes back to the exam itself, the demo's to Show Answer.
    if (demo) {
        QTRY_VERIFY(frontIs(names::Form5));
        accessKey(Qt::Key_R);
    }
    QTRY_VERIFY(frontIs(names::Form211));
    // Visiting Show Answer and the viewer must not change the current question.
    QCOMPARE(run.currentId(), second);

    // End Exam, the score sheet: print, the wrong answers and back, Exit.
    accessKey(Qt::Key_E);
    QTRY_VERIFY(frontIs(names::Form3));
    accessKey(Qt::Key_P);
    // Alt+P on the score sheet prints it once. The recorded print count is checked again after the
    // wrong-answer window's P keys.
    QTRY_COMPARE(run.t().printer().printed.size(), 1);
    accessKey(Qt::Key_V);
    const QString wrong = names::wrongAnswerWindow(1);
    QTRY_VERIFY(frontIs(wrong));
    accessKey(Qt::Key_N);
    // Previous and Print share P: the key only moves between them, pressing neither.
    const QString shown = run.text(wrong, controls::Text1);
    accessKey(Qt::Key_P);
    QWidget *firstP = QApplication::focusWidget();
    accessKey(Qt::Key_P);
    QWidget *secondP = QApplication::focusWidget();
    QCOMPARE(QSet<QString>({firstP->objectName(), secondP->objectName()}),
             QSet<QString>({controls::cmdPrevQ, controls::cmdPrintQ}));
    QCOMPARE(run.text(wrong, controls::Text1), shown);
    QCOMPARE(run.t().printer().printed.size(), 1);
    // The wrong-answer window's exhibit must also hand the focus back to Picture1 when the viewer
    // closes.
    QVERIFY(tabTo(controls::Picture1));
    key(Qt::Key_Space);
    QTRY_VERIFY(frontIs(names::Form2C));
    accessKey(Qt::Key_R);
    QTRY_VERIFY(frontIs(wrong));
    QCOMPARE(QApplication::focusWidget(), run.control(wrong, controls::Picture1));
    // Alt+S returns to the score sheet, and Alt+E on it goes back to the main window.
    accessKey(Qt::Key_S);
    QTRY_VERIFY(frontIs(names::Form3));
    accessKey(Qt::Key_E);
    QTRY_VERIFY(frontIs(names::Form1));
    // The test expects the first question's stored choices to be cleared once the score sheet has
    // been left.
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), first), (TestDatabase::Choices{0, 0, 0, 0}));

    // A review: the Review menu, Next, Previous, an exhibit, End.
    accessKey(Qt::Key_R);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    const QString review = names::reviewWindow(1);
    QTRY_VERIFY(frontIs(review));
    accessKey(Qt::Key_N);
    // LblRec_Count11 shows the question number, so Next, Previous and Next must read 2, 1 and 2.
    QTRY_COMPARE(run.text(review, "LblRec_Count11"), QStringLiteral("2"));
    accessKey(Qt::Key_P);
    QTRY_COMPARE(run.text(review, "LblRec_Count11"), QStringLiteral("1"));
    accessKey(Qt::Key_N);
    QTRY_COMPARE(run.text(review, "LblRec_Count11"), QStringLiteral("2"));
    QVERIFY(tabTo(controls::Picture1));
    key(Qt::Key_Space);
    QTRY_VERIFY(frontIs(names::Form2C));
    accessKey(Qt::Key_R);
    QTRY_VERIFY(frontIs(review));
    QCOMPARE(QApplication::focusWidget(), run.control(review, controls::Picture1));
    accessKey(Qt::Key_E);
    QTRY_VERIFY(frontIs(names::Form1));
}

// QTEST_MAIN creates the application object the widget tests need and runs every slot of
// TestAccess.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
