// Progress: every finished exam remembered with its answers and frozen key, the history
// window with its chart, results by objective, printout and PDF, and an exam the program
// did not live to end continued, or cleared, when its number is chosen again.

#include "examdriver.h"
#include "historyreport.h"
#include "historywindow.h"
#include "scoresheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "attempts.h"
#include "clock.h"
#include "names.h"

using namespace vextor;

namespace {

const QString form211 = names::Form211;

// The exam window's countdown run for `seconds`.
void tick(Form211 *exam, int seconds)
{
    for (int i = 0; i < seconds && exam->isLoaded(); ++i)
        exam->Timer1_Timer();
}

// Reads the stored history from the run's database file. A read error stops the whole test binary
// through qFatal instead of failing one check, so no comparison below ever sees a half-read
// history.
store::History historyOf(ExamRun &run)
{
    store::History history;
    const store::DatabaseError error = store::readHistory(run.db.location(), &history);
    if (error.isError())
        qFatal("%s", qPrintable(error.message()));
    return history;
}

// Counts the rows of table exam`exam` where any of the four choice columns is set. The four
// columns are summed, so a result of zero is what the tests use to mean that no answer is left
// ticked anywhere in that exam.
int ticked(ExamRun &run, int exam)
{
    return run.db
        .scalar(QStringLiteral("SELECT count(*) FROM exam%1 WHERE correctanswer1 + correctanswer2 + correctanswer3"
                               " + correctanswer4 > 0")
                    .arg(exam))
        .toInt();
}

// The first answer is the key of every question the run builds: `right` questions
// answered with it, then `wrong` with the second answer, moving on after each.
void answerQuestions(ExamRun &run, int right, int wrong)
{
    // With right = 4 and wrong = 2, questions 1 to 4 get the first box and questions 5 and 6 get
    // the second, with Next clicked after each. The seventh question is on screen when the helper
    // returns.
    for (int i = 0; i < right + wrong; ++i) {
        run.answer(i < right ? TestDatabase::Choices{1, 0, 0, 0} : TestDatabase::Choices{0, 1, 0, 0});
        run.click(form211, controls::CmdNextQ);
    }
}

// Every question in the order shown: those whose ID `right` takes answered with the key,
// the others left blank.
void answerWhere(ExamRun &run, const std::function<bool(qint64)> &right)
{
    // Runs examLength times and asks the predicate about the ID on screen, so which questions
    // count as right depends on IDs and not on the drawn order. A blank question is passed over
    // with Next alone.
    for (int i = 0; i < run.profile.examLength; ++i) {
        if (right(run.currentId()))
            run.answer({1, 0, 0, 0});
        run.click(form211, controls::CmdNextQ);
    }
}

// The share of an image's pixels that are not white, and the box they lie in.
QRect inkBox(const QImage &image, double *share = nullptr)
{
    // The box starts inverted, with left at the width and right at -1, so the first inked pixel
    // sets all four edges. If right is still -1 at the end, no pixel was inked.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Each scan line is read as QRgb values, which holds only for 32-bit image formats.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink when its gray level is below 200 of 255, so near-white
            // antialiasing is not counted.
            if (qGray(line[x]) < 200) {
                ++inked;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // Inked pixels over all pixels. For example, 6000 inked pixels on a 600 by 300 image gives
    // 6000 / 180000, about 0.033.
    if (share)
        *share = double(inked) / (double(image.width()) * image.height());
    // An empty QRect means nothing was inked. Otherwise the rectangle is built from its two corner
    // points, so both edge pixels lie inside it.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Matches any pixel within 40 of the wanted colour on each of red, green and blue, so antialiased
// line pixels still count. It returns at the first match and scans the whole image only when
// nothing matches.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

} // namespace

// Each private slot is one QtTest case, and each _data slot supplies the rows for the case that
// shares its name.
class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attemptRecordedAtTheScoreSheet_data();
    void attemptRecordedAtTheScoreSheet();
    void historyWindow();
    void printedPageFollowsThePrinterResolution();
    void interruptedExamContinues_data();
    void interruptedExamContinues();
    void interruptedExamNotContinued();
    void leftoversClearedBeforeTheDraw_data();
    void leftoversClearedBeforeTheDraw();
    void twoExamsAndAKill();
};

// Both editions crossed with both ways an exam can end: the End Exam button or the clock running
// out.
void TestProgress::attemptRecordedAtTheScoreSheet_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("timeUp");
    QTest::newRow("full, End Exam") << false << false;
    QTest::newRow("full, time up") << false << true;
    QTest::newRow("demo, End Exam") << true << false;
    QTest::newRow("demo, time up") << true << true;
}

