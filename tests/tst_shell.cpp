/*
 * Tests the application shell that every window shares. It covers the edition profiles, the
 * registry's show, hide, unload and discard steps, the main window's menus and exit prompt, and
 * the DataView that binds controls to the rows of an exam table. Each test builds a TestDatabase
 * fixture, starts a TestApp on its folder, and registers only the windows it needs, so menu items
 * whose window is absent do nothing. ProbeWindow records each lifecycle step in a shared log and
 * binds a label and a check box, which lets tests check the order of createForm, loadStep and
 * openViews and what a view writes back. Dialogs are faked: answers are queued beforehand, and the
 * messages and prompts shown are read back afterwards.
 */
#include "application.h"
#include "dataview.h"
#include "mainwindow.h"
#include "registration.h"
#include "programicon.h"
#include "statements.h"
#include "testsupport.h"
#include "ui.h"
#include "window.h"
#include "names.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace vextor;

using namespace Qt::StringLiterals;

namespace {

// Only the main window: the menu items whose window is not registered do nothing.
void registerMainWindow(TestApp &t)
{
    t->windows().add(names::Form1, [](Application &a) { return new Form1(a); });
}

// A window that logs its steps and binds a label and a choice box to exam1.
class ProbeWindow : public Window
{
    Q_OBJECT

public:
    // The log is held by reference, so one list follows the window through unloads and through a
    // fresh instance built after a discard.
    ProbeWindow(Application &app, const QString &name, QStringList &log)
        : Window(app, name)
        , m_log(log)
    {
    }

    int field = 0;  // an instance field
    // These pointers are filled by createForm each time the form is built; view stays null when
    // source is empty.
    QLabel *question = nullptr;
    QCheckBox *choice = nullptr;
    QTimer *timer = nullptr;
    DataView *view = nullptr;
    QString source;  // record source; empty: no data view

    // Logged once per window object: reloading after an unload does not call it again, but
    // discarding and showing again does.
    void initialize() override { m_log << name() + QStringLiteral(" initialize"); }

protected:
    // Builds a maximized form named after the window, holding a label, a check box and a timer.
    // When source is set, it also creates a DataView that binds the label to the question field
    // and the check box to correctanswer1, keyed by ID.
    QWidget *createForm() override
    {
        m_log << name() + QStringLiteral(" controls");
        QWidget *form = newForm(Frame::Maximized, name());
        question = ui::label(form, QStringLiteral("question"), QStringLiteral("design"), ui::place(0, 0, 3000, 300));
        choice = ui::check(form, QStringLiteral("Check1"), ui::place(0, 400, 300, 300));
        timer = ui::timer(form);
        if (!source.isEmpty()) {
            view = new DataView(*this, QStringLiteral("iis"));
            view->bind(question, QStringLiteral("question"));
            view->bindChoice(choice, QStringLiteral("correctanswer1"), 1, 1, QStringLiteral("ID"));
        }
        return form;
    }
    // Overwrites the label's design text and only sets the record source, so a label showing field
    // text afterwards proves the view was filled after this step.
    void loadStep() override
    {
        m_log << name() + QStringLiteral(" load");
        timer->start();
        question->setText(QStringLiteral("written by the load step"));
        if (view)
            view->setRecordSource(source);
    }
    // Refreshing here fills the bound label from the first row, which is why the step order can be
    // read off the label.
    void openViews() override
    {
        m_log << name() + QStringLiteral(" views");
        if (view)
            view->refresh();
    }

private:
    QStringList &m_log;
};

} // namespace

// Tests the edition profiles, the window registry's lifecycle, the main window and the bound data
// view.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profiles_data();
    void profiles();
    void showRunsTheStepsInOrder();
    void fieldsSurviveUnloadNotDiscard();
    void hideKeepsTheTimerTicking();
    void showingAVisibleWindowOnlyRaisesIt();
    void unknownWindowsAreIgnored();
    void closeBoxUnloadsByDefault();
    void mainWindowMenus_data();
    void mainWindowMenus();
    void mainWindowUnMaximizedKeepsAUsableSize();
    void exitAsksFirst_data();
    void exitAsksFirst();
    void examItemAsksForTheName_data();
    void examItemAsksForTheName();
    void reviewItemNeverStrandsTheUser();
    void viewMovesStopAtBothEnds();
    void viewWithoutRowsShowsNothing();
    void viewWritesATickAtOnce();
    void viewReportsAFailedTick();
    void viewHoldsNoLockBetweenEvents();
    void unusableDatabaseIsNamed_data();
    void unusableDatabaseIsNamed();
    void everyWindowShowsTheProgramIcon_data();
    void everyWindowShowsTheProgramIcon();
};

