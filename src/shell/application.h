#pragma once

// How the program fits together
// -----------------------------
// Vextor is a set of top-level windows that take one another's place; one of them, or a
// few, are on screen at a time. Each window is a class derived from Window, named as the
// program names it (Form1, Form211, frmSplash, ...). Windows never call each other: a
// handler reaches another window by name through the registry (Windows) with show, hide,
// unload and discard, and hands values on through the program-wide ProgramState
// (ExamCode, WrongAnswerCode, CandidateName, QuestionNumber, ExhibitPath).
//
// The Application object owns all of it: the edition profile the program was built with
// (full or demo), the state, the registry, and the seams through which the program meets
// the desktop (message boxes and the name prompt, the random generator, the clock, the
// printer, the launcher and the key store). Tests build it with fakes in those seams.
//
// Beside the program-wide values, the Application holds the exam in progress
// (ExamSession): the exam window opens it after its draw and keeps it, the store mirrors it
// in the database so that an interrupted exam can be continued, and the score sheet records
// the finished attempt from it.
//
// The question database is an SQLite file in the folder the program starts in, resolved
// once at start-up and handed to the Application. Only the store (src/store) runs SQL: a
// window's data views (DataView) bind its controls to rows of the store's statements,
// each on its own connection, and every other database step is one store function that
// opens the file for that step only and returns its error for the window to show.

#include "seams.h"
#include "session.h"
#include "state.h"
#include "windows.h"

#include <QDateTime>
#include <QMessageBox>
#include <QObject>

#include <functional>
#include <memory>

#include "database.h"
#include "editionprofile.h"
#include "randomsource.h"

namespace vextor {

class Application : public QObject
{
    Q_OBJECT

public:
    struct Seams
    {
        std::unique_ptr<Dialogs> dialogs;
        std::unique_ptr<RandomSource> random;
        std::function<QDateTime()> now;
        std::unique_ptr<Printer> printer;
        std::unique_ptr<Launcher> launcher;
        std::unique_ptr<KeyStore> keyStore;
        std::unique_ptr<SecretStore> secrets;

        // Qt's dialogs, a clock-seeded generator, the system clock, the default printer
        // and the desktop launcher. The key store and the keyring are left to the caller;
        // without a keyring, secrets are kept in memory only.
        static Seams production();
    };

    // `databaseFolder`: the folder that holds the edition's database file and the exhibits
    // it names, resolved once at start-up.
    Application(const EditionProfile &profile, const QString &databaseFolder, Seams seams);
    ~Application() override;

    const EditionProfile &profile() const { return m_profile; }
    ProgramState &state() { return m_state; }
    // The exam in progress, from its draw until the score sheet's Exit; none otherwise.
    ExamSession &session() { return m_session; }
    // The edition's database file in the database folder.
    const store::Location &database() const { return m_database; }
    const QString &databaseFolder() const { return m_database.folder; }
    Windows &windows() { return *m_windows; }

    Dialogs &dialogs() { return *m_seams.dialogs; }
    RandomSource &random() { return *m_seams.random; }
    QDateTime now() const { return m_seams.now(); }
    Printer &printer() { return *m_seams.printer; }
    Launcher &launcher() { return *m_seams.launcher; }
    KeyStore &keyStore() { return *m_seams.keyStore; }
    SecretStore &secrets() { return *m_seams.secrets; }

    // Start-up: shows the main window and does nothing else.
    void start();

    // A message box under the program title; Enter presses `defaultButton` where one is given.
    QMessageBox::StandardButton message(const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // Names the database file, its folder and the engine's reason.
    void reportDatabaseError(const store::DatabaseError &error);
    // Prints a window's image on the default printer; a message box says why if it cannot.
    bool printWindow(QWidget *form);

Q_SIGNALS:
    // The program has ended: every window is gone.
    void ended();
    // Results were queued for the learning record store, or its settings changed: the
    // sender looks at once.
    void resultsQueued();
    // The sender tried: what waits, or the last error, may read differently now.
    void outboxStatusChanged();

private:
    const EditionProfile &m_profile;
    const store::Location m_database;
    ProgramState m_state;
    ExamSession m_session;
    Seams m_seams;
    std::unique_ptr<Windows> m_windows;
};

} // namespace vextor
