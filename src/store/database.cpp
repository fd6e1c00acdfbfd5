/*
 * Opens the candidate's SQLite file by path for one step at a time. open adds a URI connection
 * that refuses a missing file and probes it with a first read. close releases a named connection,
 * and Connection pairs a unique name with open and close over its lifetime. runStep runs a step on
 * such a connection and returns its DatabaseError, which is empty when the step succeeds.
 */
#include "database.h"

#include "statements.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace vextor {

namespace store {

namespace {
// Read by every later open as QSQLITE_BUSY_TIMEOUT; setBusyTimeout changes it for connections
// opened after the call.
int busyTimeoutMs = 5000;
} // namespace

void setBusyTimeout(int milliseconds)
{
    // A negative value becomes 0.
    busyTimeoutMs = qMax(0, milliseconds);
}

QString DatabaseError::message() const
{
    return QStringLiteral("The question database \"%1\" could not be used.\n\n"
                          "Folder: %2\nReason: %3")
        .arg(file, QDir::toNativeSeparators(folder), reason);
}

QString uniqueConnectionName(const QString &purpose)
{
    static QAtomicInt counter;
    // The counter starts at 0, so the first name is "purpose#1", and no two connections in the
    // process share a name.
    return QStringLiteral("%1#%2").arg(purpose).arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString Location::path() const
{
    return QDir(folder).absoluteFilePath(fileName);
}

QSqlDatabase open(const QString &connection, const Location &where, DatabaseError *error)
{
    const QString path = where.path();
    QString reason;
    {
        // A URI with mode=rw (or ro) makes SQLite refuse a missing file instead of creating one;
        // the path goes through QUrl so that '?' or '#' in a folder name stay part of it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                           + (where.readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        // Checked before opening, so a missing file gets this reason rather than the engine's.
        if (!QFileInfo::exists(path)) {
            reason = QStringLiteral("The file does not exist.");
        } else if (!db.open()) {
            reason = db.lastError().text();
        } else {
            // SQLite opens anything; the first read tells whether the file is a database.
            QSqlQuery probe(db);
            if (!probe.exec(sql::probe()))
                reason = probe.lastError().text();
        }
        if (reason.isEmpty()) {
            if (error)
                *error = {};
            return db;
        }
    }
    // The handle's block has ended first, because removeDatabase wants no QSqlDatabase copies of
    // the connection still alive.
    close(connection);
    if (error)
        *error = where.error(reason);
    return QSqlDatabase();
}

void close(const QString &connection)
{
    {
        // false: look the connection up without opening it.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
}

Connection::Connection(const QString &purpose, const Location &where)
    : m_name(uniqueConnectionName(purpose))
    , m_where(where)
{
    m_db = open(m_name, where, &m_error);
}

Connection::~Connection()
{
    // The member's copy is released first, for the same reason as in open.
    m_db = QSqlDatabase();
    close(m_name);
}

void Connection::setFailure(const QString &reason)
{
    m_error = m_where.error(reason);
}

DatabaseError runStep(const QString &purpose, const Location &where, const Step &step)
{
    Connection connection(purpose, where);
    QString reason;
    // A connection that failed to open keeps open's error, and the step never runs.
    if (connection.isOpen() && !step(connection.database(), &reason))
        connection.setFailure(reason);
    return connection.error();
}

bool execute(QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace store

} // namespace vextor