// Lays each profile setting out as one row of full and demo text, with number lists joined by
// commas and caption lists by bars. The test then compares plain strings looked up by the row's
// name.
void TestShell::profiles_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("demo");
    const EditionProfile &f = fullEdition();
    const EditionProfile &d = demoEdition();
    auto row = [](const char *name, const QString &full, const QString &demo) {
        QTest::newRow(name) << full << demo;
    };
    auto number = [](int n) { return QString::number(n); };
    auto list = [](const QList<int> &l) {
        QStringList s;
        for (int n : l)
            s << QString::number(n);
        return s.join(QLatin1Char(','));
    };
    const QString bar = QStringLiteral("|");
    row("ProgramTitle", f.programTitle, d.programTitle);
    row("ProgramVersion", f.programVersion, d.programVersion);
    row("version numbers", QStringLiteral("%1.%2.%3").arg(f.versionMajor).arg(f.versionMinor).arg(f.versionRevision),
        QStringLiteral("%1.%2.%3").arg(d.versionMajor).arg(d.versionMinor).arg(d.versionRevision));
    row("DatabaseFile", f.databaseFile, d.databaseFile);
    row("ExamLength", number(f.examLength), number(d.examLength));
    row("ExamMinutes", number(f.examMinutes), number(d.examMinutes));
    row("PassScore", number(f.passScore), number(d.passScore));
    row("ExamsOffered", list(f.examsOffered), list(d.examsOffered));
    row("ReviewsOffered", list(f.reviewsOffered), list(d.reviewsOffered));
    row("ExamMenuCaptions", f.examMenuCaptions.join(bar), d.examMenuCaptions.join(bar));
    row("ReviewMenuCaptions", f.reviewMenuCaptions.join(bar), d.reviewMenuCaptions.join(bar));
    row("NoticeText", f.noticeText, d.noticeText);
    row("ExamWindowCaption", f.examWindowInitialCaption + bar + f.examWindowCaptions.join(bar),
        d.examWindowInitialCaption + bar + d.examWindowCaptions.join(bar));
    row("ShowAnswerCaption", f.showAnswerCaption, d.showAnswerCaption);
    row("ScoreSheetExamTitle", f.scoreSheetExamTitle, d.scoreSheetExamTitle);
    row("WrongAnswersButtonCaption", f.wrongAnswersButtonCaption, d.wrongAnswersButtonCaption);
    row("WrongAnswerWindowCaption", f.wrongAnswerWindowInitialCaption + bar + f.wrongAnswerWindowCaptions.join(bar),
        d.wrongAnswerWindowInitialCaption + bar + d.wrongAnswerWindowCaptions.join(bar));
    row("ReviewWindowCaption", f.reviewWindowCaptions.join(bar), d.reviewWindowCaptions.join(bar));
    row("ExhibitWindowCaption", f.exhibitWindowCaption, d.exhibitWindowCaption);
    row("AboutDescription opening", f.aboutDescription.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.'),
        d.aboutDescription.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.'));
}

