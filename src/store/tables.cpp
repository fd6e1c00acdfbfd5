/*
 * Maps exam numbers to table names and adds the progress tables. createProgressTables runs each
 * CREATE statement in order and stops at the first failure. addAttemptUuids then adds the uuid
 * column only when hasColumn finds it absent, and creates the unique index either way.
 */
#include "tables.h"

#include "database.h"
#include "querykit.h"
#include "state.h"
#include "statements.h"

namespace vextor {

namespace store {

QString responseTable(int exam)
{
    return isExam(exam) ? QStringLiteral("exam%1").arg(exam) : QString();
}

QString keyTable(int exam)
{
    // Exam 3 gives exam33, because arg() fills both %1 markers.
    return isExam(exam) ? QStringLiteral("exam%1%1").arg(exam) : QString();
}

bool createProgressTables(QSqlDatabase &db, QString *reason)
{
    for (const QString &statement : sql::createProgressTables()) {
        if (!execute(db, statement, reason))
            return false;
    }
    return addAttemptUuids(db, reason);
}

bool addAttemptUuids(QSqlDatabase &db, QString *reason)
{
    bool has = false;
    if (!hasColumn(db, AttemptTable, QStringLiteral("uuid"), &has, reason))
        return false;
    return (has || execute(db, sql::attemptUuidColumn(), reason)) && execute(db, sql::attemptUuidIndex(), reason);
}

} // namespace store

} // namespace vextor
