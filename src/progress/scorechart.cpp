/*
 * Lays out and paints the chart of attempt scores over time. scoreChartLayout works out every
 * position from font metrics alone: the legend rows, the plot frame, the points, the pass-mark
 * label and the dates at both ends. drawScoreChart only paints what that layout holds, so any
 * QPainter device gets the same picture at its own resolution. The layout's points hold pointers
 * into the attempts list, so a layout must not outlive that list. ScoreChart keeps its own copy of
 * the attempts and the pass mark, repaints when setAttempts is called, and paints inside its
 * rectangle less a 4-pixel border.
 */
#include "scorechart.h"

#include "historytext.h"
#include "tables.h"

#include <QFontMetricsF>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace vextor {

namespace {

// How one exam's line is told apart: colour, dash pattern and the marker at each point.
struct LineStyle
{
    QColor colour;
    Qt::PenStyle dash;
    enum Marker { Circle, Square, Triangle, Diamond } marker;
};

// Dark colours that stay apart in grey as well; dash and marker do the rest.
LineStyle styleOf(int exam)
{
    // Exam 1, exam 2 and the mock exam have styles of their own; any other exam gets the green
    // dotted triangle, so two such exams would look the same.
    switch (exam) {
    case 1:
        return {QColor(0, 70, 160), Qt::SolidLine, LineStyle::Circle};
    case 2:
        return {QColor(170, 40, 0), Qt::DashLine, LineStyle::Square};
    case store::BlueprintMockExam:
        return {QColor(110, 40, 140), Qt::DashDotLine, LineStyle::Diamond};
    default:
        return {QColor(0, 110, 50), Qt::DotLine, LineStyle::Triangle};
    }
}

// Circle and square fit a square 2 × radius wide; the triangle and the diamond reach up to 1.3 ×
// radius from the centre.
void drawMarker(QPainter &painter, const QPointF &at, qreal radius, LineStyle::Marker marker)
{
    switch (marker) {
    case LineStyle::Circle:
        painter.drawEllipse(at, radius, radius);
        break;
    case LineStyle::Square:
        painter.drawRect(QRectF(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius));
        break;
    case LineStyle::Triangle: {
        const QPointF corners[3] = {{at.x(), at.y() - radius * 1.2},
                                    {at.x() - radius * 1.1, at.y() + radius * 0.8},
                                    {at.x() + radius * 1.1, at.y() + radius * 0.8}};
        painter.drawPolygon(corners, 3);
        break;
    }
    case LineStyle::Diamond: {
        const QPointF corners[4] = {{at.x(), at.y() - radius * 1.3},
                                    {at.x() + radius * 1.1, at.y()},
                                    {at.x(), at.y() + radius * 1.3},
                                    {at.x() - radius * 1.1, at.y()}};
        painter.drawPolygon(corners, 4);
        break;
    }
    }
}

} // namespace

// For example, with plot.bottom() 200, height 160 and radius 3, inset is 6, and a score of 500
// gives 200 − 6 − 148 × 0.5 = 120. Scores are clamped, so 1200 is drawn at 1000 and −5 at 0.
qreal ScoreChartLayout::yOf(int score) const
{
    // A margin inside the frame, so that a point at 0 or 1000 does not lie on it.
    const qreal inset = radius * 2;
    return plot.bottom() - inset - (plot.height() - 2 * inset) * qBound(0, score, 1000) / 1000.0;
}

