#pragma once

#include "clicklabel.h"

#include <functional>

namespace vextor {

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

} // namespace vextor
