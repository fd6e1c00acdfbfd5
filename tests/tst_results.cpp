/*
 * Score-sheet tests: the Form3 window is checked for its score, labels, date, layout and buttons.
 * It must report a missing key table without inventing a score, and keep its values when hidden
 * and shown again. Printing goes through the test printer, and Exit or the close box clears the
 * exam's choices and state and returns to the main window. Some cases set the shared state
 * directly before showing the sheet, others run a real exam through ExamRun. Each case then checks
 * the database choices, the state fields and the recorded dialogs.
 */
#include "examdriver.h"
#include "scoresheet.h"
#include "names.h"

#include <QLocale>
#include <QPushButton>

using namespace vextor;

using Choices = TestDatabase::Choices;

namespace {

// Exam `exam` with `wrong` questions answered wrongly (the first IDs), the rest right.
void answerWrongly(TestDatabase &db, int exam, int wrong)
{
    // Ticks the first box in table exam`exam` for every ID above `wrong`. With wrong = 5, IDs 1 to
    // 5 keep their existing choices and count wrong. With wrong = 0 every question is ticked.
    db.exec(QStringLiteral("UPDATE exam%1 SET correctanswer1 = 1 WHERE ID > %2").arg(exam).arg(wrong));
}

} // namespace

class TestResults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale is set for the whole test case, so date and number texts compare the same on
    // every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void scoreSheet_data();
    void scoreSheet();
    void scoreSheetWithoutAScore();
    void viewAnswersAndBack();
    void print();
    void exit_data();
    void exit();
    void exitReportsAFailedReset();
};

void TestResults::scoreSheet_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full") << false;
    QTest::newRow("demo") << true;
}

