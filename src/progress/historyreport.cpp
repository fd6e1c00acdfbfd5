/*
 * Lays the printed history out as a flat list of rows, built once from the data, then splits those
 * rows into pages when page 0 is drawn and paints one page per drawPage call. Every height is a
 * multiple of the body line height measured on the painter's own device, so the same rows take
 * more pixels on a 300 dpi PDF than on a coarser device. Tables are Header and Cells rows whose
 * columns are shares of the page width, and a table that runs past the foot of a page gets its
 * header again at the top of the next.
 */
#include "historyreport.h"

#include "historytext.h"
#include "scorechart.h"
#include "ui.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace vextor {

namespace {

// One left edge per cell: six for a result row, seven for an attempt row. A cell ends where the
// next begins, and the last ends at the full width.
const QList<qreal> resultColumns = {0.0, 0.11, 0.60, 0.69, 0.78, 0.87};
const QList<qreal> attemptColumns = {0.0, 0.20, 0.43, 0.53, 0.64, 0.76, 0.87};

QFont reportFont(qreal points, bool bold = false)
{
    QFont font(ui::Arial);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

const qreal bodyPoints = 9.5;

} // namespace

// The rows are appended in their order on paper: the title, the printed line, the chart, the
// results by objective, then the attempts.
HistoryReport::HistoryReport(HistoryReportData data)
    : m_data(std::move(data))
{
    m_rows.append(Row{Row::Title, {m_data.title}});
    m_rows.append(Row{Row::Text,
                   {QStringLiteral("Printed %1. %2 attempts, newest first.")
                        .arg(QLocale().toString(m_data.printedAt, QLocale::ShortFormat))
                        .arg(m_data.attempts.size())}});
    m_rows.append(Row{Row::Chart, {}});
    m_rows.append(Row{Row::Gap, {}});

    m_rows.append(Row{Row::Heading, {QStringLiteral("Results by objective: %1").arg(m_data.scope)}});
    const ResultsByObjective &results = m_data.results;
    // With neither a domain nor an objective there is no table at all, only the sentence saying
    // so.
    if (results.domains.isEmpty() && results.objectives.isEmpty()) {
        m_rows.append(Row{Row::Text, {QStringLiteral("No objective is recorded for these answers.")}});
    } else {
        m_rows.append(Row{Row::Text,
                       {QStringLiteral("%1 of %2 answered right (%3), weakest first; below %4 % is marked.")
                            .arg(results.right)
                            .arg(results.asked)
                            .arg(shareText(results.right, results.asked))
                            .arg(WeakPercent)}});
        m_rows.append(Row{Row::Header, history::resultHeaders(true), &resultColumns});
        for (const Result &domain : results.domains)
            m_rows.append(Row{Row::Cells, history::resultCells(domain, true), &resultColumns, domain.weak()});
        m_rows.append(Row{Row::Gap, {}});
        m_rows.append(Row{Row::Header, history::resultHeaders(false), &resultColumns});
        for (const Result &objective : results.objectives)
            m_rows.append(Row{Row::Cells, history::resultCells(objective, false), &resultColumns, objective.weak()});
    }
    m_rows.append(Row{Row::Gap, {}});
    m_rows.append(Row{Row::Heading, {QStringLiteral("Attempts")}});
    if (m_data.attempts.isEmpty()) {
        m_rows.append(Row{Row::Text, {QStringLiteral("No attempts recorded yet.")}});
    } else {
        m_rows.append(Row{Row::Header, history::attemptHeaders(), &attemptColumns});
        for (const store::Attempt &attempt : std::as_const(m_data.attempts))
            m_rows.append(Row{Row::Cells, history::attemptCells(attempt), &attemptColumns});
    }
}

qreal HistoryReport::height(const Row &row, const QRectF &page) const
{
    switch (row.kind) {
    case Row::Title:
        return m_line * 2.4;
    case Row::Heading:
        return m_line * 2.0;
    case Row::Chart:
        // The chart takes 30 % of the page height, but never more than half its width. A page of
        // 2400 by 3300 pixels gives min(990, 1200) = 990 pixels.
        return qMin(page.height() * 0.3, page.width() * 0.5);
    case Row::Gap:
        return m_line * 0.6;
    case Row::Text:
    case Row::Header:
    case Row::Cells:
        break;
    }
    // Text, Header and Cells rows share one height of 1.35 lines, which the table cells are
    // centred in.
    return m_line * 1.35;
}

void HistoryReport::paginate(QPainter &painter, const QRectF &page)
{
    painter.setFont(reportFont(bodyPoints));
    // Measured on the device, not the screen, so that every height follows the printer's or the
    // PDF's resolution.
    m_line = QFontMetricsF(painter.font(), painter.device()).height();
    m_pages = {QList<Row>()};
    // A line at the foot of each page is the page number's.
    const qreal room = page.height() - m_line * 1.5;
    qreal used = 0;
    const Row *header = nullptr;  // repeated at the top of a page its table runs on to
    for (const Row &row : std::as_const(m_rows)) {
        // A Header starts a table and any row other than Cells ends it, so the Gap between the
        // domain and objective tables clears the header before the next one is set.
        if (row.kind == Row::Header)
            header = &row;
        else if (row.kind != Row::Cells)
            header = nullptr;
        const qreal needed = height(row, page);
        // A row that does not fit opens a new page, unless the current page is still empty: a row
        // taller than the room, such as the chart on a very short page, goes on a page of its own
        // and no page is left empty.
        if (used + needed > room && !m_pages.last().isEmpty()) {
            m_pages.append(QList<Row>());
            used = 0;
            // A gap is dropped at the top of a new page, where it would only push the first row
            // down.
            if (row.kind == Row::Gap)
                continue;
            // A table that runs over repeats its header. If the objectives run from page 1 onto
            // page 2, page 2 starts with the Objective, Title, Right... row, and its height is
            // counted before the cells.
            if (row.kind == Row::Cells && header) {
                m_pages.last().append(*header);
                used += height(*header, page);
            }
        }
        m_pages.last().append(row);
        used += needed;
    }
}

void HistoryReport::draw(QPainter &painter, const Row &row, const QRectF &box) const
{
    const QColor ink(0, 0, 0);
    painter.setPen(ink);
    switch (row.kind) {
    case Row::Title:
        painter.setFont(reportFont(15, true));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, row.cells.value(0));
        return;
    case Row::Heading:
        painter.setFont(reportFont(11.5, true));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignBottom, row.cells.value(0));
        return;
    case Row::Chart:
        painter.setFont(reportFont(bodyPoints - 1));
        drawScoreChart(painter, box, m_data.attempts, m_data.passScore);
        return;
    case Row::Gap:
        return;
    case Row::Text:
        painter.setFont(reportFont(bodyPoints));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, row.cells.value(0));
        return;
    case Row::Header:
    case Row::Cells:
        break;
    }
    painter.setFont(reportFont(bodyPoints, row.kind == Row::Header || row.strong));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QList<qreal> &columns = *row.columns;
    for (int i = 0; i < row.cells.size() && i < columns.size(); ++i) {
        const qreal left = box.left() + box.width() * columns.at(i);
        const qreal right = box.left() + box.width() * (i + 1 < columns.size() ? columns.at(i + 1) : 1.0);
        // Each cell gives up 0.3 of a line at its right as space before the next, and its text is
        // cut with an ellipsis to fit. With a box 2000 pixels wide, the Right column of a result
        // row spans 1200 to 1380 pixels, less that space.
        const QRectF cell(left, box.top(), right - left - m_line * 0.3, box.height());
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(row.cells.at(i), Qt::ElideRight, cell.width()));
    }
    if (row.kind == Row::Header) {
        // The rule under a header is a sixteenth of a line thick, but never under one pixel.
        painter.setPen(QPen(ink, qMax<qreal>(1.0, m_line / 16.0)));
        painter.drawLine(box.bottomLeft(), box.bottomRight());
    }
}

bool HistoryReport::drawPage(QPainter &painter, const QRectF &page, int index)
{
    // The layout is worked out again each time page 0 is asked for, so a second run on another
    // device measures afresh; the later indexes reuse it.
    if (index == 0 || m_pages.isEmpty())
        paginate(painter, page);
    // After paginate there is always at least one page, since it starts the list with one and the
    // title row always goes on it.
    if (index < 0 || index >= m_pages.size())
        return false;
    qreal top = page.top();
    for (const Row &row : std::as_const(m_pages.at(index))) {
        const qreal h = height(row, page);
        draw(painter, row, QRectF(page.left(), top, page.width(), h));
        top += h;
    }
    // The page number, under the last line of the page's own area.
    painter.setFont(reportFont(bodyPoints - 1.5));
    painter.setPen(Qt::black);
    // The foot is the last line of the page, inside the 1.5 lines paginate keeps free below the
    // rows.
    const QRectF foot(page.left(), page.bottom() - m_line, page.width(), m_line);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(index + 1).arg(m_pages.size()));
    // True while pages follow, so the caller asks for index + 1 until this comes back false.
    return index + 1 < m_pages.size();
}

} // namespace vextor
