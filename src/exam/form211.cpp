/*
 * Builds the exam window and runs one exam in it. createForm lays out the ID box, the question and
 * four answer boxes with their check boxes, the pause label, the clock and four buttons, and binds
 * them to the DataView m_iis. loadStep starts a one-second timer, raises QuestionNumber, sets the
 * caption and draws the questions; openViews then fills the view and the exhibit control. Previous
 * and Next move m_iis and keep QuestionNumber in step with it. Each tick counts a second against
 * ExamMinutes, and End Exam, the close box or time up open Form3 and unload this window.
 */
#include "form211.h"

#include "application.h"
#include "clock.h"
#include "dataview.h"
#include "exhibit.h"
#include "ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "database.h"
#include "showanswer.h"
#include "statements.h"

namespace {

const QColor background(224, 224, 224);
const QColor clockRed(128, 0, 0);

} // namespace

// The window's name, the one registerExamWindows adds it under; the hide, show and unload calls
// below pass it back through name().
Form211::Form211(Application &app)
    : Window(app, QStringLiteral("Form211"))
{
}

QWidget *Form211::createForm()
{
    const EditionProfile &profile = app().profile();
    QWidget *form = newForm(Frame::Maximized, profile.examWindowInitialCaption);
    form->setFont(ui::font(QStringLiteral("MS Sans Serif"), 8.25));
    ui::setBackground(form, background);

    ui::label(form, QStringLiteral("lblID"), QStringLiteral("ID"), ui::place(0, 0, 1215, 495))
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLineEdit *text1 = ui::line(form, QStringLiteral("Text1"), QString(), ui::place(1320, 0, 1215, 495));
    QLabel *label2 = ui::label(form, QStringLiteral("Label2"), QStringLiteral("Question No."),
                               ui::place(3240, 0, 1575, 255));
    label2->setFont(ui::font(QStringLiteral("MS Sans Serif"), 9.75, true));
    label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblRecCount = ui::label(form, QStringLiteral("LblRec_Count"), QString(), ui::place(4920, 0, 615, 375));
    m_lblRecCount->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12, true));
    m_lblRecCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_lblPause = new ClickLabel(QStringLiteral("Pause Timer"), form);
    m_lblPause->setObjectName(QStringLiteral("LblPause"));
    m_lblPause->setTextFormat(Qt::PlainText);
    m_lblPause->setGeometry(ui::place(6000, 120, 1455, 375));
    m_lblPause->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12));
    m_lblPause->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblPause->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblPause->setCursor(Qt::PointingHandCursor);
    connect(m_lblPause, &ClickLabel::clicked, this, &Form211::LblPause_Click);

    QLabel *timeLeft = ui::label(form, QStringLiteral("Label1"), QStringLiteral("Time Left:"),
                                 ui::place(7560, 240, 1215, 255));
    timeLeft->setFont(ui::font(QStringLiteral("MS Sans Serif"), 8.25, true));
    timeLeft->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The placeholder text stays only until the first timer tick writes the time left over it.
    m_lblClock = ui::label(form, QStringLiteral("lblClock"), QStringLiteral("ClockDisplay"),
                           ui::place(8880, 120, 1455, 465));
    m_lblClock->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12, true));
    m_lblClock->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblClock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setForeground(m_lblClock, clockRed);

    const QFont courier = ui::font(QStringLiteral("Courier New"), 9.75);
    // Shared by the question box and the four answer boxes: Courier New 9.75 on white. It captures
    // form and courier by reference, so it is only used inside this function.
    auto textBox = [&](const char *name, const QRect &place) {
        QPlainTextEdit *box = ui::textBox(form, QString::fromLatin1(name), QString(), place);
        box->setFont(courier);
        ui::setBackground(box, Qt::white);
        return box;
    };
    QPlainTextEdit *question = textBox("text2_0", ui::place(120, 600, 10215, 2055));

    // The demo edition places the control 120 further left and 240 wider, with the Exhibit bitmap.
    // A click reads diagram1 from the current row at click time and opens that exhibit.
    m_picture1 = ui::exhibitControl(
        form, false, profile.isDemo() ? ui::place(10320, 600, 1575, 735) : ui::place(10440, 600, 1335, 735),
        profile.isDemo() ? ui::ExhibitBitmap::Exhibit : ui::ExhibitBitmap::Diagram, QColor(192, 192, 192),
        [this] { openExhibit(*this, m_iis->field(QStringLiteral("diagram1"))); });
    m_picture1->setCursor(Qt::PointingHandCursor);

    QLabel *bestChoice = ui::label(
        form, QStringLiteral("lblBestChoice"),
        QStringLiteral("Select the best Choice(s). Choose only ONE choice unless specified above."),
        ui::place(600, 3000, 5775, 255));
    bestChoice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setForeground(bestChoice, QColor(192, 0, 0));

    QCheckBox *checks[4];
    QPlainTextEdit *answers[4];
    // The names run text2_1, text2_2, text2_4, text2_5, so the fourth answer box is named text2_5.
    const char *answerNames[] = {"text2_1", "text2_2", "text2_4", "text2_5"};
    for (int i = 0; i < 4; ++i) {
        // The rows are 960 apart: check box i+1 tops at 3240 + 960 * i, which is 3240 for the
        // first and 6120 for the fourth. Its text box sits 120 lower, from 3360 to 6240.
        checks[i] = ui::check(form, QStringLiteral("Check%1").arg(i + 1), ui::place(120, 3240 + 960 * i, 375, 495));
        answers[i] = textBox(answerNames[i], ui::place(600, 3360 + 960 * i, 9735, 855));
    }
    ui::setForeground(answers[3], QColor(64, 0, 0));

    auto *endExam = ui::button(form, QStringLiteral("cmdEndExam"), QStringLiteral("&End Exam"),
                               ui::place(2400, 7200, 5175, 495));
    auto *showAnswer = ui::button(form, QStringLiteral("Command1"), QStringLiteral("Show Answer Now !"),
                                  ui::place(7800, 7200, 2535, 615));
    auto *previous = ui::button(form, QStringLiteral("cmdPrevQ"), QStringLiteral("&Previous Question"),
                                ui::place(2400, 7680, 2535, 495));
    auto *next = ui::button(form, QStringLiteral("CmdNextQ"), QStringLiteral("&Next Question"),
                            ui::place(4920, 7680, 2655, 495));
    connect(endExam, &QPushButton::clicked, this, &Form211::cmdEndExam_Click);
    connect(showAnswer, &QPushButton::clicked, this, &Form211::Command1_Click);
    connect(previous, &QPushButton::clicked, this, &Form211::cmdPrevQ_Click);
    connect(next, &QPushButton::clicked, this, &Form211::CmdNextQ_Click);

    m_timer = ui::timer(form);
    connect(m_timer, &QTimer::timeout, this, &Form211::Timer1_Timer);

    // The profile maps ExamCode to an exam, and that exam picks the tick statement bound to each
    // check box. loadStep maps it again for the record source.
    const int exam = profile.examFor(app().state().ExamCode);
    m_iis = new DataView(*this, QStringLiteral("iis"));
    // The drawn ID is shown, never edited: Show Answer reads the row, not this box.
    m_iis->bind(text1, QStringLiteral("random_id"));
    m_iis->bind(question, QStringLiteral("question"));
    for (int i = 0; i < 4; ++i) {
        m_iis->bind(answers[i], QStringLiteral("answer%1").arg(i + 1));
        // Check box i+1 is tied to the field correctanswer(i+1) and to the tick of answer i+1 for
        // this exam, keyed by the row's random_id.
        m_iis->bindChoice(checks[i], QStringLiteral("correctanswer%1").arg(i + 1), store::sql::tick(exam, i + 1),
                          QStringLiteral("random_id"));
    }
    return form;
}

