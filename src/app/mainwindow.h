#pragma once

#include "window.h"

class QAction;
class QMainWindow;

namespace vextor {

// The main window: maximized, a menu bar with the Exam, Review and Help menus, and
// nothing else. Its menu items start everything the program does. Beyond the program's
// own menus, a Practice menu after Review opens the practice window, and a Progress menu
// before Help opens the history of finished exams and the settings of the learning record
// store.
class Form1 : public Window
{
    Q_OBJECT

public:
    explicit Form1(Application &app);

    // The menu item named `name` (mnuExamsub1, menuFileSubExam2, ...), while loaded.
    QAction *item(const QString &name) const;

    void closeBox() override;

    void mnuExamsub_Click(int exam);
    void mnuFileSubExit_Click();
    void menuFileSubExam_Click(int review);
    void mnuProgressHistory_Click();
    // The first five items of the Practice menu: the practice window with that source.
    void mnuPractice_Click(int source);
    void mnuPracticeExamDate_Click();
    void mnuProgressLrs_Click();

protected:
    QWidget *createForm() override;

private:
    // True, after saying so, while an exam runs or its score sheet is still open: the main
    // window can be back on screen then (a help page's Return), and choosing another exam
    // or a review would change ExamCode under the exam.
    bool examInProgress();
    QAction *addItem(class QMenu *menu, const QString &name, const QString &caption, bool enabled);
};

} // namespace vextor
