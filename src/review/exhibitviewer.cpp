#include "exhibitviewer.h"

#include "application.h"
#include "exhibitcontrol.h"
#include "ui.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include "exhibitfile.h"
#include "names.h"

namespace vextor {

namespace {

// Picture1 takes no clicks and no focus, yet shows the image as it is: a disabled label
// would draw it greyed.
class ExhibitPicture : public PictureBox
{
public:
    using PictureBox::PictureBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, pixmap());
    }
};

} // namespace

Form2C::Form2C(Application &app)
    : Window(app, names::Form2C)
{
}

QWidget *Form2C::createForm()
{
    const EditionProfile &profile = app().profile();
    QWidget *form = newForm(Frame::Maximized, profile.exhibitWindowCaption);
    const bool full = profile.exhibitHidesCaller;

    auto *picture = new ExhibitPicture(form);
    picture->setObjectName(controls::Picture1);
    // The box's size is the edition's: the bank builder fits the exhibits into the same.
    picture->setGeometry(QRect((full ? ui::place(480, 120, 0, 0) : ui::place(480, 480, 0, 0)).topLeft(),
                               profile.exhibitBox));
    ui::setBackground(picture, full ? ui::systemColor(ui::SystemColor::Highlight3D) : QColor(192, 192, 192));
    picture->setEnabled(false);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setAccessibleName(QStringLiteral("Exhibit image"));
    m_picture = picture;

    QPushButton *ret = ui::button(form, controls::Command1, QStringLiteral("&Return"),
                                  full ? ui::place(9480, 7320, 1935, 495) : ui::place(6720, 6840, 1935, 495));
    connect(ret, &QPushButton::clicked, this, &Form2C::Command1_Click);
    return form;
}

void Form2C::loadStep()
{
    m_caller = QApplication::activeWindow();
    const QString path = app().state().ExhibitPath;
    QImage image;
    QString reason;
    if (!readExhibit(exhibitFile(app().databaseFolder(), path), &image, &reason)) {
        // The file changed since the exhibit button looked at it.
        app().message(exhibitFailureMessage(path, reason), QMessageBox::Ok, QMessageBox::Warning);
        unload();
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
}

void Form2C::closeBox()
{
    Command1_Click();
}

void Form2C::Command1_Click()
{
    Windows &windows = app().windows();
    if (!app().profile().exhibitHidesCaller) {
        const QPointer<QWidget> caller = m_caller;
        hide(name());
        windows.unload(name());
        windows.discard(name());
        // The keyboard goes back where it was, as the full edition's show of the caller does.
        if (caller && caller->isVisible())
            caller->activateWindow();
        return;
    }

    const int examCode = app().state().ExamCode;
    const int wrongAnswerCode = app().state().WrongAnswerCode;
    bool shown = false;
    if (isReview(examCode))
        shown = showCaller(names::reviewWindow(examOf(examCode)));
    for (int k = 1; k <= ExamCount; ++k) {
        if (wrongAnswerCode == k)
            shown = showCaller(names::wrongAnswerWindow(k)) || shown;
        else if (examCode == k)
            shown = showCaller(examWindow()) || shown;
    }
    hide(name());
    windows.unload(name());
    // Nothing to go back to: the main window rather than no window at all.
    if (!shown)
        show(names::Form1);
}

bool Form2C::showCaller(const QString &window)
{
    if (window.isEmpty())
        return false;
    show(window);
    return app().windows().isVisible(window);
}

QString Form2C::examWindow() const
{
    // No exam window at all: the exam has not started. ExamCode names one only because it
    // was chosen from the main window while this viewer, opened elsewhere, stayed open; a
    // score sheet now would score an exam nobody took.
    if (!app().windows().instance(names::Form211))
        return QString();
    // The countdown ended the exam while the viewer was open: the exam window is gone and
    // the score sheet stands for it; loading the exam window again would start a new exam.
    if (!app().windows().isLoaded(names::Form211))
        return names::Form3;
    return names::Form211;
}

} // namespace vextor
