#pragma once

#include "window.h"

#include <QPixmap>

class QFrame;
class QLabel;
class QPushButton;

namespace vextor {

class DataView;

// The exam information window: the first row of "Test Information" under the program's
// logo and version. No title bar; a key press or a click on its upper frame closes it,
// "&Next >>" goes on to the notice.
class frmSplash : public Window
{
    Q_OBJECT

public:
    explicit frmSplash(Application &app);

    void Command1_Click();
    // A key press anywhere in the window, or a click on Frame1 itself: the window goes.
    void Form_KeyPress();
    void Frame1_Click();

protected:
    QWidget *createForm() override;
    void loadStep() override;
    void openViews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDesignTexts(QWidget *form);

    QFrame *m_frame1 = nullptr;
    QLabel *m_lblProductName = nullptr;
    QLabel *m_lblVersion = nullptr;
    DataView *m_data1 = nullptr;
};

// The program's logo, drawn: the N of Norvexa on a blue disc.
QPixmap programLogo(const QSize &size);

} // namespace vextor
