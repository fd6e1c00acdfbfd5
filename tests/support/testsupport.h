#pragma once

// Fakes for the desktop seams and the one fixture that builds small question databases.

#include "application.h"
#include "seams.h"
#include "window.h"

#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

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
    // Runs inside a message box, while it is open (after it was recorded).
    std::function<void(const Message &)> onMessage;

    QMessageBox::StandardButton message(const QString &text, const QString &title,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) override;
    QString prompt(const QString &message, const QString &title, const QString &defaultText) override;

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

// A question database in a temporary folder, built from the real schema.
class TestDatabase
{
public:
    using Choices = std::array<int, 4>;

    // The tables of the demo edition's file.
    static QStringList demoTables();

    // Builds `fileName` with the tables named (all when empty).
    explicit TestDatabase(const QString &fileName = QStringLiteral("qeln09.mdb"), const QStringList &tables = {});
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(m_fileName); }
    QSqlDatabase &db() { return m_db; }

    // Adds question `id` to exam `exam` (1..3): the key row with `key`, the response row
    // with `choices`. `diagram1` may be null.
    void addQuestion(int exam, qint64 id, Choices key, Choices choices = {0, 0, 0, 0},
                     const QVariant &diagram1 = QVariant());
    // Adds `count` questions with IDs 1..count, key: the first answer.
    void addQuestions(int exam, int count);
    void addResponseOnly(int exam, qint64 id, Choices choices = {0, 0, 0, 0});
    void setChoices(int exam, qint64 id, Choices choices);
    Choices choices(const QString &table, qint64 id);
    void setTestInformation(const QStringList &fields);

    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    int count(const QString &table);
    QList<qint64> ids(const QString &sql);

private:
    QTemporaryDir m_dir;
    QString m_fileName;
    QString m_connection;
    QSqlDatabase m_db;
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

// Copies the files and folders of `from` into `to` (a shipped folder: database and exhibits).
bool copyFolder(const QString &from, const QString &to);

// A command-line program run to its end: its exit code (-1 when it crashed), standard
// output and standard error.
struct ProgramRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments);

// An Application with fake seams, working in `folder` (the program looks for its
// database in the working directory) until it goes.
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
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(14, 30, 5));
    bool ended = false;

    // Registers the window classes of every part of the program.
    static void registerAll(Application &app);

private:
    QString m_previousDir;
    FakeDialogs *m_dialogs;
    FakePrinter *m_printer;
    FakeLauncher *m_launcher;
    StandardRandomSource *m_random;
    std::unique_ptr<Application> m_app;
};
