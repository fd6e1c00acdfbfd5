/*
 * Gives a question window its exhibit control and opens the exhibit viewer. ClickLabel turns a
 * left release inside the label into clicked(). exhibitControl makes either a button or a hidden
 * PictureBox, wired to a callback. After each move, showExhibitControl writes the row's diagram1
 * into ProgramState::ExhibitPath and shows the control only when it names an exhibit. A click goes
 * to openExhibit, which writes ExhibitPath again, checks with readExhibit that the image decodes,
 * and only then reloads and shows the viewer Form2C.
 */
#include "exhibit.h"

#include "application.h"
#include "ui.h"
#include "window.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label, as after dragging off it, or a release of another mouse button,
    // is no click and goes on to QLabel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

PictureBox::PictureBox(QWidget *parent)
    : ClickLabel(parent)
{
    // Top-left alignment clips a bitmap larger than the box at its right and bottom instead of
    // centring it, and filling the background paints whatever a smaller bitmap leaves uncovered.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

namespace ui {

QPixmap exhibitBitmap(ExhibitBitmap which)
{
    QPixmap pixmap(104, 33);
    const bool diagram = which == ExhibitBitmap::Diagram;
    pixmap.fill(diagram ? Qt::white : QColor(248, 246, 238));
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter,
                     diagram ? QStringLiteral("Diagram") : QStringLiteral("Exhibit"));
    return pixmap;
}

QWidget *exhibitControl(QWidget *parent, bool asButton, const QRect &place, ExhibitBitmap bitmap,
                        const QColor &background, std::function<void()> onClick)
{
    if (asButton) {
        QPushButton *button = ui::button(parent, QStringLiteral("Picture1"), QStringLiteral("E x h i b i t"), place);
        button->setFont(ui::font(QStringLiteral("MS Sans Serif"), 12));
        // The button is the connection's context, so onClick goes with the button when it is
        // deleted.
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
        return button;
    }
    auto *picture = new PictureBox(parent);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(place);
    picture->setPixmap(exhibitBitmap(bitmap));
    setBackground(picture, background);
    // Hidden until showExhibitControl finds an exhibit on the current row, whereas the button
    // above stays shown.
    picture->hide();
    QObject::connect(picture, &PictureBox::clicked, picture, std::move(onClick));
    return picture;
}

} // namespace ui

bool readExhibit(const QString &path, QImage *image, QString *reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("There is no file %1.").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("%1 is a folder, not an image file.")
                      .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    // A file's header can claim any size; the limit keeps a hostile or broken one from
    // taking the memory of the machine.
    QImageReader::setAllocationLimit(ExhibitAllocationLimitMb);
    QImageReader reader(path);
    if (!reader.canRead()) {
        *reason = reader.error() == QImageReader::UnsupportedFormatError
                      ? QStringLiteral("The file is not an image in a format this program can show.")
                      : QStringLiteral("The file cannot be read: %1.").arg(reader.errorString());
        return false;
    }
    // The pixel count times the bytes per pixel, at least one, is held against the same limit:
    // 10000 x 10000 at 32 bits is 400,000,000 bytes, over 134,217,728, so it is refused before
    // decoding. An unknown format counts as 32 bits, and an unknown size skips this check.
    const QSize size = reader.size();
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 bytes = qint64(size.width()) * size.height() * qMax(bits, 8) / 8;
        if (bytes > qint64(ExhibitAllocationLimitMb) * 1024 * 1024) {
            *reason = QStringLiteral("The image is too large to show (%1 x %2 pixels).")
                          .arg(size.width())
                          .arg(size.height());
            return false;
        }
    }
    QImage read;
    if (!reader.read(&read)) {
        *reason = QStringLiteral("The image cannot be read: %1.").arg(reader.errorString());
        return false;
    }
    // With a null image the decoded picture only tests that the file loads, and is then dropped.
    if (image)
        *image = std::move(read);
    return true;
}

QString exhibitFailureMessage(const QString &path, const QString &reason)
{
    // The two-argument arg fills both places at once, so a % sequence inside the path is not
    // replaced by the reason.
    return QStringLiteral("The exhibit \"%1\" cannot be shown.\n\n%2").arg(path, reason);
}

bool hasExhibit(const QVariant &diagram1)
{
    return !diagram1.isNull() && !diagram1.toString().isEmpty();
}

void showExhibitControl(ProgramState &state, QWidget *control, const QVariant &diagram1)
{
    state.ExhibitPath = diagram1.toString();
    if (control)
        control->setVisible(hasExhibit(diagram1));
}

void openExhibit(Window &caller, const QVariant &diagram1)
{
    Application &app = caller.app();
    // Written before the check, so a row without an exhibit clears the path left by the one
    // before.
    app.state().ExhibitPath = diagram1.toString();
    if (!hasExhibit(diagram1))
        return;
    const QString path = app.state().ExhibitPath;
    QString reason;
    if (!readExhibit(path, nullptr, &reason)) {
        app.message(exhibitFailureMessage(path, reason), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const QString viewer = QStringLiteral("Form2C");
    // A viewer still open shows the exhibit it read when it loaded; loading it again
    // makes it read this one.
    if (app.windows().isLoaded(viewer))
        app.windows().unload(viewer);
    app.windows().show(viewer);
    // The caller is hidden only when the profile asks for it and the viewer did become visible, so
    // a viewer that failed to show leaves the caller on screen.
    if (app.profile().exhibitHidesCaller && app.windows().isVisible(viewer))
        app.windows().hide(caller.name());
}
