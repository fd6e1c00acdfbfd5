#pragma once

#include <QLabel>

namespace vextor {

// A label that acts as a button: reports a left click released inside it, and Space or
// Enter while it has the focus, which Tab gives it; assistive technology sees a button
// with a press action (a picture, when nothing receives its click). A double click
// counts once, as its first click: the release that ends it reports nothing.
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
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_doubleClicked = false;
};

} // namespace vextor
