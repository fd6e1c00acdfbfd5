#pragma once

#include "window.h"

#include "historyreport.h"
#include "attempts.h"
#include "objectives.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace vextor {

class ScoreChart;
class AttemptModel;

// The history of finished exams, opened from the main window's Progress menu: every
// attempt newest first, a chart of the scores over time with the pass mark, and for the
// selected attempt, or for every attempt of its exam, the share answered right per domain
// and per objective of the blueprint, weakest first. It prints, saves as PDF and clears
// the history after asking; Export writes it as CSV files. A line at the foot says how many
// results wait for the learning record store and its last error.
//
// It reads the database when it loads and never writes to it, but for Clear History.
// Every text from the database shows as plain text.
class HistoryWindow : public Window
{
    Q_OBJECT

public:
    explicit HistoryWindow(Application &app);

    void cmdPrint_Click();
    void cmdSavePdf_Click();
    // The attempts and their answers as CSV files for a spreadsheet.
    void cmdExport_Click();
    void cmdClear_Click();
    void cmdClose_Click();
    // The results are about the selected attempt, or about every attempt of its exam.
    void optScope_Click();

    // What the window shows, while loaded.
    const store::History &history() const { return m_history; }
    const ResultsByObjective &results() const { return m_results; }
    QString scope() const { return m_scope; }
    // Selects the attempt in row `row` of the list (0 is the newest).
    void selectAttempt(int row);
    // The report Print and Save as PDF draw.
    HistoryReportData reportData(HistoryReportData::Output output) const;

protected:
    QWidget *createForm() override;
    void loadStep() override;

private:
    void reload();
    void fitColumns();
    void showResults();
    int selectedRow() const;
    void fillResults(QTableWidget *table, const QList<Result> &results, bool domains);
    // How many results wait for the learning record store, and its last error.
    void showOutbox();

    store::History m_history;
    ResultsByObjective m_results;
    QString m_scope;

    // Controls, while loaded.
    AttemptModel *m_model = nullptr;
    QTableView *m_attempts = nullptr;
    ScoreChart *m_chart = nullptr;
    QRadioButton *m_optAttempt = nullptr;
    QRadioButton *m_optExam = nullptr;
    QLabel *m_lblScope = nullptr;
    QTableWidget *m_domains = nullptr;
    QTableWidget *m_objectives = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_savePdf = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_clear = nullptr;
    QLabel *m_lblOutbox = nullptr;
};

} // namespace vextor