void TestProgress::attemptRecordedAtTheScoreSheet()
{
    QFETCH(bool, demo);
    QFETCH(bool, timeUp);
    ExamRun run(demo);
    // The demo edition takes exam 1 and the full edition takes exam 3.
    const int k = demo ? 1 : 3;
    Form211 *exam = run.startExam(k, QStringLiteral("Kim Doe"));
    // The drawn order is taken before any answer, and the stored items must follow it question by
    // question.
    const QList<qint64> order = run.drawnIds();
    answerQuestions(run, 4, 2);
    // Two boxes on the next question, first and fourth: wrong against the first alone.
    run.answer({1, 0, 0, 1});
    // Thirty-seven seconds pass while the exam is open. On the End Exam path this is all the time
    // used.
    tick(exam, 37);
    QVERIFY(run.loaded(form211));
    const qint64 allowed = qint64(run.profile.examMinutes) * 60;
    // The time-up path ticks the full allowance, more than the time left after 37 seconds. tick
    // stops once the window is no longer loaded, so the extra ticks go nowhere.
    if (timeUp)
        tick(exam, int(allowed));
    else
        run.click(form211, controls::cmdEndExam);
    // Either ending must reach the score sheet without any message box.
    QVERIFY(run.visible(names::Form3));
    QVERIFY(run.t().dialogs().messages.isEmpty());

    auto *sheet = run.windows().find<Form3>(names::Form3);
    const int length = run.profile.examLength;
    // Only the four first-box answers match the key. The two second-box answers, the two-box
    // answer and every blank question all count as wrong, giving length minus 4.
    QCOMPARE(sheet->wrong(), length - 4);
    store::History history = historyOf(run);
    QCOMPARE(history.attempts.size(), 1);
    const store::Attempt attempt = history.attempts.first();
    QCOMPARE(attempt.exam, k);
    QCOMPARE(attempt.edition, demo ? QStringLiteral("demo") : QStringLiteral("full"));
    QCOMPARE(attempt.candidate, QStringLiteral("Kim Doe"));
    QCOMPARE(attempt.endedBy, timeUp ? EndedByTime : EndedByButton);
    // On time-up the stored time is the whole allowance, not 37 seconds added to it. On End Exam
    // it is the 37 ticked seconds.
    QCOMPARE(attempt.secondsUsed, timeUp ? allowed : qint64(37));
    // The end time is the test clock's current time, converted to UTC.
    QCOMPARE(attempt.endedUtc, run.t().now.toUTC());
    QCOMPARE(attempt.questions, length);
    QCOMPARE(attempt.wrong, sheet->wrong());
    QCOMPARE(attempt.score, sheet->score());
    // Four right answers out of the whole exam is not a pass.
    QVERIFY(!attempt.passed);

    QList<store::AttemptItem> items;
    QVERIFY(!store::readAttemptItems(run.db.location(), attempt.id, &items).isError());
    QCOMPARE(items.size(), length);
    // Items are numbered from 1 in the drawn order, and each one records the first answer as its
    // key.
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items.at(i).seq, i + 1);
        QCOMPARE(items.at(i).question, order.at(i));
        QCOMPARE(items.at(i).correct, 1);
        // The stored choice is 1 or 2 for a single box, 9 for the first and fourth boxes ticked
        // together, and 0 for a blank question. Index 6 is the seventh question, the one with two
        // boxes.
        const int chosen = i < 4 ? 1 : i < 6 ? 2 : i == 6 ? 9 : 0;
        QCOMPARE(items.at(i).chosen, chosen);
    }
    // The exam's session row is marked scored once the sheet has recorded the attempt.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT scored FROM tblSession WHERE exam = %1").arg(k)).toInt(), 1);

    // The wrong answers and back: the sheet shows again and nothing is recorded twice.
    run.click(names::Form3, controls::CmdAnswers);
    // The wrong-answer window's button leads back to the same score sheet.
    run.click(names::wrongAnswerWindow(k), "cmdScoreRep");
    QVERIFY(run.visible(names::Form3));
    // Showing the sheet again must not store a second attempt or another set of items.
    QCOMPARE(historyOf(run).attempts.size(), 1);
    QCOMPARE(run.db.count(store::AttemptItemTable), length);

    // Exit clears the choices and the session; the attempt stays.
    run.click(names::Form3, controls::CmdExit);
    // Exit empties every choice column of exam k and removes the session row, while the history
    // keeps the attempt.
    QCOMPARE(ticked(run, k), 0);
    QCOMPARE(run.db.count(store::SessionTable), 0);
    QCOMPARE(historyOf(run).attempts.size(), 1);
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestProgress::historyWindow()
{
    ExamRun run(false);
    run.db.exec(QStringLiteral("INSERT INTO tblBlueprint (objective, domain, title, weight) VALUES"
                               " ('1.1', 1, 'Models and <i>layers</i>', 25), ('2.1', 2, 'Switching', 20)"));
    // Exam 1: questions 1 to 10 on objective 1.1, the rest on 2.1.
    run.db.exec(QStringLiteral("INSERT INTO tblObjective (exam, ID, objective) SELECT 1, ID,"
                               " CASE WHEN ID <= 10 THEN '1.1' ELSE '2.1' END FROM exam1"));
    // Markup used as a candidate name, to prove that the list, the printout and the PDF show it
    // literally.
    const QString markup = QStringLiteral("<b>Bold</b> & co");

    // Two exams on two days, the second by another candidate.
    run.t().now = QDateTime(QDate(2026, 3, 2), QTime(10, 15));
    run.startExam(1, QStringLiteral("Ann Lee"));
    // All of 1.1 right, 9 of 2.1 left blank.
    answerWhere(run, [](qint64 id) { return id < 11 || id > 19; });
    // IDs 11 to 19 are left blank: nine questions, all of them on objective 2.1.
    run.click(form211, controls::cmdEndExam);
    // The first score is read from the sheet before Exit, so the history row and the later
    // rescoring check can be compared with it.
    const int firstScore = run.windows().find<Form3>(names::Form3)->score();
    run.click(names::Form3, controls::CmdExit);
    run.t().now = QDateTime(QDate(2026, 3, 5), QTime(18, 40));
    // The second exam is taken under the markup name.
    run.startExam(2, markup);
    // The first ten questions of exam 2 are answered with the key, and the rest stay blank.
    answerQuestions(run, 10, 0);
    run.click(form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);

    auto *form1 = run.windows().find<Form1>(names::Form1);
    // The history opens from the main window's menu, and the main window stays visible behind it.
    form1->item(QStringLiteral("mnuProgressHistory"))->trigger();
    QVERIFY(run.visible(names::frmHistory));
    QVERIFY(run.visible(names::Form1));
    auto *window = run.windows().find<HistoryWindow>(names::frmHistory);
    QCOMPARE(window->form()->windowTitle(), QStringLiteral("History"));

    // Newest first, each text as it stands: no markup is read as markup.
    auto *list = run.control<QTableView>(names::frmHistory, "tblAttempts");
    QAbstractItemModel *model = list->model();
    // Two rows, newest first, so row 0 is the exam 2 attempt.
    QCOMPARE(model->rowCount(), 2);
    auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
    QCOMPARE(cell(0, 1), markup);
    QCOMPARE(cell(0, 2), QStringLiteral("Exam #2"));
    QCOMPARE(cell(0, 3), QStringLiteral("144/1000"));
    QCOMPARE(cell(0, 4), QStringLiteral("Not passed"));
    QCOMPARE(cell(0, 6), QStringLiteral("End Exam"));
    QCOMPARE(cell(1, 1), QStringLiteral("Ann Lee"));
    QCOMPARE(cell(1, 3), QStringLiteral("%1/1000").arg(firstScore));
    QCOMPARE(cell(1, 4), QStringLiteral("Passed"));
    // Column 5 is the time used. The first exam was ended with no ticks, so it shows zero.
    QCOMPARE(cell(1, 5), QStringLiteral("00:00:00"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date and time"));
    // The scope label is forced to plain text, so a candidate's markup can never be rendered
    // there.
    QCOMPARE(run.control<QLabel>(names::frmHistory, "lblScope")->textFormat(), Qt::PlainText);

    // The newest is selected: exam 2 has no objectives, so only its totals show.
    QCOMPARE(window->results().asked, 69);
    QVERIFY(window->results().objectives.isEmpty());

    // Exam 1's attempt: 10 of 10 on 1.1, 50 of 59 on 2.1, weakest first; 2.1 below 70 %
    // says so in words.
    window->selectAttempt(1);
    const ResultsByObjective &results = window->results();
    QCOMPARE(results.objectives.size(), 2);
    QCOMPARE(results.objectives.at(0).key, QStringLiteral("2.1"));
    QCOMPARE(results.objectives.at(0).right, 50);
    QCOMPARE(results.objectives.at(0).asked, 59);
    QCOMPARE(results.objectives.at(1).title, QStringLiteral("Models and <i>layers</i>"));
    QCOMPARE(results.domains.size(), 2);
    auto *objectives = run.control<QTableWidget>(names::frmHistory, "tblObjectives");
    QCOMPARE(objectives->rowCount(), 2);
    QCOMPARE(objectives->item(0, 0)->text(), QStringLiteral("2.1"));
    QCOMPARE(objectives->item(0, 4)->text(), QStringLiteral("84 %"));
    QCOMPARE(objectives->item(0, 5)->text(), QString());
    QCOMPARE(objectives->item(1, 1)->text(), QStringLiteral("Models and <i>layers</i>"));

    // Every attempt of exam 1 after a second, weaker one.
    run.click(names::frmHistory, "cmdClose");
    QVERIFY(!run.loaded(names::frmHistory));
    run.t().now = QDateTime(QDate(2026, 3, 9), QTime(7, 5));
    run.startExam(1, QStringLiteral("Ann Lee"));
    // A second exam 1 attempt with nothing answered, weaker than the first.
    run.click(form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);
    form1->item(QStringLiteral("mnuProgressHistory"))->trigger();
    window = run.windows().find<HistoryWindow>(names::frmHistory);
    list = run.control<QTableView>(names::frmHistory, "tblAttempts");
    QCOMPARE(list->model()->rowCount(), 3);
    // Row 2 is the oldest row, the first exam 1 attempt. optExam widens the scope to every exam 1
    // attempt. Asked becomes 2 × 69 = 138. Objective 2.1 is 50 of 2 × 59 = 118, about 42 %, and
    // 1.1 is 10 of 20. Both now fall below 70 %.
    window->selectAttempt(2);
    run.click(names::frmHistory, "optExam");
    QCOMPARE(window->results().asked, 138);
    QCOMPARE(window->results().objectives.at(0).key, QStringLiteral("2.1"));
    QCOMPARE(window->results().objectives.at(0).right, 50);
    QCOMPARE(window->results().objectives.at(0).asked, 118);
    objectives = run.control<QTableWidget>(names::frmHistory, "tblObjectives");
    QCOMPARE(objectives->item(0, 5)->text(), QStringLiteral("below 70 %"));
    QCOMPARE(objectives->item(1, 5)->text(), QStringLiteral("below 70 %"));
    QVERIFY(window->scope().contains(QStringLiteral("all 2 attempts of Exam #1")));

    // A newer bank with another key rescores nothing.
    run.db.exec(QStringLiteral("UPDATE exam11 SET correctanswer1 = 0, correctanswer2 = 1"));
    form1->item(QStringLiteral("mnuProgressHistory"))->trigger();
    window = run.windows().find<HistoryWindow>(names::frmHistory);
    QCOMPARE(window->history().attempts.at(2).score, firstScore);
    window->selectAttempt(2);
    QCOMPARE(window->results().right, 60);

    // The chart, drawn offscreen: both exams' lines, in their own colours.
    auto *chart = run.control<QWidget>(names::frmHistory, "picChart");
    // A fixed size before grabbing, so the chart is rendered offscreen at known dimensions.
    chart->resize(600, 300);
    const QImage picture = chart->grab().toImage();
    // hasColour allows a tolerance of 40 per channel, so antialiased line pixels still match their
    // exam's colour.
    QVERIFY(hasColour(picture, QColor(0, 70, 160)));
    QVERIFY(hasColour(picture, QColor(170, 40, 0)));
    QVERIFY(!hasColour(picture, QColor(0, 110, 50)));  // no attempt of exam 3

    // Print: a report through the printer, drawn page by page.
    run.click(names::frmHistory, controls::cmdPrint);
    // FakePrinter records one report named History, laid out on one page.
    QCOMPARE(run.t().printer().reports, QStringList{QStringLiteral("History")});
    QCOMPARE(run.t().printer().reportPageCounts, QList<int>{1});
    double share = 0;
    // More than 1 % of the page inked shows that the page really was drawn and is not blank.
    inkBox(run.t().printer().reportPages.first(), &share);
    QVERIFY2(share > 0.01, qPrintable(QString::number(share)));

    // Save as PDF: real text, as the candidate typed it.
    QTemporaryDir out;
    // The save dialog answers with a name that has no extension, and the file is expected with
    // .pdf added.
    run.t().dialogs().saveAnswers = {out.filePath(QStringLiteral("history"))};
    run.click(names::frmHistory, "cmdSavePdf");
    const QString pdf = out.filePath(QStringLiteral("history.pdf"));
    QVERIFY(QFile::exists(pdf));
    QVERIFY(run.t().dialogs().messages.isEmpty());
    // The text check runs only where pdftotext is installed. Elsewhere only the file's existence
    // and the lack of a message are checked.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // Each text, markup included, must come out as the characters typed, which shows the PDF
        // holds real text and not only an image.
        for (const QString &expected : {markup, QStringLiteral("Ann Lee"), QStringLiteral("Pass mark 690"),
                                        QStringLiteral("below 70 %"), QStringLiteral("Models and <i>layers</i>")})
            QVERIFY2(words.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + words));
    }
    // A folder that cannot be written says so.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    // A path inside folders that do not exist. QPainter cannot begin, and its warning is expected
    // through the ignoreMessage call above.
    run.t().dialogs().saveAnswers = {out.filePath(QStringLiteral("no/such/folder/h.pdf"))};
    run.click(names::frmHistory, "cmdSavePdf");
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QVERIFY(run.t().dialogs().messages.first().text.startsWith(QStringLiteral("The history could not be saved as PDF.")));
    // The messages are cleared so the counts in the Clear History checks start from zero.
    run.t().dialogs().messages.clear();

    // Clear History asks first.
    run.t().dialogs().answers = {QMessageBox::No};
    // Answering No keeps all three attempts.
    run.click(names::frmHistory, "cmdClear");
    QCOMPARE(historyOf(run).attempts.size(), 3);
    run.t().dialogs().answers = {QMessageBox::Yes};
    run.click(names::frmHistory, "cmdClear");
    // Each click asked one question, so two messages were shown. The first of them offered Yes and
    // No.
    QCOMPARE(run.t().dialogs().messages.size(), 2);
    QCOMPARE(run.t().dialogs().messages.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(run.t().dialogs().messages.first().title, QStringLiteral("Norvexa"));
    QVERIFY(historyOf(run).attempts.isEmpty());
    // After clearing, the list is empty and both Print and Clear are disabled.
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!run.control<QAbstractButton>(names::frmHistory, controls::cmdPrint)->isEnabled());
    QVERIFY(!run.control<QAbstractButton>(names::frmHistory, "cmdClear")->isEnabled());
}

