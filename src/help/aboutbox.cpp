#include "aboutbox.h"

#include "sysinfo.h"

#include "application.h"
#include "ui.h"
#include "names.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vextor {

namespace {

// Esc on a dialog hides it behind the window's back; route it to the close box instead,
// which is OK here.
class AboutDialog : public QDialog
{
public:
    // Esc calls reject(); closing instead keeps Esc on the close-box path, which unloads the
    // window.
    void reject() override { close(); }
};

// Drawn, so that the program carries no picture files.
QPixmap logo(int side)
{
    // Worked for side 48: the box is 46 by 46 at (1, 1), the corner radius is 8, the letter is 32
    // px high, the text area loses 6 px on the right, and the tick pen is 4 px wide.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, side - 2, side - 2);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(40, 90, 170));
    fill.setColorAt(1, QColor(10, 35, 90));
    painter.setPen(QPen(QColor(10, 25, 60), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, side / 6.0, side / 6.0);

    QFont letter(ui::SansSerif);
    // Integer arithmetic: side 48 gives 48 * 2 / 3 = 32 px, and side 50 gives 33.
    letter.setPixelSize(side * 2 / 3);
    letter.setBold(true);
    painter.setFont(letter);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(0, 0, -side / 8.0, 0), Qt::AlignCenter, QStringLiteral("N"));

    // A tick in the lower right corner: passed.
    QPainterPath tick;
    // The coordinates are fractions of side; for side 48 the tick runs from (29.76, 35.52) down to
    // (34.56, 40.32) and up to (43.2, 27.84).
    tick.moveTo(side * 0.62, side * 0.74);
    tick.lineTo(side * 0.72, side * 0.84);
    tick.lineTo(side * 0.90, side * 0.58);
    painter.setPen(QPen(QColor(250, 200, 40), side / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

// A plain frame filled with one colour, used here for the separator lines.
QFrame *line(QWidget *form, const QString &name, const QColor &color, const QRect &place)
{
    auto *frame = new QFrame(form);
    frame->setObjectName(name);
    frame->setGeometry(place);
    ui::setBackground(frame, color);
    return frame;
}

} // namespace

frmAbout::frmAbout(Application &app)
    : Window(app, names::frmAbout)
{
}

QWidget *frmAbout::createForm()
{
    // AboutDialog becomes the form widget, so its reject override handles Esc.
    QWidget *form = newForm(Frame::FixedDialog, QString(), new AboutDialog);
    // The size is fixed before the separators are placed, because they take form->width() as their
    // length.
    form->setFixedSize(ui::size(5730, 3780));
    form->setFont(ui::font(ui::SansSerif, 8.25));

    QLabel *picture = ui::label(form, controls::Picture1, QString(), ui::place(240, 240, 720, 720));
    // The logo is drawn as a square whose side is the label's width.
    picture->setPixmap(logo(picture->width()));

    QLabel *title = ui::label(form, QStringLiteral("lblTitle"), QString(), ui::place(1200, 240, 4290, 480));
    title->setFont(ui::font(ui::SansSerif, 13.5, true));
    ui::label(form, QStringLiteral("lblVersion"), QString(), ui::place(1200, 780, 4290, 240));
    QLabel *description = ui::label(form, QStringLiteral("lblDescription"), app().profile().aboutDescription,
                                    ui::place(1200, 1140, 4290, 1170));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // An etched separator: a grey line with a white one under it.
    line(form, QStringLiteral("Line1_0"), QColor(0x80, 0x80, 0x80), QRect(0, ui::px(2460), form->width(), 1));
    // Starts one pixel under the grey line, so the two strips stack into an etched edge.
    line(form, QStringLiteral("Line1_1"), Qt::white, QRect(0, ui::px(2460) + 1, form->width(), 2));

    QLabel *disclaimer = ui::label(form, QStringLiteral("lblDisclaimer"),
                                   QStringLiteral("Warning: this program and its questions are protected by "
                                                  "copyright. Copying or passing on any part of them without the "
                                                  "written consent of Norvexa is prohibited and will be prosecuted."),
                                   ui::place(240, 2640, 3840, 1020));
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QPushButton *ok = ui::button(form, QStringLiteral("cmdOK"), QStringLiteral("OK"), ui::place(4260, 2640, 1260, 375));
    QPushButton *sysInfo =
        ui::button(form, QStringLiteral("cmdSysInfo"), QStringLiteral("&System Info..."),
                   ui::place(4260, 3120, 1260, 375));
    // Enter presses the focused button, or OK; Esc is OK too (see AboutDialog).
    ok->setAutoDefault(true);
    // OK is the default button, so Enter presses it whenever no other auto-default button has
    // focus.
    ok->setDefault(true);
    sysInfo->setAutoDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    return form;
}

void frmAbout::loadStep()
{
    // The name the platform reports for the program; main() sets it, and where nobody
    // did, Qt reports the executable's file name instead, which is no title.
    QString programTitle = QCoreApplication::applicationName();
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // An empty name, or one that only repeats the executable's file name, is replaced by the
    // profile's title.
    if (programTitle.isEmpty() || programTitle == executable)
        programTitle = app().profile().programTitle;

    const EditionProfile &profile = app().profile();
    form()->setWindowTitle(QStringLiteral("About ") + programTitle);
    // The lookups depend on the object names lblVersion and lblTitle set in createForm; with major
    // 2, minor 1 and revision 7 the label reads "Version 2.1.7".
    form()->findChild<QLabel *>(QStringLiteral("lblVersion"))
        ->setText(QStringLiteral("Version %1.%2.%3")
                      .arg(profile.versionMajor)
                      .arg(profile.versionMinor)
                      .arg(profile.versionRevision));
    form()->findChild<QLabel *>(QStringLiteral("lblTitle"))->setText(programTitle);
}

void frmAbout::cmdOK_Click()
{
    // Unloading ends this dialog; OK and the close box both end here.
    app().windows().unload(name());
}

void frmAbout::closeBox()
{
    cmdOK_Click();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // An empty path means no tool was found, and no start is attempted in that case.
    const QString program = sysinfo::toolPath(app().keyStore());
    QString error;
    // The error text is collected but not shown; either failure gives the same fixed message.
    if (program.isEmpty() || !app().launcher().startProgram(program, {}, &error))
        app().message(QStringLiteral("System Information Is Unavailable At This Time"), QMessageBox::Ok);
}

} // namespace vextor
