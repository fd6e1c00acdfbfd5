#pragma once

#include <QList>
#include <QString>

#include "attemptresult.h"

namespace vextor {

// The history as two CSV files (csv.h): the attempts, one a row, into `path`, and their
// answers, one row per question of each attempt, into itemsPath(path) beside it. Each file
// is written whole or not at all; false with `error` naming the file that failed.
bool exportHistory(const QString &path, const QList<AttemptResult> &attempts, QString *error);

// "history.csv" gives "history items.csv".
QString itemsPath(const QString &path);

} // namespace vextor
