#include "examwindow.h"

#include "access.h"
#include "application.h"
#include "clicklabel.h"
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
#include <QShortcut>
#include <QTimer>

#include "clock.h"
#include "draw.h"
#include "names.h"
#include "session.h"
#include "statements.h"
#include "steps.h"

namespace vextor {

namespace {

const QColor background(224, 224, 224);

// The controls, places in twips (left, top, width, height).
struct LabelSpec
{
    const char *name;
    const char *text;
    QRect place;
    qreal points;
    bool bold;
    Qt::Alignment alignment;
    const char *accessibleName;  // a label showing a value under this name
};
const LabelSpec labels[] = {
    {"lblID", "ID", {0, 0, 1215, 495}, 8.25, false, Qt::AlignLeft | Qt::AlignTop, nullptr},
    {"Label2", "Question No.", {3240, 0, 1575, 255}, 9.75, true, Qt::AlignLeft | Qt::AlignTop, nullptr},
    {"LblRec_Count", "", {4920, 0, 615, 375}, 12, true, Qt::AlignLeft | Qt::AlignTop, "Question number"},
    {"Label1", "Time Left:", {7560, 240, 1215, 255}, 8.25, true, Qt::AlignRight | Qt::AlignTop, nullptr},
    {"lblBestChoice", "Select the best Choice(s). Choose only ONE choice unless specified above.",
     {600, 3000, 5775, 255}, 8.25, false, Qt::AlignLeft | Qt::AlignTop, nullptr},
};
// Minutes left at which the countdown is announced once, besides time up. A tick shows
// at most the allowed time less one second, so the demo's 15 minutes never come.
const int announcedMinutes[] = {15, 5, 1};
const QRect idPlace(1320, 0, 1215, 495);
const QRect pausePlace(6000, 120, 1455, 375);
const QRect clockPlace(8880, 120, 1455, 465);
const QRect questionPlace(120, 600, 10215, 2055);
const QRect picturePlace(10440, 600, 1335, 735);
const QRect demoPicturePlace(10320, 600, 1575, 735);

// Check box and answer text box of answers 1 to 4: text2(3) is missing on this window.
const ui::AnswerRow answerRows[4] = {
    {QStringLiteral("Check1"), {120, 3240, 375, 495}, QStringLiteral("text2_1"), {600, 3360, 9735, 855}},
    {QStringLiteral("Check2"), {120, 4200, 375, 495}, QStringLiteral("text2_2"), {600, 4320, 9735, 855}},
    {QStringLiteral("Check3"), {120, 5160, 375, 495}, QStringLiteral("text2_4"), {600, 5280, 9735, 855}},
    {QStringLiteral("Check4"), {120, 6120, 375, 495}, QStringLiteral("text2_5"), {600, 6240, 9735, 855}},
};

struct ButtonSpec
{
    const QString &name;
    const char *caption;
    QRect place;
    void (Form211::*handler)();
};
const ButtonSpec buttons[] = {
    {controls::cmdEndExam, "&End Exam", {2400, 7200, 5175, 495}, &Form211::cmdEndExam_Click},
    {controls::Command1, "Show Answer Now !", {7800, 7200, 2535, 615}, &Form211::Command1_Click},
    {controls::cmdPrevQ, "&Previous Question", {2400, 7680, 2535, 495}, &Form211::cmdPrevQ_Click},
    {controls::CmdNextQ, "&Next Question", {4920, 7680, 2655, 495}, &Form211::CmdNextQ_Click},
};

} // namespace

Form211::Form211(Application &app)
    : Window(app, names::Form211)
    , m_announcer(new Announcer(this))
{
    m_announcer->setObjectName(QStringLiteral("announcer"));
}

QWidget *Form211::createForm()
{
    const EditionProfile &profile = app().profile();
    QWidget *form = newForm(Frame::Maximized, profile.examWindowInitialCaption);
    form->setFont(ui::font(ui::SansSerif, 8.25));
    ui::setBackground(form, background);

    for (const LabelSpec &spec : labels) {
        const QString name = QString::fromLatin1(spec.name);
        const QString text = QString::fromLatin1(spec.text);
        const QRect place = ui::place(spec.place);
        QLabel *label = spec.accessibleName
                            ? ui::valueLabel(form, name, text, place, QString::fromLatin1(spec.accessibleName))
                            : ui::label(form, name, text, place);
        label->setFont(ui::font(ui::SansSerif, spec.points, spec.bold));
        label->setAlignment(spec.alignment);
    }
    m_lblRecCount = form->findChild<QLabel *>(controls::LblRec_Count);
    m_lblClock = ui::clock(form, ui::place(clockPlace), QStringLiteral("Time left"));
    ui::setForeground(form->findChild<QLabel *>(QStringLiteral("lblBestChoice")), QColor(192, 0, 0));

    QLineEdit *text1 = ui::line(form, controls::Text1, QString(), ui::place(idPlace));
    a11y::describe(text1, QStringLiteral("Question ID"));

    m_lblPause = new ClickLabel(QStringLiteral("Pause Timer"), form);
    m_lblPause->setObjectName(controls::LblPause);
    m_lblPause->setTextFormat(Qt::PlainText);
    m_lblPause->setGeometry(ui::place(pausePlace));
    m_lblPause->setFont(ui::font(ui::SansSerif, 12));
    m_lblPause->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblPause->setAlignment(Qt::AlignCenter);
    // Centred, both captions fit a few pixels wider, short of "Time Left:" on the right.
    ui::growToTexts(m_lblPause, {QStringLiteral("Pause Timer"), QStringLiteral("Restart Timer")});
    m_lblPause->setCursor(Qt::PointingHandCursor);
    connect(m_lblPause, &ClickLabel::clicked, this, &Form211::LblPause_Click);
    a11y::describe(m_lblPause, QStringLiteral("Pause timer"), QStringLiteral("Stops or restarts the countdown"));

    const QFont courier = ui::font(ui::CourierNew, 9.75);
    QPlainTextEdit *question = ui::textBox(form, controls::text2_0, QString(), ui::place(questionPlace));
    question->setFont(courier);
    ui::setBackground(question, Qt::white);
    a11y::describe(question, QStringLiteral("Question"));

    m_picture1 = ui::exhibitControl(
        form, false, ui::place(profile.isDemo() ? demoPicturePlace : picturePlace),
        profile.isDemo() ? ui::ExhibitBitmap::Exhibit : ui::ExhibitBitmap::Diagram, QColor(192, 192, 192),
        [this] { openExhibit(*this, m_questions->field(fields::diagram1)); });
    m_picture1->setCursor(Qt::PointingHandCursor);

    QCheckBox *checks[4];
    QPlainTextEdit *answers[4];
    for (int i = 0; i < 4; ++i) {
        const ui::AnswerControls row = ui::answerRow(form, i + 1, answerRows[i], courier, Qt::white);
        checks[i] = row.check;
        answers[i] = row.text;
        checks[i]->setAccessibleDescription(QStringLiteral("Ticked: chosen. Key %1 ticks or clears it.").arg(i + 1));
        // Keys that only add: a digit ticks or clears its answer as a click does. A text the
        // candidate can edit takes the digit first.
        auto *digit = new QShortcut(QKeySequence(Qt::Key_1 + i), form);
        QCheckBox *box = checks[i];
        connect(digit, &QShortcut::activated, box, [box] { box->click(); });
    }
    ui::setForeground(answers[3], QColor(64, 0, 0));

    for (const ButtonSpec &spec : buttons) {
        QPushButton *button = ui::button(form, spec.name, QString::fromLatin1(spec.caption),
                                         ui::place(spec.place));
        connect(button, &QPushButton::clicked, this, spec.handler);
    }

    m_timer = ui::timer(form);
    connect(m_timer, &QTimer::timeout, this, &Form211::Timer1_Timer);
    auto *timeLeft = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), form);
    connect(timeLeft, &QShortcut::activated, this, &Form211::tellTimeLeft);

    const int exam = profile.examFor(app().state().ExamCode);
    m_questions = new DataView(*this, QStringLiteral("iis"));
    // The drawn ID is shown, never edited: Show Answer reads the row, not this box.
    m_questions->bind(text1, fields::randomId);
    m_questions->bind(question, QStringLiteral("question"));
    for (int i = 0; i < 4; ++i) {
        m_questions->bind(answers[i], QStringLiteral("answer%1").arg(i + 1));
        m_questions->bindChoice(checks[i], QStringLiteral("correctanswer%1").arg(i + 1), exam, i + 1,
                          fields::randomId);
    }
    m_questions->setSessionProgress([this] { return progress(); });
    return form;
}

