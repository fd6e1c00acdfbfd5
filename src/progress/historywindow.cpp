#include "historywindow.h"

#include "application.h"
#include "historyexport.h"
#include "historytext.h"
#include "outboxnote.h"
#include "scorechart.h"

#include <QAbstractTableModel>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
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

    void setAttempts(const QList<store::Attempt> *attempts)
    {
        beginResetModel();
        m_attempts = attempts;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_attempts ? 0 : int(m_attempts->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || !m_attempts || index.row() >= m_attempts->size())
            return {};
        if (role == Qt::DisplayRole)
            return history::attemptCells(m_attempts->at(index.row())).value(index.column());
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
    const QStringList m_headers = history::attemptHeaders();
};

HistoryWindow::HistoryWindow(Application &app)
    : Window(app, names::frmHistory)
{
    connect(&app, &Application::outboxStatusChanged, this, &HistoryWindow::showOutbox);
}

QWidget *HistoryWindow::createForm()
{
    QWidget *form = newForm(Frame::Maximized, QStringLiteral("History"));
    auto *layout = new QVBoxLayout(form);

    auto *lblAttempts = new QLabel(QStringLiteral("&Attempts, newest first:"), form);
    lblAttempts->setObjectName(QStringLiteral("lblAttempts"));
    m_attempts = new QTableView(form);
    m_attempts->setObjectName(QStringLiteral("tblAttempts"));
    m_attempts->setAccessibleName(QStringLiteral("Attempts"));
    m_model = new AttemptModel(m_attempts);
    m_attempts->setModel(m_model);
    m_attempts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_attempts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_attempts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_attempts->setWordWrap(false);
    m_attempts->verticalHeader()->hide();
    // Rows of one height and columns by their headers: nothing measures a thousand rows.
    m_attempts->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_attempts->horizontalHeader()->setStretchLastSection(true);
    lblAttempts->setBuddy(m_attempts);
    layout->addWidget(lblAttempts);
    layout->addWidget(m_attempts, 3);
    connect(m_attempts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showResults(); });

    auto *middle = new QHBoxLayout;
    m_chart = new ScoreChart(form);
    m_chart->setObjectName(QStringLiteral("picChart"));
    middle->addWidget(m_chart, 1);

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

    auto table = [form](const char *name, const QString &accessible, bool domains) {
        auto *widget = new QTableWidget(0, int(history::resultHeaders(domains).size()), form);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setAccessibleName(accessible);
        widget->setHorizontalHeaderLabels(history::resultHeaders(domains));
        widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
        widget->setSelectionMode(QAbstractItemView::NoSelection);
        widget->setWordWrap(false);
        widget->verticalHeader()->hide();
        widget->horizontalHeader()->setStretchLastSection(true);
        return widget;
    };
    m_domains = table("tblDomains", QStringLiteral("Results by domain"), true);
    m_objectives = table("tblObjectives", QStringLiteral("Results by objective"), false);
    m_domains->setColumnHidden(1, true);
    results->addWidget(m_domains, 1);
    results->addWidget(m_objectives, 2);
    middle->addLayout(results, 1);
    layout->addLayout(middle, 4);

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
    reload();
}

void HistoryWindow::reload()
{
    if (const store::DatabaseError error = store::readHistory(app().database(), &m_history); error.isError()) {
        m_history = {};
        app().reportDatabaseError(error);
    }
    m_model->setAttempts(&m_history.attempts);
    fitColumns();
    m_chart->setAttempts(m_history.attempts, app().profile().passScore);
    const bool any = !m_history.attempts.isEmpty();
    m_print->setEnabled(any);
    m_savePdf->setEnabled(any);
    m_export->setEnabled(any);
    m_clear->setEnabled(any);
    m_optAttempt->setEnabled(any);
    m_optExam->setEnabled(any);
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
    const bool read = !store::readOutboxStatus(app().database(), &status).isError()
        && !store::readEffectiveLrsSettings(app().database(), &settings).isError();
    const QString note = read ? outboxNote(status, settings) : QString();
    m_lblOutbox->setText(note);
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
        for (int row = 0; row < qMin(50, int(m_history.attempts.size())); ++row)
            width = qMax(width, metrics.horizontalAdvance(m_model->index(row, column).data().toString()));
        m_attempts->setColumnWidth(column, qMin(width + padding, 320));
    }
}

void HistoryWindow::selectAttempt(int row)
{
    if (!isLoaded() || row < 0 || row >= m_model->rowCount())
        return;
    m_attempts->setCurrentIndex(m_model->index(row, 0));
    // Setting the same row again emits nothing.
    showResults();
}

int HistoryWindow::selectedRow() const
{
    const int row = m_attempts->currentIndex().row();
    return row >= 0 && row < m_history.attempts.size() ? row : -1;
}

void HistoryWindow::optScope_Click()
{
    showResults();
}

void HistoryWindow::showResults()
{
    if (!isLoaded())
        return;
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
            const int attempts = int(std::count_if(m_history.attempts.cbegin(), m_history.attempts.cend(),
                                                   [&](const store::Attempt &a) { return a.exam == attempt.exam; }));
            m_scope = history::examScope(attempt.exam, attempts);
            error = store::countByObjectiveOfExam(app().database(), attempt.exam, &counts);
        } else {
            m_scope = history::attemptScope(attempt);
            error = store::countByObjective(app().database(), attempt.id, &counts);
        }
        if (error.isError())
            app().reportDatabaseError(error);
        m_results = resultsByObjective(counts, m_history.blueprint);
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
    table->setRowCount(int(results.size()));
    for (int row = 0; row < results.size(); ++row) {
        const Result &result = results.at(row);
        const QStringList cells = history::resultCells(result, domains);
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setFlags(Qt::ItemIsEnabled);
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
    table->resizeColumnsToContents();
}

HistoryReportData HistoryWindow::reportData() const
{
    HistoryReportData data;
    data.title = QStringLiteral("%1: exam history").arg(app().profile().programTitle);
    data.printedAt = app().now();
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
    HistoryReport report(reportData());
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
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");

    const HistoryReportData data = reportData();
    HistoryReport report(data);
    ReportOutcome outcome;
    {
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
    app().message(QStringLiteral("The %1 attempts were written to \"%2\", their answers to \"%3\".")
                      .arg(attempts.size())
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(itemsPath(path))),
                  QMessageBox::Ok, QMessageBox::Information);
}

void HistoryWindow::cmdClear_Click()
{
    if (!isLoaded())
        return;
    // Exams may have ended while the window stayed open: the question names them all.
    reload();
    const auto answer = app().message(QStringLiteral("Clear the history of every exam? The %1 attempts recorded so "
                                                     "far cannot be brought back.")
                                          .arg(m_history.attempts.size()),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (answer != QMessageBox::Yes)
        return;
    if (const store::DatabaseError error = store::clearHistory(app().database()); error.isError())
        app().reportDatabaseError(error);
    if (isLoaded())
        reload();
}

void HistoryWindow::cmdClose_Click()
{
    app().windows().unload(name());
}

} // namespace vextor
