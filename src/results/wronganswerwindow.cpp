/*
 * Builds and runs the wrong-answer window for one exam. createForm lays out the question, four
 * answer rows, the explanation and four buttons from that exam's Layout, and binds each one to a
 * column of the "iis" DataView. loadStep stores the exam in WrongAnswerCode, sets the caption and
 * points the view at the exam's wrong-answer query. openViews reads that query and lands on the
 * first row. Paging and the exhibit control both go by diagram1 of the current row. Score Report
 * and the close box hide the window, discard it where the edition says so, and show the score
 * sheet.
 */
#include "wronganswerwindow.h"

#include "access.h"
#include "application.h"
#include "dataview.h"
#include "exhibitcontrol.h"
#include "exhibitnavigation.h"
#include "pager.h"
#include "ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "names.h"
#include "statements.h"

namespace vextor {

namespace {

// What differs between the three windows, in twips.
struct Layout
{
    // Name and caption of the heading over the candidate's column: exam 1 uses LblYourChoice,
    // while exams 2 and 3 reuse the name Label2.
    const char *rightLabelName;
    const char *rightLabelText;
    QRect rightLabel;
    // The right column from top to bottom, showing the candidate's choices 1 to 4.
    const char *rightChecks[4];
    // Each candidate box shares its row's top with the key's box (checkTops), so the two ticks of
    // one choice line up.
    int rightLeft;
    int checkTops[4];
    // In every layout, each answer box's top sits 120 twips below its check box's top, for example
    // 2160 and 2280 in the first row.
    int answerLeft;
    int answerTops[4];
    // The explanation's label name differs between exams (Label2 or Label3); the rect is left,
    // top, width, height in twips.
    const char *explanationLabelName;
    QPoint explanationLabel;
    QRect explanation;
    // The exhibit control's top is fixed at 600; only its left edge varies. The button column uses
    // buttonLeft with one top per button.
    int exhibitLeft;
    int buttonLeft;
    int buttonTops[4];
};

// The exam number is clamped to 1..3, so any other number gets the nearest layout: exam 5 gives
// qBound 3, index 2, exam 3's layout; exam 0 gives exam 1's.
const Layout &layoutFor(int exam)
{
    static const Layout layouts[3] = {
        {"LblYourChoice", "Your Choice(s):", {8400, 1920, 1335, 255},
         {"ChkYourChoice1", "ChkYourChoice2", "ChkYourChoice3", "ChkYourChoice4"}, 8760, {2160, 3120, 4080, 4920},
         600, {2280, 3240, 4200, 5040}, "Label2", {600, 5640}, {600, 5880, 8055, 2295}, 8760, 9720,
         {4920, 5640, 6360, 7080}},
        {"Label2", "Your Choice", {8640, 1800, 1215, 375}, {"ChkYourChoice1", "Check3", "Check2", "Check1"}, 8760,
         {2160, 3000, 3840, 4680}, 600, {2280, 3120, 3960, 4800}, "Label3", {600, 5520}, {600, 5760, 8055, 2415},
         9000, 9840, {4800, 5520, 6360, 7080}},
        {"Label2", "Your Choice", {8640, 1920, 1215, 255}, {"ChkYourChoice1", "Check1", "Check2", "Check3"}, 8640,
         {2160, 3000, 3840, 4680}, 480, {2280, 3120, 3960, 4800}, "Label3", {480, 5400}, {480, 5760, 8055, 2415},
         8880, 9840, {4560, 5400, 6240, 7080}},
    };
    return layouts[qBound(1, exam, 3) - 1];
}

// The label is returned so that callers can still change its alignment, font or size.
QLabel *colouredLabel(QWidget *form, const QString &name, const QString &text, const QRect &place, const QColor &colour)
{
    QLabel *label = ui::label(form, name, text, place);
    ui::setForeground(label, colour);
    return label;
}

} // namespace

// Only the name and exam are set here; no widget exists until createForm runs.
WrongAnswerWindow::WrongAnswerWindow(Application &app, int exam)
    : Window(app, names::wrongAnswerWindow(exam))
    , m_exam(exam)
{
}

QWidget *WrongAnswerWindow::createForm()
{
    const EditionProfile &profile = app().profile();
    // The caption is the edition's initial one; loadStep replaces it with a per-exam caption when
    // the edition lists one.
    QWidget *form = newForm(Frame::Maximized, profile.wrongAnswerWindowInitialCaption);
    form->setFont(ui::font(ui::SansSerif, 8.25));
    ui::setBackground(form, QColor(224, 224, 224));
    const Layout &layout = layoutFor(m_exam);
    const QFont boxFont = ui::font(ui::SansSerif, 9.75);
    // Every text box here is read-only, white and in 9.75-point type. The lambda holds boxFont and
    // form by reference, so it is used only inside this function.
    auto textBox = [&](const QString &name, const QRect &place) {
        QPlainTextEdit *box = ui::textBox(form, name, QString(), place);
        box->setReadOnly(true);
        box->setFont(boxFont);
        ui::setBackground(box, Qt::white);
        return box;
    };

    // Every data control below is bound to a column of this view, so moving its row refreshes all
    // of them together.
    m_questions = new DataView(*this, QStringLiteral("iis"));

    QLabel *title = colouredLabel(form, QStringLiteral("lblAnsEspl"),
                                  QStringLiteral("Correct Answers With Explanations"), ui::place(240, 120, 6735, 495),
                                  QColor(64, 0, 0));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ui::font(ui::SansSerif, 12, true));

