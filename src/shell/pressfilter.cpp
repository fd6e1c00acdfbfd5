#include "pressfilter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace vextor {

PressFilter::PressFilter(QWidget *control, QAccessible::Role role)
    : QObject(control)
    , m_control(control)
    , m_role(role)
{
    control->installEventFilter(this);
}

PressFilter *PressFilter::of(const QObject *control)
{
    return control ? control->findChild<PressFilter *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PressFilter::press()
{
    if (m_control->isEnabled())
        Q_EMIT pressed();
}

bool PressFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is the control's, as a button's is: nothing behind it sees it.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_doubleClicked = true;
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The second press of a double click came as the double click itself.
        if (std::exchange(m_doubleClicked, false))
            return true;
        // As with a button, letting go outside the control is no click.
        if (m_control->rect().contains(mouse->position().toPoint()))
            press();
        return true;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat())
                press();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vextor
