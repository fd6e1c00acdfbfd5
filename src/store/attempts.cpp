#include "attempts.h"

#include "attemptresult.h"
#include "outbox.h"

#include "querykit.h"
#include "statements.h"

#include <QHash>
#include <QUrl>

namespace vextor {

namespace store {

namespace {

const QString attemptColumns = QStringLiteral(
    "exam, edition, candidate, started_utc, ended_utc, ended_by, seconds_used, questions, wrong, score, passed");

// Answers 1 to 4 as bits 0 to 3.
int choiceBits(const QSqlQuery &query, int firstColumn)
{
    int bits = 0;
    for (int n = 0; n < 4; ++n) {
        if (query.value(firstColumn + n).toInt() != 0)
            bits |= 1 << n;
    }
    return bits;
}

// The UUID `a` has or, recorded before attempts had one, the one derived from it.
QString attemptUuid(const Attempt &a)
{
    return a.uuid.isEmpty() ? legacyAttemptUuid(a.edition, a.exam, a.startedUtc, a.candidate) : a.uuid;
}

// Adds `a` to the main database's attempts under a new ID, given back in `id`.
bool insertAttempt(QSqlDatabase &db, const Attempt &a, qint64 *id, QString *reason)
{
    QSqlQuery insert(db);
    if (!prepare(insert, QStringLiteral("INSERT INTO main.tblAttempt (%1, uuid) VALUES (:exam, :edition, :candidate,"
                                        " :started, :ended, :ended_by, :seconds, :questions, :wrong, :score, :passed,"
                                        " :uuid)")
                             .arg(attemptColumns),
                 reason))
        return false;
    insert.bindValue(QStringLiteral(":uuid"), attemptUuid(a));
    insert.bindValue(QStringLiteral(":exam"), a.exam);
    insert.bindValue(QStringLiteral(":edition"), text(a.edition));
    insert.bindValue(QStringLiteral(":candidate"), text(a.candidate));
    insert.bindValue(QStringLiteral(":started"), utcText(a.startedUtc));
    insert.bindValue(QStringLiteral(":ended"), utcText(a.endedUtc));
    insert.bindValue(QStringLiteral(":ended_by"), text(a.endedBy));
    insert.bindValue(QStringLiteral(":seconds"), a.secondsUsed);
    insert.bindValue(QStringLiteral(":questions"), a.questions);
    insert.bindValue(QStringLiteral(":wrong"), a.wrong);
    insert.bindValue(QStringLiteral(":score"), a.score);
    insert.bindValue(QStringLiteral(":passed"), a.passed ? 1 : 0);
    if (!exec(insert, reason))
        return false;
    *id = insert.lastInsertId().toLongLong();
    return true;
}

Attempt attemptFrom(const QSqlQuery &query)
{
    Attempt a;
    a.id = query.value(0).toLongLong();
    a.exam = query.value(1).toInt();
    a.edition = query.value(2).toString();
    a.candidate = query.value(3).toString();
    a.startedUtc = fromUtcText(query.value(4).toString());
    a.endedUtc = fromUtcText(query.value(5).toString());
    a.endedBy = query.value(6).toString();
    a.secondsUsed = query.value(7).toLongLong();
    a.questions = query.value(8).toInt();
    a.wrong = query.value(9).toInt();
    a.score = query.value(10).toInt();
    a.passed = query.value(11).toInt() != 0;
    // A file from before attempts had UUIDs gives none.
    a.uuid = query.value(12).toString();
    return a;
}

} // namespace

DatabaseError recordAttempt(const Location &where, const AttemptRecord &record, qint64 *id, bool *recorded)
{
    *recorded = false;
    *id = 0;
    const ExamSession &session = record.session;
    const QString response = responseTable(session.exam);
    if (response.isEmpty())
        return where.error(QStringLiteral("No exam %1.").arg(session.exam));
    return runStep(QStringLiteral("attempt"), where, [&](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason, [&] {
            if (!createProgressTables(db, reason))
                return false;
            // The session of the exam, when scored, has its attempt in already: each new
            // exam replaces its exam's session, unscored.
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!prepare(query, QStringLiteral("SELECT scored FROM tblSession WHERE exam = :exam"), reason))
                return false;
            query.bindValue(QStringLiteral(":exam"), session.exam);
            if (!exec(query, reason))
                return false;
            const bool known = query.next() && query.value(0).toInt() != 0;
            query.finish();
            if (known) {
                if (!prepare(query, QStringLiteral("SELECT id FROM tblAttempt WHERE exam = :exam"
                                                   " AND started_utc = :started ORDER BY id DESC LIMIT 1"),
                             reason))
                    return false;
                query.bindValue(QStringLiteral(":exam"), session.exam);
                query.bindValue(QStringLiteral(":started"), utcText(session.startedUtc));
                if (!exec(query, reason))
                    return false;
                if (query.next())
                    *id = query.value(0).toLongLong();
                query.finish();
            }

            if (!known) {
                Attempt attempt;
                attempt.exam = session.exam;
                attempt.edition = record.edition;
                attempt.candidate = session.candidate;
                attempt.startedUtc = session.startedUtc;
                attempt.endedUtc = record.endedUtc;
                attempt.endedBy = record.endedBy;
                attempt.secondsUsed = session.secondsUsed;
                attempt.questions = record.questions;
                attempt.wrong = record.wrong;
                attempt.score = record.score;
                attempt.passed = record.passed;
                attempt.uuid = newAttemptUuid();
                if (!insertAttempt(db, attempt, id, reason))
                    return false;

                // The candidate's choices and the key as they stand now, by question.
                struct Row
                {
                    int chosen;
                    int correct;
                };
                QHash<qint64, Row> rows;
                if (!query.exec(QStringLiteral("SELECT r.ID, r.correctanswer1, r.correctanswer2, r.correctanswer3,"
                                               " r.correctanswer4, k.correctanswer1, k.correctanswer2, k.correctanswer3,"
                                               " k.correctanswer4 FROM %1 r INNER JOIN %2 k ON k.ID = r.ID")
                                    .arg(response, keyTable(session.exam))))
                    return fail(query, reason);
                while (query.next())
                    rows.insert(query.value(0).toLongLong(), {choiceBits(query, 1), choiceBits(query, 5)});
                if (query.lastError().isValid())
                    return fail(query, reason);

                QHash<qint64, QString> objectives;
                bool hasObjectives = false;
                if (!hasTable(db, ObjectiveTable, &hasObjectives, reason))
                    return false;
                if (hasObjectives) {
                    if (!prepare(query, QStringLiteral("SELECT ID, objective FROM tblObjective WHERE exam = :exam"),
                                 reason))
                        return false;
                    query.bindValue(QStringLiteral(":exam"), session.exam);
                    if (!exec(query, reason))
                        return false;
                    while (query.next())
                        objectives.insert(query.value(0).toLongLong(), query.value(1).toString());
                    if (query.lastError().isValid())
                        return fail(query, reason);
                }

                QSqlQuery item(db);
                if (!prepare(item, QStringLiteral("INSERT INTO tblAttemptItem (attempt, seq, question, chosen, correct,"
                                                  " objective) VALUES (:attempt, :seq, :question, :chosen, :correct,"
                                                  " :objective)"),
                             reason))
                    return false;
                for (int seq = 1; seq <= session.order.size(); ++seq) {
                    const qint64 question = session.order.at(seq - 1);
                    const auto row = rows.constFind(question);
                    // A question without a key row is not scored, and no item either.
                    if (row == rows.cend())
                        continue;
                    item.bindValue(QStringLiteral(":attempt"), *id);
                    item.bindValue(QStringLiteral(":seq"), seq);
                    item.bindValue(QStringLiteral(":question"), question);
                    item.bindValue(QStringLiteral(":chosen"), row->chosen);
                    item.bindValue(QStringLiteral(":correct"), row->correct);
                    const auto objective = objectives.constFind(question);
                    item.bindValue(QStringLiteral(":objective"), objective != objectives.cend()
                                                                      ? QVariant(*objective)
                                                                      : QVariant(QMetaType::fromType<QString>()));
                    if (!exec(item, reason))
                        return false;
                }
                if (!queueAttemptStatements(db, *id, reason))
                    return false;
            }

            QSqlQuery scored(db);
            if (!prepare(scored, QStringLiteral("UPDATE tblSession SET scored = 1 WHERE exam = :exam"), reason))
                return false;
            scored.bindValue(QStringLiteral(":exam"), session.exam);
            if (!exec(scored, reason))
                return false;
            *recorded = !known;
            return true;
        });
    });
}

