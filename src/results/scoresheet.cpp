/*
 * Runs the score sheet. createForm lays out fixed grey labels and three buttons. initialize counts
 * the wrong answers, computes the score, fills the labels and records the attempt once per
 * session. The answers button swaps this sheet for the exam's wrong-answer window. Exit closes the
 * exam in the database, resets the program state and the session, discards the result windows and
 * shows Form1; closing the window does the same as Exit.
 */
#include "scoresheet.h"

#include "application.h"
#include "ui.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "attempts.h"
#include "names.h"
#include "score.h"
#include "sessions.h"
#include "steps.h"

namespace vextor {

namespace {

const QColor labelGrey(192, 192, 192);
const QColor scoreRed(192, 0, 0);

} // namespace

Form3::Form3(Application &app)
    : Window(app, names::Form3)
{
}

QWidget *Form3::createForm()
{
    QWidget *form = newForm(Frame::Maximized, QStringLiteral("Score Sheet"));
    form->setFont(ui::font(ui::SansSerif, 12, true));
    ui::setBackground(form, QColor(224, 224, 224));

    // Object name, first text and place of each label; labelNamed and the lookups below find them
    // by these names, so a name changed here must change there too.
    const struct
    {
        const char *name;
        const char *text;
        QRect place;
    } labels[] = {
        {"lblScoreReport", "Examination Score Report", ui::place(3120, 480, 5775, 495)},
        {"lblname", "Name", ui::place(3600, 1440, 1215, 495)},
        {"lblCandName", "CandidateName", ui::place(4800, 1440, 3495, 495)},
        {"lblDate", "Date", ui::place(3600, 1920, 1215, 495)},
        {"lblExamDate", "ExamDate", ui::place(4800, 1920, 1335, 495)},
        {"lblExamTime", "ExamTime", ui::place(6120, 1920, 2175, 495)},
        {"lblExamination", "Examination:", ui::place(2880, 2760, 1695, 495)},
        {"lblExamTitle", "", ui::place(4680, 2760, 4815, 495)},
        {"lblPassingScore", "Pass Score:", ui::place(2880, 3720, 1695, 495)},
        {"lblPassScore", "PassScore", ui::place(4560, 3720, 1335, 495)},
        {"lblYourScore", "Your Score:", ui::place(6120, 3720, 1815, 495)},
        {"lblScoreObtained", "ScoreObtained", ui::place(7920, 3720, 1335, 495)},
        {"Label1", "Label1", ui::place(4200, 5280, 3615, 375)},
    };
    for (const auto &entry : labels) {
        QLabel *label = ui::label(form, QString::fromLatin1(entry.name), QString::fromLatin1(entry.text), entry.place);
        // A black line whatever the text colour; the frame would take the text's.
        label->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid black; background-color: rgb(192, 192, 192); padding-left: 2px; }"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ui::setBackground(label, labelGrey);
    }
    // The lookups by name expect the table above to have made these labels; findChild returns null
    // for a name that is not there.
    QLabel *heading = form->findChild<QLabel *>(QStringLiteral("lblScoreReport"));
    heading->setFont(ui::font(ui::SansSerif, 13.5, true, true));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (const char *name : {"lblPassScore", "lblScoreObtained"}) {
        QLabel *score = form->findChild<QLabel *>(QString::fromLatin1(name));
        score->setFont(ui::font(ui::SansSerif, 12));
        ui::setForeground(score, scoreRed);
    }
    QLabel *message = form->findChild<QLabel *>(QStringLiteral("Label1"));
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui::setForeground(message, scoreRed);

    auto *print = ui::button(form, controls::cmdPrint, QStringLiteral("&Print"),
                             ui::place(3120, 6600, 2775, 495));
    auto *answers = ui::button(form, controls::CmdAnswers, app().profile().wrongAnswersButtonCaption,
                               ui::place(5880, 6600, 2775, 495));
    auto *exit = ui::button(form, controls::CmdExit, QStringLiteral("&Exit "), ui::place(3120, 7320, 5535, 495));
    ui::setBackground(print, labelGrey);
    ui::setBackground(answers, labelGrey);
    connect(print, &QPushButton::clicked, this, &Form3::cmdPrint_Click);
    connect(answers, &QPushButton::clicked, this, &Form3::CmdAnswers_Click);
    connect(exit, &QPushButton::clicked, this, &Form3::CmdExit_Click);

    return form;
}

// Searches the form's children by object name, so the window must be loaded first. Callers use the
// result without checking it.
QLabel *Form3::labelNamed(const char *name) const
{
    return form()->findChild<QLabel *>(QString::fromLatin1(name));
}

