#include "tables.h"

#include "database.h"
#include "querykit.h"
#include "state.h"

namespace vextor {

namespace store {

namespace {

const char *const createStatements[] = {
    "CREATE TABLE IF NOT EXISTS tblSession (exam INTEGER PRIMARY KEY, candidate TEXT NOT NULL,"
    " started_utc TEXT NOT NULL, seconds_used INTEGER NOT NULL, question INTEGER NOT NULL,"
    " question_order TEXT NOT NULL, scored INTEGER NOT NULL CHECK (scored IN (0, 1)))",
    // The order of a session's questions, in a row of its own: every tick rewrites the
    // session's row, and with a bank of 100,000 questions the order is 600 kB of text.
    // tblSession.question_order is written empty; a file from before this table keeps its
    // order there, and the order is read from there when it is not empty.
    "CREATE TABLE IF NOT EXISTS tblSessionOrder (exam INTEGER PRIMARY KEY, question_order TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tblAttempt (id INTEGER PRIMARY KEY, exam INTEGER NOT NULL,"
    " edition TEXT NOT NULL, candidate TEXT NOT NULL, started_utc TEXT NOT NULL, ended_utc TEXT NOT NULL,"
    " ended_by TEXT NOT NULL CHECK (ended_by IN ('end', 'time')), seconds_used INTEGER NOT NULL,"
    " questions INTEGER NOT NULL, wrong INTEGER NOT NULL, score INTEGER NOT NULL,"
    " passed INTEGER NOT NULL CHECK (passed IN (0, 1)))",
    // Answers as bits, answer n as bit n - 1, up to six answers. source_exam: the exam table
    // the question comes from where it is not the attempt's own (a blueprint mock's).
    "CREATE TABLE IF NOT EXISTS tblAttemptItem (attempt INTEGER NOT NULL REFERENCES tblAttempt(id),"
    " seq INTEGER NOT NULL, question INTEGER NOT NULL, chosen INTEGER NOT NULL CHECK (chosen BETWEEN 0 AND 63),"
    " correct INTEGER NOT NULL CHECK (correct BETWEEN 0 AND 63), objective TEXT, source_exam INTEGER,"
    " PRIMARY KEY (attempt, seq))",
};

} // namespace

QString responseTable(int exam)
{
    return isExam(exam) ? QStringLiteral("exam%1").arg(exam) : QString();
}

QString keyTable(int exam)
{
    return isExam(exam) ? QStringLiteral("exam%1%1").arg(exam) : QString();
}

bool createProgressTables(QSqlDatabase &db, QString *reason)
{
    QSqlQuery query(db);
    for (const char *statement : createStatements) {
        if (!query.exec(QString::fromLatin1(statement)))
            return fail(query, reason);
    }
    return addAttemptUuids(db, reason);
}

bool addAttemptUuids(QSqlDatabase &db, QString *reason)
{
    bool has = false;
    if (!hasColumn(db, AttemptTable, QStringLiteral("uuid"), &has, reason))
        return false;
    return (has || execute(db, QStringLiteral("ALTER TABLE tblAttempt ADD COLUMN uuid TEXT"), reason))
        && execute(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tblAttempt_uuid ON tblAttempt (uuid)"), reason);
}

} // namespace store

} // namespace vextor
