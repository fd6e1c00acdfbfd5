/*
 * Builds and runs a maximized read-only window that shows one question from the key table: its ID,
 * four answer rows whose check boxes are bound to the correct-answer columns, an explanation, an
 * exhibit button and a clock of the seconds spent here. createForm lays out the controls and binds
 * each one to a column of a DataView. loadStep starts a one-second timer and gives the view its
 * record source for the current exam. openViews then fills the controls and decides whether the
 * exhibit button shows. Return and the close box hand control back to the exam window, the score
 * sheet or the main window, whichever is still loaded first.
 */
#include "form5.h"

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

#include "statements.h"

// The name passed to Window is the one cmdEnd_Click later passes to unload and discard.
Form5::Form5(Application &app)
    : Window(app, QStringLiteral("Form5"))
{
}

QWidget *Form5::createForm()
{
    QWidget *form = newForm(Frame::Maximized, app().profile().showAnswerCaption);
    form->setFont(ui::font(QStringLiteral("MS Sans Serif"), 8.25));
    ui::setBackground(form, QColor(224, 224, 224));

    ui::label(form, QStringLiteral("lblID"), QStringLiteral("ID"), ui::place(0, 0, 1215, 495))
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLineEdit *id = ui::line(form, QStringLiteral("text2_1"), QString(), ui::place(1320, 0, 1215, 495));
    // Disabled so the bound question ID can be read but not typed over.
    id->setEnabled(false);

    QLabel *hint = ui::label(form, QStringLiteral("Label2"),
                             QStringLiteral("Click \"Return\" to close this Window and resume test."),
                             ui::place(2760, 120, 6015, 375));
    hint->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setForeground(hint, QColor(255, 0, 0));

    // Kept as a member because Timer1_Timer rewrites its text on every tick.
    m_lblClock = ui::label(form, QStringLiteral("lblClock"), QStringLiteral("ClockDisplay"),
                           ui::place(8880, 120, 1455, 465));
    m_lblClock->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12, true));
    m_lblClock->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblClock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::setForeground(m_lblClock, QColor(128, 0, 0));

    const QFont courier = ui::font(QStringLiteral("Courier New"), 9.75);
    QPlainTextEdit *question = ui::textBox(form, QStringLiteral("text2_0"), QString(), ui::place(120, 600, 10215, 1935));
    question->setFont(courier);

    // The same "E x h i b i t" button in both editions.
    m_picture1 = ui::exhibitControl(form, true, ui::place(10440, 600, 1335, 735), ui::ExhibitBitmap::Exhibit,
                                    QColor(), [this] { Picture1_Click(); });

    // Indexed together with i, so a row's check box and its text box share the same position in
    // each array; the two tops differ within a row.
    const int checkTops[] = {2760, 3555, 4485, 5520};
    const int answerTops[] = {2880, 3720, 4680, 5640};
    QCheckBox *checks[4];
    QPlainTextEdit *answers[4];
    // With i from 0 to 3 this makes Check1 to Check4 and text2_2 to text2_5; text2_0 and text2_1
    // stay free for the question and the ID.
    for (int i = 0; i < 4; ++i) {
        checks[i] = ui::check(form, QStringLiteral("Check%1").arg(i + 1), ui::place(120, checkTops[i], 495, 495));
        answers[i] = ui::textBox(form, QStringLiteral("text2_%1").arg(i + 2), QString(),
                                 ui::place(600, answerTops[i], 9735, 615));
        answers[i]->setFont(courier);
    }

    ui::label(form, QStringLiteral("Label1"), QStringLiteral("Explanation"), ui::place(600, 6240, 1215, 255))
        ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPlainTextEdit *explanation = ui::textBox(form, QStringLiteral("Text3"), QString(),
                                              ui::place(600, 6480, 9735, 1695));
    explanation->setFont(ui::font(QStringLiteral("MS Sans Serif"), 9.75));

    auto *back = ui::button(form, QStringLiteral("cmdEnd"), QStringLiteral("&Return"),
                            ui::place(10440, 6960, 1335, 735));
    back->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12, true));
    ui::setBackground(back, ui::systemColor(ui::SystemColor::Menu));
    connect(back, &QPushButton::clicked, this, &Form5::cmdEnd_Click);

    // Created here but only started in loadStep.
    m_timer = ui::timer(form);
    connect(m_timer, &QTimer::timeout, this, &Form5::Timer1_Timer);

    // Read-only binding: the key table is never written.
    m_data1 = new DataView(*this, QStringLiteral("Data1"));
    // For i = 0, Check1 is bound to correctanswer1 and text2_2 to answer1, so each check box shows
    // whether its answer is a correct one.
    m_data1->bind(id, QStringLiteral("ID"));
    m_data1->bind(question, QStringLiteral("question"));
    for (int i = 0; i < 4; ++i) {
        m_data1->bind(checks[i], QStringLiteral("correctanswer%1").arg(i + 1));
        m_data1->bind(answers[i], QStringLiteral("answer%1").arg(i + 1));
    }
    m_data1->bind(explanation, QStringLiteral("explanation"));
    return form;
}

void Form5::loadStep()
{
    // A 1000 ms interval makes each timeout one second of the clock.
    m_timer->setInterval(1000);
    m_timer->start();
    // The exam comes from the profile's mapping of the current ExamCode, and the text is kept in
    // m_recordSource before the view receives it.
    m_recordSource = store::sql::showAnswer(app().profile().examFor(app().state().ExamCode));
    m_data1->setRecordSource(m_recordSource);
}

void Form5::openViews()
{
    // Refreshed first, so diagram1 is read from the record that was just loaded.
    m_data1->refresh();
    // Like every window's exhibit control, it is there only for a question that has one.
    m_picture1->setVisible(hasExhibit(m_data1->field(QStringLiteral("diagram1"))));
}

void Form5::Timer1_Timer()
{
    // A timeout that arrives while the window is unloaded or the timer is stopped is dropped, so
    // the count only grows while the window is up.
    if (!isLoaded() || !m_timer->isActive())
        return;
    // Nothing in this file resets the count, so a reload of the same instance continues from the
    // previous total; after 90 ticks the label shows FormatClock(90).
    ++m_elapsedSeconds;
    m_lblClock->setText(FormatClock(m_elapsedSeconds));
}

void Form5::Picture1_Click()
{
    if (isLoaded())
        openExhibit(*this, m_data1->field(QStringLiteral("diagram1")));
}

void Form5::cmdEnd_Click()
{
    Windows &windows = app().windows();
    // After the countdown ended the exam, the score sheet is where the candidate goes;
    // after its Exit, the main window.
    QString back = QStringLiteral("Form211");
    // The exam window wins if it is loaded; otherwise Form3 if it is loaded, and Form1 as the last
    // resort.
    if (!windows.isLoaded(back))
        back = windows.isLoaded(QStringLiteral("Form3")) ? QStringLiteral("Form3") : QStringLiteral("Form1");

    // Here the window is unloaded before its target shows and is then discarded; the other branch
    // shows the target first and only unloads, leaving the instance for the next visit.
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
    // The close box follows the same path as Return, including the choice of target window.
    cmdEnd_Click();
}
