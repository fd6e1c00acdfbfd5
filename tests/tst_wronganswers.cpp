/*
 * Tests the wrong-answer review window of both editions against a test database, where each exam's
 * questions carry a key and the candidate's stored choices. A window is opened the way the score
 * sheet opens it, by setting the exam code, hiding the score sheet and showing that exam's window.
 * The tests then check which questions it lists and in what order, that its boxes line up and show
 * the right data, and that nothing is written back. They also cover printing, and the way back to
 * the score sheet when the window closes or the answers cannot be read.
 */
#include "reviewfixture.h"
#include "wronganswerwindow.h"
#include "names.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace vextor;

using namespace Qt::StringLiterals;

namespace {

using Choices = TestDatabase::Choices;

// Questions of one exam, stored out of ID order: which are right, which wrong and why.
struct Question
{
    // Each entry of key and choices is 1 for an answer that is ticked, indexed 0 to 3 in the same
    // order as the window's four answer lines.
    int id;
    Choices key;
    Choices choices;
    bool wrong;
};
// Wrong means the choices differ from the key, so only IDs 2, 3 and 4 count. The window lists them
// by ascending ID, which expect(2), then Next to 3 and to 4, confirms.
const Question questions[] = {
    {4, {0, 0, 0, 1}, {0, 0, 0, 0}, true},   // left blank
    {1, {1, 0, 0, 0}, {1, 0, 0, 0}, false},  // right
    {3, {0, 0, 1, 0}, {0, 1, 1, 0}, true},   // a wrong answer ticked besides the right one
    {5, {0, 0, 0, 0}, {0, 0, 0, 0}, false},  // no answer keyed, none ticked
    {2, {1, 1, 0, 0}, {1, 0, 0, 0}, true},   // one of two right answers
};

// Only called with IDs present in the table, since the found entry is dereferenced unchecked.
const Question &question(int id)
{
    return *std::find_if(std::begin(questions), std::end(questions), [id](const Question &q) { return q.id == id; });
}

WrongAnswerWindow *openWrongAnswers(Exams &e, int exam)
{
    // As the score sheet's View Answers does.
    e.t->state().ExamCode = exam;
    // The score sheet is hidden first, so a test can tell whether closing the review brings it
    // back.
    e.windows().hide(names::Form3);
    e.windows().show(names::wrongAnswerWindow(exam));
    return e.window<WrongAnswerWindow>(names::wrongAnswerWindow(exam));
}

} // namespace

class TestWrongAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsExactlyTheWrongQuestions_data();
    void listsExactlyTheWrongQuestions();
    void noWrongAnswerOpensAnEmptyWindow_data();
    void noWrongAnswerOpensAnEmptyWindow();
    void scoreReportLeadsBackToTheScoreSheet_data();
    void scoreReportLeadsBackToTheScoreSheet();
    void printQuestionPrintsTheWindow();
    void unreadableAnswersLeadBackToTheScoreSheet();
};

void TestWrongAnswers::listsExactlyTheWrongQuestions_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rightColumn");
    // Each exam's window names its candidate's-choice boxes differently. Exam 2's run from Check3
    // down to Check1, so the names are given per row, in answer order.
    const QStringList yourChoice{u"ChkYourChoice1"_s, u"ChkYourChoice2"_s, u"ChkYourChoice3"_s, u"ChkYourChoice4"_s};
    QTest::newRow("full, exam 1") << false << 1 << "Exam #1 wrong answers" << yourChoice;
    QTest::newRow("full, exam 2") << false << 2 << "Exam #2 wrong answers"
                                  << QStringList{u"ChkYourChoice1"_s, u"Check3"_s, u"Check2"_s, u"Check1"_s};
    QTest::newRow("full, exam 3") << false << 3 << "Exam #3 wrong answers"
                                  << QStringList{u"ChkYourChoice1"_s, u"Check1"_s, u"Check2"_s, u"Check3"_s};
    // The demo has a single exam, number 1, and its own caption.
    QTest::newRow("demo") << true << 1 << "Correct Answers -Demo Exam" << yourChoice;
}

