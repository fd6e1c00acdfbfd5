#pragma once

#include "dataview.h"
#include "window.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace vextor {

// The review window of exam k (Form11, Form12, Form13): every row of the key table in ID
// order, with the key's ticks, the explanation, a question counter, an elapsed clock and
// the exhibit control. Nothing it shows is written back.
//
// The counter and the clock count are instance fields: End only hides the window, and the
// clock keeps ticking while it is hidden, for the whole run.
class ReviewWindow : public Window
{
    Q_OBJECT

public:
    // `exam` is 1, 2 or 3; the window is named Form1<exam>.
    ReviewWindow(Application &app, int exam);

    int exam() const { return m_exam; }
    int counter() const { return m_counter; }
    qint64 elapsedSeconds() const { return m_elapsedSeconds; }
    DataView *view() const { return m_questions; }

    void cmdPrevQ_Click();
    void CmdNextQ_Click();
    void cmdEnd_Click();
    void Picture1_Click();
    // The elapsed clock, once a second from the load on.
    void Timer1_Timer();

    void closeBox() override;

protected:
    QWidget *createForm() override;
    void loadStep() override;
    void openViews() override;

private:
    void showCounter();
    // Previous (-1) or Next (+1): the counter follows the question shown.
    void step(int direction);
    // The exhibit control follows the current question.
    void showExhibit();

    const int m_exam;
    int m_counter = 0;
    qint64 m_elapsedSeconds = 0;

    QPointer<DataView> m_questions;
    QPointer<QLabel> m_counterLabel;
    QPointer<QLabel> m_clock;
    QPointer<QWidget> m_picture1;
    QPointer<QTimer> m_timer1;
};

} // namespace vextor
