#include "userfolder.h"

#include "attempts.h"
#include "sessions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace vextor {

namespace {

const QString partSuffix = QStringLiteral(".part");

// The files SQLite keeps beside a database while it is open or after a crash. A hot
// journal belongs to its file: left beside a new file of the same name, it would be rolled
// back into that file the next time it is opened.
const QStringList sqliteSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// POSIX rename: replaces `to` in one step, and says why it could not.
bool renameOver(const QString &from, const QString &to, QString *reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = systemReason(errno);
    return false;
}

bool sha256(const QString &path, QByteArray *sum, QString *reason)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        *reason = file.errorString();
        return false;
    }
    *sum = hash.result().toHex();
    return true;
}

// Writes a copy of the file `from` as `to`, whole and on disk, or leaves no `to` behind.
// Unbuffered, so that a full disk fails the write that meets it.
bool writeCopy(const QString &from, const QString &to, QString *reason)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("%1: %2").arg(from, in.errorString());
        return false;
    }
    QFile out(to);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *reason = QStringLiteral("%1: %2").arg(from, in.errorString());
            out.remove();
            return false;
        }
        if (n == 0)
            break;
        // A write may take part of the data; the next one then says why it cannot go on.
        for (qint64 done = 0; ok && done < n;) {
            const qint64 written = out.write(buffer.constData() + done, n - done);
            ok = written > 0;
            done += written;
        }
    }
    QString failure = ok ? QString() : out.errorString();
    if (ok && ::fsync(out.handle()) != 0)
        failure = systemReason(errno);
    if (!failure.isEmpty()) {
        *reason = QStringLiteral("%1: %2").arg(to, failure);
        out.remove();
        return false;
    }
    return true;
}

bool copyTree(const QString &from, const QString &to, QString *reason)
{
    if (!QDir().mkdir(to)) {
        *reason = QStringLiteral("%1: the folder cannot be made").arg(to);
        return false;
    }
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target, reason) : !writeCopy(entry.filePath(), target, reason))
            return false;
    }
    return true;
}

// Puts a copy of the folder `from` in the place of `to`: copied under a temporary name,
// then swapped in.
bool replaceTree(const QString &from, const QString &to, QString *reason)
{
    const QString part = to + partSuffix;
    const QString old = to + QStringLiteral(".old");
    QDir(part).removeRecursively();
    QDir(old).removeRecursively();
    if (!copyTree(from, part, reason)) {
        QDir(part).removeRecursively();
        return false;
    }
    const bool existed = QFileInfo::exists(to);
    if ((existed && !renameOver(to, old, reason)) || !renameOver(part, to, reason)) {
        if (existed)
            renameOver(old, to, reason);
        QDir(part).removeRecursively();
        return false;
    }
    QDir(old).removeRecursively();
    return true;
}

// Copies the file `from` into the place of `to` through a temporary name.
bool replaceFile(const QString &from, const QString &to, QString *reason)
{
    const QString part = to + partSuffix;
    if (!writeCopy(from, part, reason))
        return false;
    if (!renameOver(part, to, reason)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

UserFolder::UserFolder(const QString &shippedFolder, const QString &databaseFile, const QString &folder)
    : m_shipped(shippedFolder)
    , m_databaseFile(databaseFile)
    , m_folder(folder)
    , m_today([] { return QDate::currentDate(); })
{
}

QString UserFolder::defaultLocation(const QString &name)
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Relative paths are invalid there and are to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + name);
}

bool UserFolder::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool UserFolder::makeFolder()
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(m_folder).toStdString(), error);
    if (error)
        return fail(QStringLiteral("The folder %1 cannot be made: %2.")
                        .arg(m_folder, QString::fromLocal8Bit(error.message().c_str())));
    const QFileInfo info(m_folder);
    if (!info.isDir())
        return fail(QStringLiteral("The folder %1 cannot be made: %2.").arg(m_folder, systemReason(ENOTDIR)));
    if (::access(QFile::encodeName(m_folder).constData(), W_OK | X_OK) != 0)
        return fail(QStringLiteral("The folder %1 cannot be written: %2.").arg(m_folder, systemReason(errno)));
    return true;
}