void Form211::loadStep()
{
    ProgramState &state = app().state();
    const EditionProfile &profile = app().profile();
    // The timer starts before the draw, so the countdown already runs while a message box of the
    // draw is open.
    m_timer->setInterval(1000);
    m_timer->start();

    // QuestionNumber is raised rather than set, so it goes one past whatever ProgramState held: 1
    // if it held 0.
    ++state.QuestionNumber;
    showQuestionNumber();

    // A code outside 1 to the number of captions keeps the initial caption that createForm set.
    if (state.ExamCode >= 1 && state.ExamCode <= profile.examWindowCaptions.size())
        form()->setWindowTitle(profile.examWindowCaptions.at(state.ExamCode - 1));

    DrawRandomQuestions(app(), profile.examLength);
    // A message box of the draw lets the countdown run; it may have ended the exam.
    if (!isLoaded())
        return;
    // Set whatever the draw's outcome. After a refused draw the view has no row, which
    // Command1_Click checks through a null random_id.
    m_examLoad = store::sql::examLoad(profile.examFor(state.ExamCode));
    m_iis->setRecordSource(m_examLoad);
}

void Form211::openViews()
{
    // Loads the rows of the record source that loadStep set.
    m_iis->refresh();
    // The exhibit control follows the question on screen from the first one on.
    showExhibit();
}

void Form211::showQuestionNumber()
{
    m_lblRecCount->setText(QString::number(app().state().QuestionNumber));
}

