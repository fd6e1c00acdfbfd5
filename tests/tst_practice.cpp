// The practice window through its controls, keys and accessible actions: the Practice
// menu, the set-up with its reasons, questions of two to six answers, Check and its
// feedback, the flag and the navigator, the review before Finish, the clock, the exhibit,
// an interrupted session continued, the exam date, a file that cannot be written, and a
// candidate's whole road from a failed exam to a blueprint mock exam in the history.

#include "examdriver.h"
#include "access.h"
#include "historywindow.h"
#include "mainwindow.h"
#include "practicefixture.h"
#include "practicewindow.h"
#include "scoresheet.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "cards.h"
#include "clock.h"
#include "fsrs.h"
#include "names.h"
#include "schema.h"
#include "tables.h"

using namespace vextor;
using practice::Source;

namespace {

const QString frmPractice = names::frmPractice;

// A bank of every exam of the edition, key the first answer, each question on an objective
// of a blueprint of two domains (exam questions 1-23: 1.1, 24-46: 1.2, the rest 2.1), and a
// practice pool of questions of two to six answers on 2.1 (practicefixture.h).
struct PracticeRun : ExamRun
{
    explicit PracticeRun(bool demo = false, int poolQuestions = 10)
        : ExamRun(demo)
    {
        QString error;
        // The demo's file as the builder writes it: its one exam and the tables beyond.
        if (demo) {
            QFile schema(QStringLiteral(VEXTOR_SCHEMA_FILE));
            QVERIFY(schema.open(QIODevice::ReadOnly));
            QVERIFY2(store::applySchema(db.db(), QString::fromUtf8(schema.readAll()),
                                        {store::BlueprintTable, store::ObjectiveTable, store::PracticeTable}, &error),
                     qPrintable(error));
        }
        addPracticeBlueprint(db);
        for (int exam : profile.examsOffered) {
            addObjectives(db, exam, 1, 23, {QStringLiteral("1.1")});
            addObjectives(db, exam, 24, 23, {QStringLiteral("1.2")});
            addObjectives(db, exam, 47, 23, {QStringLiteral("2.1")});
        }
        addPoolQuestions(db, 1001, poolQuestions, {QStringLiteral("2.1")});
    }

    Form1 *form1() { return windows().find<Form1>(names::Form1); }
    PracticeWindow *window() { return windows().find<PracticeWindow>(frmPractice); }
    practice::Session &session() { return *window()->session(); }
    void menu(const char *item) { form1()->item(QString::fromLatin1(item))->trigger(); }
    template<class T = QWidget>
    T *c(const char *name) { return control<T>(frmPractice, name); }
    QString label(const char *name) { return c<QLabel>(name)->text(); }
    ChoiceBox *answerBox(int n) { return c<ChoiceBox>(QStringLiteral("chkAnswer%1").arg(n).toLatin1()); }

    // The set-up of `item` with its controls set by `adjust`, started: false, with the
    // reason said, when no question came on screen.
    bool start(const char *item, const std::function<void()> &adjust = {})
    {
        menu(item);
        if (!visible(frmPractice))
            return false;
        if (adjust)
            adjust();
        click(frmPractice, "cmdStart");
        if (window()->page() == PracticeWindow::Page::Question)
            return true;
        qWarning("not started: %s", qPrintable(label("lblReason")));
        return false;
    }
    // Custom practice of every question of objective `objective`.
    bool startObjective(const QString &objective, int count = 20)
    {
        return start("mnuPracticeCustom", [&] {
            auto *tree = c<QTreeWidget>("treObjectives");
            for (int d = 0; d < tree->topLevelItemCount(); ++d) {
                for (int o = 0; o < tree->topLevelItem(d)->childCount(); ++o) {
                    QTreeWidgetItem *item = tree->topLevelItem(d)->child(o);
                    if (item->data(0, Qt::UserRole).toString() == objective)
                        item->setCheckState(0, Qt::Checked);
                }
            }
            c<QSpinBox>("spnCount")->setValue(count);
        });
    }
    // Ticks the shown answers whose number is in `bits` (bit n - 1 for answer n).
    void tick(int bits)
    {
        for (int n = 1; n <= MaxAnswers; ++n) {
            if (bits & answerBit(n))
                answerBox(n)->click();
        }
    }
    // The shown answers that are the key of the question on screen, or one that is not.
    int key() { return session().shownKey(session().position()); }
    int wrongAnswer() { return key() & 1 ? 2 : 1; }
    // Keys as the candidate types them, to the window in front.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(window()->form());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window()->form(), key, modifiers);
    }
    int reviews() { return db.count(store::ReviewTable); }
};