void TestShell::profiles()
{
    // Expected texts are keyed by the data row's tag. A tag missing here yields a pair of empty
    // strings, so the comparison fails instead of passing silently.
    static const QHash<QString, QPair<QString, QString>> expected{
        {QStringLiteral("ProgramTitle"), {QStringLiteral("Norvexa"), QStringLiteral("Norvexa")}},
        {QStringLiteral("ProgramVersion"), {QStringLiteral("2.5.0"), QStringLiteral("2.5.0")}},
        {QStringLiteral("version numbers"), {QStringLiteral("2.5.0"), QStringLiteral("2.5.0")}},
        {QStringLiteral("DatabaseFile"), {QStringLiteral("qeln09.mdb"), QStringLiteral("qeln009.mdb")}},
        {QStringLiteral("ExamLength"), {QStringLiteral("69"), QStringLiteral("20")}},
        {QStringLiteral("ExamMinutes"), {QStringLiteral("75"), QStringLiteral("15")}},
        {QStringLiteral("PassScore"), {QStringLiteral("690"), QStringLiteral("690")}},
        {QStringLiteral("ExamsOffered"), {QStringLiteral("1,2,3"), QStringLiteral("1")}},
        {QStringLiteral("ReviewsOffered"), {QStringLiteral("1,2,3"), QStringLiteral("1")}},
        {QStringLiteral("ExamMenuCaptions"),
         {QStringLiteral("QELN E&xam #1|QELN E&xam #2|QELN Ex&am #3"),
          QStringLiteral("QELN 719-308 &Exam #1 Demo|QELN 719-308 E&xam #2|QELN 719-308 Ex&am #3")}},
        {QStringLiteral("ReviewMenuCaptions"),
         {QStringLiteral("Re&view Exam #1|Rev&iew Exam #2|Revi&ew Exam #3"),
          QStringLiteral("&Review Exam #1 Demo|Rev&iew Exam #2|Revi&ew Exam #3")}},
        {QStringLiteral("NoticeText"),
         {QStringLiteral("You will have 69 questions and have to answer in 75 minutes or less. "),
          QStringLiteral("You will have 20 questions and have to answer in 15 minutes or less. ")}},
        {QStringLiteral("ExamWindowCaption"),
         {QStringLiteral("Exam|Exam #1|Exam #2|Exam #3"), QStringLiteral("Demo Exam|")}},
        {QStringLiteral("ShowAnswerCaption"), {QStringLiteral("Show Answer"), QStringLiteral("Show Answer!")}},
        {QStringLiteral("ScoreSheetExamTitle"),
         {QStringLiteral("QELN (719-308) Practice Exam"), QStringLiteral("QELN 719-308 Exam Demo")}},
        {QStringLiteral("WrongAnswersButtonCaption"),
         {QStringLiteral("&View Answers"), QStringLiteral("&View Wrong Answers")}},
        {QStringLiteral("WrongAnswerWindowCaption"),
         {QStringLiteral("Correct Answers|Exam #1 wrong answers|Exam #2 wrong answers|Exam #3 wrong answers"),
          QStringLiteral("Correct Answers -Demo Exam|")}},
        {QStringLiteral("ReviewWindowCaption"),
         {QStringLiteral("Review - Exam #1|Review - Exam #2|Review - Exam #3"),
          QStringLiteral("Review - Demo Exam ")}},
        {QStringLiteral("ExhibitWindowCaption"), {QStringLiteral("Exhibit"), QStringLiteral("Image")}},
        {QStringLiteral("AboutDescription opening"),
         {QStringLiteral("Each Exam contains 69 questions and you have to answer in 75 minutes or less."),
          QStringLiteral("Demo Exam contains 20 questions and you have to answer in 15 minutes.")}},
    };
    QFETCH(QString, full);
    QFETCH(QString, demo);
    const auto want = expected.value(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(full, want.first);
    QCOMPARE(demo, want.second);

    // Runs for every row. SetExamMinutes takes the minutes from whichever profile it is given and
    // overwrites the value set before.
    ProgramState state;
    SetExamMinutes(state, fullEdition());
    QCOMPARE(state.ExamMinutes, 75);
    SetExamMinutes(state, demoEdition());
    QCOMPARE(state.ExamMinutes, 15);
}

void TestShell::showRunsTheStepsInOrder()
{
    TestDatabase fixture;
    // Question ID 4 gives the bound label a text that differs from both the design text and the
    // load step's text.
    fixture.addQuestion(1, 4, {1, 0, 0, 0});
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    t->windows().add(QStringLiteral("Probe"), [&](Application &a) {
        auto *w = new ProbeWindow(a, QStringLiteral("Probe"), log);
        w->source = QStringLiteral("SELECT * FROM exam1");
        return w;
    });

    t->windows().show(QStringLiteral("Probe"));
    auto *probe = t->windows().find<ProbeWindow>(QStringLiteral("Probe"));
    QVERIFY(probe && probe->isVisible());
    // Expected order: initialize, createForm, loadStep, then openViews.
    QCOMPARE(log, (QStringList{u"Probe initialize"_s, u"Probe controls"_s, u"Probe load"_s, u"Probe views"_s}));
    // The view opened after the load step, so the bound label shows the field.
    QCOMPARE(probe->question->text(), QStringLiteral("exam1 question 4"));
    QCOMPARE(probe->form()->objectName(), QStringLiteral("Probe"));
    // The form carries the window's name and opens maximized, as Frame::Maximized asks.
    QVERIFY(probe->form()->windowState() & Qt::WindowMaximized);

    log.clear();
    t->windows().hide(QStringLiteral("Probe"));
    t->windows().show(QStringLiteral("Probe"));
    QCOMPARE(log, QStringList{});  // a hidden window comes back as it was

    t->windows().unload(QStringLiteral("Probe"));
    t->windows().show(QStringLiteral("Probe"));
    QCOMPARE(log, (QStringList{u"Probe controls"_s, u"Probe load"_s, u"Probe views"_s}));  // no second initialize
}

void TestShell::fieldsSurviveUnloadNotDiscard()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    t->windows().add(QStringLiteral("Probe"),
                     [&](Application &a) { return new ProbeWindow(a, QStringLiteral("Probe"), log); });

    t->windows().show(QStringLiteral("Probe"));
    auto *first = t->windows().find<ProbeWindow>(QStringLiteral("Probe"));
    // A plain member stands for state kept on the window object rather than on its form.
    first->field = 41;
    // Unload drops the form but keeps the object, so show finds the same pointer with the member
    // intact.
    t->windows().unload(QStringLiteral("Probe"));
    QVERIFY(!first->isLoaded());
    QVERIFY(!t->windows().isVisible(QStringLiteral("Probe")));
    t->windows().show(QStringLiteral("Probe"));
    QCOMPARE(t->windows().find<ProbeWindow>(QStringLiteral("Probe")), first);
    QCOMPARE(first->field, 41);

    // Discard removes the instance, so the next show builds a new object through the factory. Its
    // member is back at 0 and initialize is logged a second time.
    t->windows().discard(QStringLiteral("Probe"));
    QCOMPARE(t->windows().instance(QStringLiteral("Probe")), nullptr);
    t->windows().show(QStringLiteral("Probe"));
    auto *second = t->windows().find<ProbeWindow>(QStringLiteral("Probe"));
    QVERIFY(second);
    QCOMPARE(second->field, 0);
    QCOMPARE(log.count(QStringLiteral("Probe initialize")), 2);
}

