#include "notice.h"

#include "application.h"
#include "ui.h"
#include "names.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vextor {

Dialog::Dialog(Application &app)
    : Window(app, names::Dialog)
{
}

QWidget *Dialog::createForm()
{
    QWidget *form = newForm(Frame::FixedDialog, QStringLiteral("Please Note..."));
    form->setFixedSize(ui::size(6030, 3195));
    // A fixed window opens in the middle of the screen, over the main window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
    form->setFont(ui::font(ui::SansSerif, 8.25));

    QLabel *notice = ui::label(form, QStringLiteral("Label1"), app().profile().noticeText,
                               ui::place(480, 480, 5295, 735));
    notice->setFont(ui::font(ui::SansSerif, 9.75, true));
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setWordWrap(true);

    // Created in tab order; neither is the default or the cancel button.
    QPushButton *ok = ui::button(form, controls::OKButton, QStringLiteral("OK"),
                                 ui::place(1080, 1800, 1215, 375));
    QPushButton *cancel = ui::button(form, QStringLiteral("CancelButton"), QStringLiteral("Cancel"),
                                     ui::place(3360, 1800, 1215, 375));
    connect(ok, &QPushButton::clicked, this, &Dialog::OKButton_Click);
    connect(cancel, &QPushButton::clicked, this, &Dialog::CancelButton_Click);
    ok->setFocus();
    return form;
}

void Dialog::OKButton_Click()
{
    if (!app().profile().offersExam(app().state().ExamCode))
        return;
    Windows &windows = app().windows();
    show(names::Form211);
    // Should there be no exam window at all, the windows behind the notice stay.
    if (!windows.instance(names::Form211))
        return;
    hide(names::frmSplash);
    hide(names::Form1);
    hide(name());
}

void Dialog::CancelButton_Click()
{
    show(names::Form1);
}

void Dialog::closeBox()
{
    app().windows().unload(name());
    show(names::Form1);
}

} // namespace vextor