void TestProgress::printedPageFollowsThePrinterResolution()
{
    // A long history on several pages, drawn at two resolutions: the same pages, the same
    // layout on each, so the page is drawn for the printer, not scaled from the screen.
    HistoryReportData data;
    data.title = QStringLiteral("Norvexa: exam history");
    data.printedAt = QDateTime(QDate(2026, 4, 1), QTime(12, 0));
    data.passScore = 690;
    // 150 attempts on successive days, with the exam cycling through 1, 2 and 3. The score (i ×
    // 37) mod 1001 stays within 0 to 1000. For example, i = 19 gives 703, which passes.
    for (int i = 0; i < 150; ++i) {
        store::Attempt attempt;
        attempt.id = i + 1;
        attempt.exam = 1 + i % 3;
        attempt.candidate = QStringLiteral("Candidate %1").arg(i);
        attempt.endedUtc = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addDays(i);
        attempt.score = (i * 37) % 1001;
        attempt.passed = attempt.score >= 690;
        attempt.secondsUsed = 60 * i;
        // prepend puts the highest i, with the latest end time, first, matching the newest-first
        // order of the history.
        data.attempts.prepend(attempt);
    }
    data.scope = QStringLiteral("every attempt");
    // Results for two objectives and no domains, so the report also draws its objectives section.
    data.results = resultsByObjective({{QStringLiteral("1.1"), 10, 9}, {QStringLiteral("2.1"), 10, 3}}, {});

    QList<QImage> pages[2];
    QList<int> counts;
    const int dpis[2] = {100, 300};
    for (int i = 0; i < 2; ++i) {
        // A new FakePrinter for each resolution, so the pages and counts of one run never mix with
        // the other.
        FakePrinter printer;
        printer.reportDpi = dpis[i];
        HistoryReport report(data);
        QString error;
        // The report is drawn through a callback that gets the painter, the page rectangle and the
        // page index for each page.
        QVERIFY(printer.printReport(QStringLiteral("History"),
                                    [&report](QPainter &p, const QRectF &page, int index) {
                                        return report.drawPage(p, page, index);
                                    },
                                    &error));
        counts << printer.reportPageCounts.first();
        pages[i] = printer.reportPages;
    }
    // Both resolutions must give the same number of pages, and the long history must fill at least
    // three.
    QCOMPARE(counts.at(0), counts.at(1));
    QVERIFY2(counts.at(0) >= 3, qPrintable(QString::number(counts.at(0))));
    for (int page = 0; page < pages[0].size(); ++page) {
        const QRect low = inkBox(pages[0].at(page));
        const QRect high = inkBox(pages[1].at(page));
        QVERIFY(!low.isEmpty() && !high.isEmpty());
        const QSizeF lowSize = pages[0].at(page).size();
        const QSizeF highSize = pages[1].at(page).size();
        // The ink's bottom and right edges are compared as fractions of the page size and must
        // agree within 2 %. A page scaled up from a lower resolution would not match this way.
        QVERIFY(qAbs(high.bottom() / highSize.height() - low.bottom() / lowSize.height()) < 0.02);
        QVERIFY(qAbs(high.right() / highSize.width() - low.right() / lowSize.width()) < 0.02);
    }
}

