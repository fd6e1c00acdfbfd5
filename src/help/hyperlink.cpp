/*
 * Draws a link as underlined blue text with a focus frame, and opens its address through the
 * launcher when PressFilter reports a press. A failed open comes back as the openFailed signal,
 * for the owner to report.
 */
#include "hyperlink.h"

#include "access.h"
#include "pressfilter.h"
#include "seams.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>

namespace vextor {

HyperLink::HyperLink(Launcher &launcher, QWidget *parent)
    : QWidget(parent)
    , m_launcher(launcher)
{
    // First: the accessible interface is chosen by the first event, and must find it.
    auto *press = new PressFilter(this, QAccessible::Link);
    connect(press, &PressFilter::pressed, this, &HyperLink::activate);
    a11y::install();
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed size policy keeps the link at its text width, so it does not stretch across a
    // layout row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HyperLink::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize HyperLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: text 90 pixels wide in a font 15 pixels high gives a hint of 94 by 19.
    return QSize(metrics.horizontalAdvance(m_text), metrics.height()) + QSize(2 * Margin, 2 * Margin);
}

void HyperLink::activate()
{
    // An unset address does nothing and emits no signal.
    if (m_url.isEmpty())
        return;
    if (!m_launcher.openUrl(QUrl(m_url)))
        Q_EMIT openFailed(m_url);
}

void HyperLink::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QRect textRect = rect().adjusted(Margin, Margin, -Margin, -Margin);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame covers the whole widget, including the margin the text leaves free.
        option.rect = rect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

} // namespace vextor