void TestShell::hideKeepsTheTimerTicking()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    t->windows().add(QStringLiteral("Probe"),
                     [&](Application &a) { return new ProbeWindow(a, QStringLiteral("Probe"), log); });
    t->windows().show(QStringLiteral("Probe"));
    auto *probe = t->windows().find<ProbeWindow>(QStringLiteral("Probe"));

    t->windows().hide(QStringLiteral("Probe"));
    QVERIFY(probe->isLoaded());
    QVERIFY(!probe->isVisible());
    // Hide keeps the form and its timer, so anything driven by the timer keeps running.
    QVERIFY(probe->timer->isActive());

    // QPointer becomes null if the timer is deleted with the form, so the check holds whether
    // unload deletes the timer or only stops it.
    QPointer<QTimer> timer = probe->timer;
    t->windows().unload(QStringLiteral("Probe"));
    QVERIFY(!timer || !timer->isActive());
}

void TestShell::showingAVisibleWindowOnlyRaisesIt()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    // Counts factory calls, so a second object would be detected.
    int created = 0;
    t->windows().add(QStringLiteral("Probe"), [&](Application &a) {
        ++created;
        return new ProbeWindow(a, QStringLiteral("Probe"), log);
    });
    t->windows().show(QStringLiteral("Probe"));
    QWidget *form = t->windows().instance(QStringLiteral("Probe"))->form();
    // Showing an already visible window builds no new object, does not run the load step again,
    // and keeps the same form.
    t->windows().show(QStringLiteral("Probe"));
    QVERIFY(t->windows().get(QStringLiteral("Probe")));
    QCOMPARE(created, 1);
    QCOMPARE(log.count(QStringLiteral("Probe load")), 1);
    QCOMPARE(t->windows().instance(QStringLiteral("Probe"))->form(), form);
}

void TestShell::unknownWindowsAreIgnored()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    // Every registry call on an unregistered name does nothing and raises no message.
    t->windows().show(QStringLiteral("Nowhere"));
    t->windows().hide(QStringLiteral("Nowhere"));
    t->windows().discard(QStringLiteral("Nowhere"));
    QVERIFY(!t->windows().isLoaded(QStringLiteral("Nowhere")));
    QVERIFY(t.dialogs().messages.isEmpty());
}

void TestShell::closeBoxUnloadsByDefault()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    t->windows().add(QStringLiteral("Probe"),
                     [&](Application &a) { return new ProbeWindow(a, QStringLiteral("Probe"), log); });
    t->windows().show(QStringLiteral("Probe"));
    auto *probe = t->windows().find<ProbeWindow>(QStringLiteral("Probe"));
    probe->field = 5;

    // Closing the form, as the title bar's close box does, unloads the window but keeps its
    // registry entry and object.
    probe->form()->close();

    QVERIFY(!probe->isLoaded());
    QCOMPARE(t->windows().find<ProbeWindow>(QStringLiteral("Probe")), probe);
}