void TestProgress::interruptedExamContinues_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full, exam 2, another exam in between") << false;
    QTest::newRow("demo") << true;
}

void TestProgress::interruptedExamContinues()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    // The demo edition takes exam 1. The full edition takes exam 2, so that exam 1 is free to be
    // taken in between.
    const int k = demo ? 1 : 2;
    run.t().now = QDateTime(QDate(2026, 2, 1), QTime(9, 30));
    Form211 *exam = run.startExam(k, QStringLiteral("Kim Doe"));
    const QList<qint64> order = run.drawnIds();
    run.answer({1, 0, 0, 0});
    // These 20 seconds follow the first answer. The last 5 seconds are never saved, so the
    // continued exam resumes at 20.
    tick(exam, 20);
    run.click(form211, controls::CmdNextQ);
    run.click(form211, controls::CmdNextQ);
    run.answer({0, 1, 1, 0});  // question 3, at 20 s: saved with the tick
    tick(exam, 5);
    run.click(form211, controls::CmdNextQ);  // not saved: no tick and no 15 s since

    // The program restarts without ending the exam, and no exam window is left afterwards.
    run.restart();
    QVERIFY(!run.windows().instance(form211));
    if (!demo) {
        // Another exam taken meanwhile leaves the interrupted one as it is.
        run.startExam(1);
        QVERIFY(run.t().dialogs().messages.isEmpty());
        run.answer({1, 0, 0, 0});
        run.click(form211, controls::cmdEndExam);
        run.click(names::Form3, controls::CmdExit);
        QVERIFY(run.drawnIds() != order);
    }
    // Prompts are cleared so the check below can show that no name is asked for when the exam
    // continues.
    run.t().dialogs().prompts.clear();
    // Chosen under another name. The continued exam keeps the name it was started with.
    run.chooseExam(k, QStringLiteral("Someone Else"));

    FakeDialogs &dialogs = run.t().dialogs();
    QCOMPARE(dialogs.messages.size(), 1);
    const FakeDialogs::Message asked = dialogs.messages.first();
    // Two of the questions are answered, the first and the third.
    QCOMPARE(asked.text, QStringLiteral("Exam #%1 was interrupted after 2 of %2 questions were answered. Continue it?")
                             .arg(k)
                             .arg(run.profile.examLength));
    QCOMPARE(asked.title, QStringLiteral("Norvexa"));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);

    // Yes (the first button): straight into the exam window, where it stood.
    QVERIFY(dialogs.prompts.isEmpty());
    QVERIFY(!run.visible(names::frmSplash));
    QVERIFY(!run.visible(names::Dialog));
    QVERIFY(run.visible(form211));
    QVERIFY(!run.visible(names::Form1));
    // The exam window is a new instance after the restart, so it is fetched again.
    exam = run.exam();
    QCOMPARE(run.drawnIds(), order);
    QCOMPARE(run.t()->state().CandidateName, QStringLiteral("Kim Doe"));
    QCOMPARE(run.t()->state().ExamCode, k);
    // The third question, where the last save left the exam.
    QCOMPARE(run.t()->state().QuestionNumber, 3);
    QCOMPARE(run.text(form211, controls::LblRec_Count), QStringLiteral("3"));
    QCOMPARE(run.currentId(), order.at(2));
    // 20 seconds elapsed, not 25, and the clock shows the allowance minus those 20.
    QCOMPARE(exam->elapsedSeconds(), qint64(20));
    QCOMPARE(run.text(form211, controls::lblClock), FormatClock(qint64(run.profile.examMinutes) * 60 - 20));
    QCOMPARE(run.windows().instance(form211)->form()->windowTitle(), demo ? QStringLiteral("Demo Exam") : QStringLiteral("Exam #2"));
    // The third question comes back with boxes 2 and 3 ticked, as saved.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(run.control<QAbstractButton>(form211, QStringLiteral("Check%1").arg(n))->isChecked(),
                 n == 2 || n == 3);
    // Two steps back reach the first question, which still has its first box ticked.
    run.click(form211, controls::cmdPrevQ);
    run.click(form211, controls::cmdPrevQ);
    QCOMPARE(run.currentId(), order.at(0));
    QVERIFY(run.control<QAbstractButton>(form211, "Check1")->isChecked());

    // It goes on and ends as any exam: its attempt keeps its start and its candidate.
    tick(exam, 10);
    run.click(form211, controls::cmdEndExam);
    const store::History history = historyOf(run);
    const store::Attempt &attempt = history.attempts.first();
    QCOMPARE(attempt.exam, k);
    QCOMPARE(attempt.candidate, QStringLiteral("Kim Doe"));
    QCOMPARE(attempt.startedUtc, QDateTime(QDate(2026, 2, 1), QTime(9, 30)).toUTC());
    QCOMPARE(attempt.secondsUsed, qint64(30));
    // Only the first question matches the key. The third, with boxes 2 and 3, counts as wrong.
    QCOMPARE(attempt.wrong, run.profile.examLength - 1);
    // The continue question is still the only message shown.
    QCOMPARE(dialogs.messages.size(), 1);
}