void doAccessible(QWidget *widget, const QString &action)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface && iface->actionInterface());
    iface->actionInterface()->doAction(action);
}

} // namespace

class TestPractice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void practiceMenu_data();
    void practiceMenu();
    void setupSaysWhyStartIsDisabled();
    void questionShowsItsAnswers();
    void checkGivesFeedbackAndLocks();
    void everyInputPathIsKept_data();
    void everyInputPathIsKept();
    void navigatorAndReview();
    void timedSession();
    void exhibitComesBackHere_data();
    void exhibitComesBackHere();
    void closingKeepsTheSession();
    void examDate_data();
    void examDate();
    void fileThatCannotBeWritten();
    void fromAFailedExamToABlueprintMock();
};

void TestPractice::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestPractice::practiceMenu_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full edition") << false;
    QTest::newRow("demo edition") << true;
}

void TestPractice::practiceMenu()
{
    QFETCH(bool, demo);
    PracticeRun run(demo);
    auto *bar = run.form1()->form()->findChild<QMenuBar *>();
    QStringList titles;
    for (QAction *menu : bar->actions())
        titles << menu->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("&Exam"), QStringLiteral("&Review"), QStringLiteral("Pr&actice"),
                                  QStringLiteral("&Progress"), QStringLiteral("&Help")}));
    auto *practice = run.form1()->form()->findChild<QMenu *>(QStringLiteral("mnuPractice"));
    QStringList items;
    for (QAction *item : practice->actions()) {
        if (!item->isSeparator()) {
            items << item->text();
            QVERIFY(item->isEnabled());
        }
    }
    QCOMPARE(items, (QStringList{QStringLiteral("&Due for Review"), QStringLiteral("&Weakest Objectives"),
                                 QStringLiteral("&Custom Practice..."), QStringLiteral("&Flagged Questions"),
                                 QStringLiteral("&Blueprint Mock Exam"), QStringLiteral("Exam Da&te...")}));

    // Each of the first five opens the set-up with its source chosen, over the main window.
    const struct
    {
        const char *item;
        const char *option;
    } choices[] = {{"mnuPracticeDue", "optDue"},         {"mnuPracticeWeakest", "optWeakest"},
                   {"mnuPracticeCustom", "optCustom"},   {"mnuPracticeFlagged", "optFlagged"},
                   {"mnuPracticeMock", "optMock"}};
    for (const auto &choice : choices) {
        run.menu(choice.item);
        QVERIFY(run.visible(frmPractice));
        QVERIFY(run.visible(names::Form1));
        QCOMPARE(run.window()->page(), PracticeWindow::Page::Setup);
        QVERIFY2(run.c<QRadioButton>(choice.option)->isChecked(), choice.option);
        // Only the mock asks for a name for the history, and it fixes its own conditions.
        const bool mock = QByteArray(choice.option) == "optMock";
        QCOMPARE(run.c<QLineEdit>("txtCandidate")->isVisible(), mock);
        QCOMPARE(run.c<QComboBox>("cboFeedback")->isEnabled(), !mock);
    }
    run.click(frmPractice, "cmdClose");
    QVERIFY(!run.loaded(frmPractice));
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestPractice::setupSaysWhyStartIsDisabled()
{
    PracticeRun run(false, 3);
    auto *start = run.c<QPushButton>("cmdStart");
    run.menu("mnuPracticeDue");
    start = run.c<QPushButton>("cmdStart");
    // Nothing is due in a new file: the reason is said beside Start, and the weakest
    // objectives are offered instead.
    QVERIFY(!start->isEnabled());
    QVERIFY(run.label("lblReason").startsWith(QStringLiteral("No question is due for review.")));
    QCOMPARE(start->accessibleDescription(), run.label("lblReason"));
    QVERIFY(run.c<QPushButton>("cmdWeakestInstead")->isVisible());
    run.click(frmPractice, "cmdWeakestInstead");
    QVERIFY(run.c<QRadioButton>("optWeakest")->isChecked());
    QVERIFY(!run.c<QPushButton>("cmdWeakestInstead")->isVisible());

    // Chosen objectives: none ticked holds nothing; a whole domain does.
    run.c<QRadioButton>("optCustom")->click();
    QVERIFY(!start->isEnabled());
    QVERIFY(!run.label("lblReason").isEmpty());
    auto *tree = run.c<QTreeWidget>("treObjectives");
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Domain 2 (72 questions)"));
    tree->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QVERIFY(start->isEnabled());
    QVERIFY(run.label("lblReason").isEmpty());

    // More asked than the choice holds: all of them, and it says so.
    run.c<QSpinBox>("spnCount")->setValue(500);
    QVERIFY(start->isEnabled());
    QVERIFY2(run.label("lblReason").contains(QStringLiteral("72")), qPrintable(run.label("lblReason")));
    run.click(frmPractice, "cmdStart");
    QCOMPARE(run.session().count(), 72);
    QCOMPARE(run.label("lblPosition"), QStringLiteral("Question 1 of 72"));
}

