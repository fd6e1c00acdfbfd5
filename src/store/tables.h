#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vextor {

// The names of the database's tables.
namespace store {

// Table names of exam 1, 2 or 3; an empty string for any other number.
QString responseTable(int exam);
QString keyTable(int exam);
// The tables every database file has besides its exams'.
inline const QString RandomTable = QStringLiteral("tblRandom");
inline const QString ShowAnswerTable = QStringLiteral("showans");
inline const QString TestInformationTable = QStringLiteral("Test Information");
// The blueprint and the objective of every question; files built before them lack them.
inline const QString BlueprintTable = QStringLiteral("tblBlueprint");
inline const QString ObjectiveTable = QStringLiteral("tblObjective");
// The practice pool: questions of two to six answers that no mock exam asks, with their
// objectives in tblObjective under the exam number PoolExam. A file without the table has
// no pool.
inline const QString PracticeTable = QStringLiteral("practice");
inline constexpr int PoolExam = 4;
inline constexpr int PracticeAnswers = 6;
// The exam number of a blueprint mock exam's attempt (tblAttempt.exam): questions drawn
// from the whole pool, each item naming the exam its question comes from (source_exam).
inline constexpr int BlueprintMockExam = 5;
// What the program adds, created where missing (sessions.h, attempts.h).
inline const QString SessionTable = QStringLiteral("tblSession");
inline const QString SessionOrderTable = QStringLiteral("tblSessionOrder");
inline const QString AttemptTable = QStringLiteral("tblAttempt");
inline const QString AttemptItemTable = QStringLiteral("tblAttemptItem");

// Creates the progress tables where missing.
bool createProgressTables(QSqlDatabase &db, QString *reason);
// The column uuid of tblAttempt, one UUID per attempt, added where missing: a file from
// before it keeps its attempts, without one until the results first leave the seat.
bool addAttemptUuids(QSqlDatabase &db, QString *reason);

} // namespace store

} // namespace vextor
