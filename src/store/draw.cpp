/*
 * Draws a random selection of question IDs from an exam's response table and keeps it in tblRandom
 * as a numbered order. drawQuestions does the work in one transaction on the caller's connection.
 * It empties tblRandom, reads the IDs, and picks and orders `count` of them with drawOrder.
 * writeDrawOrder then stores them. Any failure rolls back and empties the table again. draw runs
 * the same work as a step on a connection of its own, and readDrawOrder reads the stored order
 * back.
 */
#include "draw.h"

#include "database.h"

#include "randomsource.h"
#include "statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vextor {

namespace store {

QList<qint64> drawOrder(QList<qint64> ids, int count, RandomSource &random)
{
    // The first `count` steps of a Fisher-Yates shuffle: every ordered choice of
    // distinct IDs is equally likely, and the loop has a fixed length.
    count = qBound(0, count, int(ids.size()));
    for (int i = 0; i < count; ++i) {
        // j is picked from position i onward. With 5 IDs and count 2, the first pick ranges over
        // all 5 positions and the second over the 4 not yet taken.
        const int j = i + int(random.bounded(quint32(ids.size() - i)));
        ids.swapItemsAt(i, j);
    }
    // Only the first `count` positions hold picked IDs; the untouched remainder is cut off.
    ids.resize(count);
    return ids;
}

bool writeDrawOrder(QSqlDatabase &db, const QList<qint64> &order, QString *error)
{
    QSqlQuery insert(db);
    if (!insert.prepare(sql::drawInsert())) {
        *error = insert.lastError().text();
        return false;
    }
    for (int i = 0; i < order.size(); ++i) {
        // Numbering starts at 1, so the first drawn ID is stored as sl_no 1.
        insert.bindValue(QStringLiteral(":sl_no"), i + 1);
        insert.bindValue(QStringLiteral(":id"), order.at(i));
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

bool readDrawOrder(QSqlDatabase &db, QList<qint64> *order, QString *error)
{
    order->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(sql::drawOrderIds())) {
        while (query.next())
            order->append(query.value(0).toLongLong());
        // next() also returns false on an error. Checking lastError keeps a read that stopped
        // early from passing as a complete order.
        if (!query.lastError().isValid())
            return true;
    }
    *error = query.lastError().text();
    return false;
}

namespace {

DrawOutcome failed(QSqlDatabase &db, const QString &reason)
{
    // The rollback comes first, so the clear below runs outside the aborted transaction. Its own
    // failure is ignored.
    db.rollback();
    // Whatever went wrong, no earlier draw may stay behind for the exam to show.
    execute(db, sql::drawClear(), nullptr);
    return {DrawOutcome::Failed, reason};
}

} // namespace

DrawOutcome drawQuestions(QSqlDatabase &db, int exam, int count, RandomSource &random)
{
    if (!db.transaction())
        return {DrawOutcome::Failed, db.lastError().text()};

    QString error;
    if (!execute(db, sql::drawClear(), &error))
        return failed(db, error);

    QList<qint64> ids;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql::responseIds(exam)))
            return failed(db, query.lastError().text());
        while (query.next())
            ids.append(query.value(0).toLongLong());
    }

    DrawOutcome outcome{DrawOutcome::Drawn, {}};
    // Refused still commits the clear, so tblRandom ends empty. A count of 0 with any rows is
    // Drawn with an empty table.
    if (ids.size() < count) {
        outcome.result = DrawOutcome::Refused;
    } else if (count > 0) {
        // Reseeded only when something is actually drawn.
        random.reseed();
        if (!writeDrawOrder(db, drawOrder(ids, count, random), &error))
            return failed(db, error);
    }
    if (!db.commit())
        return failed(db, db.lastError().text());
    return outcome;
}

DrawOutcome::Result draw(const Location &where, int exam, int count, RandomSource &random, DatabaseError *failure)
{
    DrawOutcome::Result result = DrawOutcome::Failed;
    *failure = runStep(QStringLiteral("draw"), where, [&](QSqlDatabase &db, QString *reason) {
        const DrawOutcome outcome = drawQuestions(db, exam, count, random);
        result = outcome.result;
        *reason = outcome.error;
        return outcome.result != DrawOutcome::Failed;
    });
    // An open failure from runStep wins. The step then never ran and `result` is still Failed.
    return failure->isError() ? DrawOutcome::Failed : result;
}

} // namespace store

} // namespace vextor