void Form211::showExhibit()
{
    showExhibitControl(app().state(), m_picture1, m_iis->field(QStringLiteral("diagram1")));
}

void Form211::cmdPrevQ_Click()
{
    if (!isLoaded())
        return;
    ProgramState &state = app().state();
    m_iis->movePrevious();
    --state.QuestionNumber;
    showQuestionNumber();
    // A step back from the first question reaches bof, and the move and the count are undone. On
    // question 1 the label shows 0 for a moment, then 1 again.
    if (m_iis->bof()) {
        m_iis->moveNext();
        ++state.QuestionNumber;
        showQuestionNumber();
    }
    showExhibit();
}

void Form211::CmdNextQ_Click()
{
    if (!isLoaded())
        return;
    ProgramState &state = app().state();
    m_iis->moveNext();
    ++state.QuestionNumber;
    showQuestionNumber();
    // The same applies past the last question: eof undoes the step, so QuestionNumber stays at the
    // last row's number.
    if (m_iis->eof()) {
        m_iis->movePrevious();
        --state.QuestionNumber;
        showQuestionNumber();
    }
    showExhibit();
}

void Form211::cmdEndExam_Click()
{
    // A second call, from the timer or the close box once the window has unloaded, stops here.
    if (!isLoaded())
        return;
    // Stopped first: a message box of the score sheet must not let another tick end the
    // exam a second time.
    m_timer->stop();
    m_iis->moveFirst();
    m_iis->moveLast();
    show(QStringLiteral("Form3"));
    app().windows().unload(name());
}

void Form211::closeBox()
{
    cmdEndExam_Click();
}

void Form211::Timer1_Timer()
{
    // A timeout still queued after a pause or an unload does nothing, so paused time is never
    // counted.
    if (!isLoaded() || !m_timer->isActive())
        return;
    ProgramState &state = app().state();
    // ExamMinutes is set again on every tick. allowed is in seconds: 90 minutes gives 5400.
    SetExamMinutes(state, app().profile());
    const qint64 allowed = qint64(state.ExamMinutes) * 60;
    ++m_elapsedSeconds;
    // The count rises before the clock is drawn. At 5399 of 5400 seconds the clock shows one
    // second left; at 5400 it shows zero, and that same tick ends the exam.
    m_lblClock->setText(FormatClock(allowed - m_elapsedSeconds));
    // The >= test also ends the exam at once when ExamMinutes has dropped below the seconds
    // already used.
    if (m_elapsedSeconds >= allowed)
        cmdEndExam_Click();
}

void Form211::LblPause_Click()
{
    if (!isLoaded())
        return;
    // Paused time is not counted: the count and the clock text stay where they stood.
    if (m_timer->isActive()) {
        m_timer->stop();
        m_lblPause->setText(QStringLiteral("Restart Timer"));
    } else {
        m_timer->start();
        m_lblPause->setText(QStringLiteral("Pause Timer"));
    }
}

void Form211::Command1_Click()
{
    if (!isLoaded())
        return;
    const QVariant id = m_iis->field(QStringLiteral("random_id"));
    // No question on screen (a refused draw): there is no answer to show.
    if (id.isNull())
        return;

    {
        // A connection of its own, named showanswer, opened on the profile's database file. The
        // braces end its life before Form5 is touched.
        store::Connection connection(QStringLiteral("showanswer"), app().profile().databaseFile);
        QString reason;
        // A failed write is recorded on the connection through setFailure. Any error it then
        // holds, including one from opening, is reported, and Form5 is not opened.
        if (connection.isOpen() && !store::writeShownQuestion(connection.database(), id, &reason))
            connection.setFailure(reason);
        if (connection.error().isError()) {
            app().reportDatabaseError(connection.error());
            return;
        }
    }

    // The Show Answer window must load again to show this question: it may still be
    // loaded, hidden, from an earlier visit that left it for the exhibit viewer.
    Windows &windows = app().windows();
    const QString form5 = QStringLiteral("Form5");
    // One profile discards Form5 and the other unloads it; either way it loads again for this
    // question.
    if (app().profile().discardsShowAnswerOnReturn)
        windows.discard(form5);
    else
        windows.unload(form5);

    // The profile picks the order of hide and show. The check below brings this window back when
    // Form5 did not become visible.
    if (app().profile().showAnswerHidesExamFirst) {
        hide(name());
        show(form5);
    } else {
        show(form5);
        hide(name());
    }
    // Never leave the candidate without a window; an exam the countdown ended while
    // Show Answer opened stays ended.
    if (!windows.isVisible(form5) && isLoaded())
        show(name());
}