void TestProgress::interruptedExamNotContinued()
{
    ExamRun run(false);
    run.startExam(3);
    answerQuestions(run, 3, 0);
    run.restart();

    // No declines to continue the interrupted exam.
    run.t().dialogs().answers = {QMessageBox::No};
    run.chooseExam(3, QStringLiteral("Lee Park"));
    // No: its answers and its session go, and the start sequence runs as always.
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QCOMPARE(ticked(run, 3), 0);
    QCOMPARE(run.db.count(store::SessionTable), 0);
    // Declining runs the usual start: one name prompt, then the splash screen and the dialog.
    QCOMPARE(run.t().dialogs().prompts.size(), 1);
    QVERIFY(run.visible(names::frmSplash));
    run.click(names::frmSplash, controls::Command1);
    run.click(names::Dialog, controls::OKButton);
    QVERIFY(run.visible(form211));
    // The exam starts fresh at question 1 with no time used.
    QCOMPARE(run.t()->state().QuestionNumber, 1);
    QCOMPARE(run.exam()->elapsedSeconds(), qint64(0));
    // The new session row carries the name just entered.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT candidate FROM tblSession WHERE exam = 3")).toString(),
             QStringLiteral("Lee Park"));
    for (int n = 1; n <= 4; ++n)
        QVERIFY(!run.control<QAbstractButton>(form211, QStringLiteral("Check%1").arg(n))->isChecked());
    QCOMPARE(run.t().dialogs().messages.size(), 1);
}

