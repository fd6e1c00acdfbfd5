#pragma once

#include <QProxyStyle>

namespace vextor {

// The program's look with the keyboard's place always in view: the platform's style, but
//  - a focus frame on every control that has the focus, drawn as soon as it has it (the
//    platform's style draws some only after Tab was pressed, and none on a text box that
//    shows no cursor or on the current cell of a selected row);
//  - a text box or a table that has the focus framed in the highlight colour, two pixels
//    wide, by a QFocusFrame that follows the focus (its own frame is one pixel, the rest
//    lies under its contents): its look is otherwise unchanged;
//  - the selected rows of a table without the focus in a pale tint of the highlight, so
//    that a row the focus has left does not look as if the keys still acted on it.
class FocusStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over the application's default style.
    FocusStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

// Makes a FocusStyle the application's style, with the focus frame that follows the focus
// onto text boxes and tables. Runs once; later calls do nothing.
void installFocusStyle();

} // namespace vextor
