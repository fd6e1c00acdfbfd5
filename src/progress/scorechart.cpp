#include "scorechart.h"

#include "historytext.h"
#include "tables.h"

#include <QLocale>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace vextor {

namespace {

struct LineStyle
{
    QColor colour;
    Qt::PenStyle dash;
    enum Marker { Circle, Square, Triangle, Diamond } marker;
};

// Dark colours that stay apart in grey as well; dash and marker do the rest.
LineStyle styleOf(int exam)
{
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

void drawScoreChart(QPainter &painter, const QRectF &area, const QList<store::Attempt> &attempts, int passScore)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal line = metrics.height();
    // Pens and markers grow with the text, so that a page at 600 dpi looks as the screen does.
    const qreal unit = qMax<qreal>(1.0, line / 14.0);
    const QColor ink(40, 40, 40);

    const qreal left = area.left() + metrics.horizontalAdvance(QStringLiteral("1000")) + line * 0.5;
    const QRectF plot(QPointF(left, area.top() + line * 1.8),
                      QPointF(area.right() - line * 0.6, area.bottom() - line * 1.6));
    if (plot.width() < line || plot.height() < line) {
        painter.restore();
        return;
    }
    painter.fillRect(plot, Qt::white);
    auto yOf = [&plot](int score) { return plot.bottom() - plot.height() * qBound(0, score, 1000) / 1000.0; };

    // Scale and grid.
    for (int score = 0; score <= 1000; score += 250) {
        const qreal y = yOf(score);
        painter.setPen(QPen(QColor(210, 210, 210), unit * 0.7));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), y - line / 2, left - area.left() - line * 0.3, line),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(score));
    }
    painter.setPen(QPen(ink, unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The pass mark, labelled in words above its line.
    const qreal passY = yOf(passScore);
    painter.setPen(QPen(ink, unit * 1.5, Qt::DashDotLine));
    painter.drawLine(QPointF(plot.left(), passY), QPointF(plot.right(), passY));
    painter.setPen(ink);
    painter.drawText(QRectF(plot.left(), passY - line * 1.1, plot.width() - line * 0.3, line),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Pass mark %1").arg(passScore));

    if (attempts.isEmpty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No attempts recorded yet."));
        painter.restore();
        return;
    }

    // Time runs left to right; a single moment sits in the middle.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    QMap<int, QList<const store::Attempt *>> byExam;
    for (const store::Attempt &attempt : attempts) {
        const qint64 t = attempt.endedUtc.toMSecsSinceEpoch();
        first = qMin(first, t);
        last = qMax(last, t);
        byExam[attempt.exam].append(&attempt);
    }
    const bool oneMoment = first == last;
    const qreal inset = line * 0.8;
    auto xOf = [&](const QDateTime &time) {
        if (oneMoment)
            return plot.center().x();
        const double share = double(time.toMSecsSinceEpoch() - first) / double(last - first);
        return plot.left() + inset + (plot.width() - 2 * inset) * share;
    };

    const qreal radius = unit * 3.0;
    painter.setClipRect(plot.adjusted(-radius * 2, -radius * 2, radius * 2, radius * 2));
    for (auto exam = byExam.begin(); exam != byExam.end(); ++exam) {
        QList<const store::Attempt *> &points = *exam;
        std::stable_sort(points.begin(), points.end(), [](const store::Attempt *a, const store::Attempt *b) {
            return a->endedUtc < b->endedUtc || (a->endedUtc == b->endedUtc && a->id < b->id);
        });
        const LineStyle style = styleOf(exam.key());
        QPainterPath path;
        for (int i = 0; i < points.size(); ++i) {
            const QPointF at(xOf(points.at(i)->endedUtc), yOf(points.at(i)->score));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        painter.setPen(QPen(style.colour, unit * 2, style.dash, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(QPen(style.colour, unit));
        painter.setBrush(style.colour);
        for (const store::Attempt *attempt : std::as_const(points))
            drawMarker(painter, QPointF(xOf(attempt->endedUtc), yOf(attempt->score)), radius, style.marker);
    }
    painter.setClipping(false);

    // The legend above the plot: a piece of each line with its marker, and the exam's name.
    qreal x = plot.left();
    const qreal legendY = area.top() + line * 0.8;
    for (auto exam = byExam.cbegin(); exam != byExam.cend(); ++exam) {
        const LineStyle style = styleOf(exam.key());
        const qreal sample = line * 2.2;
        painter.setPen(QPen(style.colour, unit * 2, style.dash, Qt::RoundCap));
        painter.drawLine(QPointF(x, legendY), QPointF(x + sample, legendY));
        painter.setPen(QPen(style.colour, unit));
        painter.setBrush(style.colour);
        drawMarker(painter, QPointF(x + sample / 2, legendY), radius, style.marker);
        painter.setPen(ink);
        const QString name = history::examName(exam.key());
        const qreal width = metrics.horizontalAdvance(name);
        painter.drawText(QRectF(x + sample + line * 0.3, legendY - line / 2, width + line, line),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += sample + width + line * 1.6;
    }

    // The first and the last day under the time axis.
    painter.setPen(ink);
    const QLocale locale;
    const QRectF dates(plot.left(), plot.bottom() + line * 0.3, plot.width(), line);
    const QDateTime firstTime = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC).toLocalTime();
    const QDateTime lastTime = QDateTime::fromMSecsSinceEpoch(last, Qt::UTC).toLocalTime();
    if (oneMoment) {
        painter.drawText(dates, Qt::AlignHCenter | Qt::AlignTop, locale.toString(firstTime, QLocale::ShortFormat));
    } else {
        painter.drawText(dates, Qt::AlignLeft | Qt::AlignTop, locale.toString(firstTime, QLocale::ShortFormat));
        painter.drawText(dates, Qt::AlignRight | Qt::AlignTop, locale.toString(lastTime, QLocale::ShortFormat));
    }
    painter.restore();
}

ScoreChart::ScoreChart(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Scores over time"));
}

void ScoreChart::setAttempts(const QList<store::Attempt> &attempts, int passScore)
{
    m_attempts = attempts;
    m_passScore = passScore;
    // What the chart shows, for those who cannot see it.
    setAccessibleDescription(
        attempts.isEmpty() ? QStringLiteral("No attempts recorded yet.")
                           : QStringLiteral("%1 attempts; the latest: %2, %3.")
                                 .arg(attempts.size())
                                 .arg(history::examName(attempts.first().exam), history::scoreText(attempts.first().score)));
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
    drawScoreChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_attempts, m_passScore);
}

} // namespace vextor
