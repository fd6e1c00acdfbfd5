#pragma once

#include <QLabel>

#include <functional>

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

// A picture box: shows its bitmap at its own size from the top-left corner, clipped to
// the box, and reports clicks.
class PictureBox : public ClickLabel
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);
};

namespace ui {
// The exhibit controls' bitmaps: 104 x 33 pixels, the word in black.
enum class ExhibitBitmap { Diagram, Exhibit };
QPixmap exhibitBitmap(ExhibitBitmap which);

// The exhibit control `Picture1` of a question window at `place`: with `asButton` the
// "E x h i b i t" command button, shown; otherwise a picture box showing `bitmap` on
// `background`, hidden. A click runs `onClick`.
QWidget *exhibitControl(QWidget *parent, bool asButton, const QRect &place, ExhibitBitmap bitmap,
                        const QColor &background, std::function<void()> onClick);
} // namespace ui
