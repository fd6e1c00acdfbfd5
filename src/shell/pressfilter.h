#pragma once

#include <QAccessible>
#include <QObject>

class QWidget;

namespace vextor {

// How a control that is not a button acts as one (a ClickLabel, a help page's link): a
// left click released inside it, Space or Enter while it has the focus, which Tab gives
// it, and the Press action of assistive technology all come out as pressed(). A double
// click counts once, as its first click: the release that ends it reports nothing; a key
// held down counts once. Nothing while the control is disabled.
//
// The filter is the control's child; access.h gives a control that has one an accessible
// interface in `role` with the Press action (ClickLabel's own one says when it acts).
class PressFilter : public QObject
{
    Q_OBJECT

public:
    PressFilter(QWidget *control, QAccessible::Role role);

    // The filter of `control`, or none.
    static PressFilter *of(const QObject *control);

    QAccessible::Role role() const { return m_role; }
    // As a click: pressed(), unless the control is disabled.
    void press();

Q_SIGNALS:
    void pressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    QAccessible::Role m_role;
    bool m_doubleClicked = false;
};

} // namespace vextor
