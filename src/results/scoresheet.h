#pragma once

#include "window.h"

class QLabel;

namespace vextor {

// The score sheet. Its initialize step loads it and computes the score at once from the
// response table of the exam just taken, and records the attempt in the history; the
// values stay until Exit discards the window, also while View Answers hides it. Exit
// clears the exam's choices and its session in the database, resets the program-wide
// values and goes back to the main window.
class Form3 : public Window
{
    Q_OBJECT

public:
    explicit Form3(Application &app);

    void initialize() override;

    void cmdPrint_Click();
    void CmdAnswers_Click();
    void CmdExit_Click();
    // The close box leaves as Exit does.
    void closeBox() override;

    // The edition's exam title and the pass mark, "690/1000".
    void ShowExamTitleAndPassScore();

    // What the computation found; -1 until it ran or when the database could not be read.
    int wrong() const { return m_wrong; }
    int score() const { return m_score; }

protected:
    QWidget *createForm() override;

private:
    QLabel *labelNamed(const char *name) const;
    // The exam just scored joins the history, once; a message says so when it cannot.
    void recordAttempt(int exam);

    int m_examLength = 0;
    int m_passScore = 0;
    int m_wrong = -1;
    int m_score = -1;
};

} // namespace vextor
