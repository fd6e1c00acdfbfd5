#pragma once

#include "window.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "practicesession.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;

namespace vextor {

class Announcer;
class ChoiceBox;

// The practice window (frmPractice), opened from the main window's Practice menu: one
// window with four pages.
//   set-up    where the questions come from (due for review, the weakest objectives,
//             chosen domains and objectives, flagged questions, a blueprint mock exam),
//             how many, feedback at once or at the end, the time allowed, shuffled answers;
//             Start stays disabled, with the reason beside it, while the choice holds no
//             question.
//   question  one question at a time with its two to six answers, the exhibit button, the
//             clock when timed, "I was unsure", the flag, Check (feedback at once), and the
//             navigator, a grid of every question of the session (F6).
//   review    before Finish: the questions still unanswered and those flagged.
//   summary   the score, right and wrong by objective, the missed questions with their
//             explanations and when each is due again, and what is due.
//
// The session below it (practice::Session) writes every answer as it is given; the window
// only shows what the session says and reports what it could not write. The instance keeps
// the session; closing the window in the middle of one keeps it in the file, and the next
// Practice choice offers to continue it.
class PracticeWindow : public Window
{
    Q_OBJECT

public:
    enum class Page { Setup, Question, Review, Summary };

    explicit PracticeWindow(Application &app);
    ~PracticeWindow() override;

    // A choice of the Practice menu: an interrupted session is offered first (Yes goes
    // straight back into it, No drops it); otherwise the set-up page opens with `source`
    // chosen. A session under way is only brought to the front.
    void choose(practice::Source source);

    // Set-up page.
    void optSource_Click();
    void cmdWeakestInstead_Click();
    void cmdExamDate_Click();
    void cmdStart_Click();
    void cmdClose_Click();
    // Question page. `shown` numbers the answers as they are shown (after the shuffle).
    void chkAnswer_Toggled(int shown, bool ticked);
    void chkFlag_Toggled(bool flagged);
    void chkUnsure_Toggled(bool unsure);
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdCheck_Click();
    void cmdNavigator_Click();
    void cmdExhibit_Click();
    void cmdFinish_Click();
    // Enter on the question page: a focused button is pressed, a navigator cell goes to its
    // question; otherwise Check, or the next question once there is nothing to check.
    void enterPressed();
    // Moves to question k (from 1) and shows it.
    void goTo(int k);
    // One second of the clock: it shows the time left and ends a timed session at zero.
    void Timer1_Timer();
    // Ctrl+T: the time left, said through the announcer.
    void tellTimeLeft();
    // Review page.
    void cmdBack_Click();
    void cmdEnd_Click();
    // Summary page.
    void cmdAgain_Click();

    void closeBox() override;

    Page page() const;
    // The session the window drives; none before the first choice.
    practice::Session *session() const { return m_session.get(); }
    // What screen readers are told: the feedback of a Check, the time left, time up.
    Announcer *announcer() const { return m_announcer; }

protected:
    QWidget *createForm() override;
    // A session under way comes back on its question; otherwise the set-up page opens.
    void loadStep() override;
    void unloadStep() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createSetupPage();
    QWidget *createQuestionPage();
    QWidget *createReviewPage();
    QWidget *createSummaryPage();

    void newSession();
    // Continues the interrupted session; false when it could not be read.
    bool resumeInterrupted();
    // The question page of the open session, its clock running when timed.
    void showSession();
    void showPage(Page page);

    void showSetup(practice::Source source);
    void fillObjectives();
    practice::Setup setupFromControls() const;
    void showSetupState();
    void showSchedule();
    void retention_Changed(int percent);

    void showQuestion();
    void showAnswers(int k);
    void showFeedback(int k);
    void showNavigator();
    void showClock();
    void closeNavigator();
    void fillRoom();
    void focusFirstAnswer();

    void showReview();
    void finishSession();
    void showSummary();

    void reportError(const store::DatabaseError &error);
    QString objectiveText(const QString &objective) const;

    // Instance fields: they outlive an unload.
    std::unique_ptr<practice::Session> m_session;
    practice::Source m_source = practice::Source::Due;  // the set-up page's choice when it opens
    Announcer *m_announcer;
    QHash<QString, QString> m_objectiveTitles;
    qint64 m_lastLeft = -1;  // the time left at the last tick, for the announcements
    qint64 m_savedAt = 0;    // the time used when where the session stands was last written
    bool m_progressFailureShown = false;
    bool m_notSavedSaid = false;

    // Controls, while loaded.
    QStackedWidget *m_pages = nullptr;
    bool m_showing = false;  // the window sets its controls; their signals are not the user's

    // Set-up.
    QList<QRadioButton *> m_sources;  // in the order of practice::Source
    QSpinBox *m_weakest = nullptr;
    QLabel *m_lblWeakest = nullptr;
    QTreeWidget *m_objectives = nullptr;
    QSpinBox *m_count = nullptr;
    QComboBox *m_feedback = nullptr;
    QComboBox *m_timing = nullptr;
    QCheckBox *m_shuffle = nullptr;
    QLineEdit *m_candidate = nullptr;
    QWidget *m_candidateRow = nullptr;
    QLabel *m_lblSchedule = nullptr;
    QSpinBox *m_retention = nullptr;
    QLabel *m_lblReason = nullptr;
    QPushButton *m_weakestInstead = nullptr;
    QPushButton *m_start = nullptr;

    // Question.
    QLabel *m_lblPosition = nullptr;
    QLabel *m_lblObjective = nullptr;
    QLabel *m_lblClock = nullptr;
    QPlainTextEdit *m_question = nullptr;
    QPushButton *m_exhibit = nullptr;
    QList<ChoiceBox *> m_answerBoxes;
    QList<QLabel *> m_answerTexts;
    QList<QLabel *> m_answerMarks;
    QCheckBox *m_unsure = nullptr;
    QCheckBox *m_flag = nullptr;
    QLabel *m_lblFeedback = nullptr;
    QPlainTextEdit *m_explanation = nullptr;
    QTableWidget *m_navigator = nullptr;
    QWidget *m_filler = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_check = nullptr;
    QTimer *m_timer = nullptr;

    // Review.
    QLabel *m_lblReview = nullptr;
    QListWidget *m_unanswered = nullptr;
    QListWidget *m_flagged = nullptr;

    // Summary.
    QLabel *m_lblScore = nullptr;
    QLabel *m_lblDue = nullptr;
    QTableWidget *m_byObjective = nullptr;
    QPlainTextEdit *m_missed = nullptr;
};

// Practice > Exam Date...: asks for the date of the candidate's exam (empty: none) and
// keeps it; a date in the past or not a date is refused with the reason.
void askExamDate(Application &app);

} // namespace vextor
