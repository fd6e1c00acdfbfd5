#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "database.h"

namespace vextor {

class RandomSource;

namespace store {

// `count` distinct entries of `ids`, picked uniformly without replacement, in draw
// order. Asks `random` for count numbers; needs count <= ids.size().
QList<qint64> drawOrder(QList<qint64> ids, int count, RandomSource &random);

// Writes `order` into tblRandom as sl_no 1..n (an emptied table), or reads it back in that
// order; on failure `error` holds the engine's reason.
bool writeDrawOrder(QSqlDatabase &db, const QList<qint64> &order, QString *error);
bool readDrawOrder(QSqlDatabase &db, QList<qint64> *order, QString *error);

struct DrawOutcome
{
    enum Result { Drawn, Refused, Failed };
    Result result = Failed;
    QString error;  // the engine's reason when Failed
};

// Empties tblRandom and refills it with `count` IDs of the response table of `exam`,
// numbered by sl_no 1..count in draw order, all in one transaction.
// Refused: the table has fewer rows than asked; tblRandom is left empty and the
// generator is not reseeded. Failed: a database error; tblRandom is left empty if the
// engine allows it at all.
DrawOutcome drawQuestions(QSqlDatabase &db, int exam, int count, RandomSource &random);

// The draw as a step of its own, on a connection opened for it at `where`. A file that
// cannot be opened is Failed too; `failure` then names the file, its folder and why.
DrawOutcome::Result draw(const Location &where, int exam, int count, RandomSource &random, DatabaseError *failure);

} // namespace store

} // namespace vextor