void TestPractice::questionShowsItsAnswers()
{
    PracticeRun run(false, 5);
    run.db.exec(QStringLiteral("UPDATE practice SET question = '<b>Which</b> of these? &amp;' WHERE ID = 1005"));
    QVERIFY(run.start("mnuPracticeCustom", [&] {
        run.c<QTreeWidget>("treObjectives")->topLevelItem(1)->setCheckState(0, Qt::Checked);
        run.c<QSpinBox>("spnCount")->setValue(500);
        run.c<QCheckBox>("chkShuffle")->setChecked(false);
    }));
    // Every pool question: as many answers as it has, each named for a screen reader by
    // its text, texts as they are.
    int seen = 0;
    for (int k = 1; k <= run.session().count(); ++k) {
        run.window()->goTo(k);
        const PracticeQuestion &question = run.session().question(k);
        if (question.ref.exam != store::PoolExam)
            continue;
        ++seen;
        QCOMPARE(run.label("lblPosition"), QStringLiteral("Question %1 of %2").arg(k).arg(run.session().count()));
        QCOMPARE(run.c<QLabel>("lblPosition")->accessibleName(), run.label("lblPosition"));
        QCOMPARE(run.c<QPlainTextEdit>("txtQuestion")->toPlainText(), question.text);
        for (int n = 1; n <= MaxAnswers; ++n) {
            QCOMPARE(run.answerBox(n)->isVisible(), n <= question.answers.size());
            if (n <= question.answers.size()) {
                QCOMPARE(run.answerBox(n)->accessibleName(), QStringLiteral("Answer %1: ").arg(n) + question.answers.at(n - 1));
                QCOMPARE(run.c<QLabel>(QStringLiteral("lblAnswer%1").arg(n).toLatin1())->textFormat(), Qt::PlainText);
            }
        }
        // The digits tick the answers the question has and no other; a click on an
        // answer's text ticks it too.
        const int answers = int(question.answers.size());
        run.key(Qt::Key(Qt::Key_0 + answers));
        QVERIFY(run.answerBox(answers)->isChecked());
        if (answers < MaxAnswers) {
            run.key(Qt::Key(Qt::Key_0 + answers + 1));
            QVERIFY(!run.answerBox(answers + 1)->isChecked());
        }
        QTest::mouseClick(run.c<QLabel>("lblAnswer1"), Qt::LeftButton);
        QVERIFY(run.answerBox(1)->isChecked());
        QCOMPARE(run.session().shownTicks(k), answerBit(1) | answerBit(answers));
        QVERIFY(run.c<QPushButton>("cmdCheck")->isEnabled());
    }
    QCOMPARE(seen, 5);
    QCOMPARE(run.c<QLabel>("lblObjective")->text(), QStringLiteral("Objective 2.1 Switching"));
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestPractice::checkGivesFeedbackAndLocks()
{
    PracticeRun run;
    QVERIFY(run.startObjective(QStringLiteral("1.1"), 3));
    QSignalSpy said(run.window()->announcer(), &Announcer::announced);
    const QDate today = practice::practiceDay(run.t().now);

    // Enter with nothing ticked checks nothing and says what to do.
    run.answerBox(1)->setFocus();
    run.key(Qt::Key_Return);
    QVERIFY(!run.session().isChecked(1));
    QCOMPARE(said.takeLast().at(0).toString(), QStringLiteral("Tick an answer, then Check."));

    // A wrong answer, checked with Enter on its box: said, shown with the key marked and
    // the explanation, and locked against every way of changing it.
    const int key = run.key();
    const int wrong = run.wrongAnswer();
    run.tick(answerBit(wrong));
    run.answerBox(wrong)->setFocus();
    run.key(Qt::Key_Return);
    QVERIFY(run.session().isChecked(1));
    QVERIFY(run.answerBox(wrong)->isChecked());
    const QString feedback = run.session().feedbackText(1);
    QVERIFY2(feedback.startsWith(QStringLiteral("Wrong. The answer is ")), qPrintable(feedback));
    QCOMPARE(run.label("lblFeedback"), feedback);
    QCOMPARE(said.takeLast().at(0).toString(), feedback);
    QCOMPARE(run.c<QPlainTextEdit>("txtExplanation")->toPlainText(), run.session().question(1).explanation);
    for (int n = 1; n <= 4; ++n) {
        QVERIFY(run.answerBox(n)->isReadOnly());
        QCOMPARE(run.label(QStringLiteral("lblMark%1").arg(n).toLatin1()),
                 key & answerBit(n) ? QStringLiteral("The answer") : n == wrong ? QStringLiteral("Wrong") : QString());
    }
    run.answerBox(wrong)->click();
    doAccessible(run.answerBox(wrong), QAccessibleActionInterface::toggleAction());
    run.key(Qt::Key(Qt::Key_0 + wrong));
    QVERIFY(run.answerBox(wrong)->isChecked());
    QCOMPARE(run.session().shownTicks(1), answerBit(wrong));
    QVERIFY(!run.c<QCheckBox>("chkUnsure")->isEnabled());

    // One review, written at once; the card is due again after today.
    QCOMPARE(run.reviews(), 1);
    QVERIFY(run.db.scalar(QStringLiteral("SELECT min(due) FROM tblCard")).toDate() > today);

    // Enter again moves on; a right answer is said as such.
    run.key(Qt::Key_Return);
    QCOMPARE(run.session().position(), 2);
    run.tick(run.key());
    run.click(frmPractice, "cmdCheck");
    QCOMPARE(said.takeLast().at(0).toString(), QStringLiteral("Right."));
    QCOMPARE(run.reviews(), 2);
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestPractice::everyInputPathIsKept_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"mouse", "Space", "digit", "accessible toggle", "click on the text"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void TestPractice::everyInputPathIsKept()
{
    QFETCH(QString, way);
    PracticeRun run;
    QVERIFY(run.startObjective(QStringLiteral("1.2"), 5));
    run.click(frmPractice, "cmdNext");
    ChoiceBox *box = run.answerBox(3);
    if (way == QLatin1String("mouse")) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    } else if (way == QLatin1String("Space")) {
        box->setFocus();
        run.key(Qt::Key_Space);
    } else if (way == QLatin1String("digit")) {
        run.c<QPlainTextEdit>("txtQuestion")->setFocus();
        run.key(Qt::Key_3);
    } else if (way == QLatin1String("accessible toggle")) {
        doAccessible(box, QAccessibleActionInterface::toggleAction());
    } else {
        QTest::mouseClick(run.c<QLabel>("lblAnswer3"), Qt::LeftButton);
    }
    QVERIFY(box->isChecked());
    const QList<QuestionRef> asked = [&] {
        QList<QuestionRef> refs;
        for (int k = 1; k <= run.session().count(); ++k)
            refs << run.session().question(k).ref;
        return refs;
    }();
    const QStringList shown = run.session().shownAnswers(2);

    // Killed at once: the next Practice choice offers the session, and Yes brings it back
    // where it stood, the tick with it, in the same order.
    run.restart();
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.menu("mnuPracticeDue");
    QCOMPARE(run.t().dialogs().texts(),
             QStringList{QStringLiteral("A practice session was interrupted after 1 of 5 questions. Continue it?")});
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Question);
    QCOMPARE(run.session().position(), 2);
    QCOMPARE(run.session().shownAnswers(2), shown);
    for (int k = 1; k <= asked.size(); ++k)
        QCOMPARE(run.session().question(k).ref, asked.at(k - 1));
    QVERIFY(run.answerBox(3)->isChecked());
    QVERIFY(!run.answerBox(1)->isChecked());
    // Practice wrote nothing the mock exams own.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT count(*) FROM exam1 WHERE correctanswer1 + correctanswer2 +"
                                          " correctanswer3 + correctanswer4 > 0")).toInt(), 0);
    QCOMPARE(run.db.count(store::RandomTable), 0);
}