void TestResults::scoreSheet()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    // No question is wrong, so the sheet shows 1000/1000 and the congratulation.
    answerWrongly(run.db, 1, 0);
    // The state is set directly, with no exam run; the sheet reads it when shown.
    run.t()->state().ExamCode = 1;
    run.t()->state().CandidateName = QStringLiteral("Ann Lee");

    run.windows().show(names::Form3);

    auto *sheet = run.windows().find<Form3>(names::Form3);
    QCOMPARE(sheet->wrong(), 0);
    QWidget *form = sheet->form();
    QCOMPARE(form->windowTitle(), QStringLiteral("Score Sheet"));
    QVERIFY(form->windowState() & Qt::WindowMaximized);
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("1000/1000"));
    QCOMPARE(run.text(names::Form3, "Label1"), QStringLiteral("Congratulations!"));
    QCOMPARE(run.text(names::Form3, "lblCandName"), QStringLiteral("Ann Lee"));
    // The date and time come from the test clock.
    QCOMPARE(run.text(names::Form3, "lblExamDate"), QStringLiteral("12 Dec 2026"));
    // The whole date shows in its fixed place, whatever the locale's form.
    auto *date = run.control<QLabel>(names::Form3, "lblExamDate");
    // The label must be wide enough for its full text in the chosen date format.
    QVERIFY(date->fontMetrics().horizontalAdvance(date->text()) <= date->contentsRect().width());
    QCOMPARE(run.text(names::Form3, "lblExamTime"), QStringLiteral("14:30:05"));
    QCOMPARE(run.text(names::Form3, "lblExamTitle"), demo ? QStringLiteral("QELN 719-308 Exam Demo")
                                                     : QStringLiteral("QELN (719-308) Practice Exam"));
    QCOMPARE(run.text(names::Form3, "lblPassScore"), QStringLiteral("690/1000"));
    QCOMPARE(run.text(names::Form3, "lblScoreReport"), QStringLiteral("Examination Score Report"));
    QCOMPARE(run.control<QPushButton>(names::Form3, controls::CmdAnswers)->text(),
             demo ? QStringLiteral("&View Wrong Answers") : QStringLiteral("&View Answers"));
    QCOMPARE(run.control<QPushButton>(names::Form3, controls::CmdExit)->text(), QStringLiteral("&Exit "));
    // The score label's place, colour and weight are fixed values that the sheet must keep.
    QCOMPARE(run.control(names::Form3, controls::lblScoreObtained)->geometry(), QRect(528, 248, 89, 33));
    QCOMPARE(run.control(names::Form3, controls::lblScoreObtained)->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    QVERIFY(!run.control(names::Form3, controls::lblScoreObtained)->font().bold());
    QVERIFY(run.control(names::Form3, "lblname")->font().bold());
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestResults::scoreSheetWithoutAScore()
{
    // The key table is missing: the count cannot be made, and no score is invented.
    TestDatabase db(QStringLiteral("qeln09.mdb"), {QStringLiteral("exam1"), QStringLiteral("tblRandom")});
    // The database holds only exam1 and tblRandom, so the key table exam11 cannot be read.
    db.addResponseOnly(1, 1);
    TestApp t(fullEdition(), db.folder());
    registerWindows(t.app());
    t->state().ExamCode = 1;

    t->windows().show(names::Form3);

    QCOMPARE(t.dialogs().messages.size(), 1);
    // The single message names the missing table.
    QVERIFY(t.dialogs().messages.first().text.contains(QStringLiteral("exam11")));
    auto *sheet = t->windows().find<Form3>(names::Form3);
    // A score of -1 means none. The score label stays empty and the heading says no score is
    // available.
    QCOMPARE(sheet->score(), -1);
    QCOMPARE(sheet->form()->findChild<QLabel *>(controls::lblScoreObtained)->text(), QString());
    QCOMPARE(sheet->form()->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Score not available"));
}

void TestResults::viewAnswersAndBack()
{
    ExamRun run(false);
    addStandIns(run.windows(), {names::wrongAnswerWindow(2)});
    // Five wrong answers on exam 2.
    answerWrongly(run.db, 2, 5);
    run.t()->state().ExamCode = 2;
    run.windows().show(names::Form3);
    Window *sheet = run.windows().instance(names::Form3);

    run.click(names::Form3, controls::CmdAnswers);
    QVERIFY(run.visible(names::wrongAnswerWindow(2)));
    QVERIFY(!run.visible(names::Form3));
    QVERIFY(run.loaded(names::Form3));

    // Back again: the same values, nothing read again.
    run.t().now = run.t().now.addSecs(3600);
    run.db.exec(QStringLiteral("UPDATE exam2 SET correctanswer1 = 1"));
    run.windows().hide(names::wrongAnswerWindow(2));
    run.windows().show(names::Form3);
    QCOMPARE(run.windows().instance(names::Form3), sheet);
    QCOMPARE(run.text(names::Form3, controls::lblScoreObtained), QStringLiteral("927/1000"));
    QCOMPARE(run.text(names::Form3, "lblExamTime"), QStringLiteral("14:30:05"));

    // A wrong-answer window that cannot open leaves the sheet on screen.
    run.db.exec(QStringLiteral("DROP TABLE exam33"));
    run.t()->state().ExamCode = 3;
    run.click(names::Form3, controls::CmdAnswers);
    QVERIFY(run.visible(names::Form3));
    QVERIFY(run.t().dialogs().texts().last().contains(QStringLiteral("no such table: exam33")));
}

void TestResults::print()
{
    ExamRun run(false);
    run.t()->state().ExamCode = 1;
    run.windows().show(names::Form3);

    run.click(names::Form3, controls::cmdPrint);
    // The test printer records one job titled Score Sheet.
    QCOMPARE(run.t().printer().printed, QStringList{QStringLiteral("Score Sheet")});

    // Once a failure text is set, the next print fails. Its text is shown in a message and the
    // sheet stays open.
    run.t().printer().failure = QStringLiteral("No printer is installed.");
    run.click(names::Form3, controls::cmdPrint);
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QVERIFY(run.t().dialogs().messages.first().text.contains(QStringLiteral("No printer is installed.")));
    QVERIFY(run.visible(names::Form3));
}

void TestResults::exit_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("full, Exit") << false << false;
    QTest::newRow("full, close box") << false << true;
    QTest::newRow("demo, Exit") << true << false;
}

void TestResults::exit()
{
    QFETCH(bool, demo);
    QFETCH(bool, closeBox);
    ExamRun run(demo);
    // Three wrong-answer windows and Form2C are shown before the exam ends, to prove that Exit
    // unloads every one of them.
    const QStringList others{names::wrongAnswerWindow(1), names::wrongAnswerWindow(2), names::wrongAnswerWindow(3), names::Form2C};
    addStandIns(run.windows(), others);
    const int exam = demo ? 1 : 2;
    run.startExam(exam);
    run.answer({1, 1, 0, 0});
    if (!demo)
        run.db.setChoices(1, 5, {0, 0, 1, 0});  // another exam's choices stay
    for (const QString &name : others)
        run.windows().show(name);
    // WrongAnswerCode is set so the reset to 0 can be seen.
    run.t()->state().WrongAnswerCode = exam;
    run.click(names::Form211, controls::cmdEndExam);

    // The close box must act exactly like the Exit button.
    if (closeBox)
        run.windows().instance(names::Form3)->form()->close();
    else
        run.click(names::Form3, controls::CmdExit);

    // Every choice column of the exam's table is back to zero.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT sum(correctanswer1 + correctanswer2 + correctanswer3"
                                          " + correctanswer4) FROM exam%1")
                               .arg(exam))
                 .toInt(),
             0);
    if (!demo)
        QCOMPARE(run.db.choices(QStringLiteral("exam1"), 5), (Choices{0, 0, 1, 0}));
    // The exam, wrong-answer and question values are reset, but the candidate name is kept.
    QCOMPARE(run.t()->state().ExamCode, 0);
    QCOMPARE(run.t()->state().WrongAnswerCode, 0);
    QCOMPARE(run.t()->state().QuestionNumber, 0);
    QCOMPARE(run.t()->state().CandidateName, QStringLiteral("Ann Lee"));
    // Every window of the exam is unloaded, not just hidden.
    for (const QString &name : others + QStringList{names::Form211, names::Form3})
        QVERIFY2(!run.windows().instance(name), qPrintable(name));
    QVERIFY(run.visible(names::Form1));
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestResults::exitReportsAFailedReset()
{
    ExamRun run(false);
    run.startExam(1);
    run.answer({0, 0, 0, 1});
    const qint64 id = run.currentId();
    run.click(names::Form211, controls::cmdEndExam);
    // The trigger aborts every update of exam1 with a read-only error, so the clearing done by
    // Exit fails.
    run.db.exec(QStringLiteral("CREATE TRIGGER nowrite BEFORE UPDATE ON exam1"
                               " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));

    run.click(names::Form3, controls::CmdExit);

    QCOMPARE(run.t().dialogs().messages.size(), 1);
    const QString text = run.t().dialogs().messages.first().text;
    // The failure is reported as a warning that carries the database's text, and the tick is still
    // in place.
    QVERIFY2(text.startsWith(QStringLiteral("Your answers were not cleared")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("readonly database")));
    QCOMPARE(run.t().dialogs().messages.first().icon, QMessageBox::Warning);
    QCOMPARE(run.db.choices(QStringLiteral("exam1"), id), (Choices{0, 0, 0, 1}));
    // The candidate is not stranded: the main window, values reset.
    QVERIFY(run.visible(names::Form1));
    QCOMPARE(run.t()->state().ExamCode, 0);
}

QTEST_MAIN(TestResults)
#include "tst_results.moc"
