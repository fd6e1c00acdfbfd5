/*
 * Runs the windows' single database actions. Each function taking a Location passes runStep a step
 * name and a lambda, and the lambda works on the connection runStep hands it and reports failure
 * through the reason string. writeShownQuestion and writeChoice work on a connection the caller
 * already holds.
 */
#include "steps.h"

#include "statements.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vextor {

namespace store {

bool writeShownQuestion(QSqlDatabase &db, const QVariant &id, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    bool written = execute(db, sql::showAnswerClear(), error);
    if (written) {
        QSqlQuery insert(db);
        written = insert.prepare(sql::showAnswerInsert());
        if (written) {
            insert.bindValue(QStringLiteral(":id"), id);
            written = insert.exec();
        }
        if (!written)
            *error = insert.lastError().text();
    }
    if (written && !db.commit()) {
        *error = db.lastError().text();
        written = false;
    }
    if (!written)
        db.rollback();
    return written;
}

DatabaseError handOverQuestion(const Location &where, const QVariant &id)
{
    return runStep(QStringLiteral("showanswer"), where,
                   [&id](QSqlDatabase &db, QString *reason) { return writeShownQuestion(db, id, reason); });
}

DatabaseError resetChoices(const Location &where, int exam)
{
    return runStep(QStringLiteral("reset"), where,
                   [exam](QSqlDatabase &db, QString *reason) { return execute(db, sql::reset(exam), reason); });
}

DatabaseError countWrong(const Location &where, int exam, int *wrong)
{
    return runStep(QStringLiteral("score"), where, [exam, wrong](QSqlDatabase &db, QString *reason) {
        QSqlQuery query(db);
        // The rows are only counted, never revisited, so a forward-only cursor suffices.
        query.setForwardOnly(true);
        if (!query.exec(sql::score(exam))) {
            *reason = query.lastError().text();
            return false;
        }
        int rows = 0;
        while (query.next())
            ++rows;
        // A read that stops early (an I/O error) is no count.
        if (query.lastError().isValid()) {
            *reason = query.lastError().text();
            return false;
        }
        *wrong = rows;
        return true;
    });
}

bool writeChoice(QSqlDatabase &db, int exam, int choice, const QVariant &id, bool checked, QString *reason)
{
    QSqlQuery update(db);
    if (!update.prepare(sql::tick(exam, choice))) {
        *reason = update.lastError().text();
        return false;
    }
    // A tick is stored as 1 or 0, matching reset's 0 and the nonzero test of tickedIds.
    update.bindValue(QStringLiteral(":value"), checked ? 1 : 0);
    update.bindValue(QStringLiteral(":id"), id);
    if (!update.exec()) {
        *reason = update.lastError().text();
        return false;
    }
    // An UPDATE that matches no ID still succeeds, so the row count is what reveals a vanished
    // question.
    if (update.numRowsAffected() != 1) {
        *reason = QStringLiteral("The question is no longer in the database.");
        return false;
    }
    return true;
}

} // namespace store

} // namespace vextor