void TestPractice::navigatorAndReview()
{
    PracticeRun run;
    QVERIFY(run.startObjective(QStringLiteral("1.1"), 12));
    // Question 1 right, 2 wrong, 3 answered but not checked and flagged, 5 flagged.
    run.tick(run.key());
    run.click(frmPractice, "cmdCheck");
    run.click(frmPractice, "cmdNext");
    run.tick(answerBit(run.wrongAnswer()));
    run.click(frmPractice, "cmdCheck");
    run.click(frmPractice, "cmdNext");
    run.tick(answerBit(1));
    run.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(run.c<QCheckBox>("chkFlag")->isChecked());
    QVERIFY(run.session().isFlagged(3));
    run.window()->goTo(5);
    run.c<QCheckBox>("chkFlag")->click();

    // F6 opens the navigator on the question on screen; each cell says how it stands.
    run.key(Qt::Key_F6);
    auto *grid = run.c<QTableWidget>("tblNavigator");
    QVERIFY(grid->isVisible());
    QCOMPARE(grid->accessibleName(), QStringLiteral("Navigator"));
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->columnCount(), 10);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->currentRow() * 10 + grid->currentColumn() + 1, 5);
    auto cell = [grid](int k) { return grid->item((k - 1) / 10, (k - 1) % 10); };
    QCOMPARE(cell(1)->text(), QStringLiteral("1\nright"));
    QCOMPARE(cell(2)->text(), QStringLiteral("2\nwrong"));
    QCOMPARE(cell(3)->text(), QStringLiteral("3\nanswered\nflagged"));
    QCOMPARE(cell(4)->text(), QStringLiteral("4"));
    QCOMPARE(cell(5)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Question 5, unanswered, flagged, on screen"));
    QVERIFY(cell(1)->background() != cell(2)->background());

    // Arrow keys move in it, Enter goes there and closes it; Escape closes it too.
    run.key(Qt::Key_Down);
    run.key(Qt::Key_Left);
    run.key(Qt::Key_Return);
    QCOMPARE(run.session().position(), 14 - 10);
    QVERIFY(!grid->isVisible());
    QCOMPARE(QApplication::focusWidget(), run.answerBox(1));
    run.click(frmPractice, "cmdNavigator");
    QVERIFY(grid->isVisible());
    run.key(Qt::Key_Escape);
    QVERIFY(!grid->isVisible());

    // Finish first lists the unanswered and the flagged; Enter on one goes to it.
    run.click(frmPractice, "cmdFinish");
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Review);
    auto *unanswered = run.c<QListWidget>("lstUnanswered");
    auto *flagged = run.c<QListWidget>("lstFlagged");
    QCOMPARE(unanswered->count(), 9);
    QCOMPARE(unanswered->item(0)->text(), QStringLiteral("Question 4"));
    QCOMPARE(flagged->count(), 2);
    QCOMPARE(flagged->item(1)->text(), QStringLiteral("Question 5"));
    QCOMPARE(run.label("lblReview"), QStringLiteral("3 of 12 questions answered. Unanswered: 9. Flagged: 2."));
    flagged->setCurrentRow(1);
    flagged->setFocus();
    run.key(Qt::Key_Return);
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Question);
    QCOMPARE(run.session().position(), 5);
    run.click(frmPractice, "cmdFinish");
    run.click(frmPractice, "cmdEnd");
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Summary);
    // Questions 1 and 3 right (3's tick is the key), the rest missed or unanswered.
    const practice::Summary &summary = run.session().summary();
    QCOMPARE(run.label("lblScore"), QStringLiteral("%1 of 12 questions right: %2 %.").arg(summary.right).arg(summary.percent));
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT count(*) FROM tblFlag")).toInt(), 2);
    // One review per answered question: the two checked, and 3 graded at Finish.
    QCOMPARE(run.reviews(), 3);
    QCOMPARE(run.c<QTableWidget>("tblByObjective")->item(0, 0)->text(), QStringLiteral("1.1"));
    QVERIFY(run.c<QPlainTextEdit>("txtMissed")->toPlainText().contains(run.session().question(2).explanation));
}