void TestShell::mainWindowMenus_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QStringList>("items");  // caption, then + for enabled or - for greyed
    QTest::newRow("full") << false
                          << QStringList{u"&Exam"_s,          u"QELN E&xam #1+"_s,  u"QELN E&xam #2+"_s, u"QELN Ex&am #3+"_s,
                                         u"&Exit+"_s,         u"&Review"_s,         u"Re&view Exam #1+"_s, u"Rev&iew Exam #2+"_s,
                                         u"Revi&ew Exam #3+"_s, u"Pr&actice"_s,     u"&Due for Review+"_s,
                                         u"&Weakest Objectives+"_s, u"&Custom Practice...+"_s, u"&Flagged Questions+"_s,
                                         u"&Blueprint Mock Exam+"_s, u"+"_s,    u"Exam Da&te...+"_s,
                                         u"&Progress"_s,      u"&History...+"_s,
                                         u"&Learning Record Store...+"_s,
                                         u"&Help"_s,          u"&Navigation+"_s,   u"&Certification+"_s,
                                         u"&Read Me+"_s,      u"&Ordering+"_s,      u"&About +"_s};
    // The demo keeps exams and reviews 2 and 3 in its menus, but greyed out.
    QTest::newRow("demo") << true
                          << QStringList{u"&Exam"_s,
                                         u"QELN 719-308 &Exam #1 Demo+"_s,
                                         u"QELN 719-308 E&xam #2-"_s,
                                         u"QELN 719-308 Ex&am #3-"_s,
                                         u"&Exit+"_s,
                                         u"&Review"_s,
                                         u"&Review Exam #1 Demo+"_s,
                                         u"Rev&iew Exam #2-"_s,
                                         u"Revi&ew Exam #3-"_s,
                                         u"Pr&actice"_s,
                                         u"&Due for Review+"_s,
                                         u"&Weakest Objectives+"_s,
                                         u"&Custom Practice...+"_s,
                                         u"&Flagged Questions+"_s,
                                         u"&Blueprint Mock Exam+"_s,
                                         u"+"_s,
                                         u"Exam Da&te...+"_s,
                                         u"&Progress"_s,
                                         u"&History...+"_s,
                                         u"&Learning Record Store...+"_s,
                                         u"&Help"_s,
                                         u"&Navigation+"_s,
                                         u"&Certification+"_s,
                                         u"&Read Me+"_s,
                                         u"&Ordering+"_s,
                                         u"&About +"_s};
}

void TestShell::mainWindowMenus()
{
    QFETCH(bool, demo);
    QFETCH(QStringList, items);
    TestDatabase fixture;
    TestApp t(demo ? demoEdition() : fullEdition(), fixture.folder());
    registerMainWindow(t);

    // start shows the main window; only Form1 is registered, so nothing else can open.
    t->start();

    auto *form = qobject_cast<QMainWindow *>(t->windows().instance(names::Form1)->form());
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Norvexa"));
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    QStringList shown;
    // Flattens the menu bar into each menu's title followed by its items, each item suffixed with
    // + when enabled and - when greyed. A lone + is an enabled item with no text.
    for (QAction *menuAction : form->menuBar()->actions()) {
        shown << menuAction->text();
        for (QAction *item : menuAction->menu()->actions())
            shown << item->text() + (item->isEnabled() ? QLatin1Char('+') : QLatin1Char('-'));
    }
    QCOMPARE(shown, items);
    // Start-up touches nothing else: no other window, no message.
    QCOMPARE(t->windows().isLoaded(names::frmSplash), false);
    QVERIFY(t.dialogs().messages.isEmpty());
    QCOMPARE(t->state().ExamCode, 0);
}

void TestShell::mainWindowUnMaximizedKeepsAUsableSize()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    registerMainWindow(t);
    t->start();
    QWidget *form = t->windows().instance(names::Form1)->form();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(form->windowState() & Qt::WindowMaximized);

    // As the title bar's button does.
    form->setWindowState(Qt::WindowNoState);
    const QRect screen = form->screen()->availableGeometry();
    // QTRY_COMPARE waits for the window system to apply the new state. The restored size is 800 x
    // 600 capped at nine tenths of the available area: on an 800 x 600 area the cap of 720 x 540
    // wins.
    QTRY_COMPARE(form->size(), QSize(800, 600).boundedTo(screen.size() * 9 / 10));
    // The restored window is centred on the available area of its screen.
    QCOMPARE(form->geometry().center(), screen.center());
}

// Both ways of quitting, each answered with Yes and with No.
void TestShell::exitAsksFirst_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Exit, Yes") << false << QMessageBox::Yes;
    QTest::newRow("Exit, No") << false << QMessageBox::No;
    QTest::newRow("close box, Yes") << true << QMessageBox::Yes;
    QTest::newRow("close box, No") << true << QMessageBox::No;
}

void TestShell::exitAsksFirst()
{
    QFETCH(bool, closeBox);
    QFETCH(QMessageBox::StandardButton, answer);
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    registerMainWindow(t);
    t->start();
    // A non-zero ExamCode shows whether the quit prompt leaves program state alone.
    t->state().ExamCode = 22;
    // Queued answer for the single message box the quit path shows.
    t.dialogs().answers = {answer};

    auto *form1 = t->windows().find<Form1>(names::Form1);
    if (closeBox)
        form1->form()->close();
    else
        form1->item(QStringLiteral("mnuFileSubExit"))->trigger();

    QCOMPARE(t.dialogs().messages.size(), 1);
    const FakeDialogs::Message &asked = t.dialogs().messages.first();
    QCOMPARE(asked.text, QStringLiteral("Do you really want to Quit?"));
    QCOMPARE(asked.title, QStringLiteral("Norvexa"));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.icon, QMessageBox::Warning);
    // Yes ends the application; No keeps the main window visible. ExamCode is unchanged either
    // way.
    const bool yes = answer == QMessageBox::Yes;
    QCOMPARE(t.ended, yes);
    QCOMPARE(t->windows().isVisible(names::Form1), !yes);
    QCOMPARE(t->state().ExamCode, 22);
}

