#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "attempts.h"

class QFontMetricsF;
class QPainter;

namespace vextor {

// The score of every attempt over time, one line per exam, with the pass mark drawn
// across. Each exam's line has its own colour, dash and marker, named in a legend, so
// that the lines tell apart without colour too.
//
// Drawn with the painter's font and device: on the screen by ScoreChart, on a printer or
// a PDF page at the device's own resolution by the history report.
void drawScoreChart(QPainter &painter, const QRectF &area, const QList<store::Attempt> &attempts, int passScore);

// Where the pieces of the chart go in `area`, for text measured by `metrics`: the legend
// wraps onto as many rows as it needs, points keep a margin from the frame, the pass mark's
// label sits where no point is, and the dates under the time axis lose their time of day,
// then their ends, before they would run into each other.
struct ScoreChartLayout
{
    struct LegendEntry
    {
        int exam = 0;
        QRectF sample;  // the piece of line with its marker, as tall as the text
        QRectF text;
    };
    struct Point
    {
        const store::Attempt *attempt = nullptr;
        QPointF at;
    };

    QRectF plot;                 // the frame; empty when the area is too small for one
    qreal line = 0;              // the text's line height
    qreal radius = 0;            // of a marker
    QList<LegendEntry> legend;
    QList<Point> points;         // by exam, oldest first within each
    qreal passY = 0;
    QRectF passLabel;
    QString firstDate, lastDate; // under the left and right end of the time axis; one of
    QRectF firstDateBox, lastDateBox;  // them alone when every attempt ended at one moment

    // The y of a score on the scale.
    qreal yOf(int score) const;
};
ScoreChartLayout scoreChartLayout(const QFontMetricsF &metrics, const QRectF &area,
                                  const QList<store::Attempt> &attempts, int passScore);

class ScoreChart : public QWidget
{
    Q_OBJECT

public:
    explicit ScoreChart(QWidget *parent = nullptr);

    void setAttempts(const QList<store::Attempt> &attempts, int passScore);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<store::Attempt> m_attempts;
    int m_passScore = 0;
};

} // namespace vextor
