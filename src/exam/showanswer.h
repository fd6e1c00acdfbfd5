#pragma once

#include "window.h"

class QLabel;
class QTimer;

namespace vextor {

class DataView;

// The Show Answer window: the question named by showans, from the key table, with its
// correct answers ticked and its explanation, and a clock of the time spent here.
// For reading only: nothing it shows can be changed or reaches the database.
//
// Full edition: Return discards the window, so every visit loads it afresh and its clock
// starts at zero. Demo edition: Return only unloads it, and the clock goes on from the
// previous visit's count.
class Form5 : public Window
{
    Q_OBJECT

public:
    explicit Form5(Application &app);

    // Back to the exam window; to the score sheet when the countdown ended the exam
    // meanwhile (the exam window is never loaded again then).
    void cmdEnd_Click();
    // One second of the elapsed clock.
    void Timer1_Timer();
    void Picture1_Click();

    // The close box returns, as cmdEnd does.
    void closeBox() override;

    qint64 elapsedSeconds() const { return m_elapsedSeconds; }

protected:
    QWidget *createForm() override;
    void loadStep() override;
    void openViews() override;

private:
    // Instance fields: they outlive an unload.
    QString m_recordSource;
    qint64 m_elapsedSeconds = 0;

    DataView *m_data1 = nullptr;
    QTimer *m_timer = nullptr;
    QLabel *m_lblClock = nullptr;
    QWidget *m_picture1 = nullptr;
};

} // namespace vextor