void TestPractice::timedSession()
{
    PracticeRun run;
    QVERIFY(run.startObjective(QStringLiteral("2.1"), 4));
    QVERIFY(!run.c<QLabel>("lblClock")->isVisible());
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.window()->closeBox();

    run.t().dialogs().answers = {QMessageBox::No};
    QVERIFY(run.start("mnuPracticeCustom", [&] {
        run.c<QTreeWidget>("treObjectives")->topLevelItem(1)->setCheckState(0, Qt::Checked);
        run.c<QSpinBox>("spnCount")->setValue(4);
        run.c<QComboBox>("cboTiming")->setCurrentIndex(int(practice::Timing::DoublePace));
    }));
    auto *clock = run.c<QLabel>("lblClock");
    const qint64 allowed = run.session().secondsAllowed();
    QVERIFY(allowed > 0);
    QVERIFY(clock->isVisible());
    QCOMPARE(clock->text(), FormatClock(allowed));
    QCOMPARE(clock->accessibleName(), QStringLiteral("Time left"));

    QSignalSpy said(run.window()->announcer(), &Announcer::announced);
    // Where the session stands is written every 15 s: a kill loses no more of its time.
    auto stored = [&run] { return run.db.scalar(QStringLiteral("SELECT seconds_used FROM tblPracticeSession")).toInt(); };
    run.t().now = run.t().now.addSecs(14);
    run.window()->Timer1_Timer();
    QCOMPARE(stored(), 0);
    run.t().now = run.t().now.addSecs(86);
    run.window()->Timer1_Timer();
    QCOMPARE(clock->text(), FormatClock(allowed - 100));
    QCOMPARE(stored(), 100);
    run.key(Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(said.takeLast().at(0).toString(), QStringLiteral("Time left: ") + a11y::spokenDuration(allowed - 100));
    run.tick(run.key());

    // Time up ends the session: the answer given is graded, the summary shows.
    run.t().now = run.t().now.addSecs(allowed);
    run.window()->Timer1_Timer();
    QCOMPARE(said.takeLast().at(0).toString(), QStringLiteral("Time is up. The practice session has ended."));
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Summary);
    QCOMPARE(run.session().summary().right, 1);
    QCOMPARE(run.reviews(), 1);
}

