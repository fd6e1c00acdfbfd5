#pragma once

#include <QLabel>
#include <QVariant>

#include <functional>

class QImage;
struct ProgramState;
class Window;

// A label that acts as a button: reports a left click released inside it.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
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

// Exhibit images are decoded within this many megabytes.
constexpr int ExhibitAllocationLimitMb = 128;

// Reads the exhibit image that `path` names (relative to the working directory) into
// `image` (may be null: only checks that it loads). False when the file is missing,
// unreadable, not an image or too large to decode; `reason` then says which.
bool readExhibit(const QString &path, QImage *image, QString *reason);
// The message box text for an exhibit that cannot be shown.
QString exhibitFailureMessage(const QString &path, const QString &reason);

// True when a diagram1 value names an exhibit: neither null nor empty.
bool hasExhibit(const QVariant &diagram1);

// After a move: ExhibitPath takes the current row's diagram1, and the window's exhibit
// control is shown when it names an exhibit, hidden otherwise.
void showExhibitControl(ProgramState &state, QWidget *control, const QVariant &diagram1);

// The click of an exhibit control on `caller`, whose current row has `diagram1`:
// ExhibitPath takes the value; when it names an exhibit the viewer opens, and in the
// full edition the caller is hidden while it is open. An image that cannot be read gives
// a message box naming the path and why; the viewer then stays closed and the caller
// shown.
void openExhibit(Window &caller, const QVariant &diagram1);
