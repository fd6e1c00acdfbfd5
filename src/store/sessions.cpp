/*
 * Keeps the session of an exam in progress beside the exam's ticks. openSession() stores it after
 * the draw, and saveProgress() and writeChoiceAndProgress() update it as the candidate moves.
 * findSession() and findUnfinishedExams() read it back after an interruption. discardSession(),
 * clearLeftovers() and closeExam() reset the exam's choices and delete its session together. The
 * question order is stored as comma-separated IDs in the order table, written by orderText() and
 * read by orderFromText().
 */
#include "sessions.h"

#include "draw.h"
#include "querykit.h"
#include "statements.h"
#include "steps.h"

#include <QSet>
#include <QStringList>

namespace vextor {

namespace store {

namespace {

// Joins the IDs with commas and no spaces, so {12, 7, 30} becomes "12,7,30".
QString orderText(const QList<qint64> &order)
{
    QStringList ids;
    ids.reserve(order.size());
    for (qint64 id : order)
        ids.append(QString::number(id));
    return ids.join(QLatin1Char(','));
}

// Empty when the text is not a list of IDs.
QList<qint64> orderFromText(const QString &text)
{
    // Empty parts are skipped, so "" parses to no IDs and "12,,7" to {12, 7}. Any part that is not
    // a whole number, as in "12,x", makes the whole order empty rather than partial.
    QList<qint64> order;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        order.append(id);
    }
    return order;
}

bool deleteSession(QSqlDatabase &db, int exam, QString *reason)
{
    // Each table is checked before its delete, so a file that has only one of the two still has
    // its session removed from that one.
    for (const QString &table : {SessionTable, SessionOrderTable}) {
        bool has = false;
        if (!hasTable(db, table, &has, reason))
            return false;
        if (has && !run(db, sql::sessionDelete(table), {{":exam", exam}}, reason))
            return false;
    }
    return true;
}

bool resetAndDeleteSession(QSqlDatabase &db, int exam, QString *reason)
{
    // The reset and both deletes share one transaction, so if any of them fails, the choices and
    // the session stay as they were.
    return inTransaction(db, reason, [&] {
        return execute(db, sql::reset(exam), reason) && deleteSession(db, exam, reason);
    });
}

// The IDs of exam `exam` whose response row has at least one tick.
bool tickedIds(QSqlDatabase &db, int exam, QSet<qint64> *ids, QString *reason)
{
    // An exam without a table gives empty text, which is reported here instead of being run.
    const QString sql = sql::tickedIds(exam);
    if (sql.isEmpty()) {
        *reason = QStringLiteral("There is no exam %1.").arg(exam);
        return false;
    }
    return readRows(db, sql, {}, reason, [ids](const QSqlQuery &query) { ids->insert(query.value(0).toLongLong()); });
}

bool readSession(QSqlDatabase &db, int exam, SessionFound *found, QString *reason)
{
    *found = {};
    bool hasOrderTable = false;
    // A file opened read-only may be from before the order table.
    if (!hasTable(db, SessionOrderTable, &hasOrderTable, reason))
        return false;
    // sessionRead is told whether the order table exists. Read values are clamped: negative
    // seconds become 0, and a question below 1 becomes 1. An order that cannot be parsed becomes
    // empty. found->found is set only when a row comes back.
    return selectRows(db, SessionTable, sql::sessionRead(hasOrderTable), {{":exam", exam}}, reason,
                      [&](const QSqlQuery &query) {
                          found->found = true;
                          ExamSession &session = found->session;
                          session.exam = exam;
                          session.candidate = query.value(0).toString();
                          session.startedUtc = fromUtcText(query.value(1).toString());
                          session.secondsUsed = qMax<qint64>(0, query.value(2).toLongLong());
                          session.question = qMax(1, query.value(3).toInt());
                          session.order = orderFromText(query.value(4).toString());
                          session.scored = query.value(5).toInt() != 0;
                      });
}

} // namespace

DatabaseError findUnfinishedExams(const Location &where, QList<int> *exams)
{
    // Cleared first, so the list never keeps exams from an earlier call.
    exams->clear();
    return runStep(QStringLiteral("unfinished exams"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, SessionTable, sql::unfinishedExams(), {}, reason,
                          [exams](const QSqlQuery &query) { exams->append(query.value(0).toInt()); });
    });
}

DatabaseError findSession(const Location &where, int exam, SessionFound *found)
{
    return runStep(QStringLiteral("session"), where, [&](QSqlDatabase &db, QString *reason) {
        if (!readSession(db, exam, found, reason))
            return false;
        // With no session, answered stays 0 and the ticks are not read.
        if (!found->found)
            return true;
        QSet<qint64> ticked;
        if (!tickedIds(db, exam, &ticked, reason))
            return false;
        // Only ticks on questions in the stored order count. For example, order {4, 9, 2} with
        // ticks on 9 and 15 gives answered 1.
        for (qint64 id : std::as_const(found->session.order))
            found->answered += ticked.contains(id) ? 1 : 0;
        return true;
    });
}