void Form211::loadStep()
{
    ProgramState &state = app().state();
    const EditionProfile &profile = app().profile();
    const int exam = profile.examFor(state.ExamCode);
    ExamSession &session = app().session();
    const bool resuming = session.isOpen() && session.exam == exam && !session.scored;
    if (!resuming) {
        session = {};
        // Before the countdown starts: a message here must not cost exam time.
        clearLeftovers(exam);
    }
    m_timer->setInterval(1000);
    m_timer->start();
    if (resuming) {
        resumeStep(exam);
        return;
    }

    ++state.QuestionNumber;
    showQuestionNumber();
    showCaption();

    const bool drawn = DrawRandomQuestions(profile.examLength);
    // A message box of the draw lets the countdown run; it may have ended the exam.
    if (!isLoaded())
        return;
    if (drawn)
        openSession(exam);
    m_questions->setRecordSource(store::sql::examLoad(exam));
}

void Form211::resumeStep(int exam)
{
    ProgramState &state = app().state();
    const EditionProfile &profile = app().profile();
    const ExamSession &session = app().session();
    m_elapsedSeconds = session.secondsUsed;
    state.QuestionNumber = 1;
    showQuestionNumber();
    showCaption();
    // The time left shows at once: the candidate has been away from it.
    SetExamMinutes(state, profile);
    m_lblClock->setText(FormatClock(qint64(state.ExamMinutes) * 60 - m_elapsedSeconds));

    // Another exam may have drawn since: tblRandom holds this exam's order again.
    if (const store::DatabaseError error = store::restoreDraw(app().database(), session.order); error.isError())
        app().reportDatabaseError(error);
    m_resumeAt = session.question;
    m_questions->setRecordSource(store::sql::examLoad(exam));
}

