#pragma once

#include <QLabel>
#include <QVariant>

struct ProgramState;
class Window;

// A picture box: shows its bitmap at its own size from the top-left corner, clipped to
// the box, and reports clicks.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

namespace ui {
// The exhibit controls' bitmaps: 104 x 33 pixels, the word in black.
enum class ExhibitBitmap { Diagram, Exhibit };
QPixmap exhibitBitmap(ExhibitBitmap which);
} // namespace ui

// True when a diagram1 value names an exhibit: neither null nor empty.
bool hasExhibit(const QVariant &diagram1);

// After a move: ExhibitPath takes the current row's diagram1, and the window's exhibit
// control is shown when it names an exhibit, hidden otherwise.
void showExhibitControl(ProgramState &state, QWidget *control, const QVariant &diagram1);

// The click of an exhibit control on `caller`, whose current row has `diagram1`:
// ExhibitPath takes the value; when it names an exhibit the viewer opens, and in the
// full edition the caller is hidden while it is open.
void openExhibit(Window &caller, const QVariant &diagram1);