    QPlainTextEdit *question = textBox(controls::Text1, ui::place(240, 600, 8415, 1335));
    a11y::describe(question, QStringLiteral("Question"));
    m_questions->bind(question, QStringLiteral("question"));

    // Whether this is a button or a picture depends on the edition; a click opens the exhibit of
    // the row shown at that moment.
    m_picture1 = ui::exhibitControl(form, profile.exhibitControlsAreButtons,
                                    ui::place(layout.exhibitLeft, 600, 1335, 735), ui::ExhibitBitmap::Diagram,
                                    QColor(192, 192, 192), [this] { Picture1_Click(); });

    QLabel *correct = colouredLabel(form, QStringLiteral("LblCorrect"), QStringLiteral("Correct Choice(s):"),
                                    ui::place(0, 1920, 1335, 255), QColor(0, 128, 0));
    // The stand-in for MS Sans Serif runs wider; nothing stands to the right.
    correct->resize(qMax(correct->width(), correct->sizeHint().width()), correct->height());
    colouredLabel(form, QString::fromLatin1(layout.rightLabelName), QString::fromLatin1(layout.rightLabelText),
                  ui::place(layout.rightLabel), QColor(255, 0, 0));

    // The key's box names are the same for all three exams; only the candidate's names come from
    // the layout.
    static const char *const leftChecks[4] = {"Chk1", "chk2", "ch3", "Ch4"};
    for (int n = 0; n < 4; ++n) {
        const QString choice = QString::number(n + 1);
        // The key's check box on the left of the answer, the candidate's on the right.
        const ui::AnswerControls row = ui::answerRow(
            form, n + 1,
            {QString::fromLatin1(leftChecks[n]), {240, layout.checkTops[n], 375, 495}, QStringLiteral("Text%1").arg(n + 2),
             {layout.answerLeft, layout.answerTops[n], 8055, 615}},
            boxFont, Qt::white);
        // Choice n binds three columns; for example, n = 0 gives key_correctanswer1, answer1 and
        // your_correctanswer1.
        m_questions->bind(row.check, QStringLiteral("key_correctanswer") + choice);
        m_questions->bind(row.text, QStringLiteral("answer") + choice);
        row.check->setAccessibleDescription(QStringLiteral("Correct choice"));
        // The first candidate box is 855 twips wide and the other three are 735.
        QCheckBox *yours = ui::check(form, QString::fromLatin1(layout.rightChecks[n]),
                                     ui::place(layout.rightLeft, layout.checkTops[n], n == 0 ? 855 : 735, 495));
        m_questions->bind(yours, QStringLiteral("your_correctanswer") + choice);
        // The box's accessible name follows the answer text, so a screen reader says which answer
        // the tick belongs to.
        a11y::nameAfterAnswer(yours, n + 1, row.text);
        yours->setAccessibleDescription(QStringLiteral("Your choice"));
    }