bool UserFolder::prepare()
{
    m_error.clear();
    m_notices.clear();
    if (!makeFolder())
        return false;

    const QDir folder(m_folder);
    QLockFile lock(folder.filePath(lockFileName()));
    // A lock is stale only when the launch that took it has gone, however long it held it.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(m_lockTimeout)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return fail(QStringLiteral("Another start of the program is still setting up the folder %1. "
                                       "Try again in a moment.")
                            .arg(m_folder));
        case QLockFile::PermissionError:
            return fail(QStringLiteral("The folder %1 cannot be written: %2.").arg(m_folder, systemReason(EACCES)));
        default:
            return fail(QStringLiteral("The lock file %1 cannot be made in the folder %2.")
                            .arg(lockFileName(), m_folder));
        }
    }

    removeLeftovers();
    const QString shippedFile = QDir(m_shipped).filePath(m_databaseFile);
    QByteArray shippedSum;
    QString reason;
    if (!sha256(shippedFile, &shippedSum, &reason))
        return fail(QStringLiteral("The shipped question bank %1 cannot be read: %2. "
                                   "Reinstalling the package may help.")
                        .arg(shippedFile, reason));

    if (!QFileInfo::exists(folder.filePath(m_databaseFile)))
        return copyDatabase(shippedSum);
    const QByteArray recorded = recordedSum();
    if (!recorded.isEmpty() && recorded != shippedSum)
        return waitsForUnfinishedExams() || replaceDatabase(shippedSum);
    // The same bank, or a file whose source nobody recorded: either way the file stays as
    // it is, and from now on it counts as a copy of the bank installed now.
    return copyShippedExtras(false) && (recorded == shippedSum || writeRecord(shippedSum));
}

void UserFolder::removeLeftovers()
{
    // What a launch that was stopped half-way left under a temporary name.
    const QDir folder(m_folder);
    for (const QString &name : QDir(m_shipped).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        for (const QString &leftover : {name + partSuffix, name + QStringLiteral(".old")}) {
            const QFileInfo info(folder.filePath(leftover));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else if (info.exists())
                QFile::remove(info.filePath());
        }
    }
}

bool UserFolder::copyDatabase(const QByteArray &shippedSum)
{
    if (!copyShippedExtras(true))
        return false;
    QString reason;
    const QDir folder(m_folder);
    if (!replaceFile(QDir(m_shipped).filePath(m_databaseFile), folder.filePath(m_databaseFile), &reason))
        return fail(QStringLiteral("The question bank cannot be copied into the folder %1: %2.").arg(m_folder, reason));
    return writeRecord(shippedSum);
}

bool UserFolder::waitsForUnfinishedExams()
{
    // An exam the candidate can still continue belongs to the bank it was drawn from: the
    // new bank waits, and the shipped file's record stays old, so a later start, after the
    // exam has ended, puts it in. A file that cannot be read here is replaced as before; it
    // stays kept under its dated name.
    QList<int> exams;
    if (store::findUnfinishedExams({m_folder, m_databaseFile, true}, &exams).isError() || exams.isEmpty())
        return false;
    QStringList names;
    for (int exam : std::as_const(exams))
        names << QStringLiteral("Exam #%1").arg(exam);
    m_notices << QStringLiteral("The package brought a new question bank. It takes over once your unfinished %1 "
                                "has ended; until then the program goes on with your current file.")
                     .arg(names.join(QStringLiteral(" and ")));
    return true;
}

