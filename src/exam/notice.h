#pragma once

#include "window.h"

namespace vextor {

// The notice "Please Note...": how many questions and minutes the exam has. OK opens
// the exam window for an exam the edition offers; Cancel brings the main window back
// to the front and leaves the notice open behind it.
class Dialog : public Window
{
    Q_OBJECT

public:
    explicit Dialog(Application &app);

    void OKButton_Click();
    void CancelButton_Click();
    // Closes the notice; the main window comes to the front.
    void closeBox() override;

protected:
    QWidget *createForm() override;
};

} // namespace vextor
