#pragma once

#include <QByteArray>
#include <QHash>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinterInfo;
class QRectF;
class QWidget;

// The points where the program meets the user's desktop. Production uses Qt's own
// dialogs, the default printer and the desktop's launcher; tests replace each with a
// fake that answers from a script and records what was asked.

namespace vextor {

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A modal message box; returns the button pressed. Enter presses `defaultButton`; with
    // none given the box chooses, the first accepting button (Yes, OK).
    virtual QMessageBox::StandardButton message(const QString &text, const QString &title,
                                                QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // A modal text prompt: the text on OK, an empty text on Cancel or close.
    virtual QString prompt(const QString &message, const QString &title, const QString &defaultText) = 0;
    // A modal prompt for a file to save to, starting at `suggested`, offering the files of
    // `filter` ("PDF files (*.pdf)"): the path chosen, or an empty text on Cancel.
    virtual QString saveFileName(const QString &title, const QString &suggested, const QString &filter) = 0;
};

// Draws page `index` (from 0) of a report onto `painter`, inside `page`: the printable
// area in the device's own pixels, so that text and lines are drawn at the device's
// resolution. Returns true while another page follows.
using ReportPage = std::function<bool(QPainter &painter, const QRectF &page, int index)>;

class Printer
{
public:
    virtual ~Printer() = default;
    // Prints the window's image on one page. On failure returns false and says why.
    virtual bool print(QWidget *window, QString *error) = 0;
    // Prints a report drawn page by page, under the document name `title`. On failure
    // returns false and says why.
    virtual bool printReport(const QString &title, const ReportPage &drawPage, QString *error) = 0;
};

class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program in a window of its own; on failure returns false and says why.
    virtual bool startProgram(const QString &program, const QStringList &arguments, QString *error) = 0;
};

// Hierarchical named values, read the way the system-information lookup reads them:
// open a key below a root, query a value into a buffer of a given capacity, close.
// Return codes follow the registry's: 0 is success.
class KeyStore
{
public:
    enum ValueType : quint32 { String = 1, DWord = 4 };
    virtual ~KeyStore() = default;
    virtual long openKey(quint32 root, const QByteArray &keyName, quint32 access, quintptr *key) = 0;
    // `size` holds the buffer's capacity on entry and the value's size in bytes on return;
    // a value larger than the capacity fails.
    virtual long queryValue(quintptr key, const QByteArray &valueName, quint32 *type, QByteArray *data,
                            quint32 *size) = 0;
    virtual long closeKey(quintptr key) = 0;
};

// The desktop's keyring, where a secret is kept: never in a file, a log or a message. Each
// call answers once through `done`, at once or later (the keyring works in the background);
// `error` is empty on success. A secret never stored reads as empty, without an error.
class SecretStore
{
public:
    using Read = std::function<void(const QString &secret, const QString &error)>;
    using Done = std::function<void(const QString &error)>;
    virtual ~SecretStore() = default;
    virtual void read(const QString &name, Read done) = 0;
    virtual void write(const QString &name, const QString &secret, Done done) = 0;
    virtual void remove(const QString &name, Done done) = 0;
};

// Keeps secrets in memory only: where no keyring is given, and in tests.
class MemorySecretStore : public SecretStore
{
public:
    QHash<QString, QString> secrets;
    QString failure;  // every call fails with it when set

    void read(const QString &name, Read done) override;
    void write(const QString &name, const QString &secret, Done done) override;
    void remove(const QString &name, Done done) override;
};

// Draws the part of a window its controls take onto a page, from the page's top-left
// corner, as large as the page allows with the aspect kept.
void renderOnPage(QWidget *window, QPainter &painter, const QRectF &page);

// Paints every page of a report onto `device` (a printer or a PDF file), each in the
// device's printable area.
enum class ReportOutcome { Done, NotStarted, NotFinished };
ReportOutcome paintReport(QPagedPaintDevice &device, const ReportPage &drawPage);

// Production seams.
class QtDialogs : public Dialogs
{
public:
    QMessageBox::StandardButton message(const QString &text, const QString &title,
                                        QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) override;
    QString prompt(const QString &message, const QString &title, const QString &defaultText) override;
    QString saveFileName(const QString &title, const QString &suggested, const QString &filter) override;
};

// The printers the system has, by name, and the one that is its default (empty: none).
struct InstalledPrinters
{
    QStringList names;
    QString defaultName;
};
InstalledPrinters systemPrinters();

// Prints on the system's default printer, and nowhere else: without a default it fails
// and says why, naming the printers there are.
class DefaultPrinter : public Printer
{
public:
    // `installed` tells which printers there are; the system's print service by default.
    explicit DefaultPrinter(std::function<InstalledPrinters()> installed = systemPrinters);

    bool print(QWidget *window, QString *error) override;
    bool printReport(const QString &title, const ReportPage &drawPage, QString *error) override;

private:
    // The default printer, or false with the reason there is none.
    bool defaultPrinter(QPrinterInfo *info, QString *error) const;

    std::function<InstalledPrinters()> m_installed;
};

class DesktopLauncher : public Launcher
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments, QString *error) override;
};

} // namespace vextor
