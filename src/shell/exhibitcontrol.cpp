/*
 * Builds the exhibit control of a question window: either a command button, shown, or a picture
 * box with a drawn Diagram or Exhibit bitmap, hidden. Both kinds get the same accessible name and
 * description and run the given callback when clicked.
 */
#include "exhibitcontrol.h"

#include "access.h"
#include "ui.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "names.h"

namespace vextor {

PictureBox::PictureBox(QWidget *parent)
    : ClickLabel(parent)
{
    // Top-left alignment clips a larger bitmap at the right and bottom, and the filled background
    // shows where a smaller one leaves room.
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
    QFont font(Arial);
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
        QPushButton *button = ui::button(parent, controls::Picture1, QStringLiteral("E x h i b i t"), place);
        button->setFont(ui::font(SansSerif, 12));
        a11y::describe(button, QStringLiteral("Exhibit"), QStringLiteral("Shows the exhibit of this question"));
        // The button is the context of the connection, which ends when the button is deleted.
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
        return button;
    }
    auto *picture = new PictureBox(parent);
    picture->setObjectName(controls::Picture1);
    picture->setGeometry(place);
    picture->setPixmap(exhibitBitmap(bitmap));
    a11y::describe(picture, QStringLiteral("Exhibit"), QStringLiteral("Shows the exhibit of this question"));
    setBackground(picture, background);
    // Stays hidden until the current row is found to name an exhibit.
    picture->hide();
    QObject::connect(picture, &PictureBox::clicked, picture, std::move(onClick));
    return picture;
}

} // namespace ui

} // namespace vextor