ScoreChartLayout scoreChartLayout(const QFontMetricsF &metrics, const QRectF &area,
                                  const QList<store::Attempt> &attempts, int passScore)
{
    ScoreChartLayout layout;
    const qreal line = metrics.height();
    layout.line = line;
    // Markers grow with the text, so that a page at 600 dpi looks as the screen does.
    const qreal unit = qMax<qreal>(1.0, line / 14.0);
    layout.radius = unit * 3.0;

    // A QMap keeps the exams in ascending order, so the legend and the lines go by exam number. It
    // holds pointers into `attempts`.
    QMap<int, QList<const store::Attempt *>> byExam;
    for (const store::Attempt &attempt : attempts)
        byExam[attempt.exam].append(&attempt);

    // The legend above the plot, wrapped where the chart is narrow.
    const qreal left = area.left() + metrics.horizontalAdvance(QStringLiteral("1000")) + line * 0.5;
    const qreal right = area.right() - line * 0.6;
    const qreal sample = line * 2.2;
    qreal x = left;
    qreal y = area.top() + line * 0.2;
    for (auto exam = byExam.cbegin(); exam != byExam.cend(); ++exam) {
        const qreal textWidth = metrics.horizontalAdvance(history::examName(exam.key())) + 1;
        const qreal width = sample + line * 0.3 + textWidth;
        // Only an entry that is not first in its row wraps. An entry wider than the whole row
        // therefore gets a row to itself instead of wrapping again and again.
        if (x > left && x + width > right) {
            x = left;
            y += line * 1.2;
        }
        layout.legend.append({exam.key(), QRectF(x, y, sample, line), QRectF(x + sample + line * 0.3, y, textWidth, line)});
        x += width + line * 1.6;
    }
    // Without a legend, the plot starts 0.8 line below the top of the area; with one, 1.6 lines
    // below the legend's last row.
    const qreal top = layout.legend.isEmpty() ? area.top() + line * 0.8 : y + line * 1.6;
    layout.plot = QRectF(QPointF(left, top), QPointF(right, area.bottom() - line * 1.6));
    // Too small an area gives an empty plot; drawScoreChart then draws nothing, and the points,
    // pass mark and dates stay unset.
    if (layout.plot.width() < line * 3 || layout.plot.height() < line * 3) {
        layout.plot = QRectF();
        return layout;
    }
    const QRectF &plot = layout.plot;

    // Time runs left to right; a single moment sits in the middle.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (const store::Attempt &attempt : attempts) {
        first = qMin(first, attempt.endedUtc.toMSecsSinceEpoch());
        last = qMax(last, attempt.endedUtc.toMSecsSinceEpoch());
    }
    // True for a single attempt, or when every attempt ended at the same millisecond.
    const bool oneMoment = first == last;
    const qreal inset = line * 0.8;
    // For example, with first 0, last 100 and a time of 25, share is 0.25, so the point lies a
    // quarter of the way across the inset width.
    auto xOf = [&](const QDateTime &time) {
        if (oneMoment)
            return plot.center().x();
        const double share = double(time.toMSecsSinceEpoch() - first) / double(last - first);
        return plot.left() + inset + (plot.width() - 2 * inset) * share;
    };
    for (auto exam = byExam.begin(); exam != byExam.end(); ++exam) {
        QList<const store::Attempt *> &points = *exam;
        // Oldest first, with ties broken by id, so each exam's line runs left to right in a fixed
        // order; the points stay grouped by exam, as drawScoreChart needs.
        std::stable_sort(points.begin(), points.end(), [](const store::Attempt *a, const store::Attempt *b) {
            return a->endedUtc < b->endedUtc || (a->endedUtc == b->endedUtc && a->id < b->id);
        });
        for (const store::Attempt *attempt : std::as_const(points))
            layout.points.append({attempt, QPointF(xOf(attempt->endedUtc), layout.yOf(attempt->score))});
    }

    // The pass mark's label beside its line, where it covers no point: above or below the
    // line, at the right, the left or the middle, whichever is clear first; where none is,
    // the one that covers fewest.
    layout.passY = layout.yOf(passScore);
    const QSizeF label(metrics.horizontalAdvance(QStringLiteral("Pass mark %1").arg(passScore)) + 1, line);
    const qreal pad = line * 0.3;
    // The x candidates are right, left, then centre; the y candidates are above the line, then
    // below it. A row of candidates that finds a box covering no point ends the search; otherwise
    // the first box with the fewest covered points wins.
    const qreal xs[3] = {plot.right() - pad - label.width(), plot.left() + pad,
                         plot.center().x() - label.width() / 2};
    // Clear of the markers of scores near the pass mark, which sit on the line.
    const qreal gap = layout.radius + unit * 2;
    const qreal ys[2] = {layout.passY - gap - label.height(), layout.passY + gap};
    int fewest = std::numeric_limits<int>::max();
    for (qreal labelY : ys) {
        for (qreal labelX : xs) {
            const QRectF box(QPointF(labelX, labelY), label);
            // A box that would stick out of the frame is skipped; if every box does, passLabel
            // stays empty and no label is drawn.
            if (!plot.contains(box))
                continue;
            // Widened by the radius, so a marker whose centre lies just outside the box still
            // counts as covered.
            const QRectF clear = box.adjusted(-layout.radius, -layout.radius, layout.radius, layout.radius);
            const int covered = int(std::count_if(layout.points.cbegin(), layout.points.cend(),
                                                  [&](const ScoreChartLayout::Point &p) { return clear.contains(p.at); }));
            if (covered < fewest) {
                fewest = covered;
                layout.passLabel = box;
            }
        }
        if (fewest == 0)
            break;
    }

    // The first and the last moment under the time axis: with the time of day where both
    // fit, else the day alone, else as much of the day as fits.
    if (attempts.isEmpty())
        return layout;
    const QDateTime firstTime = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC);
    const QDateTime lastTime = QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
    const qreal datesTop = plot.bottom() + line * 0.3;
    // With two dates, one line of width is kept free so they cannot touch.
    const qreal room = oneMoment ? plot.width() : plot.width() - line;
    // The full date and time is tried first, then the date alone. If neither fits, the date-only
    // text stays and is elided below.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        layout.firstDate = firstTime.toLocalTime().toString(format);
        layout.lastDate = oneMoment ? QString() : lastTime.toLocalTime().toString(format);
        if (metrics.horizontalAdvance(layout.firstDate) + metrics.horizontalAdvance(layout.lastDate) <= room)
            break;
    }
    // Each date gets half the room, or all of it when only one date is shown.
    const qreal each = oneMoment ? room : room / 2;
    layout.firstDate = metrics.elidedText(layout.firstDate, Qt::ElideRight, each);
    layout.lastDate = metrics.elidedText(layout.lastDate, Qt::ElideRight, each);
    const qreal firstWidth = metrics.horizontalAdvance(layout.firstDate) + 1;
    const qreal lastWidth = metrics.horizontalAdvance(layout.lastDate) + 1;
    if (oneMoment) {
        layout.firstDateBox = QRectF(plot.center().x() - firstWidth / 2, datesTop, firstWidth, line);
    } else {
        layout.firstDateBox = QRectF(plot.left(), datesTop, firstWidth, line);
        layout.lastDateBox = QRectF(plot.right() - lastWidth, datesTop, lastWidth, line);
    }
    return layout;
}

