#pragma once

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "attempts.h"
#include "objectives.h"

class QPainter;

namespace vextor {

// The printed history: the chart, the results by objective the window shows, and every
// attempt, newest first, over as many pages as it takes. Drawn with QPainter in the
// device's own pixels and fonts in points, so that a printer at 600 dpi gets sharp text
// and lines, and a PDF gets text, not a picture of the window.
struct HistoryReportData
{
    enum Output { Printed, Saved };

    QString title;               // "Norvexa: exam history"
    Output output = Printed;     // the first line says "Printed" or "Saved" and when
    QDateTime madeAt;
    QList<store::Attempt> attempts;
    int passScore = 0;
    QString scope;               // what the results are about
    ResultsByObjective results;
};

class HistoryReport
{
public:
    explicit HistoryReport(HistoryReportData data);

    // A ReportPage (seams.h): draws page `index` and says whether another follows.
    bool drawPage(QPainter &painter, const QRectF &page, int index);

    // The number of pages, once the first has been drawn.
    int pageCount() const { return int(m_pages.size()); }

private:
    struct Row
    {
        enum Kind { Title, Heading, Text, Header, Cells, Chart, Gap } kind;
        QStringList cells;
        const QList<qreal> *columns = nullptr;  // left edges as shares of the width
        bool strong = false;
    };

    void paginate(QPainter &painter, const QRectF &page);
    qreal height(const Row &row, const QRectF &page) const;
    void draw(QPainter &painter, const Row &row, const QRectF &box) const;

    HistoryReportData m_data;
    QList<Row> m_rows;
    QList<QList<Row>> m_pages;
    qreal m_line = 0;  // body line height in device pixels
};

} // namespace vextor
