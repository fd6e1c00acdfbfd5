#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "database.h"
#include "practicequestion.h"
#include "schema.h"

namespace vextor {

// The questions practice draws from: every question of the file's key tables (exam11,
// exam22, exam33, those the file has: the demo's file has one) and of the practice pool
// (the table practice, when the file has it), each with its objective from tblObjective and
// its domain from tblBlueprint. A question needs two answers and a key to be practised;
// one without is left out. Only read, never written.
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError naming
// the file, its folder and the engine's reason.
namespace store {

// A question without its texts: enough to choose questions by objective and domain.
struct PoolEntry
{
    QuestionRef ref;
    QString objective;  // empty: the file names none
    int domain = 0;     // 0: not known
    QDate due;          // its card's due date; null: never answered
};

// Which questions: those of the objectives named and of every objective of the domains
// named (the blueprint's, and any other whose key starts with the domain). Both empty:
// every question.
struct PoolFilter
{
    QStringList objectives;
    QList<int> domains;

    bool isEmpty() const { return objectives.isEmpty() && domains.isEmpty(); }
};

// The questions of the pool the filter takes, exam tables first, each in ID order. The
// filter runs in the database, so a drill on a few objectives reads only their questions.
DatabaseError readPoolIndex(const Location &where, const PoolFilter &filter, QList<PoolEntry> *entries);

// The questions named, whole, in the order named; a name the file does not have (or
// cannot be practised) is left out.
DatabaseError readQuestions(const Location &where, const QList<QuestionRef> &refs, QList<PracticeQuestion> *questions);
bool readQuestions(QSqlDatabase &db, const QList<QuestionRef> &refs, QList<PracticeQuestion> *questions,
                   QString *reason);

// The blueprint with each domain's weight; empty when the file has none.
DatabaseError readBlueprint(const Location &where, QList<BlueprintRow> *rows);

} // namespace store

} // namespace vextor