void TestPractice::exhibitComesBackHere_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full edition") << false;
    QTest::newRow("demo edition") << true;
}

void TestPractice::exhibitComesBackHere()
{
    QFETCH(bool, demo);
    PracticeRun run(demo, 0);
    run.giveEveryQuestionAnExhibit();
    run.db.exec(QStringLiteral("UPDATE exam11 SET diagram1 = NULL WHERE ID = 2"));
    // An exam in progress names its window in ExamCode; the viewer still returns here.
    run.startExam(1);
    run.menu("mnuPracticeDue");
    run.click(frmPractice, "cmdClose");
    QVERIFY(run.startObjective(QStringLiteral("1.1"), 23));
    for (int k = 1; k <= 2; ++k) {
        run.window()->goTo(k);
        const bool has = run.session().question(k).ref.id != 2;
        QCOMPARE(run.c<QPushButton>("cmdExhibit")->isVisible(), has);
        if (!has)
            continue;
        run.click(frmPractice, "cmdExhibit");
        QVERIFY(run.visible(names::Form2C));
        QCOMPARE(run.visible(frmPractice), demo);
        run.click(names::Form2C, "Command1");
        QVERIFY(run.visible(frmPractice));
        QVERIFY(!run.visible(names::Form2C));
        QCOMPARE(run.session().position(), k);
    }
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestPractice::closingKeepsTheSession()
{
    PracticeRun run;
    QVERIFY(run.startObjective(QStringLiteral("1.1"), 6));
    run.tick(run.key());
    run.click(frmPractice, "cmdCheck");
    run.click(frmPractice, "cmdNext");
    run.tick(answerBit(1) | answerBit(2));

    // The close box asks; No stays, Yes keeps the session for the next choice.
    run.t().dialogs().answers = {QMessageBox::No};
    run.window()->form()->close();
    QVERIFY(run.visible(frmPractice));
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.window()->form()->close();
    QVERIFY(!run.loaded(frmPractice));
    QVERIFY(run.visible(names::Form1));

    run.t().dialogs().messages.clear();
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.menu("mnuPracticeFlagged");
    QCOMPARE(run.t().dialogs().texts(),
             QStringList{QStringLiteral("A practice session was interrupted after 2 of 6 questions. Continue it?")});
    QCOMPARE(run.session().position(), 2);
    QCOMPARE(run.session().shownTicks(2), answerBit(1) | answerBit(2));
    QVERIFY(run.session().isChecked(1));

    // A choice while it runs only brings it to the front.
    run.menu("mnuPracticeMock");
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Question);

    // No drops it: the set-up opens with the choice.
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.window()->closeBox();
    run.t().dialogs().messages.clear();
    run.t().dialogs().answers = {QMessageBox::No};
    run.menu("mnuPracticeFlagged");
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Setup);
    QVERIFY(run.c<QRadioButton>("optFlagged")->isChecked());
    practice::Interrupted left;
    QVERIFY(!practice::Session::findInterrupted(run.db.location(), &left).isError());
    QVERIFY(!left.found);
    QCOMPARE(run.reviews(), 1);
}