void TestShell::examItemAsksForTheName_data()
{
    QTest::addColumn<QString>("answer");  // null: Cancel
    QTest::addColumn<QString>("stored");
    QTest::newRow("typed") << QStringLiteral("Ann Lee") << QStringLiteral("Ann Lee");
    // OK on an empty line stores an empty name. Cancel, which yields a null string, also stores an
    // empty name instead of keeping the previous one.
    QTest::newRow("OK on the default") << QStringLiteral("Name1") << QStringLiteral("Name1");
    QTest::newRow("OK on an empty line") << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("Cancel") << QString() << QStringLiteral("");
}

void TestShell::examItemAsksForTheName()
{
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    registerMainWindow(t);
    t->start();
    // A prior name shows that the prompt's result replaces it in every case.
    t->state().CandidateName = QStringLiteral("previous");
    t.dialogs().promptAnswers = {answer};

    t->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub3"))->trigger();

    // The exam item sets ExamCode to the plain exam number and asks exactly once, offering Name1
    // as the default.
    QCOMPARE(t->state().ExamCode, 3);
    QCOMPARE(t.dialogs().prompts.size(), 1);
    QCOMPARE(t.dialogs().prompts.first().message, QStringLiteral("Please Type your Name"));
    QCOMPARE(t.dialogs().prompts.first().title, QStringLiteral("Type_Name"));
    QCOMPARE(t.dialogs().prompts.first().defaultText, QStringLiteral("Name1"));
    QCOMPARE(t->state().CandidateName, stored);
}

void TestShell::reviewItemNeverStrandsTheUser()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    registerMainWindow(t);
    t->start();
    QStringList log;
    // Only review 2 has a window here, a ProbeWindow registered under review 2's name.
    t->windows().add(names::reviewWindow(2),
                     [&](Application &a) { return new ProbeWindow(a, names::reviewWindow(2), log); });
    auto *form1 = t->windows().find<Form1>(names::Form1);

    // Review 3 has no window here: the main window stays.
    form1->item(QStringLiteral("menuFileSubExam3"))->trigger();
    // ExamCode is still set to 33 even though no window opened.
    QCOMPARE(t->state().ExamCode, 33);
    QVERIFY(t->windows().isVisible(names::Form1));

    form1->item(QStringLiteral("menuFileSubExam2"))->trigger();
    QCOMPARE(t->state().ExamCode, 22);
    // With a window registered, the review replaces the main window.
    QVERIFY(t->windows().isVisible(names::reviewWindow(2)));
    QVERIFY(!t->windows().isVisible(names::Form1));
}

namespace {

ProbeWindow *showProbe(TestApp &t, QStringList &log, const QString &source)
{
    // The factory captures log by reference and source by copy, so the source string stays valid
    // after this helper returns. The result is the registry's lookup after show.
    t->windows().add(QStringLiteral("Probe"), [&log, source](Application &a) {
        auto *w = new ProbeWindow(a, QStringLiteral("Probe"), log);
        w->source = source;
        return w;
    });
    t->windows().show(QStringLiteral("Probe"));
    return t->windows().find<ProbeWindow>(QStringLiteral("Probe"));
}

} // namespace

void TestShell::viewMovesStopAtBothEnds()
{
    TestDatabase fixture;
    // Inserted out of order; ORDER BY ID gives rows 1, 2, 3.
    for (int id : {3, 1, 2})
        fixture.addQuestion(1, id, {1, 0, 0, 0});
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, QStringLiteral("SELECT * FROM exam1 ORDER BY ID"));
    DataView *view = probe->view;

    QCOMPARE(view->recordCount(), 3);
    QCOMPARE(view->field(QStringLiteral("ID")).toInt(), 1);
    // Moving before the first row sets bof, where fields read null; moveNext from there returns to
    // row 1.
    view->movePrevious();
    QVERIFY(view->bof());
    QVERIFY(view->field(QStringLiteral("ID")).isNull());
    view->moveNext();
    QCOMPARE(view->field(QStringLiteral("ID")).toInt(), 1);
    // moveLast also updates the bound controls.
    view->moveLast();
    QCOMPARE(probe->question->text(), QStringLiteral("exam1 question 3"));
    // Past the last row eof is set, and a further moveNext does not go beyond it, because a single
    // movePrevious lands on row 3 again.
    view->moveNext();
    QVERIFY(view->eof());
    view->moveNext();
    view->movePrevious();
    QCOMPARE(view->field(QStringLiteral("ID")).toInt(), 3);
    // Bound controls take no input of their own.
    QVERIFY(probe->question->textFormat() == Qt::PlainText);
}

