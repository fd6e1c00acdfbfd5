/*
 * Builds and runs the review window of one exam. createForm lays out the ID, the question counter,
 * the elapsed clock, the question, four answer rows with the key's ticks, the explanation and a
 * three-button column, binds them to the "iis" view, and creates a one-second timer. loadStep
 * starts the timer, steps the counter and sets the exam's review query. openViews reads that
 * query, falling back to the main window when the read fails and showing 0 when there are no rows.
 * Previous and Next move the view and counter together; End rewinds to the first row and hides the
 * window behind the main window.
 */
#include "reviewwindow.h"

#include "access.h"
#include "application.h"
#include "dataview.h"
#include "exhibitcontrol.h"
#include "exhibitnavigation.h"
#include "pager.h"
#include "ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "clock.h"
#include "names.h"
#include "statements.h"

namespace vextor {

namespace {

// What differs between the three review windows and the demo's one, in twips.
struct Layout
{
    // These are the left edges of the counter and its "Question No." label, both at top 120;
    // questionHeight is the question box's height from top 600.
    int counterLeft;
    int questionNoLeft;
    int questionHeight;
    int checkTops[4];
    int answerTops[4];
    // Only the first answer box uses this height; the other three are always 615 twips high.
    int firstAnswerHeight;
    QPoint explanationLabel;
    QRect explanation;
};

// Exams 2 and 3 have their own layouts, and every other number gets exam 1's. The demo variant
// moves the explanation down 120 and shortens it by 120, so its bottom stays at 8175 (6600 + 1575,
// or 6480 + 1695).
Layout layoutFor(int exam, bool demo)
{
    switch (exam) {
    case 2:
        return {4560, 2880, 2055, {2760, 3720, 4485, 5400}, {3000, 3840, 4680, 5520}, 615, {600, 6120},
                {600, 6360, 9735, 1815}};
    case 3:
        return {4800, 3120, 2055, {3000, 3720, 4560, 5400}, {3120, 3840, 4680, 5520}, 495, {600, 6120},
                {600, 6360, 9735, 1815}};
    default:
        if (demo)
            return {4560, 2880, 1935, {2760, 3555, 4485, 5520}, {2880, 3720, 4680, 5640}, 615, {600, 6360},
                    {600, 6600, 9735, 1575}};
        return {4560, 2880, 1935, {2760, 3555, 4485, 5520}, {2880, 3720, 4680, 5640}, 615, {600, 6240},
                {600, 6480, 9735, 1695}};
    }
}

// Unlike the wrong-answer window's boxes, these keep their default background.
QPlainTextEdit *lockedBox(QWidget *form, const QString &name, const QRect &place, const QFont &font)
{
    QPlainTextEdit *box = ui::textBox(form, name, QString(), place);
    box->setReadOnly(true);
    box->setFont(font);
    return box;
}

} // namespace

// Only the name and exam are set here; widgets come later, in createForm.
ReviewWindow::ReviewWindow(Application &app, int exam)
    : Window(app, names::reviewWindow(exam))
    , m_exam(exam)
{
}

QWidget *ReviewWindow::createForm()
{
    const EditionProfile &profile = app().profile();
    // QList::value gives an empty caption when the edition lists none for this exam.
    QWidget *form = newForm(Frame::Maximized, profile.reviewWindowCaptions.value(m_exam - 1));
    form->setFont(ui::font(ui::SansSerif, 8.25));
    ui::setBackground(form, ui::systemColor(ui::SystemColor::Menu));
    const Layout layout = layoutFor(m_exam, profile.isDemo());
    const QFont sansSerif = ui::font(ui::SansSerif, 9.75);
    const QFont courier = ui::font(ui::CourierNew, 9.75);

    m_questions = new DataView(*this, QStringLiteral("iis"));

    ui::label(form, QStringLiteral("lblID"), QStringLiteral("ID"), ui::place(0, 0, 1215, 495));
    QLineEdit *id = ui::line(form, controls::Text1, QString(), ui::place(1320, 0, 1215, 495));
    // The ID box is disabled, so it can be neither edited nor focused.
    id->setEnabled(false);
    a11y::describe(id, QStringLiteral("Question ID"));
    m_questions->bind(id, QStringLiteral("ID"));

    QLabel *questionNo = ui::label(form, QStringLiteral("Label2"), QStringLiteral("Question No."),
                                   ui::place(layout.questionNoLeft, 120, 1575, 255));
    questionNo->setFont(ui::font(ui::SansSerif, 9.75, true));
    // The exam number appears twice in the name: exam 2 gives "LblRec_Count22".
    m_counterLabel =
        ui::valueLabel(form, QStringLiteral("LblRec_Count%1%1").arg(m_exam), QStringLiteral("Record_count"),
                       ui::place(layout.counterLeft, 120, 615, 255), QStringLiteral("Question number"));
    m_counterLabel->setFont(ui::font(ui::SansSerif, 12, true));
    // Its line is a pixel taller than the place; nothing stands below it.
    ui::growToTexts(m_counterLabel, {QString::number(profile.examLength)});

    // Timer1_Timer writes into this label once a second.
    m_clock = ui::clock(form, ui::place(8880, 120, 1455, 465), QStringLiteral("Time elapsed"));

    QPlainTextEdit *question =
        lockedBox(form, controls::text2_0, ui::place(120, 600, 10215, layout.questionHeight), courier);
    a11y::describe(question, QStringLiteral("Question"));
    m_questions->bind(question, QStringLiteral("question"));

    const bool button = profile.exhibitControlsAreButtons;
    const QRect exhibitPlace = button ? ui::place(10440, 600, 1335, 735) : ui::place(10320, 600, 1575, 735);
    m_picture1 = ui::exhibitControl(form, button, exhibitPlace, ui::ExhibitBitmap::Exhibit, QColor(224, 224, 224),
                                    [this] { Picture1_Click(); });

    // The answer boxes are text2(1), text2(2), text2(4) and text2(5).
    static const int answerIndex[4] = {1, 2, 4, 5};
    // Tab order needs the last answer box once the loop is done.
    QWidget *lastAnswer = nullptr;
    for (int n = 0; n < 4; ++n) {
        // Exam 3's first answer box is 495 twips high; the other exams use 615.
        const int height = n == 0 ? layout.firstAnswerHeight : 615;
        const ui::AnswerControls row =
            ui::answerRow(form, n + 1,
                          {QStringLiteral("Check%1").arg(n + 1), {120, layout.checkTops[n], 495, 495},
                           QStringLiteral("text2_%1").arg(answerIndex[n]), {600, layout.answerTops[n], 9735, height}},
                          courier);
        // Choice n binds correctanswer and answer columns with the same number, for example
        // correctanswer3 and answer3.
        m_questions->bind(row.check, QStringLiteral("correctanswer%1").arg(n + 1));
        m_questions->bind(row.text, QStringLiteral("answer%1").arg(n + 1));
        row.check->setAccessibleDescription(QStringLiteral("Ticked: a correct answer"));
        lastAnswer = row.text;
    }

    const struct
    {
        const QString &name;
        const char *caption;
        int top;
        void (ReviewWindow::*handler)();
    } buttons[3] = {
        {controls::cmdPrevQ, "&Previous Question", 4080, &ReviewWindow::cmdPrevQ_Click},
        {controls::CmdNextQ, "&Next Question", 5220, &ReviewWindow::CmdNextQ_Click},
        {controls::cmdEnd, "&End", 6240, &ReviewWindow::cmdEnd_Click},
    };
    QList<QPushButton *> column;
    int width = 0;
    for (const auto &b : buttons) {
        QPushButton *button = ui::button(form, b.name, QString::fromLatin1(b.caption),
                                         ui::place(10560, b.top, 1215, 495));
        connect(button, &QPushButton::clicked, this, b.handler);
        column.append(button);
        // For example, a design width of 1215 with a size hint of 1300 gives 1300 for all three
        // buttons.
        width = std::max({width, button->width(), button->sizeHint().width()});
    }
    // The stand-in for MS Sans Serif runs wider than the design's width; nothing stands to
    // the right of the column.
    for (QPushButton *button : column)
        button->resize(width, button->height());

    ui::label(form, QStringLiteral("Label1"), QStringLiteral("Explanation"),
              ui::place(layout.explanationLabel.x(), layout.explanationLabel.y(), 1215, 255));
    // The reference is to the local layout, which lives until this function returns.
    const QRect &e = layout.explanation;
    QPlainTextEdit *explanation = lockedBox(form, controls::Text3, ui::place(e), sansSerif);
    a11y::describe(explanation, QStringLiteral("Explanation"));
    m_questions->bind(explanation, QStringLiteral("explanation"));
    // Tab reads the question through to its explanation before the buttons beside it.
    QWidget::setTabOrder(lastAnswer, explanation);
    // Within the column itself the order stays the creation order, Previous, Next, End.
    QWidget::setTabOrder(explanation, column.first());

    // The timer is created stopped; loadStep starts it.
    m_timer1 = ui::timer(form);
    connect(m_timer1, &QTimer::timeout, this, &ReviewWindow::Timer1_Timer);
    return form;
}

void ReviewWindow::loadStep()
{
    // Starting an active timer restarts it; m_elapsedSeconds is not reset, so the clock carries on
    // across loads.
    m_timer1->start(1000);
    // The counter counts on from where it stands: a first load turns 0 into 1, matching the first
    // row.
    m_counter += 1;
    showCounter();
    m_questions->setRecordSource(store::sql::review(m_exam));
}

void ReviewWindow::openViews()
{
    if (!m_questions->refresh()) {
        // The view has said why; the main window stays the one on screen.
        m_counter = 0;
        unload();
        show(names::Form1);
        return;
    }
    // With no rows the counter shows 0 rather than claim a question 1.
    if (m_questions->recordCount() == 0) {
        m_counter = 0;
        showCounter();
    }
    showExhibit();
}

void ReviewWindow::showCounter()
{
    // The label is a QPointer and is null before createForm.
    if (m_counterLabel)
        m_counterLabel->setText(QString::number(m_counter));
}

void ReviewWindow::showExhibit()
{
    showExhibitControl(app().state(), m_picture1, m_questions->field(fields::diagram1));
}

void ReviewWindow::cmdPrevQ_Click()
{
    step(-1);
}

void ReviewWindow::CmdNextQ_Click()
{
    step(+1);
}

void ReviewWindow::step(int direction)
{
    // Passing the counter lets pageStep move it together with the row; the callback then shows the
    // new number and exhibit.
    pageStep(m_questions, direction, &m_counter, [this] {
        showCounter();
        showExhibit();
    });
}

void ReviewWindow::cmdEnd_Click()
{
    // Rewinding means the next show starts at question 1, or at 0 when the view is empty.
    if (m_questions) {
        m_questions->moveFirst();
        m_counter = m_questions->recordCount() > 0 ? 1 : 0;
        showCounter();
        showExhibit();
    }
    // The main window is shown first, so a window is on screen when this one hides.
    show(names::Form1);
    hide(name());
}

void ReviewWindow::closeBox()
{
    cmdEnd_Click();
}

void ReviewWindow::Picture1_Click()
{
    if (m_questions)
        openExhibit(*this, m_questions->field(fields::diagram1));
}

void ReviewWindow::Timer1_Timer()
{
    // The seconds only ever grow; FormatClock turns them into the clock's text.
    m_elapsedSeconds += 1;
    if (m_clock)
        m_clock->setText(FormatClock(m_elapsedSeconds));
}

} // namespace vextor