// The painter's state is saved and restored, so the caller's pen, brush and hints are left as they
// were.
void drawScoreChart(QPainter &painter, const QRectF &area, const QList<store::Attempt> &attempts, int passScore)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const ScoreChartLayout layout =
        scoreChartLayout(QFontMetricsF(painter.font(), painter.device()), area, attempts, passScore);
    const QRectF &plot = layout.plot;
    if (plot.isEmpty()) {
        painter.restore();
        return;
    }
    const qreal line = layout.line;
    // Worked out as in scoreChartLayout, so the pen widths match the size of the markers.
    const qreal unit = qMax<qreal>(1.0, line / 14.0);
    const QColor ink(40, 40, 40);
    painter.fillRect(plot, Qt::white);

    // Scale and grid.
    for (int score = 0; score <= 1000; score += 250) {
        const qreal y = layout.yOf(score);
        painter.setPen(QPen(QColor(210, 210, 210), unit * 0.7));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - line / 2, plot.left() - area.left() - line * 0.3, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    painter.setPen(QPen(ink, unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The pass mark, labelled in words beside its line.
    painter.setPen(QPen(ink, unit * 1.5, Qt::DashDotLine));
    painter.drawLine(QPointF(plot.left(), layout.passY), QPointF(plot.right(), layout.passY));
    painter.setPen(ink);
    if (!layout.passLabel.isEmpty())
        painter.drawText(layout.passLabel, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pass mark %1").arg(passScore));

    // An empty chart still shows its frame, its scale and the pass mark, with a note in the
    // middle.
    if (attempts.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No attempts recorded yet."));
        painter.restore();
        return;
    }

    // One line per exam through its points, then the markers on top.
    const qreal radius = layout.radius;
    // The layout's points are grouped by exam, so each run of equal exams makes one path. The
    // inner loop moves i past the run it has drawn.
    for (int i = 0; i < layout.points.size();) {
        const int exam = layout.points.at(i).attempt->exam;
        int end = i;
        QPainterPath path(layout.points.at(i).at);
        while (++end < layout.points.size() && layout.points.at(end).attempt->exam == exam)
            path.lineTo(layout.points.at(end).at);
        const LineStyle style = styleOf(exam);
        painter.setPen(QPen(style.colour, unit * 2, style.dash, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(QPen(style.colour, unit));
        painter.setBrush(style.colour);
        for (; i < end; ++i)
            drawMarker(painter, layout.points.at(i).at, radius, style.marker);
    }

    // The legend: a piece of each line with its marker, and the exam's name.
    for (const ScoreChartLayout::LegendEntry &entry : layout.legend) {
        const LineStyle style = styleOf(entry.exam);
        const qreal y = entry.sample.center().y();
        painter.setPen(QPen(style.colour, unit * 2, style.dash, Qt::RoundCap));
        painter.drawLine(QPointF(entry.sample.left(), y), QPointF(entry.sample.right(), y));
        painter.setPen(QPen(style.colour, unit));
        painter.setBrush(style.colour);
        drawMarker(painter, entry.sample.center(), radius, style.marker);
        painter.setPen(ink);
        painter.drawText(entry.text, Qt::AlignLeft | Qt::AlignVCenter, history::examName(entry.exam));
    }

    painter.setPen(ink);
    painter.drawText(layout.firstDateBox, Qt::AlignLeft | Qt::AlignTop, layout.firstDate);
    // The last date is empty when every attempt ended at one moment.
    if (!layout.lastDate.isEmpty())
        painter.drawText(layout.lastDateBox, Qt::AlignLeft | Qt::AlignTop, layout.lastDate);
    painter.restore();
}

ScoreChart::ScoreChart(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Scores over time"));
}

// The accessible description takes the list's first attempt as the latest.
void ScoreChart::setAttempts(const QList<store::Attempt> &attempts, int passScore)
{
    m_attempts = attempts;
    m_passScore = passScore;
    // What the chart shows, for those who cannot see it.
    setAccessibleDescription(
        attempts.isEmpty() ? QStringLiteral("No attempts recorded yet.")
                           : QStringLiteral("%1; the latest: %2, %3.")
                                 .arg(history::attemptCount(attempts.size()), history::examName(attempts.first().exam),
                                      history::scoreText(attempts.first().score)));
    update();
}

QSize ScoreChart::sizeHint() const
{
    return {480, 260};
}

QSize ScoreChart::minimumSizeHint() const
{
    return {240, 160};
}

void ScoreChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The chart is drawn 4 pixels inside the widget's edges.
    drawScoreChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_attempts, m_passScore);
}

} // namespace vextor
