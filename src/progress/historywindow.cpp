/*
 * Shows the exam history read from the database: the attempts, newest first, in a table whose
 * model reads straight from the window's own copy of the history, a score chart, and the right and
 * wrong answers by domain and objective. The current row of the attempts table, together with the
 * two scope options, drives showResults, which reads the counts for one attempt or for every
 * attempt of its exam and keeps the scope text and the results. Print and Save as PDF hand those
 * same kept results to HistoryReport, so the paper shows what the window shows. Export reads its
 * own fuller data, and Clear History asks before it deletes, then reloads.
 */
#include "historywindow.h"

#include "application.h"
#include "historyexport.h"
#include "historytext.h"
#include "outboxnote.h"
#include "scorechart.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "names.h"
#include "results.h"

#include <algorithm>

namespace vextor {

// The attempts, one a row, in the columns history::attemptHeaders() names. Texts are made
// when asked for: a long history opens without building a thousand rows of items first.
class AttemptModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model keeps a pointer to the window's list rather than a copy, so the list must stay in
    // place while the model shows it. The reset tells the view that everything behind the pointer
    // may have changed.
    void setAttempts(const QList<store::Attempt> *attempts)
    {
        beginResetModel();
        m_attempts = attempts;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: a valid parent has no children, and no list set yet means no rows.
        return parent.isValid() || !m_attempts ? 0 : int(m_attempts->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row past the end of the list gives nothing, which guards against a view that asks
        // before the reset has reached it.
        if (!index.isValid() || !m_attempts || index.row() >= m_attempts->size())
            return {};
        if (role == Qt::DisplayRole)
            return history::attemptCells(m_attempts->at(index.row())).value(index.column());
        // Column 3 is Score in attemptHeaders(), so the scores line up on their right.
        if (role == Qt::TextAlignmentRole && index.column() == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const QList<store::Attempt> *m_attempts = nullptr;
    // Built once per model; columnCount and headerData both rest on it.
    const QStringList m_headers = history::attemptHeaders();
};

HistoryWindow::HistoryWindow(Application &app)
    : Window(app, names::frmHistory)
{
    // The outbox note can change while the window is open; showOutbox itself does nothing while
    // the window is not loaded.
    connect(&app, &Application::outboxStatusChanged, this, &HistoryWindow::showOutbox);
}

namespace {

// Room a table needs besides its rows: its frame, its header and, where the columns may run
// wider than the window, a horizontal scroll bar.
int tableChrome(const QTableView *table)
{
    // Tables with the scroll bar always off leave out its height; the result tables created below
    // are set that way.
    const bool scrolls = table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    return 2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height()
           + (scrolls ? table->horizontalScrollBar()->sizeHint().height() : 0);
}

// A table as tall as its rows, up to `most` of them, and never shorter than `least` rows
// where the window is small: the room of rows it does not have goes to the tables that do.
void fitHeight(QTableView *table, int least, int most)
{
    // A table with no rows still keeps the height of one. For least 2 and most 10: 0 rows give a
    // table 1 row high; 25 rows give a table at least 2 and at most 10 rows high, the rest reached
    // by scrolling.
    const int rows = table->model()->rowCount();
    const int row = table->verticalHeader()->defaultSectionSize();
    const int chrome = tableChrome(table);
    table->setMinimumHeight(chrome + row * qMin(least, qMax(rows, 1)));
    table->setMaximumHeight(chrome + row * qBound(1, rows, most));
    table->updateGeometry();
}

// A table that asks the layout for the height fitHeight() allows it at most, so that it gets
// its rows before the parts with a stretch get the room to spare.
template<class Table>
class FittedTable : public Table
{
public:
    using Table::Table;

    QSize sizeHint() const override
    {
        const QSize hint = Table::sizeHint();
        // Without a maximum set, the usual hint stands; QWIDGETSIZE_MAX is Qt's value for no
        // maximum.
        return {hint.width(), this->maximumHeight() < QWIDGETSIZE_MAX ? this->maximumHeight() : hint.height()};
    }
};

// What every table of the window shares: rows to read, not to edit; one Tab stop, with the
// arrows moving inside it, as in every desktop program.
void makeReadingTable(QTableView *table, const QString &name, const QString &accessible)
{
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    // Tab leaves the table instead of moving from cell to cell, so the table is a single stop in
    // the Tab order.
    table->setTabKeyNavigation(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Rows of one height: nothing measures a thousand rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace

QWidget *HistoryWindow::createForm()
{
    QWidget *form = newForm(Frame::Maximized, QStringLiteral("History"));
    auto *layout = new QVBoxLayout(form);

    auto *lblAttempts = new QLabel(QStringLiteral("&Attempts, newest first:"), form);
    lblAttempts->setObjectName(QStringLiteral("lblAttempts"));
    // A FittedTable, so that fitHeight's maximum is also the height the layout offers first.
    m_attempts = new FittedTable<QTableView>(form);
    makeReadingTable(m_attempts, QStringLiteral("tblAttempts"), QStringLiteral("Attempts"));
    // The model is parented to the table, so it goes when the table does.
    m_model = new AttemptModel(m_attempts);
    m_attempts->setModel(m_model);
    m_attempts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_attempts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_attempts->horizontalHeader()->setStretchLastSection(true);
    lblAttempts->setBuddy(m_attempts);
    layout->addWidget(lblAttempts);
    layout->addWidget(m_attempts);
    // Moving the current row by mouse or keys redraws the results of the attempt now current.
    connect(m_attempts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showResults(); });

    auto *middle = new QHBoxLayout;
    m_chart = new ScoreChart(form);
    m_chart->setObjectName(QStringLiteral("picChart"));
    // The chart and the results share the middle row at 2 to 3, and that row takes the window's
    // spare height.
    middle->addWidget(m_chart, 2);

    auto *results = new QVBoxLayout;
    auto *lblResults = new QLabel(QStringLiteral("Results by objective, weakest first:"), form);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    results->addWidget(lblResults);
    auto *scopes = new QHBoxLayout;
    m_optAttempt = new QRadioButton(QStringLiteral("&Selected attempt"), form);
    m_optAttempt->setObjectName(QStringLiteral("optAttempt"));
    m_optAttempt->setChecked(true);
    m_optExam = new QRadioButton(QStringLiteral("All attempts of its &exam"), form);
    m_optExam->setObjectName(QStringLiteral("optExam"));
    scopes->addWidget(m_optAttempt);
    scopes->addWidget(m_optExam);
    scopes->addStretch();
    results->addLayout(scopes);
    // Each change of the choice turns the second option over, whatever made it: a click, a
    // key, or a screen reader's Toggle, which changes the option without a click.
    connect(m_optExam, &QRadioButton::toggled, this, &HistoryWindow::optScope_Click);

    m_lblScope = new QLabel(form);
    m_lblScope->setObjectName(QStringLiteral("lblScope"));
    m_lblScope->setTextFormat(Qt::PlainText);
    m_lblScope->setWordWrap(true);
    results->addWidget(m_lblScope);

    auto table = [form](const QString &name, const QString &accessible, bool domains) {
        const int columns = int(history::resultHeaders(domains).size());
        // Only the domain table is fitted to its rows; the objective table is added with a stretch
        // and takes the height that is left.
        QTableWidget *widget = domains ? new FittedTable<QTableWidget>(0, columns, form) : new QTableWidget(0, columns, form);
        makeReadingTable(widget, name, accessible);
        widget->setHorizontalHeaderLabels(history::resultHeaders(domains));
        widget->setSelectionMode(QAbstractItemView::NoSelection);
        // The figures stay in view: the title gives up its room first, shortened.
        widget->setTextElideMode(Qt::ElideRight);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QHeaderView *header = widget->horizontalHeader();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Every column but the title sizes to its content, and the title stretches over what
        // remains, so it is the one that gets shortened.
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        return widget;
    };
    m_domains = table(QStringLiteral("tblDomains"), QStringLiteral("Results by domain"), true);
    m_objectives = table(QStringLiteral("tblObjectives"), QStringLiteral("Results by objective"), false);
    results->addWidget(m_domains);
    results->addWidget(m_objectives, 1);
    middle->addLayout(results, 3);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [form, buttons](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, form);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_print = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    m_savePdf = button(QStringLiteral("cmdSavePdf"), QStringLiteral("Save as P&DF..."));
    m_export = button(controls::cmdExport, QStringLiteral("E&xport..."));
    m_clear = button(QStringLiteral("cmdClear"), QStringLiteral("C&lear History..."));
    buttons->addStretch();
    QPushButton *close = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    layout->addLayout(buttons);
    m_lblOutbox = new QLabel(form);
    m_lblOutbox->setObjectName(QStringLiteral("lblOutbox"));
    m_lblOutbox->setTextFormat(Qt::PlainText);
    m_lblOutbox->setWordWrap(true);
    layout->addWidget(m_lblOutbox);
    connect(m_print, &QPushButton::clicked, this, &HistoryWindow::cmdPrint_Click);
    connect(m_savePdf, &QPushButton::clicked, this, &HistoryWindow::cmdSavePdf_Click);
    connect(m_export, &QPushButton::clicked, this, &HistoryWindow::cmdExport_Click);
    connect(m_clear, &QPushButton::clicked, this, &HistoryWindow::cmdClear_Click);
    connect(close, &QPushButton::clicked, this, &HistoryWindow::cmdClose_Click);
    return form;
}

void HistoryWindow::loadStep()
{
    // Each load reads the history again from the database.
    reload();
}

void HistoryWindow::reload()
{
    // If the history cannot be read, the window shows none at all instead of whatever was partly
    // read, and the error is reported.
    if (const store::DatabaseError error = store::readHistory(app().database(), &m_history); error.isError()) {
        m_history = {};
        app().reportDatabaseError(error);
    }
    // The model is set before fitColumns, which reads the cells through the model.
    m_model->setAttempts(&m_history.attempts);
    fitColumns();
    fitHeight(m_attempts, 2, 10);
    m_chart->setAttempts(m_history.attempts, app().profile().passScore);
    const bool any = !m_history.attempts.isEmpty();
    // With no attempts, every action and both scope options are disabled, as there is nothing to
    // print, export, clear or choose.
    m_print->setEnabled(any);
    m_savePdf->setEnabled(any);
    m_export->setEnabled(any);
    m_clear->setEnabled(any);
    m_optAttempt->setEnabled(any);
    m_optExam->setEnabled(any);
    // Row 0 is the newest attempt, as the table lists them newest first.
    if (any)
        selectAttempt(0);
    else
        showResults();
    showOutbox();
}

void HistoryWindow::showOutbox()
{
    if (!isLoaded())
        return;
    // A file that cannot say leaves the note out: the history above has said why already.
    store::OutboxStatus status;
    lrs::Settings settings;
    // The note needs both the outbox status and the settings; if either read fails, no note is
    // shown.
    const bool read = !store::readOutboxStatus(app().database(), &status).isError()
        && !store::readEffectiveLrsSettings(app().database(), &settings).isError();
    const QString note = read ? outboxNote(status, settings) : QString();
    m_lblOutbox->setText(note);
    // The label is hidden while the note is empty, so it takes no room.
    m_lblOutbox->setVisible(!note.isEmpty());
}

void HistoryWindow::fitColumns()
{
    // Measured on the newest rows only: a long history opens as fast as a short one, and
    // its rows are written alike.
    const QFontMetrics metrics(m_attempts->font());
    const QStringList headers = history::attemptHeaders();
    const int padding = metrics.height();
    for (int column = 0; column < headers.size(); ++column) {
        int width = QFontMetrics(m_attempts->horizontalHeader()->font()).horizontalAdvance(headers.at(column));
        // Only the first 50 rows, the newest, are measured. Each column is the widest of its
        // header and those cells, plus one line height of padding, and never wider than 320
        // pixels.
        for (int row = 0; row < qMin(50, int(m_history.attempts.size())); ++row)
            width = qMax(width, metrics.horizontalAdvance(m_model->index(row, column).data().toString()));
        m_attempts->setColumnWidth(column, qMin(width + padding, 320));
    }
}

void HistoryWindow::selectAttempt(int row)
{
    // Out of range, or with the window not loaded, nothing is selected and the results stay as
    // they were.
    if (!isLoaded() || row < 0 || row >= m_model->rowCount())
        return;
    m_attempts->setCurrentIndex(m_model->index(row, 0));
    // Setting the same row again emits nothing.
    showResults();
}

int HistoryWindow::selectedRow() const
{
    const int row = m_attempts->currentIndex().row();
    // -1 stands for no attempt, both before anything is current and when the current row is past
    // the history.
    return row >= 0 && row < m_history.attempts.size() ? row : -1;
}

void HistoryWindow::optScope_Click()
{
    // The option's toggled signal is connected here, so this runs on every change of the choice,
    // whether a click, a key or an accessibility action set it.
    showResults();
}

void HistoryWindow::showResults()
{
    if (!isLoaded())
        return;
    // Cleared first, so that with no attempt the tables below are emptied and a report holds no
    // stale results.
    m_results = {};
    const int row = selectedRow();
    if (row < 0) {
        m_scope.clear();
        m_lblScope->setText(QStringLiteral("No attempts recorded yet. Each exam that reaches its score sheet is "
                                           "listed here."));
    } else {
        const store::Attempt &attempt = m_history.attempts.at(row);
        QList<ObjectiveCount> counts;
        store::DatabaseError error;
        if (m_optExam->isChecked()) {
            // The count is taken from the history in memory: with attempts of exams 2, 2 and 3,
            // choosing either attempt of exam 2 gives 2 and "All 2 attempts of Exam #2".
            const int attempts = int(std::count_if(m_history.attempts.cbegin(), m_history.attempts.cend(),
                                                   [&](const store::Attempt &a) { return a.exam == attempt.exam; }));
            m_scope = history::examScope(attempt.exam, attempts);
            error = store::countByObjectiveOfExam(app().database(), attempt.exam, &counts);
        } else {
            m_scope = history::attemptScope(attempt);
            error = store::countByObjective(app().database(), attempt.id, &counts);
        }
        // A failed read is reported, but the results are still built from `counts` as the read
        // left it, so the tables below show that and not the attempt shown before.
        if (error.isError())
            app().reportDatabaseError(error);
        m_results = resultsByObjective(counts, m_history.blueprint);
        // With nothing asked, no share is worked out and the scope is only said to have no
        // answers.
        m_lblScope->setText(m_results.asked > 0 ? QStringLiteral("%1: %2 of %3 answered right (%4).")
                                                      .arg(m_scope)
                                                      .arg(m_results.right)
                                                      .arg(m_results.asked)
                                                      .arg(shareText(m_results.right, m_results.asked))
                                                : QStringLiteral("%1: no answers recorded.").arg(m_scope));
    }
    fillResults(m_domains, m_results.domains, true);
    fillResults(m_objectives, m_results.objectives, false);
}

void HistoryWindow::fillResults(QTableWidget *table, const QList<Result> &results, bool domains)
{
    // Rows are rebuilt whole each time, with new items replacing the old ones.
    table->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
        const Result &result = results.at(row);
        const QStringList cells = history::resultCells(result);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Enabled only, so the items can be neither selected nor edited, whatever the table
            // allows.
            item->setFlags(Qt::ItemIsEnabled);
            // A title the column shortens shows whole on the mouse.
            if (column == 1)
                item->setToolTip(cells.at(column));
            // A weak result marks every cell of its row, not only the share.
            if (result.weak()) {
                // The words say it; bold and red only add to them.
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(QColor(160, 0, 0));
            }
            table->setItem(row, column, item);
        }
    }
    // Every domain in view; the objectives take the room that is left.
    if (domains)
        fitHeight(table, 2, 10);
}

// The report takes the scope and results the window last showed, so Print and Save as PDF match
// the selected attempt and scope choice at the moment of the click.
HistoryReportData HistoryWindow::reportData(HistoryReportData::Output output) const
{
    HistoryReportData data;
    data.title = QStringLiteral("%1: exam history").arg(app().profile().programTitle);
    data.output = output;
    // The time comes from the application's clock, not the system's, so it is the same clock as
    // the rest of the program.
    data.madeAt = app().now();
    data.attempts = m_history.attempts;
    data.passScore = app().profile().passScore;
    data.scope = m_scope;
    data.results = m_results;
    return data;
}

void HistoryWindow::cmdPrint_Click()
{
    if (!isLoaded())
        return;
    // The report lives until printReport returns, which the callback's reference to it needs.
    HistoryReport report(reportData(HistoryReportData::Printed));
    QString error;
    if (!app().printer().printReport(form()->windowTitle(),
                                     [&report](QPainter &painter, const QRectF &page, int index) {
                                         return report.drawPage(painter, page, index);
                                     },
                                     &error))
        app().message(QStringLiteral("The history could not be printed.\n\n%1").arg(error), QMessageBox::Ok,
                      QMessageBox::Warning);
}

void HistoryWindow::cmdSavePdf_Click()
{
    if (!isLoaded())
        return;
    QString path = app().dialogs().saveFileName(
        QStringLiteral("Save as PDF"), QDir::home().filePath(QStringLiteral("%1 history.pdf").arg(app().profile().programTitle)),
        QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets ".pdf", but a name with any other suffix is kept as it
    // is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");

    const HistoryReportData data = reportData(HistoryReportData::Saved);
    HistoryReport report(data);
    ReportOutcome outcome;
    {
        // The writer lives only inside this block, so it is destroyed before any message appears.
        // An A4 page with 15 mm margins at 300 dpi makes the report's line heights about 300/72
        // pixels per point.
        QPdfWriter writer(path);
        writer.setTitle(data.title);
        writer.setCreator(app().profile().programTitle);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        outcome = paintReport(writer, [&report](QPainter &painter, const QRectF &page, int index) {
            return report.drawPage(painter, page, index);
        });
    }
    // Any outcome other than Done is reported the same way, naming only the file.
    if (outcome != ReportOutcome::Done)
        app().message(QStringLiteral("The history could not be saved as PDF.\n\nThe file \"%1\" could not be written.")
                          .arg(QDir::toNativeSeparators(path)),
                      QMessageBox::Ok, QMessageBox::Warning);
}

void HistoryWindow::cmdExport_Click()
{
    if (!isLoaded())
        return;
    QString path = app().dialogs().saveFileName(
        QStringLiteral("Export"), QDir::home().filePath(QStringLiteral("%1 history.csv").arg(app().profile().programTitle)),
        QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // The export reads the attempts again with their answers instead of using the history the
    // window shows; if that read fails, nothing is written.
    QList<AttemptResult> attempts;
    if (const store::DatabaseError error = store::readAttemptResults(app().database(), &attempts); error.isError()) {
        app().reportDatabaseError(error);
        return;
    }
    QString error;
    if (!exportHistory(path, attempts, &error)) {
        app().message(QStringLiteral("The history could not be exported.\n\n%1").arg(error), QMessageBox::Ok,
                      QMessageBox::Warning);
        return;
    }
    // The message names both files, the second found the same way exportHistory found it.
    app().message(history::exportedText(attempts.size(), QDir::toNativeSeparators(path),
                                        QDir::toNativeSeparators(itemsPath(path))),
                  QMessageBox::Ok, QMessageBox::Information);
}

void HistoryWindow::cmdClear_Click()
{
    if (!isLoaded())
        return;
    // Exams may have ended while the window stayed open: the question names them all.
    reload();
    // Enter keeps the history: nothing is destroyed by default.
    const auto answer = app().message(history::clearQuestion(m_history.attempts.size()),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QMessageBox::No);
    // Anything but Yes, including closing the box, leaves the history alone.
    if (answer != QMessageBox::Yes)
        return;
    if (const store::DatabaseError error = store::clearHistory(app().database()); error.isError())
        app().reportDatabaseError(error);
    // Checked again after the question, and the reload then shows the emptied history, or what is
    // left if the clearing failed.
    if (isLoaded())
        reload();
}

void HistoryWindow::cmdClose_Click()
{
    // Closing goes through the application's window list by the window's name, rather than closing
    // the form directly.
    app().windows().unload(name());
}

} // namespace vextor
