#pragma once

#include "window.h"

#include "sessions.h"

class QCheckBox;
class QLabel;
class QTimer;

namespace vextor {

class Announcer;
class DataView;
class ClickLabel;

// The exam window: the drawn questions one at a time, a check box beside each answer,
// Previous, Next, End Exam, "Show Answer Now !" and the countdown.
//
// Every tick goes to the response table the moment it is made, so End Exam and the
// score sheet find every answer in the database. The instance lives for one exam: the
// score sheet's Exit discards it, so the next exam starts with a new countdown.
//
// Where the exam stands (the program's ExamSession) is kept in the database as well:
// written after the draw, with every tick and every 15 seconds of countdown. An exam the
// program did not live to end is continued from it: when the main window has put such a
// session in place, the load step restores its draw, question and countdown instead of
// drawing anew. Before a new draw, ticks left in the exam's table are cleared.
class Form211 : public Window
{
    Q_OBJECT

public:
    explicit Form211(Application &app);

    void cmdPrevQ_Click();
    void CmdNextQ_Click();
    // Ends the exam: the score sheet opens and this window unloads, its countdown stopped.
    void cmdEndExam_Click();
    // One second of the countdown; the last second ends the exam, also while hidden.
    // Does nothing while the countdown is paused or the window is not loaded.
    void Timer1_Timer();
    void LblPause_Click();
    // Ctrl+T: the time left, said through the announcer.
    void tellTimeLeft();
    // "Show Answer Now !": hands the current question to the Show Answer window through
    // showans and opens it.
    void Command1_Click();

    // Empties tblRandom and refills it with `count` IDs drawn from the response table of
    // the exam in ExamCode (the demo edition: always exam 1). A table with fewer rows is
    // refused with a message box and leaves tblRandom empty.
    // True when drawn.
    bool DrawRandomQuestions(int count);

    // The close box ends the exam.
    void closeBox() override;

    // Seconds of countdown run so far in this instance.
    qint64 elapsedSeconds() const { return m_elapsedSeconds; }
    // What screen readers are told of the countdown: 15, 5 and 1 minutes left, time up,
    // and the time left on demand; heard whichever window covers this one.
    Announcer *announcer() const { return m_announcer; }

protected:
    QWidget *createForm() override;
    void loadStep() override;
    void openViews() override;

private:
    // Ticks and a session left in the exam's table from before, cleared before the draw.
    void clearLeftovers(int exam);
    // After the draw: the session of this exam, stored.
    void openSession(int exam);
    // The load step of a continued exam: its draw, countdown and question restored.
    void resumeStep(int exam);
    store::SessionProgress progress() const;
    // Every 15 s of countdown; a failure is said once.
    void saveProgress();
    void reportProgressNotSaved(const store::DatabaseError &error);
    void showQuestionNumber();
    void showCaption();
    void showExhibit();
    // Previous (-1) or Next (+1): QuestionNumber follows the question shown.
    void step(int direction);
    void announceTimeLeft(qint64 remaining);

    // Instance fields: they outlive an unload.
    qint64 m_elapsedSeconds = 0;
    int m_resumeAt = 0;  // the question a continued exam opens at
    bool m_progressFailureShown = false;
    Announcer *m_announcer;

    // Controls, while loaded.
    DataView *m_questions = nullptr;  // the drawn questions, in draw order
    QTimer *m_timer = nullptr;
    QLabel *m_lblRecCount = nullptr;
    QLabel *m_lblClock = nullptr;
    ClickLabel *m_lblPause = nullptr;
    QWidget *m_picture1 = nullptr;
};

} // namespace vextor