DatabaseError readHistory(const Location &where, History *history)
{
    *history = {};
    return runStep(QStringLiteral("history"), where, [history](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, AttemptTable, &has, reason))
            return false;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (has) {
            if (!query.exec(QStringLiteral("SELECT id, %1 FROM tblAttempt ORDER BY ended_utc DESC, id DESC")
                                .arg(attemptColumns)))
                return fail(query, reason);
            while (query.next())
                history->attempts.append(attemptFrom(query));
            if (query.lastError().isValid())
                return fail(query, reason);
        }
        if (!hasTable(db, BlueprintTable, &has, reason))
            return false;
        if (has) {
            if (!query.exec(QStringLiteral("SELECT objective, domain, title FROM tblBlueprint")))
                return fail(query, reason);
            while (query.next())
                history->blueprint.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toString()});
            if (query.lastError().isValid())
                return fail(query, reason);
        }
        return true;
    });
}

DatabaseError readAttemptItems(const Location &where, qint64 attempt, QList<AttemptItem> *items)
{
    items->clear();
    return runStep(QStringLiteral("history"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, AttemptItemTable,
                          QStringLiteral("SELECT seq, question, chosen, correct, objective FROM tblAttemptItem"
                                         " WHERE attempt = :attempt ORDER BY seq"),
                          QStringLiteral(":attempt"), attempt, reason, [items](const QSqlQuery &query) {
                              items->append({query.value(0).toInt(), query.value(1).toLongLong(),
                                             query.value(2).toInt(), query.value(3).toInt(),
                                             query.value(4).toString()});
                          });
    });
}

