/*
 * Shows the key-table record for the current exam in a maximized window that cannot be edited: the
 * question ID, the question text, four answers with the correct ones ticked, an explanation, an
 * exhibit button and a clock counting up. Control geometry lives in the constant rectangles and
 * the row table below. createForm builds the controls from them and binds them to a DataView.
 * loadStep starts the one-second timer and sets the record source. openViews fills the controls
 * and shows or hides the exhibit button. Return and the close box choose the window to go back to,
 * then unload this one, and in some editions discard it.
 */
#include "showanswer.h"

#include "access.h"
#include "application.h"
#include "dataview.h"
#include "exhibitcontrol.h"
#include "exhibitnavigation.h"
#include "ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "clock.h"
#include "exhibitfile.h"
#include "names.h"
#include "statements.h"

namespace vextor {

namespace {

// The controls, places in twips (left, top, width, height).
const QRect idLabelPlace(0, 0, 1215, 495);
// The ID box starts at 1320, just past the label's right edge at 0 + 1215 = 1215, which leaves a
// 105-unit gap between them.
const QRect idPlace(1320, 0, 1215, 495);
const QRect hintPlace(2760, 120, 6015, 375);
const QRect clockPlace(8880, 120, 1455, 465);
const QRect questionPlace(120, 600, 10215, 1935);
const QRect picturePlace(10440, 600, 1335, 735);
const QRect explanationLabelPlace(600, 6240, 1215, 255);
const QRect explanationPlace(600, 6480, 9735, 1695);
const QRect returnPlace(10440, 6960, 1335, 735);

// Check box and answer text box of answers 1 to 4, with the key's ticks.
const ui::AnswerRow answerRows[4] = {
    {QStringLiteral("Check1"), {120, 2760, 495, 495}, QStringLiteral("text2_2"), {600, 2880, 9735, 615}},
    {QStringLiteral("Check2"), {120, 3555, 495, 495}, QStringLiteral("text2_3"), {600, 3720, 9735, 615}},
    {QStringLiteral("Check3"), {120, 4485, 495, 495}, QStringLiteral("text2_4"), {600, 4680, 9735, 615}},
    {QStringLiteral("Check4"), {120, 5520, 495, 495}, QStringLiteral("text2_5"), {600, 5640, 9735, 615}},
};

} // namespace

// The name given to Window is the one cmdEnd_Click later unloads and discards.
Form5::Form5(Application &app)
    : Window(app, names::Form5)
{
}

QWidget *Form5::createForm()
{
    // Maximized, with the caption taken from the edition profile.
    QWidget *form = newForm(Frame::Maximized, app().profile().showAnswerCaption);
    form->setFont(ui::font(ui::SansSerif, 8.25));
    ui::setBackground(form, QColor(224, 224, 224));

    ui::label(form, QStringLiteral("lblID"), QStringLiteral("ID"), ui::place(idLabelPlace))
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLineEdit *id = ui::line(form, QStringLiteral("text2_1"), QString(), ui::place(idPlace));
    // Disabled so the bound ID is readable but cannot be edited.
    id->setEnabled(false);
    // The field has no visible caption of its own, so it is given an accessible description.
    a11y::describe(id, QStringLiteral("Question ID"));

    QLabel *hint = ui::label(form, QStringLiteral("Label2"),
                             QStringLiteral("Click \"Return\" to close this Window and resume test."),
                             ui::place(hintPlace));
    hint->setFont(ui::font(ui::SansSerif, 12));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setForeground(hint, QColor(255, 0, 0));

    // ui::clock builds the clock label with an accessible name; Timer1_Timer writes into it
    // through m_lblClock.
    m_lblClock = ui::clock(form, ui::place(clockPlace), QStringLiteral("Time elapsed"));

    const QFont courier = ui::font(ui::CourierNew, 9.75);
    QPlainTextEdit *question = ui::textBox(form, controls::text2_0, QString(), ui::place(questionPlace));
    question->setFont(courier);
    a11y::describe(question, QStringLiteral("Question"));

    // The same "E x h i b i t" button in both editions.
    m_picture1 = ui::exhibitControl(form, true, ui::place(picturePlace), ui::ExhibitBitmap::Exhibit, QColor(),
                                    [this] { Picture1_Click(); });

    QCheckBox *checks[4];
    QPlainTextEdit *answers[4];
    for (int i = 0; i < 4; ++i) {
        // Row number i + 1 runs from 1 to 4 and goes together with the names and places in
        // answerRows[i].
        const ui::AnswerControls row = ui::answerRow(form, i + 1, answerRows[i], courier);
        checks[i] = row.check;
        answers[i] = row.text;
        // The tick carries the meaning, so screen-reader users are told what a ticked box stands
        // for.
        checks[i]->setAccessibleDescription(QStringLiteral("Ticked: a correct answer"));
    }

    ui::label(form, QStringLiteral("Label1"), QStringLiteral("Explanation"), ui::place(explanationLabelPlace))
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPlainTextEdit *explanation = ui::textBox(form, controls::Text3, QString(), ui::place(explanationPlace));
    explanation->setFont(ui::font(ui::SansSerif, 9.75));
    a11y::describe(explanation, QStringLiteral("Explanation"));

    auto *back = ui::button(form, controls::cmdEnd, QStringLiteral("&Return"), ui::place(returnPlace));
    back->setFont(ui::font(ui::SansSerif, 12, true));
    ui::setBackground(back, ui::systemColor(ui::SystemColor::Menu));
    connect(back, &QPushButton::clicked, this, &Form5::cmdEnd_Click);

    // Created here, but it does not run until loadStep starts it.
    m_timer = ui::timer(form);
    connect(m_timer, &QTimer::timeout, this, &Form5::Timer1_Timer);

    // Read-only binding: the key table is never written.
    m_data1 = new DataView(*this, QStringLiteral("Data1"));
    m_data1->bind(id, QStringLiteral("ID"));
    m_data1->bind(question, QStringLiteral("question"));
    for (int i = 0; i < 4; ++i) {
        // For i = 2, Check3 is bound to correctanswer3 and the third answer box to answer3.
        m_data1->bind(checks[i], QStringLiteral("correctanswer%1").arg(i + 1));
        m_data1->bind(answers[i], QStringLiteral("answer%1").arg(i + 1));
    }
    m_data1->bind(explanation, QStringLiteral("explanation"));
    return form;
}

void Form5::loadStep()
{
    // 1000 ms per timeout, so each tick adds one second.
    m_timer->setInterval(1000);
    m_timer->start();
    // The statement is built for the exam the profile maps the current ExamCode to, and is kept in
    // m_recordSource.
    m_recordSource = store::sql::showAnswer(app().profile().examFor(app().state().ExamCode));
    m_data1->setRecordSource(m_recordSource);
}

void Form5::openViews()
{
    // The refresh comes before the diagram1 check so that the check sees the current record.
    m_data1->refresh();
    // Like every window's exhibit control, it is there only for a question that has one.
    m_picture1->setVisible(hasExhibit(m_data1->field(fields::diagram1)));
}

void Form5::Timer1_Timer()
{
    // Ticks that arrive while the window is unloaded or the timer is stopped do not count.
    if (!isLoaded() || !m_timer->isActive())
        return;
    // The count is not reset here or in loadStep, so the clock starts at zero only for a new
    // instance.
    ++m_elapsedSeconds;
    m_lblClock->setText(FormatClock(m_elapsedSeconds));
}

void Form5::Picture1_Click()
{
    // Does nothing when the window is not loaded.
    if (isLoaded())
        openExhibit(*this, m_data1->field(fields::diagram1));
}

void Form5::cmdEnd_Click()
{
    Windows &windows = app().windows();
    // After the countdown ended the exam, the score sheet is where the candidate goes;
    // after its Exit, the main window.
    QString back = names::Form211;
    // Fallback order: the exam window Form211, then Form3, then Form1, each only if loaded, with
    // Form1 as the final choice.
    if (!windows.isLoaded(back))
        back = windows.isLoaded(names::Form3) ? names::Form3 : names::Form1;

    // When the profile asks for it, the window is unloaded, its target shown, and the window then
    // discarded, so the next visit builds a new instance with its count back at 0; otherwise it is
    // only unloaded after the target shows.
    if (app().profile().discardsShowAnswerOnReturn) {
        windows.unload(name());
        windows.show(back);
        windows.discard(name());
    } else {
        windows.show(back);
        windows.unload(name());
    }
}

void Form5::closeBox()
{
    // The close box takes the same route back as Return.
    cmdEnd_Click();
}

} // namespace vextor
