#include "focusstyle.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace vextor {

namespace {

// Stands out on the window, on a text box and on a selected row alike.
QColor frameColour(const QPalette &palette, const QColor &background)
{
    if (background.isValid() && qGray(background.rgb()) < 128)
        return palette.color(QPalette::HighlightedText);
    return palette.color(QPalette::Highlight).darker(140);
}

// The width of the frame a text box or a table with the focus gets.
constexpr int ringWidth = 2;

// One QFocusFrame, moved onto each text box or table that gets the focus: it sits above
// the box, so that it also covers the edge of the box's contents, and lets the mouse through.
class FocusFollower : public QObject
{
public:
    explicit FocusFollower(QObject *parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusFollower::follow);
    }

private:
    void follow(QWidget *, QWidget *now)
    {
        if (!qobject_cast<QAbstractScrollArea *>(now)) {
            if (m_frame)
                m_frame->setWidget(nullptr);
            return;
        }
        // The frame goes with the window it was in when that window is deleted.
        if (!m_frame)
            m_frame = new QFocusFrame(now);
        m_frame->setWidget(now);
    }

    QPointer<QFocusFrame> m_frame;
};

void drawFrame(QPainter *painter, const QRect &rect, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace

FocusStyle::FocusStyle()
    : QProxyStyle()
{
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        if (const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option)) {
            drawFrame(painter, option->rect, frameColour(option->palette, focus->backgroundColor));
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == CE_FocusFrame) {
        painter->fillRect(option->rect, frameColour(option->palette, QColor()));
        return;
    }
    // The platform's style shows a button's focus only once Tab has been pressed in its
    // window, and a default button alike with the focus and without; here a button with the
    // focus shows it always, inside its frame as well, reached by an access key too.
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        button && (button->state & State_HasFocus)) {
        QStyleOptionButton shown(*button);
        shown.state |= State_KeyboardFocusChange;
        QProxyStyle::drawControl(element, &shown, painter, widget);
        if (element == CE_PushButton)
            drawFrame(painter, subElementRect(SE_PushButtonFocusRect, &shown, widget),
                      frameColour(option->palette, QColor()));
        return;
    }
    if (element == CE_ItemViewItem && (option->state & State_Selected) && widget && !widget->hasFocus()) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
            QStyleOptionViewItem pale(*item);
            const QColor base = item->palette.color(QPalette::Base);
            const QColor highlight = item->palette.color(QPalette::Highlight);
            // A quarter of the highlight over the base.
            const QColor tint((base.red() * 3 + highlight.red()) / 4, (base.green() * 3 + highlight.green()) / 4,
                              (base.blue() * 3 + highlight.blue()) / 4);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                pale.palette.setColor(group, QPalette::Highlight, tint);
                pale.palette.setColor(group, QPalette::HighlightedText, item->palette.color(group, QPalette::Text));
            }
            QProxyStyle::drawControl(element, &pale, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int FocusStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The focus frame lies on the box's own edge, not around it on its neighbours.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int FocusStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_FocusFrame_AboveWidget)
        return true;
    if (hint == SH_FocusFrame_Mask && option) {
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData)) {
            mask->region = QRegion(option->rect).subtracted(
                option->rect.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth));
            return true;
        }
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void installFocusStyle()
{
    static const bool installed = [] {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app)
            return false;
        QApplication::setStyle(new FocusStyle);
        new FocusFollower(app);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vextor