void TestWrongAnswers::listsExactlyTheWrongQuestions()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    QFETCH(QString, caption);
    QFETCH(QStringList, rightColumn);
    Exams e(demo);
    const QString exhibit = QStringLiteral("exhibits/q3.png");
    for (const Question &q : questions)
        e.db.addQuestion(exam, q.id, q.key, q.choices, q.id == 3 ? QVariant(exhibit) : QVariant());
    // The candidate's choices of another exam do not count here.
    if (!demo)
        e.db.addQuestion(exam % 3 + 1, 9, {1, 0, 0, 0}, {0, 1, 0, 0});

    // Exam % 3 + 1 maps 1 to 2, 2 to 3 and 3 to 1, so question 9 is always in a different exam's
    // table and must not raise the count above 3.
    WrongAnswerWindow *w = openWrongAnswers(e, exam);
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->form()->windowTitle(), caption);
    QCOMPARE(e.t->state().WrongAnswerCode, exam);
    QCOMPARE(w->view()->recordCount(), 3);

    const QStringList leftColumn{u"Chk1"_s, u"chk2"_s, u"ch3"_s, u"Ch4"_s};
    // Each answer's key box, answer box and box of the candidate's choice stand on one line.
    for (int n = 0; n < 4; ++n) {
        // The four answers sit in Text2 to Text5, so answer n is in Text(n + 2).
        const QRect answer = control(w, QStringLiteral("Text%1").arg(n + 2))->geometry();
        const QRect key = control(w, leftColumn[n])->geometry();
        const QRect yours = control(w, rightColumn[n])->geometry();
        QCOMPARE(key.top(), yours.top());
        // The key box must overlap its answer vertically and sit to its left, while the
        // candidate's box lies wholly to the answer's right.
        QVERIFY(key.bottom() > answer.top() && key.top() < answer.bottom());
        QVERIFY(key.left() < answer.left() && answer.right() < yours.left());
    }

    auto expect = [&](int id) {
        const Question &q = question(id);
        QCOMPARE(w->view()->field(QStringLiteral("ID")).toInt(), id);
        const QString table = QStringLiteral("exam%1").arg(exam);
        QCOMPARE(control<QPlainTextEdit>(w, controls::Text1)->toPlainText(),
                 QStringLiteral("%1 question %2").arg(table).arg(id));
        // Text3 is the second answer box, since the answers start at Text2.
        QCOMPARE(control<QPlainTextEdit>(w, controls::Text3)->toPlainText(),
                 QStringLiteral("%1 q%2 answer 2").arg(table).arg(id));
        QCOMPARE(control<QPlainTextEdit>(w, QStringLiteral("Text6"))->toPlainText(),
                 QStringLiteral("%1 q%2 explanation").arg(table).arg(id));
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(control<QCheckBox>(w, leftColumn[n])->isChecked(), q.key[n] == 1);
            QCOMPARE(control<QCheckBox>(w, rightColumn[n])->isChecked(), q.choices[n] == 1);
        }
        // Only question 3 was given an exhibit, so the picture shows for it alone.
        QCOMPARE(control(w, controls::Picture1)->isVisible(), id == 3);
    };
    expect(2);
    // Prev on the first record and Next on the last leave the window where it is, as the repeated
    // expect(2) and expect(4) check.
    w->cmdPrevQ_Click();
    expect(2);
    w->cmdNextQ_Click();
    expect(3);
    QCOMPARE(e.t->state().ExhibitPath, exhibit);
    w->cmdNextQ_Click();
    expect(4);
    w->cmdNextQ_Click();
    expect(4);
    w->cmdPrevQ_Click();
    expect(3);

    // Nothing shown is written back.
    for (const Question &q : questions) {
        // The key is read from the table whose name repeats the exam number, exam11 for exam 1.
        // Both tables must still hold what was stored.
        QCOMPARE(e.db.choices(QStringLiteral("exam%1").arg(exam), q.id), q.choices);
        QCOMPARE(e.db.choices(QStringLiteral("exam%1%1").arg(exam), q.id), q.key);
    }
    QVERIFY(e.t.dialogs().messages.isEmpty());
}

