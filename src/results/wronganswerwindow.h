#pragma once

#include "dataview.h"
#include "window.h"

#include <QPointer>

namespace vextor {

// The wrong-answer window of exam k (Form41, Form42, Form43): every question whose
// stored choices differ from the key, in ID order, with the key's ticks on the left, the
// candidate's on the right, the explanation and the exhibit control. Nothing it shows
// is written back.
//
// Score Report leads back to the score sheet: the full edition only hides the window, so
// it comes back at the same question; the demo edition discards it.
class WrongAnswerWindow : public Window
{
    Q_OBJECT

public:
    // `exam` is 1, 2 or 3; the window is named Form4<exam>.
    WrongAnswerWindow(Application &app, int exam);

    int exam() const { return m_exam; }
    DataView *view() const { return m_questions; }

    void cmdPrevQ_Click();
    void cmdNextQ_Click();
    void cmdPrintQ_Click();
    void cmdScoreRep_Click();
    void Picture1_Click();

    void closeBox() override;

protected:
    QWidget *createForm() override;
    void loadStep() override;
    void openViews() override;

private:
    // The exhibit control follows the current question.
    void showExhibit();
    // Previous (-1) or Next (+1), staying at either end.
    void step(int direction);

    const int m_exam;
    QPointer<DataView> m_questions;
    QPointer<QWidget> m_picture1;
};

} // namespace vextor
