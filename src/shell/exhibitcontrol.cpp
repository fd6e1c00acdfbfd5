#include "exhibitcontrol.h"

#include "access.h"
#include "ui.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionFocusRect>

ClickLabel::ClickLabel(QWidget *parent)
    : QLabel(parent)
{
    a11y::install();
    setFocusPolicy(Qt::StrongFocus);
}

ClickLabel::ClickLabel(const QString &text, QWidget *parent)
    : ClickLabel(parent)
{
    // Set here, not by QLabel's constructor: the accessible interface is chosen by the
    // first event, and this one must find a ClickLabel.
    setText(text);
}

void ClickLabel::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

bool ClickLabel::acts() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ClickLabel::clicked));
}

#include <utility>

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_doubleClicked = true;
    QLabel::mouseDoubleClickEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The second press of a double click came as the double click itself.
    if (event->button() == Qt::LeftButton && std::exchange(m_doubleClicked, false)) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && !event->isAutoRepeat()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A keyboard user must see where Space will act.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

PictureBox::PictureBox(QWidget *parent)
    : ClickLabel(parent)
{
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
        a11y::describe(button, QStringLiteral("Exhibit"), QStringLiteral("Shows the exhibit of this question"));
        QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
        return button;
    }
    auto *picture = new PictureBox(parent);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setGeometry(place);
    picture->setPixmap(exhibitBitmap(bitmap));
    a11y::describe(picture, QStringLiteral("Exhibit"), QStringLiteral("Shows the exhibit of this question"));
    setBackground(picture, background);
    picture->hide();
    QObject::connect(picture, &PictureBox::clicked, picture, std::move(onClick));
    return picture;
}

} // namespace ui