bool UserFolder::replaceDatabase(const QByteArray &shippedSum)
{
    const QDir folder(m_folder);
    const QString current = folder.filePath(m_databaseFile);
    const QString part = current + partSuffix;
    const QString kept = folder.filePath(keptName());
    // The new bank's exhibits first: should they fail, the candidate's file stays in use
    // and the next start tries again.
    if (!copyShippedExtras(true))
        return false;
    QString reason;
    if (!writeCopy(QDir(m_shipped).filePath(m_databaseFile), part, &reason))
        return fail(QStringLiteral("The new question bank cannot be copied into the folder %1: %2.").arg(m_folder, reason));
    const QString carried = carryOver(current, part, kept);
    if (!renameOver(current, kept, &reason)) {
        QFile::remove(part);
        return fail(QStringLiteral("Your question bank %1 cannot be kept under the name %2: %3.")
                        .arg(current, keptName(), reason));
    }
    for (const QString &sidecar : sqliteSidecars) {
        if (QFileInfo::exists(current + sidecar))
            renameOver(current + sidecar, kept + sidecar, &reason);
    }
    if (!renameOver(part, current, &reason)) {
        QString ignored;
        renameOver(kept, current, &ignored);
        QFile::remove(part);
        return fail(QStringLiteral("The new question bank cannot be put in place in the folder %1: %2.")
                        .arg(m_folder, reason));
    }
    m_notices << QStringLiteral("The package brought a new question bank. Your previous file, with your answers, "
                                "is kept as %1; the program now uses the new one.")
                     .arg(kept);
    if (!carried.isEmpty())
        m_notices << carried;
    return writeRecord(shippedSum);
}

QString UserFolder::carryOver(const QString &oldFile, const QString &newFile, const QString &kept)
{
    // The candidate's history of attempts moves into the new file before it takes the old
    // one's name. The new bank goes in even when that fails: the old file, history and
    // all, stays beside it under its dated name, so nothing is lost and the program starts.
    const QFileInfo from(oldFile);
    const QFileInfo to(newFile);
    int copied = 0;
    int cards = 0;
    const store::DatabaseError error = store::carryOverAttempts({from.absolutePath(), from.fileName()},
                                                                {to.absolutePath(), to.fileName()}, &copied, &cards);
    if (error.isError()) {
        return QStringLiteral("Your history of finished exams could not be carried into the new question bank "
                              "(%1). It stays in %2.")
            .arg(error.reason, kept);
    }
    QStringList carried;
    if (copied == 1)
        carried << QStringLiteral("Your history of 1 finished exam was carried into the new question bank.");
    if (copied > 1)
        carried << QStringLiteral("Your history of %1 finished exams was carried into the new question bank.").arg(copied);
    // Practice's schedule goes with it for the questions the new bank did not change.
    if (cards == 1)
        carried << QStringLiteral("The practice schedule of 1 question was carried over.");
    if (cards > 1)
        carried << QStringLiteral("The practice schedule of %1 questions was carried over.").arg(cards);
    return carried.join(QLatin1Char(' '));
}

bool UserFolder::copyShippedExtras(bool replace)
{
    const QDir folder(m_folder);
    const QDir shipped(m_shipped);
    for (const QFileInfo &entry : shipped.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == m_databaseFile)
            continue;
        const QString target = folder.filePath(entry.fileName());
        if (!replace && QFileInfo::exists(target))
            continue;
        QString reason;
        if (entry.isDir() ? !replaceTree(entry.filePath(), target, &reason)
                          : !replaceFile(entry.filePath(), target, &reason))
            return fail(QStringLiteral("The exhibits cannot be copied into the folder %1: %2.").arg(m_folder, reason));
    }
    return true;
}

QString UserFolder::keptName() const
{
    const QFileInfo file(m_databaseFile);
    const QString stem = file.completeBaseName() + QLatin1Char('-') + m_today().toString(Qt::ISODate);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QDir folder(m_folder);
    QString name = stem + suffix;
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
    return name;
}

QByteArray UserFolder::recordedSum() const
{
    QFile record(QDir(m_folder).filePath(recordFileName()));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // One line as sha256sum writes it: the checksum, two blanks, the file name.
    return record.readLine().split(' ').value(0).trimmed();
}

bool UserFolder::writeRecord(const QByteArray &sum)
{
    QSaveFile record(QDir(m_folder).filePath(recordFileName()));
    if (record.open(QIODevice::WriteOnly)) {
        record.write(sum + "  " + QFile::encodeName(m_databaseFile) + '\n');
        if (record.commit())
            return true;
    }
    return fail(QStringLiteral("The record of the shipped question bank cannot be written in the folder %1: %2.")
                    .arg(m_folder, record.errorString()));
}

} // namespace vextor
