#include "clicklabel.h"

#include "access.h"
#include "pressfilter.h"

#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace vextor {

ClickLabel::ClickLabel(QWidget *parent)
    : QLabel(parent)
    // First: the accessible interface is chosen by the first event, and must find it.
    , m_press(new PressFilter(this, QAccessible::Button))
{
    a11y::install();
    setFocusPolicy(Qt::StrongFocus);
    connect(m_press, &PressFilter::pressed, this, &ClickLabel::clicked);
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
    m_press->press();
}

bool ClickLabel::acts() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ClickLabel::clicked));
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

} // namespace vextor
