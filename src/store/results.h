#pragma once

#include <QList>

#include "attemptresult.h"
#include "database.h"

namespace vextor {

// The attempts as they leave the seat (results files, statements for a learning record
// store) and as the item analysis reads them: every attempt with its items, its UUID, and
// the texts of its questions as the file words them now (the keys stay those frozen with
// each attempt).
//
// Each step opens the file for itself, as steps.h does, and returns a DatabaseError naming
// the file, its folder and the engine's reason. A file without attempts has none; a file
// opened read-only (Location::readOnly) is only read.
namespace store {

// Every attempt of the file, oldest first, each with its items in the order asked. An
// attempt without a stored UUID gets the one legacyAttemptUuid derives, the same every
// time. An item's source exam is the attempt's own exam where the file names none.
DatabaseError readAttemptResults(const Location &where, QList<AttemptResult> *results);
// The same on a connection the caller holds, inside its transaction: every attempt, or only
// the one whose ID is `attempt` where that is not 0. Inside the store only.
bool readAttemptResults(QSqlDatabase &db, qint64 attempt, QList<AttemptResult> *results, QString *reason);

// Stores the derived UUID of every attempt that has none yet, in one transaction, so that
// it travels with the file from now on; `given` says how many.
DatabaseError assignAttemptUuids(const Location &where, int *given);

} // namespace store

} // namespace vextor
