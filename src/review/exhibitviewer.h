#pragma once

#include "window.h"

#include <QLabel>
#include <QPointer>

namespace vextor {

// The exhibit viewer: the image ExhibitPath names, at its own size from the top-left
// corner of Picture1, clipped, on a maximized window. It reads the file each time it
// loads; a file that cannot be read gives a message box and the viewer unloads again, so
// a show that fails leaves it closed.
//
// Return, full edition: shows the window the exhibit was opened from, found through
// ExamCode and WrongAnswerCode (or, for the practice window, ExhibitReturnWindow), then
// hides and unloads the viewer (the instance stays).
// Demo edition: the caller was never hidden; the viewer goes (discarded) and the caller
// has the keyboard again.
class Form2C : public Window
{
    Q_OBJECT

public:
    explicit Form2C(Application &app);

    void Command1_Click();
    void closeBox() override;

    // Picture1 while loaded; its pixmap is the image shown.
    QLabel *picture() const { return m_picture; }

protected:
    QWidget *createForm() override;
    void loadStep() override;

private:
    // Shows `window`; true when it is on screen afterwards.
    bool showCaller(const QString &window);
    // The exam window; the score sheet once the exam has ended under the viewer.
    QString examWindow() const;

    QPointer<QLabel> m_picture;
    // The window that was active when the viewer loaded.
    QPointer<QWidget> m_caller;
};

} // namespace vextor