void TestPractice::examDate_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("said");
    using List = QList<QMessageBox::StandardButton>;
    QTest::newRow("set") << "" << "2027-02-01" << List{} << "2027-02-01" << "";
    QTest::newRow("in the past") << "" << "2026-12-01" << List{} << "" << "past";
    QTest::newRow("not a date") << "2027-02-01" << "next friday" << List{} << "2027-02-01" << "not a date";
    QTest::newRow("cancel keeps it") << "2027-02-01" << "" << List{QMessageBox::No} << "2027-02-01" << "Clear the exam date";
    QTest::newRow("cleared") << "2027-02-01" << "" << List{QMessageBox::Yes} << "" << "Clear the exam date";
    QTest::newRow("nothing to clear") << "" << "" << List{} << "" << "";
}

void TestPractice::examDate()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QString, after);
    QFETCH(QString, said);
    PracticeRun run;
    const QDate today = practice::practiceDay(run.t().now);
    QString refusal;
    if (!before.isEmpty())
        QVERIFY(!practice::setExamDate(run.db.location(), before, today, &refusal).isError());
    run.t().dialogs().promptAnswers = {typed.isEmpty() ? QString() : typed};
    run.t().dialogs().answers = answers;
    run.menu("mnuPracticeExamDate");
    QCOMPARE(run.t().dialogs().prompts.size(), 1);
    QCOMPARE(run.t().dialogs().prompts.at(0).title, QStringLiteral("Exam Date"));
    QCOMPARE(run.t().dialogs().prompts.at(0).defaultText, before);
    practice::Settings settings;
    QVERIFY(!practice::readSettings(run.db.location(), &settings).isError());
    QCOMPARE(settings.examDate.isValid() ? settings.examDate.toString(Qt::ISODate) : QString(), after);
    const QStringList texts = run.t().dialogs().texts();
    QCOMPARE(texts.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(texts.at(0).contains(said), qPrintable(texts.at(0)));

    // The set-up page shows it.
    run.menu("mnuPracticeDue");
    QCOMPARE(run.label("lblSchedule").contains(QStringLiteral("No exam date set.")), after.isEmpty());
}

