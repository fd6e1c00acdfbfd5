#pragma once

// Fakes for the desktop seams, stand-in windows and the application the window tests
// drive. The database fixture is in testdatabase.h, which needs no widgets.

#include "testdatabase.h"

#include "application.h"
#include "seams.h"
#include "window.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace vextor {

// Answers message boxes and the name prompt from a script and records every question.
class FakeDialogs : public Dialogs
{
public:
    struct Message
    {
        QString text;
        QString title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    struct Prompt
    {
        QString message;
        QString title;
        QString defaultText;
    };

    QList<Message> messages;
    QList<Prompt> prompts;
    // Answers in order; once used up, a message box gets its first button pressed and
    // the prompt is answered with OK on its default text.
    QList<QMessageBox::StandardButton> answers;
    QList<QString> promptAnswers;  // a null QString answers Cancel
    // The save-file prompts asked, and their answers in order; once used up, Cancel.
    QStringList saveTitles;
    QStringList saveAnswers;
    // Runs inside a message box, while it is open (after it was recorded).
    std::function<void(const Message &)> onMessage;
    // When set, message boxes are recorded and then shown by it, which answers them.
    std::unique_ptr<Dialogs> passOn;

    QMessageBox::StandardButton message(const QString &text, const QString &title,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    QString prompt(const QString &message, const QString &title, const QString &defaultText) override;
    QString saveFileName(const QString &title, const QString &suggested, const QString &filter) override;

    QStringList texts() const;
};

// Records what was printed; fails with `failure` when it is set; hands each print on to
// `passOn` (the production printer, say) when that is set, and fails as it fails; renders
// each page into `pdfPath` when that is set.
class FakePrinter : public Printer
{
public:
    QStringList printed;  // window titles
    QString failure;
    QString pdfPath;
    std::unique_ptr<Printer> passOn;

    bool print(QWidget *window, QString *error) override;

    // Reports: their titles and page counts; each page is drawn on an A4 image at
    // `reportDpi`, the first `keptPages` of them kept. With `pdfPath` set, the report goes
    // into that PDF file instead.
    QStringList reports;
    QList<int> reportPageCounts;
    QList<QImage> reportPages;
    int reportDpi = 150;
    int keptPages = 3;

    bool printReport(const QString &title, const ReportPage &drawPage, QString *error) override;
};

class FakeLauncher : public Launcher
{
public:
    QList<QUrl> urls;
    QList<QStringList> started;  // program, then arguments
    bool openSucceeds = true;
    bool startSucceeds = true;

    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments, QString *error) override;
};

// Stands in for a window another part builds: counts its loads into `loads` (if given)
// and opens the exhibit of `diagram1` as an exhibit control would.
class StandIn : public Window
{
    Q_OBJECT

public:
    StandIn(Application &app, const QString &name, int *loads = nullptr);

    QVariant diagram1;
    void Picture1_Click();

protected:
    QWidget *createForm() override;

private:
    int *m_loads;
};

// Registers a StandIn for each of `names`, in place of the real windows.
void addStandIns(Windows &windows, const QStringList &names);

// An Application with fake seams, on the database file and exhibits in `folder`. Its
// windows are registered by the test: all of them with registerWindows(), or stand-ins.
class TestApp
{
public:
    // `keyStore` stands in for the system's (none: every key is missing).
    TestApp(const EditionProfile &profile, const QString &folder, quint32 seed = 7,
            std::unique_ptr<KeyStore> keyStore = nullptr);
    ~TestApp();

    Application &app() { return *m_app; }
    Application *operator->() { return m_app.get(); }
    FakeDialogs &dialogs() { return *m_dialogs; }
    FakePrinter &printer() { return *m_printer; }
    FakeLauncher &launcher() { return *m_launcher; }
    StandardRandomSource &random() { return *m_random; }
    // The keyring, in memory.
    MemorySecretStore &secrets() { return *m_secrets; }
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(14, 30, 5));
    bool ended = false;

private:
    FakeDialogs *m_dialogs;
    FakePrinter *m_printer;
    FakeLauncher *m_launcher;
    StandardRandomSource *m_random;
    MemorySecretStore *m_secrets;
    std::unique_ptr<Application> m_app;
};

} // namespace vextor
