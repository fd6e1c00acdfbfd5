/*
 * Creates the single object that owns the program's parts and fills the desktop seams a caller
 * leaves empty. The constructor stores the edition profile, the database location and the seams,
 * then builds the window registry with a reference to the Application itself. Only after the
 * registry exists does it supply a missing-key store, an in-memory keyring and the system clock
 * where none was given. start() shows the main window. Message boxes, database errors and print
 * failures are all shown through the dialogs seam under the program title.
 */
#include "application.h"

#include <QDir>
#include <QWidget>

#include "names.h"

namespace vextor {

namespace {

// Used where no key store is given: every key is missing.
class EmptyKeyStore : public KeyStore
{
public:
    // Every open and every query returns the same nonzero code without touching its output
    // arguments; closing always reports 0.
    long openKey(quint32, const QByteArray &, quint32, quintptr *) override { return 2; }
    long queryValue(quintptr, const QByteArray &, quint32 *, QByteArray *, quint32 *) override { return 2; }
    long closeKey(quintptr) override { return 0; }
};

} // namespace

Application::Seams Application::Seams::production()
{
    Seams seams;
    seams.dialogs = std::make_unique<QtDialogs>();
    seams.random = std::make_unique<StandardRandomSource>();
    seams.now = [] { return QDateTime::currentDateTime(); };
    seams.printer = std::make_unique<DefaultPrinter>();
    seams.launcher = std::make_unique<DesktopLauncher>();
    return seams;
}

// The folder is made absolute here, so a relative folder is resolved against the current directory
// only once, at construction.
Application::Application(const EditionProfile &profile, const QString &databaseFolder, Seams seams)
    : m_profile(profile)
    , m_database{QDir(databaseFolder).absolutePath(), profile.databaseFile}
    , m_seams(std::move(seams))
    , m_windows(std::make_unique<Windows>(*this))
{
    // These defaults are set only after Windows is constructed, so its constructor runs before the
    // key store, keyring and clock are filled in.
    if (!m_seams.keyStore)
        m_seams.keyStore = std::make_unique<EmptyKeyStore>();
    if (!m_seams.secrets)
        m_seams.secrets = std::make_unique<MemorySecretStore>();
    // A caller that did not start from production() may leave the clock empty, and now() calls it
    // directly.
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTime(); };
    // Windows::ended is relayed unchanged as the Application's own ended().
    connect(m_windows.get(), &Windows::ended, this, &Application::ended);
}

Application::~Application() = default;

void Application::start()
{
    m_windows->show(names::Form1);
}

QMessageBox::StandardButton Application::message(const QString &text, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton)
{
    return dialogs().message(text, m_profile.programTitle, buttons, icon, defaultButton);
}

void Application::reportDatabaseError(const store::DatabaseError &error)
{
    message(error.message(), QMessageBox::Ok, QMessageBox::Critical);
}

bool Application::printWindow(QWidget *form)
{
    QString error;
    if (printer().print(form, &error))
        return true;
    // The printer's reason is appended after a blank line, even when it is empty.
    message(QStringLiteral("The window could not be printed.\n\n%1").arg(error), QMessageBox::Ok,
            QMessageBox::Warning);
    return false;
}

} // namespace vextor
