/*
 * Replaces the one row of the ShowAnswer table with `id` in a single transaction. The clear, the
 * prepared insert and the commit run in that order, and the first failure stops the chain and
 * records its text in `error`.
 */
#include "showanswer.h"

#include "database.h"
#include "statements.h"

#include <QSqlError>
#include <QSqlQuery>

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
    // Reached after any failed step, a failed commit included, so nothing written so far stays.
    if (!written)
        db.rollback();
    return written;
}

} // namespace store