void TestPractice::fileThatCannotBeWritten()
{
    PracticeRun run;
    // Readers only: SQLite refuses to write a file whose write version is above 2.
    run.db.db().close();
    {
        QFile file(run.db.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(18);
        file.write(QByteArray(1, 3));
    }
    QVERIFY(run.startObjective(QStringLiteral("1.1"), 3));
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QVERIFY2(run.t().dialogs().texts().at(0).contains(QStringLiteral("You can practise, but your answers")),
             qPrintable(run.t().dialogs().texts().join(QLatin1Char('\n'))));
    run.tick(run.key());
    run.click(frmPractice, "cmdCheck");
    QCOMPARE(run.label("lblFeedback"), QStringLiteral("Right."));
    run.click(frmPractice, "cmdFinish");
    run.click(frmPractice, "cmdEnd");
    QVERIFY(run.label("lblDue").startsWith(QStringLiteral("The file could not be written")));
    QCOMPARE(run.t().dialogs().messages.size(), 1);
}

// A candidate fails exam 1, drills the weakest objectives with feedback at once, flags two,
// finds the missed ones due for review on the days the scheduler names, and takes a
// blueprint mock exam that lands in the history.
void TestPractice::fromAFailedExamToABlueprintMock()
{
    PracticeRun run;
    const QDateTime examDay(QDate(2026, 12, 12), QTime(9, 0), Qt::UTC);
    run.t().now = examDay;
    // Exam 1: 1.1 and 1.2 wrong, 2.1 right: 23 of 69, not passed.
    run.startExam(1);
    for (int i = 0; i < run.profile.examLength; ++i) {
        run.answer(run.currentId() <= 46 ? TestDatabase::Choices{0, 1, 0, 0} : TestDatabase::Choices{1, 0, 0, 0});
        run.click(names::Form211, "CmdNextQ");
    }
    run.click(names::Form211, "cmdEndExam");
    QVERIFY(run.windows().find<Form3>(names::Form3)->score() < run.profile.passScore);
    run.click(names::Form3, "CmdExit");

    // The next day: Weakest Objectives, the two failed ones.
    const QDate drillDay = examDay.date().addDays(1);
    run.t().now = QDateTime(drillDay, QTime(18, 0), Qt::UTC);
    QVERIFY(run.start("mnuPracticeWeakest", [&] {
        run.c<QSpinBox>("spnWeakest")->setValue(2);
        QCOMPARE(run.label("lblWeakest"), QStringLiteral("now 1.1 Models; 1.2 Ports"));
    }));
    QCOMPARE(run.session().count(), 20);
    QSet<QuestionRef> missed;
    QList<QuestionRef> flagged;
    for (int k = 1; k <= 20; ++k) {
        const PracticeQuestion &question = run.session().question(k);
        QVERIFY(question.objective == QLatin1String("1.1") || question.objective == QLatin1String("1.2"));
        if (k % 4 == 0) {
            run.tick(answerBit(run.wrongAnswer()));
            missed << question.ref;
        } else {
            run.tick(run.key());
        }
        run.key(Qt::Key_Return);  // Check
        QVERIFY(run.session().isChecked(k));
        if (k == 3 || k == 8) {
            run.key(Qt::Key_F, Qt::ControlModifier);
            flagged << question.ref;
        }
        run.key(Qt::Key_Return);  // on to the next question; at the last, to the review
    }
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Review);
    QCOMPARE(run.c<QListWidget>("lstFlagged")->count(), 2);
    run.click(frmPractice, "cmdEnd");
    const practice::Summary &summary = run.session().summary();
    QCOMPARE(summary.right, 15);
    QCOMPARE(run.label("lblScore"), QStringLiteral("15 of 20 questions right: 75 %."));
    QCOMPARE(summary.missed.size(), 5);

    // Each missed question failed twice, in the exam and in the drill: the day FSRS names.
    const fsrs::Scheduler scheduler;
    fsrs::Card card = scheduler.review(fsrs::Card(), examDay.date(), fsrs::Grade::Again);
    card = scheduler.review(card, drillDay, fsrs::Grade::Again);
    const QDate due = card.due;
    QVERIFY(due > drillDay);
    const QString missedText = run.c<QPlainTextEdit>("txtMissed")->toPlainText();
    for (const practice::MissedQuestion &miss : summary.missed) {
        QVERIFY(missed.contains(miss.question.ref));
        QCOMPARE(miss.due, due);
    }
    QCOMPARE(missedText.count(QStringLiteral("Due again on %1.").arg(QLocale().toString(due, QLocale::LongFormat))), 5);
    run.click(frmPractice, "cmdCloseSummary");

    // Due for Review on that day holds them (with the exam's other misses due by then).
    run.t().now = QDateTime(due, QTime(8, 0), Qt::UTC);
    QVERIFY(run.start("mnuPracticeDue", [&] { run.c<QSpinBox>("spnCount")->setValue(999); }));
    QSet<QuestionRef> dueNow;
    for (int k = 1; k <= run.session().count(); ++k)
        dueNow << run.session().question(k).ref;
    QVERIFY(dueNow.contains(missed));
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.window()->closeBox();

    // Flagged Questions: the two flagged.
    run.t().dialogs().answers = {QMessageBox::No};
    QVERIFY(run.start("mnuPracticeFlagged"));
    QCOMPARE(run.session().count(), 2);
    QCOMPARE((QList<QuestionRef>{run.session().question(1).ref, run.session().question(2).ref}), flagged);
    QVERIFY(run.c<QCheckBox>("chkFlag")->isChecked());
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.window()->closeBox();

    // The blueprint mock: the edition's length from the whole pool, at the exam's pace,
    // feedback at the end; it lands in the history beside the exams.
    run.t().dialogs().answers = {QMessageBox::No};
    QVERIFY(run.start("mnuPracticeMock", [&] { run.c<QLineEdit>("txtCandidate")->setText(QStringLiteral("Ann Lee")); }));
    QCOMPARE(run.session().count(), run.profile.examLength);
    QVERIFY(!run.c<QPushButton>("cmdCheck")->isVisible());
    QVERIFY(run.c<QLabel>("lblClock")->isVisible());
    for (int k = 1; k <= run.session().count(); ++k) {
        run.tick(run.key());
        run.key(Qt::Key_Return);
    }
    QCOMPARE(run.window()->page(), PracticeWindow::Page::Review);
    run.click(frmPractice, "cmdEnd");
    QVERIFY(run.label("lblScore").startsWith(QStringLiteral("Blueprint mock exam: 1000/1000, pass mark 690/1000: Passed.")));
    run.t().dialogs().messages.clear();

    run.menu("mnuProgressHistory");
    auto *list = run.control<QTableView>(names::frmHistory, "tblAttempts");
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Ann Lee"));
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("Blueprint mock"));
    QCOMPARE(list->model()->index(0, 3).data().toString(), QStringLiteral("1000/1000"));
    QCOMPARE(list->model()->index(1, 2).data().toString(), QStringLiteral("Exam #1"));
    QVERIFY2(run.t().dialogs().messages.isEmpty(), qPrintable(run.t().dialogs().texts().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