namespace {

// Items grouped by objective by `sql`, which takes one value under `name`.
DatabaseError countItems(const Location &where, const QString &sql, const QString &name, const QVariant &value,
                         QList<ObjectiveCount> *counts)
{
    counts->clear();
    return runStep(QStringLiteral("history"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, AttemptItemTable, sql, name, value, reason, [counts](const QSqlQuery &query) {
            counts->append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
        });
    });
}

} // namespace

DatabaseError countByObjective(const Location &where, qint64 attempt, QList<ObjectiveCount> *counts)
{
    return countItems(where,
                      QStringLiteral("SELECT coalesce(objective, ''), count(*), sum(chosen = correct)"
                                     " FROM tblAttemptItem WHERE attempt = :attempt GROUP BY 1"),
                      QStringLiteral(":attempt"), attempt, counts);
}

DatabaseError countByObjectiveOfExam(const Location &where, int exam, QList<ObjectiveCount> *counts)
{
    return countItems(where,
                      QStringLiteral("SELECT coalesce(i.objective, ''), count(*), sum(i.chosen = i.correct)"
                                     " FROM tblAttempt a INNER JOIN tblAttemptItem i ON i.attempt = a.id"
                                     " WHERE a.exam = :exam GROUP BY 1"),
                      QStringLiteral(":exam"), exam, counts);
}

DatabaseError clearHistory(const Location &where)
{
    return runStep(QStringLiteral("history"), where, [](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, AttemptTable, &has, reason))
            return false;
        if (!has)
            return true;
        return inTransaction(db, reason, [&] {
            return createProgressTables(db, reason) && execute(db, QStringLiteral("DELETE FROM tblAttemptItem"), reason)
                && execute(db, QStringLiteral("DELETE FROM tblAttempt"), reason);
        });
    });
}