void TestProgress::leftoversClearedBeforeTheDraw_data()
{
    QTest::addColumn<bool>("scoredSession");  // else: ticks and no session, from an older build
    QTest::newRow("scored, not cleared: the program ended on the score sheet") << true;
    QTest::newRow("ticks without a session") << false;
}

void TestProgress::leftoversClearedBeforeTheDraw()
{
    QFETCH(bool, scoredSession);
    ExamRun run(true);
    if (scoredSession) {
        run.startExam(1);
        // The exam ends on the score sheet and the program restarts before Exit, leaving both the
        // ticks and a scored session behind.
        answerQuestions(run, 5, 1);
        run.click(form211, controls::cmdEndExam);
        QVERIFY(run.visible(names::Form3));
        run.restart();
    } else {
        // Ticks are written straight into questions 2, 5 and 7 of exam 1, with no session row at
        // all.
        for (qint64 id : {2, 5, 7})
            run.db.setChoices(1, id, {0, 1, 0, 1});
    }
    // The attempt count is taken before the new start, so the check below can prove no attempt was
    // added.
    const int attempts = historyOf(run).attempts.size();

    run.startExam(1);
    QVERIFY(run.visible(form211));
    // Starting the exam clears every leftover tick before the new draw.
    QCOMPARE(ticked(run, 1), 0);
    for (int n = 1; n <= 4; ++n)
        QVERIFY(!run.control<QAbstractButton>(form211, QStringLiteral("Check%1").arg(n))->isChecked());
    const QStringList messages = run.t().dialogs().texts();
    if (scoredSession) {
        // Its attempt is in the history already; nothing to ask or to say.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    } else {
        // The leftover ticks of three questions are reported in a single message.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), QStringLiteral("Answers to 3 questions of Exam #1 were left from an earlier exam "
                                                  "that did not end. They have been cleared: this exam starts with no "
                                                  "answer ticked."));
    }
    QCOMPARE(historyOf(run).attempts.size(), attempts);
    // The new exam's session row starts out not scored.
    QCOMPARE(run.db.scalar(QStringLiteral("SELECT scored FROM tblSession WHERE exam = 1")).toInt(), 0);

    // The new exam's own ticks are all its score counts.
    run.answer({1, 0, 0, 0});
    run.click(form211, controls::cmdEndExam);
    // Only the one new answer counts, so wrong is the length minus 1.
    QCOMPARE(run.windows().find<Form3>(names::Form3)->wrong(), run.profile.examLength - 1);
}

