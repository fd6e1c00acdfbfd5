#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vextor {

// Access to the question database: an SQLite file with a bare name, in the folder the
// program resolved once at start-up, opened read-write and never created.
//
// Every connection has a name of its own. Failures are returned as a DatabaseError
// holding the engine's reason; turning one into a message box is the window's job.
namespace store {

struct DatabaseError
{
    QString file;    // bare file name, as the edition names it
    QString folder;  // the folder it was looked for in
    QString reason;  // the engine's own words

    bool isError() const { return !reason.isEmpty(); }
    // "The question database ... could not be used" text naming file, folder and reason.
    QString message() const;
};

// Where the question database is: the folder resolved at start-up and the file name the
// edition gives.
struct Location
{
    QString folder;
    QString fileName;
    // Opened read-only: nothing is written, not even the roll-back of a journal left by a
    // program that stopped mid-write (the open fails instead).
    bool readOnly = false;

    QString path() const;
    // A failure of this file for `reason`.
    DatabaseError error(const QString &reason) const { return {fileName, folder, reason}; }
};

// Opens the database at `where` under the connection name `connection` and checks that
// it is an SQLite database. On failure the connection is removed again and `error` says
// why.
QSqlDatabase open(const QString &connection, const Location &where, DatabaseError *error);

// Closes and removes a connection opened by open(). Every QSqlQuery on it must be gone.
void close(const QString &connection);

// A connection with a unique name for one step; removed when the object goes.
class Connection
{
public:
    Connection(const QString &purpose, const Location &where);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return !m_error.isError(); }
    QSqlDatabase &database() { return m_db; }
    const DatabaseError &error() const { return m_error; }
    // Records a failure of a statement run on this connection.
    void setFailure(const QString &reason);

private:
    QString m_name;
    Location m_where;
    QSqlDatabase m_db;
    DatabaseError m_error;
};

// One database step on a connection of its own: opens the file, runs `step`, closes it.
// A file that cannot be opened, or a step that fails (it returns false and says why),
// comes back as the error; no error means the step was done.
using Step = std::function<bool(QSqlDatabase &db, QString *reason)>;
DatabaseError runStep(const QString &purpose, const Location &where, const Step &step);

// How long a statement waits for a lock another connection holds before it fails with
// "database is locked": 5000 ms unless set. Applies to connections opened afterwards.
// Tests that hold a lock on purpose lower it, so as not to wait.
void setBusyTimeout(int milliseconds);

// A name no other connection in this process has, built from `purpose`.
QString uniqueConnectionName(const QString &purpose);

// Runs one action statement; on failure `error` (if given) receives the engine's reason.
bool execute(QSqlDatabase &db, const QString &sql, QString *error);

} // namespace store

} // namespace vextor