void Form211::openViews()
{
    m_questions->refresh();
    if (m_resumeAt > 1) {
        app().state().QuestionNumber += m_questions->step(m_resumeAt - 1);
        showQuestionNumber();
    }
    m_resumeAt = 0;
    // The exhibit control follows the question on screen from the first one on.
    showExhibit();
}

void Form211::clearLeftovers(int exam)
{
    store::Leftovers found;
    const store::DatabaseError error = store::clearLeftovers(app().database(), exam, &found);
    const int examCode = app().state().ExamCode;
    if (error.isError()) {
        // A file that cannot be read is the draw's to report; ticks that stay are not.
        if (found.session || found.ticked > 0)
            app().message(QStringLiteral("Answers left in Exam #%1 from an earlier exam could not be cleared: "
                                         "this exam would count them.\n\n%2")
                              .arg(examCode)
                              .arg(error.message()),
                          QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // With a session they were that exam's, scored or not continued; without one, an older
    // program left them.
    if (!found.session && found.ticked > 0)
        app().message(QStringLiteral("Answers to %1 questions of Exam #%2 were left from an earlier exam that did not "
                                     "end. They have been cleared: this exam starts with no answer ticked.")
                          .arg(found.ticked)
                          .arg(examCode),
                      QMessageBox::Ok, QMessageBox::Information);
}

void Form211::openSession(int exam)
{
    ExamSession &session = app().session();
    session = {};
    session.exam = exam;
    session.candidate = app().state().CandidateName;
    session.startedUtc = app().now().toUTC();
    if (const store::DatabaseError error = store::openSession(app().database(), &session); error.isError())
        reportProgressNotSaved(error);
}

store::SessionProgress Form211::progress() const
{
    const ExamSession &session = app().session();
    if (!session.isOpen() || session.scored)
        return {};
    return {session.exam, m_elapsedSeconds, app().state().QuestionNumber};
}

void Form211::saveProgress()
{
    const store::SessionProgress where = progress();
    if (where.exam == 0)
        return;
    const store::DatabaseError error = store::saveProgress(app().database(), where);
    if (!error.isError()) {
        m_progressFailureShown = false;
        return;
    }
    if (!m_progressFailureShown)
        reportProgressNotSaved(error);
}

void Form211::reportProgressNotSaved(const store::DatabaseError &error)
{
    m_progressFailureShown = true;
    app().message(QStringLiteral("This exam cannot be continued should the program stop before it ends: where it "
                                 "stands could not be saved.\n\n%1")
                      .arg(error.message()),
                  QMessageBox::Ok, QMessageBox::Warning);
}

bool Form211::DrawRandomQuestions(int count)
{
    const int exam = app().profile().examFor(app().state().ExamCode);
    store::DatabaseError failure;
    switch (store::draw(app().database(), exam, count, app().random(), &failure)) {
    case store::DrawOutcome::Drawn:
        return true;
    case store::DrawOutcome::Refused:
        app().message(QStringLiteral("Request is greated than the total number of records."), QMessageBox::Ok);
        break;
    case store::DrawOutcome::Failed:
        app().reportDatabaseError(failure);
        break;
    }
    return false;
}

void Form211::showQuestionNumber()
{
    m_lblRecCount->setText(QString::number(app().state().QuestionNumber));
}

void Form211::showCaption()
{
    const int code = app().state().ExamCode;
    const QStringList &captions = app().profile().examWindowCaptions;
    if (code >= 1 && code <= captions.size())
        form()->setWindowTitle(captions.at(code - 1));
}

void Form211::showExhibit()
{
    showExhibitControl(app().state(), m_picture1, m_questions->field(fields::diagram1));
}

void Form211::cmdPrevQ_Click()
{
    step(-1);
}

void Form211::CmdNextQ_Click()
{
    step(+1);
}

void Form211::step(int direction)
{
    if (!isLoaded())
        return;
    pageStep(m_questions, direction, &app().state().QuestionNumber, [this] {
        showQuestionNumber();
        showExhibit();
    });
}

void Form211::cmdEndExam_Click()
{
    if (!isLoaded())
        return;
    // Stopped first: a message box of the score sheet must not let another tick end the
    // exam a second time.
    m_timer->stop();
    m_questions->moveFirst();
    m_questions->moveLast();
    ExamSession &session = app().session();
    if (session.isOpen() && session.endedBy.isEmpty())
        session.endedBy = EndedByButton;
    show(names::Form3);
    app().windows().unload(name());
}

void Form211::closeBox()
{
    cmdEndExam_Click();
}

void Form211::Timer1_Timer()
{
    if (!isLoaded() || !m_timer->isActive())
        return;
    ProgramState &state = app().state();
    SetExamMinutes(state, app().profile());
    const qint64 allowed = qint64(state.ExamMinutes) * 60;
    ++m_elapsedSeconds;
    app().session().secondsUsed = m_elapsedSeconds;
    m_lblClock->setText(FormatClock(allowed - m_elapsedSeconds));
    announceTimeLeft(allowed - m_elapsedSeconds);
    if (m_elapsedSeconds >= allowed) {
        if (app().session().isOpen())
            app().session().endedBy = EndedByTime;
        cmdEndExam_Click();
    } else if (m_elapsedSeconds % 15 == 0)
        saveProgress();
}

void Form211::announceTimeLeft(qint64 remaining)
{
    if (remaining <= 0) {
        m_announcer->announce(QStringLiteral("Time is up. The exam has ended."));
        return;
    }
    for (int minutes : announcedMinutes) {
        if (remaining == minutes * 60)
            m_announcer->announce(a11y::spokenDuration(remaining) + QStringLiteral(" left"));
    }
}

void Form211::tellTimeLeft()
{
    if (!isLoaded())
        return;
    const qint64 remaining = qint64(app().profile().examMinutes) * 60 - m_elapsedSeconds;
    QString text = QStringLiteral("Time left: ") + a11y::spokenDuration(remaining);
    if (!m_timer->isActive())
        text += QStringLiteral(", paused");
    m_announcer->announce(text);
}

void Form211::LblPause_Click()
{
    if (!isLoaded())
        return;
    // Paused time is not counted: the count and the clock text stay where they stood.
    if (m_timer->isActive()) {
        m_timer->stop();
        m_lblPause->setText(QStringLiteral("Restart Timer"));
        m_lblPause->setAccessibleName(QStringLiteral("Restart timer"));
    } else {
        m_timer->start();
        m_lblPause->setText(QStringLiteral("Pause Timer"));
        m_lblPause->setAccessibleName(QStringLiteral("Pause timer"));
    }
}

void Form211::Command1_Click()
{
    if (!isLoaded())
        return;
    const QVariant id = m_questions->field(fields::randomId);
    // No question on screen (a refused draw): there is no answer to show.
    if (id.isNull())
        return;
    if (const store::DatabaseError error = store::handOverQuestion(app().database(), id); error.isError()) {
        app().reportDatabaseError(error);
        return;
    }

    // The Show Answer window must load again to show this question: it may still be
    // loaded, hidden, from an earlier visit that left it for the exhibit viewer.
    Windows &windows = app().windows();
    if (app().profile().discardsShowAnswerOnReturn)
        windows.discard(names::Form5);
    else
        windows.unload(names::Form5);

    if (app().profile().showAnswerHidesExamFirst) {
        hide(name());
        show(names::Form5);
    } else {
        show(names::Form5);
        hide(name());
    }
    // Never leave the candidate without a window; an exam the countdown ended while
    // Show Answer opened stays ended.
    if (!windows.isVisible(names::Form5) && isLoaded())
        show(name());
}

} // namespace vextor