void TestShell::viewWithoutRowsShowsNothing()
{
    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, QStringLiteral("SELECT * FROM exam1"));
    DataView *view = probe->view;

    // With no rows, bof and eof both hold and the label is emptied, replacing the text the load
    // step wrote.
    QCOMPARE(view->recordCount(), 0);
    QCOMPARE(probe->question->text(), QString());
    QVERIFY(view->bof() && view->eof());
    view->moveNext();
    view->movePrevious();
    view->moveLast();
    QVERIFY(view->field(QStringLiteral("question")).isNull());
    probe->choice->click();  // nothing to write to
    // The click inserts no row and shows no error.
    QCOMPARE(fixture.count(QStringLiteral("exam1")), 0);
    QVERIFY(t.dialogs().messages.isEmpty());
}

void TestShell::viewWritesATickAtOnce()
{
    TestDatabase fixture;
    fixture.addQuestion(1, 1, {1, 0, 0, 0});
    fixture.addQuestion(1, 2, {1, 0, 0, 0});
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, QStringLiteral("SELECT * FROM exam1 ORDER BY ID"));
    // The view sits on row ID 2 before the box is ticked.
    probe->view->moveNext();

    probe->choice->click();

    // Written before any move, and the view stays on its row.
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 2), (TestDatabase::Choices{1, 0, 0, 0}));
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 1), (TestDatabase::Choices{0, 0, 0, 0}));
    QCOMPARE(probe->view->field(QStringLiteral("ID")).toInt(), 2);
    QVERIFY(probe->choice->isChecked());
    // The same tick also appears for ID 2 in table exam11.
    QCOMPARE(fixture.choices(QStringLiteral("exam11"), 2), (TestDatabase::Choices{1, 0, 0, 0}));
    // The view shows the written value on its own row only, also after moving away and back.
    QCOMPARE(probe->view->field(QStringLiteral("correctanswer1")).toInt(), 1);
    probe->view->movePrevious();
    QVERIFY(!probe->choice->isChecked());
    QCOMPARE(probe->view->field(QStringLiteral("correctanswer1")).toInt(), 0);
    probe->view->moveNext();
    QVERIFY(probe->choice->isChecked());

    // Unticking writes 0 back at once, and moving away leaves the other row's box clear.
    probe->choice->click();
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 2), (TestDatabase::Choices{0, 0, 0, 0}));
    probe->view->movePrevious();
    QVERIFY(!probe->choice->isChecked());
}

void TestShell::viewReportsAFailedTick()
{
    TestDatabase fixture;
    fixture.addQuestion(1, 1, {1, 0, 0, 0});
    // Stands for a full disk or a read-only file: every write to the table fails.
    fixture.exec(QStringLiteral("CREATE TRIGGER nowrite BEFORE UPDATE ON exam1"
                                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, QStringLiteral("SELECT * FROM exam1"));

    // The click triggers a write that the trigger aborts.
    probe->choice->click();

    // A failed write shows one message that starts with a fixed sentence and carries the
    // database's error text.
    QCOMPARE(t.dialogs().messages.size(), 1);
    QVERIFY(t.dialogs().messages.first().text.startsWith(QStringLiteral("Your answer was not saved.")));
    QVERIFY(t.dialogs().messages.first().text.contains(QStringLiteral("disk is full")));
    QCOMPARE(t.dialogs().messages.first().title, QStringLiteral("Norvexa"));
    // The box shows what the database holds.
    QVERIFY(!probe->choice->isChecked());
    QCOMPARE(fixture.choices(QStringLiteral("exam1"), 1), (TestDatabase::Choices{0, 0, 0, 0}));
}

void TestShell::viewHoldsNoLockBetweenEvents()
{
    TestDatabase fixture;
    fixture.addQuestions(1, 300);  // more than one fetch's worth
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, QStringLiteral("SELECT * FROM exam1 ORDER BY ID"));
    QCOMPARE(probe->view->recordCount(), 300);

    // A writer that will not wait: it fails at once if the view still reads.
    fixture.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    // The write runs on the fixture's own connection. With busy_timeout at 0, SQLite reports busy
    // at once instead of waiting if the view still held a read open.
    QSqlQuery write(fixture.db());
    QVERIFY2(write.exec(QStringLiteral("UPDATE exam1 SET correctanswer4 = 1 WHERE ID = 300")),
             qPrintable(write.lastError().text()));
}

