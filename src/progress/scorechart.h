#pragma once

#include <QList>
#include <QWidget>

#include "attempts.h"

class QPainter;
class QRectF;

namespace vextor {

// The score of every attempt over time, one line per exam, with the pass mark drawn
// across. Each exam's line has its own colour, dash and marker, named in a legend, so
// that the lines tell apart without colour too.
//
// Drawn with the painter's font and device: on the screen by ScoreChart, on a printer or
// a PDF page at the device's own resolution by the history report.
void drawScoreChart(QPainter &painter, const QRectF &area, const QList<store::Attempt> &attempts, int passScore);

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
