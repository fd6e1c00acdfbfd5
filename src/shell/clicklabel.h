#pragma once

#include <QLabel>

namespace vextor {

class PressFilter;

// A label that acts as a button, the way PressFilter says: a left click released inside
// it, Space or Enter while it has the focus, which Tab gives it, or the Press action come
// out as clicked(). Assistive technology sees a button with a press action (a picture,
// when nothing receives its click).
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(QWidget *parent = nullptr);
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

    // Reports a click, as a mouse click would; nothing while disabled.
    void click();
    // Whether anything receives its clicks.
    bool acts() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PressFilter *m_press;
};

} // namespace vextor
