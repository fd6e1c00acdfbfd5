#pragma once

// The candidate's own folder, for an installed program.
//
// An installed program cannot write beside itself, so its launcher gives each user a folder
// (${XDG_DATA_HOME:-$HOME/.local/share}/vextor) holding a copy of the shipped database
// file and exhibits, and starts the program there. The database file in that folder is the
// candidate's: it is never overwritten. The folder also holds a record of the shipped file
// it was copied from (its SHA-256); when the package brings a different one, the
// candidate's file is kept beside the new one under a dated name.
//
// Every copy is written whole under a temporary name in the folder and then renamed into
// place, so no real name ever holds a half-copied file. A lock file in the folder keeps two
// launches from setting it up at the same time.
//
// Failures come back from prepare() as false, with a message naming the folder or file and
// the system's reason; news the candidate should hear (a kept copy, a history carried
// over or not) as notices().

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace vextor {

class UserFolder
{
public:
    // `shippedFolder` holds `databaseFile` and its exhibits as installed; `folder` is the
    // candidate's folder, made when missing.
    UserFolder(const QString &shippedFolder, const QString &databaseFile, const QString &folder);

    // The folder for the program called `name`: $XDG_DATA_HOME/name, or
    // ~/.local/share/name when XDG_DATA_HOME is unset, empty or not an absolute path.
    static QString defaultLocation(const QString &name);

    // Names in the folder besides the shipped ones.
    static QString lockFileName() { return QStringLiteral(".lock"); }
    static QString recordFileName() { return QStringLiteral(".shipped"); }

    // The date in the name of a kept copy; today unless set.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // How long to wait for another launch that is setting up the folder; 30 s unless set.
    void setLockTimeout(int milliseconds) { m_lockTimeout = milliseconds; }

    // Makes the folder ready for the program to start in. Safe to call on every start.
    bool prepare();
    QString error() const { return m_error; }
    QStringList notices() const { return m_notices; }

private:
    bool makeFolder();
    void removeLeftovers();
    bool copyDatabase(const QByteArray &shippedSum);
    // True, with a notice, while the candidate's file holds an exam that can be continued.
    bool waitsForUnfinishedExams();
    bool replaceDatabase(const QByteArray &shippedSum);
    // Moves the history of attempts into the new file; what to tell the candidate, if anything.
    QString carryOver(const QString &oldFile, const QString &newFile, const QString &kept);
    bool copyShippedExtras(bool replace);
    QString keptName() const;
    QByteArray recordedSum() const;
    bool writeRecord(const QByteArray &sum);
    bool fail(const QString &message);

    QString m_shipped;
    QString m_databaseFile;
    QString m_folder;
    std::function<QDate()> m_today;
    int m_lockTimeout = 30000;
    QString m_error;
    QStringList m_notices;
};

} // namespace vextor