DatabaseError discardSession(const Location &where, int exam)
{
    return runStep(QStringLiteral("session"), where, [exam](QSqlDatabase &db, QString *reason) {
        return resetAndDeleteSession(db, exam, reason);
    });
}

DatabaseError clearLeftovers(const Location &where, int exam, Leftovers *cleared)
{
    *cleared = {};
    return runStep(QStringLiteral("leftovers"), where, [&](QSqlDatabase &db, QString *reason) {
        SessionFound found;
        QSet<qint64> ticked;
        // Both reads come before any write, so `cleared` reports what was found even when the
        // reset that follows fails.
        if (!readSession(db, exam, &found, reason) || !tickedIds(db, exam, &ticked, reason))
            return false;
        cleared->session = found.found;
        cleared->ticked = int(ticked.size());
        // Nothing left: a file that cannot be written starts its exam as before.
        return (!found.found && ticked.isEmpty()) || resetAndDeleteSession(db, exam, reason);
    });
}

DatabaseError openSession(const Location &where, ExamSession *session)
{
    return runStep(QStringLiteral("session"), where, [session](QSqlDatabase &db, QString *reason) {
        // The progress tables are created outside the transaction. The session row and its order
        // row then go in together, with the order just read from the draw.
        if (!createProgressTables(db, reason))
            return false;
        return inTransaction(db, reason, [&] {
            QList<qint64> order;
            if (!readDrawOrder(db, &order, reason)
                || !run(db, sql::sessionInsert(),
                        {{":exam", session->exam},
                         {":candidate", text(session->candidate)},
                         {":started", utcText(session->startedUtc)},
                         {":seconds", session->secondsUsed},
                         {":question", session->question}},
                        reason)
                || !run(db, sql::sessionOrderInsert(), {{":exam", session->exam}, {":order", orderText(order)}},
                        reason))
                return false;
            // `session` changes only after all three statements succeed; on failure it keeps the
            // caller's order and scored flag.
            session->order = order;
            session->scored = false;
            return true;
        });
    });
}

DatabaseError restoreDraw(const Location &where, const QList<qint64> &order)
{
    return runStep(QStringLiteral("draw"), where, [&order](QSqlDatabase &db, QString *reason) {
        // The draw table is emptied and refilled in one transaction, so a failure leaves the
        // previous draw in place.
        return inTransaction(db, reason,
                             [&] { return execute(db, sql::drawClear(), reason) && writeDrawOrder(db, order, reason); });
    });
}

// The connection-level form; the Location overload below wraps it in runStep, and
// writeChoiceAndProgress() calls it inside its own transaction.
bool saveProgress(QSqlDatabase &db, const SessionProgress &progress, QString *reason)
{
    return run(db, sql::sessionProgress(),
               {{":seconds", progress.secondsUsed}, {":question", progress.question}, {":exam", progress.exam}},
               reason);
}

DatabaseError saveProgress(const Location &where, const SessionProgress &progress)
{
    return runStep(QStringLiteral("session"), where,
                   [&progress](QSqlDatabase &db, QString *reason) { return saveProgress(db, progress, reason); });
}

bool writeChoiceAndProgress(QSqlDatabase &db, int exam, int choice, const QVariant &id, bool checked,
                            const SessionProgress &progress, QString *reason, bool *progressSaved)
{
    *progressSaved = false;
    // One transaction, so that the tick costs one wait for the disk, not two.
    return inTransaction(db, reason, [&] {
        // A failed tick fails the whole transaction. A failed progress update only clears
        // progressSaved, and its reason is dropped, so the tick still commits.
        if (!writeChoice(db, exam, choice, id, checked, reason))
            return false;
        QString ignored;
        *progressSaved = saveProgress(db, progress, &ignored);
        return true;
    });
}

DatabaseError closeExam(const Location &where, int exam)
{
    // Does the same work as discardSession(), reported under the step name "reset".
    return runStep(QStringLiteral("reset"), where,
                   [exam](QSqlDatabase &db, QString *reason) { return resetAndDeleteSession(db, exam, reason); });
}

bool markScored(QSqlDatabase &db, int exam, QString *reason)
{
    return run(db, sql::sessionMarkScored(), {{":exam", exam}}, reason);
}

bool isScored(QSqlDatabase &db, int exam, bool *scored, QString *reason)
{
    *scored = false;
    // `scored` stays false when the exam has no session row.
    return readRows(db, sql::sessionScored(), {{":exam", exam}}, reason,
                    [scored](const QSqlQuery &query) { *scored = query.value(0).toInt() != 0; });
}

} // namespace store

} // namespace vextor