DatabaseError carryOverAttempts(const Location &from, const Location &to, int *copied)
{
    *copied = 0;
    return runStep(QStringLiteral("carry-over"), to, [&](QSqlDatabase &db, QString *reason) {
        // Read-only and never created: a missing old file is an error, not a new empty one.
        QSqlQuery attach(db);
        if (!prepare(attach, QStringLiteral("ATTACH DATABASE :file AS old"), reason))
            return false;
        attach.bindValue(QStringLiteral(":file"),
                         QUrl::fromLocalFile(from.path()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
        if (!exec(attach, reason)) {
            *reason = QStringLiteral("%1: %2").arg(from.path(), *reason);
            return false;
        }
        bool hasOld = false;
        bool done = hasTable(db, AttemptTable, &hasOld, reason, QStringLiteral("old"));
        bool hasOldItems = false;
        done = done && hasTable(db, AttemptItemTable, &hasOldItems, reason, QStringLiteral("old"));
        bool hasOldUuids = false;
        done = done && (!hasOld || hasColumn(db, AttemptTable, QStringLiteral("uuid"), &hasOldUuids, reason,
                                             QStringLiteral("old")));
        done = done && inTransaction(db, reason, [&] {
            if (!createProgressTables(db, reason) || !carryOverOutbox(db, QStringLiteral("old"), reason))
                return false;
            if (!hasOld)
                return true;
            QSqlQuery attempts(db);
            attempts.setForwardOnly(true);
            if (!attempts.exec(QStringLiteral("SELECT id, %1, %2 FROM old.tblAttempt ORDER BY id")
                                   .arg(attemptColumns, hasOldUuids ? QStringLiteral("uuid") : QStringLiteral("NULL"))))
                return fail(attempts, reason);
            QList<Attempt> old;
            while (attempts.next())
                old.append(attemptFrom(attempts));
            if (attempts.lastError().isValid())
                return fail(attempts, reason);
            attempts.finish();

            QSqlQuery known(db);
            QSqlQuery items(db);
            if (!prepare(known, QStringLiteral("SELECT count(*) FROM main.tblAttempt WHERE (exam = :exam"
                                               " AND started_utc = :started AND candidate = :candidate)"
                                               " OR uuid = :uuid"),
                         reason)
                || (hasOldItems
                    && !prepare(items, QStringLiteral("INSERT INTO main.tblAttemptItem (attempt, seq, question,"
                                                      " chosen, correct, objective) SELECT :new, seq, question,"
                                                      " chosen, correct, objective FROM old.tblAttemptItem"
                                                      " WHERE attempt = :old"),
                                reason)))
                return false;
            for (const Attempt &a : std::as_const(old)) {
                known.bindValue(QStringLiteral(":exam"), a.exam);
                known.bindValue(QStringLiteral(":started"), utcText(a.startedUtc));
                known.bindValue(QStringLiteral(":candidate"), text(a.candidate));
                known.bindValue(QStringLiteral(":uuid"), attemptUuid(a));
                if (!exec(known, reason) || !nextRow(known, reason))
                    return false;
                const bool there = known.value(0).toInt() > 0;
                known.finish();
                if (there)
                    continue;
                qint64 id = 0;
                if (!insertAttempt(db, a, &id, reason))
                    return false;
                if (hasOldItems) {
                    items.bindValue(QStringLiteral(":new"), id);
                    items.bindValue(QStringLiteral(":old"), a.id);
                    if (!exec(items, reason))
                        return false;
                }
                ++*copied;
            }
            return true;
        });
        if (!done)
            *copied = 0;
        QSqlQuery detach(db);
        detach.exec(QStringLiteral("DETACH DATABASE old"));
        return done;
    });
}

} // namespace store

} // namespace vextor
