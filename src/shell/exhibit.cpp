#include "exhibit.h"

#include "application.h"
#include "window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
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

} // namespace ui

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
    app.state().ExhibitPath = diagram1.toString();
    if (!hasExhibit(diagram1))
        return;
    app.windows().show(QStringLiteral("Form2C"));
    if (app.profile().exhibitHidesCaller && app.windows().isVisible(QStringLiteral("Form2C")))
        app.windows().hide(caller.name());
}