void TestShell::unusableDatabaseIsNamed_data()
{
    QTest::addColumn<QString>("fixtureFile");
    QTest::addColumn<QByteArray>("overwrite");  // replaces the file's bytes when not empty
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("reason");
    // Each row breaks the database in a different way: a fixture under another file name so the
    // expected file is absent, the expected file overwritten with text, a query naming a missing
    // table, and a query that leaves out a bound field.
    QTest::newRow("missing file") << QStringLiteral("elsewhere.mdb") << QByteArray()
                                  << QStringLiteral("SELECT * FROM exam1") << QStringLiteral("does not exist");
    QTest::newRow("not a database") << QStringLiteral("qeln09.mdb")
                                    << QByteArray("plain text, long enough to be read as a header by SQLite\n")
                                    << QStringLiteral("SELECT * FROM exam1") << QStringLiteral("not a database");
    QTest::newRow("missing table") << QStringLiteral("qeln09.mdb") << QByteArray()
                                   << QStringLiteral("SELECT * FROM exam4") << QStringLiteral("no such table: exam4");
    QTest::newRow("missing field") << QStringLiteral("qeln09.mdb") << QByteArray()
                                   << QStringLiteral("SELECT ID FROM exam1") << QStringLiteral("no such field: question");
}

void TestShell::unusableDatabaseIsNamed()
{
    QFETCH(QString, fixtureFile);
    QFETCH(QByteArray, overwrite);
    QFETCH(QString, source);
    QFETCH(QString, reason);
    TestDatabase fixture(fixtureFile);
    // Opening with Truncate replaces the whole file, so SQLite finds no valid database header.
    if (!overwrite.isEmpty()) {
        QFile file(fixture.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(overwrite);
    }
    TestApp t(fullEdition(), fixture.folder());
    QStringList log;
    ProbeWindow *probe = showProbe(t, log, source);

    // The window opens all the same and the program goes on.
    QVERIFY(probe->isVisible());
    QCOMPARE(t.dialogs().messages.size(), 1);
    const QString text = t.dialogs().messages.first().text;
    // The message names the expected file in quotes, the folder it was looked for in, and the
    // specific reason.
    QVERIFY(text.contains(QStringLiteral("\"qeln09.mdb\"")));
    QVERIFY(text.contains(fixture.folder()));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(t.dialogs().messages.first().title, QStringLiteral("Norvexa"));
    // For the missing-file row, reporting the failure must not create an empty database file in
    // its place.
    QVERIFY(!QFile::exists(fixture.folder() + QStringLiteral("/qeln09.mdb")) || fixtureFile == QStringLiteral("qeln09.mdb"));
    // The failed view holds no rows.
    QCOMPARE(probe->view->recordCount(), 0);
}

void TestShell::everyWindowShowsTheProgramIcon_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("Vextor") << false;
    QTest::newRow("Vextorlite") << true;
}

void TestShell::everyWindowShowsTheProgramIcon()
{
    QFETCH(bool, demo);
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    // The demo fixture gets the demo's own tables; the full edition passes an empty list.
    TestDatabase fixture(profile.databaseFile, demo ? TestDatabase::demoTables() : QStringList());
    // Enough questions for a whole exam, so the windows that read exam 1 have rows to show.
    fixture.addQuestions(1, profile.examLength);
    TestApp t(profile, fixture.folder());
    registerWindows(t.app());

    // Drawn for every size of the desktop's icon theme, so that none is scaled from another.
    const QIcon icon = programIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    // The 32-pixel resource is the reference. Each window's icon, drawn at 32 pixels and converted
    // to ARGB32 like the reference, must match it pixel for pixel.
    const QImage expected = QImage(QStringLiteral(":/vextor/icons/32.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());

    // ExamCode 1 gives the exam-related windows an exam to open.
    t->state().ExamCode = 1;
    const QStringList windows = {names::Form1,  names::frmSplash, names::Dialog, names::Form211,
                                 names::Form5,  names::Form3,     names::wrongAnswerWindow(1),
                                 names::reviewWindow(1), names::Form2C, names::Form31, names::Form32,
                                 names::Form33, names::Form34,    names::frmAbout};
    for (const QString &name : windows) {
        // Set again before each show so the exhibit viewer finds a readable image, whichever
        // window ran before it.
        t->state().ExhibitPath = QStringLiteral(":/vextor/icons/256.png");  // for the exhibit viewer
        t->windows().show(name);
        const Window *window = t->windows().instance(name);
        QVERIFY2(window && window->form(), qPrintable(name));
        const QImage shown = window->form()->windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(shown == expected, qPrintable(name));
    }
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