void Form3::initialize()
{
    // The form is made first, so the labels exist. m_examLength is set even when the method
    // returns early.
    ensureLoaded();
    const EditionProfile &profile = app().profile();
    const ProgramState &state = app().state();
    m_examLength = profile.examLength;
    const int examCode = state.ExamCode;
    if (!isExam(examCode) || !isLoaded())
        return;

    int wrong = 0;
    const store::DatabaseError error = store::countWrong(app().database(), profile.examFor(examCode), &wrong);
    const bool counted = !error.isError();
    if (counted) {
        m_wrong = wrong;
        // The score is shown out of 1000, for example "750/1000".
        m_score = ComputeScore(m_examLength, m_wrong);
        labelNamed("lblScoreObtained")->setText(QStringLiteral("%1/1000").arg(m_score));
    } else {
        // No score is better than a made-up one.
        app().reportDatabaseError(error);
        labelNamed("lblScoreObtained")->setText(QString());
    }
    labelNamed("lblCandName")->setText(state.CandidateName);
    const QDateTime now = app().now();
    const QLocale locale;
    ui::setFittedText(labelNamed("lblExamDate"), locale.toString(now.date(), QLocale::ShortFormat));
    ui::setFittedText(labelNamed("lblExamTime"), locale.toString(now.time(), QLocale::ShortFormat));
    // Sets m_passScore, which ScoreMessage and recordAttempt below read, so it must come before
    // them.
    ShowExamTitleAndPassScore();
    labelNamed("Label1")->setText(counted ? ScoreMessage(m_score, m_passScore, examCode)
                                          : QStringLiteral("Score not available"));
    // An attempt is recorded only when its score was actually counted.
    if (counted)
        recordAttempt(profile.examFor(examCode));
}

void Form3::recordAttempt(int exam)
{
    ExamSession &session = app().session();
    // No draw, no exam to remember; and a sheet created again records nothing new.
    if (!session.isOpen() || session.exam != exam || session.scored)
        return;
    const EditionProfile &profile = app().profile();
    store::AttemptRecord record;
    record.session = session;
    record.edition = profile.isDemo() ? QStringLiteral("demo") : QStringLiteral("full");
    record.endedUtc = app().now().toUTC();
    // A session with no reason for its end is recorded as ended by the button.
    record.endedBy = session.endedBy.isEmpty() ? EndedByButton : session.endedBy;
    record.questions = m_examLength;
    record.wrong = m_wrong;
    record.score = m_score;
    record.passed = Passes(m_score, m_passScore);
    qint64 id = 0;
    bool recorded = false;
    if (const store::DatabaseError error = store::recordAttempt(app().database(), record, &id, &recorded);
        error.isError()) {
        app().message(QStringLiteral("This attempt was not saved: the history will not show it.\n\n%1")
                          .arg(error.message()),
                      QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    session.scored = true;
    // resultsQueued is emitted only when store::recordAttempt reports that it recorded the
    // attempt.
    if (recorded)
        Q_EMIT app().resultsQueued();
}

void Form3::ShowExamTitleAndPassScore()
{
    if (!isLoaded())
        return;
    labelNamed("lblExamTitle")->setText(app().profile().scoreSheetExamTitle);
    m_passScore = app().profile().passScore;
    labelNamed("lblPassScore")->setText(QStringLiteral("%1/1000").arg(m_passScore));
}

void Form3::cmdPrint_Click()
{
    if (isLoaded())
        app().printWindow(form());
}

void Form3::CmdAnswers_Click()
{
    const int examCode = app().state().ExamCode;
    // An exam the edition does not offer has no wrong-answer window to show.
    if (!app().profile().offersExam(examCode))
        return;
    const QString wrongAnswers = names::wrongAnswerWindow(examCode);
    hide(name());
    show(wrongAnswers);
    // Never leave the candidate without a window.
    if (!app().windows().isVisible(wrongAnswers))
        show(name());
}

void Form3::CmdExit_Click()
{
    Application &app = this->app();
    ProgramState &state = app.state();
    // A failure to close the exam only warns; the state is reset and the windows are closed
    // anyway.
    if (isExam(state.ExamCode)) {
        // The choices and the exam's session go together.
        const store::DatabaseError error = store::closeExam(app.database(), app.profile().examFor(state.ExamCode));
        if (error.isError()) {
            app.message(QStringLiteral("Your answers were not cleared: the next exam of this number clears them "
                                       "before its questions are drawn.\n\n%1")
                            .arg(error.message()),
                        QMessageBox::Ok, QMessageBox::Warning);
        }
    }

    // Resetting ExamCode to 0 means that, from here on, isExam is false for this sheet's buttons.
    state.QuestionNumber = 0;
    state.WrongAnswerCode = 0;
    state.ExamCode = 0;
    app.session() = {};
    Windows &windows = app.windows();
    windows.discard(names::Form211);
    // Hidden before it is discarded, so the window leaves the screen before it is dropped.
    windows.hide(name());
    windows.discard(name());
    for (int k = 1; k <= ExamCount; ++k)
        windows.discard(names::wrongAnswerWindow(k));
    windows.discard(names::Form2C);
    windows.show(names::Form1);
}

// The window's close box runs Exit, so the exam is closed the same way either way.
void Form3::closeBox()
{
    CmdExit_Click();
}

} // namespace vextor