void TestWrongAnswers::noWrongAnswerOpensAnEmptyWindow_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestWrongAnswers::noWrongAnswerOpensAnEmptyWindow()
{
    QFETCH(bool, demo);
    Exams e(demo);
    // The only question is answered right, so the window has no records even though the question
    // has a picture.
    e.db.addQuestion(1, 1, {1, 0, 0, 0}, {1, 0, 0, 0}, QStringLiteral("q1.png"));

    WrongAnswerWindow *w = openWrongAnswers(e, 1);
    QVERIFY(w->isVisible());
    QCOMPARE(w->view()->recordCount(), 0);
    // Paging through no records must leave every box blank and raise no message.
    w->cmdNextQ_Click();
    w->cmdPrevQ_Click();
    QCOMPARE(control<QPlainTextEdit>(w, controls::Text1)->toPlainText(), QString());
    QVERIFY(!control<QCheckBox>(w, QStringLiteral("Chk1"))->isChecked());
    QVERIFY(!control(w, controls::Picture1)->isVisible());
    QVERIFY(e.t.dialogs().messages.isEmpty());
    control<QPushButton>(w, QStringLiteral("cmdScoreRep"))->click();
    QVERIFY(e.windows().isVisible(names::Form3));
}

void TestWrongAnswers::scoreReportLeadsBackToTheScoreSheet_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("full, Score Report") << false << false;
    QTest::newRow("full, close box") << false << true;
    QTest::newRow("demo, Score Report") << true << false;
    QTest::newRow("demo, close box") << true << true;
}

void TestWrongAnswers::scoreReportLeadsBackToTheScoreSheet()
{
    QFETCH(bool, demo);
    QFETCH(bool, closeBox);
    Exams e(demo);
    for (const Question &q : questions)
        e.db.addQuestion(1, q.id, q.key, q.choices);
    e.windows().show(names::Form3);
    WrongAnswerWindow *w = openWrongAnswers(e, 1);
    w->cmdNextQ_Click();
    QCOMPARE(w->view()->field(QStringLiteral("ID")).toInt(), 3);

    if (closeBox)
        w->form()->close();
    else
        control<QPushButton>(w, QStringLiteral("cmdScoreRep"))->click();

    QVERIFY(e.windows().isVisible(names::Form3));
    QVERIFY(!e.windows().isVisible(names::wrongAnswerWindow(1)));
    // Returning to the score sheet reloads it exactly once, whichever way the window is left.
    QCOMPARE(e.scoreSheetLoads, 1);
    // The full edition keeps the window at its question; the demo reads the answers afresh.
    QCOMPARE(e.windows().instance(names::wrongAnswerWindow(1)) == w, !demo);
    WrongAnswerWindow *again = openWrongAnswers(e, 1);
    // The full edition reopens at question 3, where it was left. The demo starts again at the
    // first wrong question, 2.
    QCOMPARE(again->view()->field(QStringLiteral("ID")).toInt(), demo ? 2 : 3);
}

void TestWrongAnswers::printQuestionPrintsTheWindow()
{
    Exams e(false);
    e.db.addQuestion(2, 1, {1, 0, 0, 0}, {0, 0, 0, 0});
    WrongAnswerWindow *w = openWrongAnswers(e, 2);

    control<QPushButton>(w, controls::cmdPrintQ)->click();
    // The printer stub records each printed window by its title.
    QCOMPARE(e.t.printer().printed, QStringList{u"Exam #2 wrong answers"_s});
    QVERIFY(e.t.dialogs().messages.isEmpty());

    e.t.printer().failure = QStringLiteral("No printers are installed.");
    control<QPushButton>(w, controls::cmdPrintQ)->click();
    // A print failure shows exactly one message, carrying the printer's text, and leaves the
    // window open.
    QCOMPARE(e.t.dialogs().messages.size(), 1);
    QVERIFY(e.t.dialogs().messages.first().text.contains(QStringLiteral("No printers are installed.")));
    QVERIFY(w->isVisible());
}

void TestWrongAnswers::unreadableAnswersLeadBackToTheScoreSheet()
{
    Exams e(false);
    // Dropping exam 2's key table makes its answers unreadable.
    e.db.exec(QStringLiteral("DROP TABLE exam22"));
    e.windows().show(names::Form3);

    openWrongAnswers(e, 2);
    QVERIFY(e.windows().isVisible(names::Form3));
    QVERIFY(!e.windows().isVisible(names::wrongAnswerWindow(2)));
    QCOMPARE(e.t.dialogs().messages.size(), 1);
    // The message must name the database file that could not be read.
    QVERIFY(e.t.dialogs().messages.first().text.contains(QStringLiteral("qeln09.mdb")));
}

QTEST_MAIN(TestWrongAnswers)
#include "tst_wronganswers.moc"