    ui::label(form, QString::fromLatin1(layout.explanationLabelName), QStringLiteral("Explanation:"),
              ui::place(layout.explanationLabel.x(), layout.explanationLabel.y(), 1215, 255));
    QRect explanation = layout.explanation;
    // The demo edition fixes the explanation's height at 2175 twips, whatever the layout gives.
    if (profile.isDemo())
        explanation.setHeight(2175);
    QPlainTextEdit *explanationBox = textBox(QStringLiteral("Text6"), ui::place(explanation));
    a11y::describe(explanationBox, QStringLiteral("Explanation"));
    m_questions->bind(explanationBox, QStringLiteral("explanation"));

    // The button table holds references, so this name needs a variable that lives through the loop
    // below; the other three names are shared constants.
    const QString scoreReport = QStringLiteral("cmdScoreRep");
    const struct
    {
        const QString &name;
        const char *caption;
        void (WrongAnswerWindow::*handler)();
    } buttons[4] = {
        {controls::cmdPrevQ, "&Previous Question", &WrongAnswerWindow::cmdPrevQ_Click},
        {controls::cmdNextQ, "&Next Question", &WrongAnswerWindow::cmdNextQ_Click},
        {controls::cmdPrintQ, "&Print Question", &WrongAnswerWindow::cmdPrintQ_Click},
        {scoreReport, "&Score Report", &WrongAnswerWindow::cmdScoreRep_Click},
    };
    for (int n = 0; n < 4; ++n) {
        QPushButton *button =
            ui::button(form, buttons[n].name, QString::fromLatin1(buttons[n].caption),
                       ui::place(layout.buttonLeft, layout.buttonTops[n], 1575, 495));
        // Each button is connected through its member-function pointer, so the table alone decides
        // which click runs which handler.
        connect(button, &QPushButton::clicked, this, buttons[n].handler);
    }
    return form;
}

void WrongAnswerWindow::loadStep()
{
    const EditionProfile &profile = app().profile();
    // WrongAnswerCode tells the exhibit viewer which window to return to.
    app().state().WrongAnswerCode = m_exam;
    // The caption changes only when the edition has an entry for this exam; with two captions
    // listed, exam 3 keeps the initial caption.
    if (m_exam - 1 < profile.wrongAnswerWindowCaptions.size())
        form()->setWindowTitle(profile.wrongAnswerWindowCaptions.at(m_exam - 1));
    // Only the source is set here; openViews reads it.
    m_questions->setRecordSource(store::sql::wrongAnswer(m_exam));
}

void WrongAnswerWindow::openViews()
{
    // A failed read leaves nothing to show here, so the window unloads and the score sheet comes
    // back.
    if (!m_questions->refresh()) {
        // The view has said why; the score sheet is the way out of this window anyway.
        unload();
        show(names::Form3);
        return;
    }
    // The view ends on the first wrong answer, and the exhibit control is then set for that row.
    m_questions->moveLast();
    m_questions->moveFirst();
    showExhibit();
}

void WrongAnswerWindow::showExhibit()
{
    // Shares app state with the exhibit code and reads diagram1 of the current row.
    showExhibitControl(app().state(), m_picture1, m_questions->field(fields::diagram1));
}

void WrongAnswerWindow::cmdPrevQ_Click()
{
    step(-1);
}

void WrongAnswerWindow::cmdNextQ_Click()
{
    step(+1);
}

void WrongAnswerWindow::step(int direction)
{
    // There is no question counter in this window, hence nullptr; after each move the exhibit
    // control is set for the new row.
    pageStep(m_questions, direction, nullptr, [this] { showExhibit(); });
}

void WrongAnswerWindow::cmdPrintQ_Click()
{
    app().printWindow(form());
}

void WrongAnswerWindow::cmdScoreRep_Click()
{
    // The window is hidden before any discard; when it is not discarded, the instance keeps its
    // row for the next visit.
    hide(name());
    if (app().profile().discardsWrongAnswersOnReturn)
        app().windows().discard(name());
    show(names::Form3);
}

void WrongAnswerWindow::closeBox()
{
    // Closing the window goes the same way as Score Report.
    cmdScoreRep_Click();
}

void WrongAnswerWindow::Picture1_Click()
{
    // m_questions is a QPointer and is null before createForm builds the view.
    if (m_questions)
        openExhibit(*this, m_questions->field(fields::diagram1));
}

} // namespace vextor
