#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "database.h"

namespace vextor {

// The database steps the windows take, one function each. A step that needs the file
// only for itself opens it at `where`, runs, and closes it again; a failure comes back
// as a DatabaseError naming the file, its folder and the reason, for the window to show.
// The draw is in draw.h.
namespace store {

// Show Answer's hand-over: makes `id` the one question showans names.
DatabaseError handOverQuestion(const Location &where, const QVariant &id);
// The same on an open connection: the old row goes and the new one comes in one
// transaction, so showans never holds none or two. On failure nothing changes and
// `error` says why.
bool writeShownQuestion(QSqlDatabase &db, const QVariant &id, QString *error);

// The score sheet's Exit: every choice of exam `exam` back to No.
DatabaseError resetChoices(const Location &where, int exam);

// The score: how many questions of exam `exam` are answered wrongly, into `wrong`.
DatabaseError countWrong(const Location &where, int exam, int *wrong);

// A tick: choice `choice` (1 to 4) of question `id` of exam `exam` becomes `checked`,
// on the data view's own connection. False with `reason` when it was not written, also
// when the question is no longer there.
bool writeChoice(QSqlDatabase &db, int exam, int choice, const QVariant &id, bool checked, QString *reason);

} // namespace store

} // namespace vextor