void TestProgress::twoExamsAndAKill()
{
    // Two exams taken, a third killed in the middle: the history lists both with their
    // scores and objectives, and the killed exam is offered with its answers and time.
    ExamRun run(false);
    // Two objectives in different domains.
    run.db.exec(QStringLiteral("INSERT INTO tblBlueprint (objective, domain, title, weight) VALUES"
                               " ('1.1', 1, 'Models', 40), ('3.1', 3, 'Operations', 60)"));
    // The cross join maps the IDs of exam1 to all three exams: even IDs go to 1.1 and odd IDs to
    // 3.1. With 69 IDs that is 34 even and 35 odd.
    run.db.exec(QStringLiteral("INSERT INTO tblObjective (exam, ID, objective) SELECT e, ID,"
                               " CASE WHEN ID % 2 = 0 THEN '1.1' ELSE '3.1' END"
                               " FROM exam1, (SELECT 1 AS e UNION SELECT 2 UNION SELECT 3)"));
    run.t().now = QDateTime(QDate(2026, 4, 1), QTime(9, 0));
    run.startExam(1);
    answerWhere(run, [](qint64 id) { return id % 2 == 0 || id < 40; });  // 34 + 20 right
    run.click(form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);
    run.t().now = QDateTime(QDate(2026, 4, 2), QTime(9, 0));
    run.startExam(2);
    answerWhere(run, [](qint64 id) { return id % 2 == 1; });  // the 35 of 3.1 right
    run.click(form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);
    Form211 *exam = run.startExam(3);
    // Exam 3 gets five right answers and 100 seconds, then a fourth-box answer on question 6, and
    // the program is killed without ending it.
    answerQuestions(run, 5, 0);
    tick(exam, 100);
    run.answer({0, 0, 0, 1});

    run.restart();
    run.windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuProgressHistory"))->trigger();
    auto *window = run.windows().find<HistoryWindow>(names::frmHistory);
    // Only the two exams that ended are in the history, newest first.
    QCOMPARE(window->history().attempts.size(), 2);
    QCOMPARE(window->history().attempts.at(0).exam, 2);
    QCOMPARE(window->history().attempts.at(0).score, 507);
    QCOMPARE(window->history().attempts.at(1).exam, 1);
    QCOMPARE(window->history().attempts.at(1).score, 782);
    // The newest attempt, exam 2, has 1.1 first with none right (even IDs were left blank) and 3.1
    // with all 35 right.
    QCOMPARE(window->results().objectives.size(), 2);
    QCOMPARE(window->results().objectives.at(0).key, QStringLiteral("1.1"));
    QCOMPARE(window->results().objectives.at(0).right, 0);
    QCOMPARE(window->results().objectives.at(1).right, 35);
    // Exam 1: objective 3.1 has 20 of 35 right, odd IDs below 40, and comes ahead of 1.1 with 34
    // of 34.
    window->selectAttempt(1);
    QCOMPARE(window->results().objectives.at(0).key, QStringLiteral("3.1"));
    QCOMPARE(window->results().objectives.at(0).right, 20);
    QCOMPARE(window->results().objectives.at(1).right, 34);
    run.click(names::frmHistory, "cmdClose");

    // Choosing exam 3 again shows only the continue question. The default answer continues it.
    run.chooseExam(3);
    QCOMPARE(run.t().dialogs().texts(),
             QStringList{QStringLiteral("Exam #3 was interrupted after 6 of 69 questions were answered. Continue it?")});
    QVERIFY(run.visible(form211));
    // The exam resumes with its 100 seconds, on question 6 with box 4 ticked. One step back shows
    // question 5's first box.
    QCOMPARE(run.exam()->elapsedSeconds(), qint64(100));
    QCOMPARE(run.t()->state().QuestionNumber, 6);
    QVERIFY(run.control<QAbstractButton>(form211, "Check4")->isChecked());
    run.click(form211, controls::cmdPrevQ);
    QVERIFY(run.control<QAbstractButton>(form211, "Check1")->isChecked());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
