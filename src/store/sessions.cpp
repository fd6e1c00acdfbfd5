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
    for (const QString &table : {SessionTable, SessionOrderTable}) {
        bool has = false;
        if (!hasTable(db, table, &has, reason))
            return false;
        if (!has)
            continue;
        QSqlQuery remove(db);
        if (!prepare(remove, QStringLiteral("DELETE FROM %1 WHERE exam = :exam").arg(table), reason))
            return false;
        remove.bindValue(QStringLiteral(":exam"), exam);
        if (!exec(remove, reason))
            return false;
    }
    return true;
}

bool resetAndDeleteSession(QSqlDatabase &db, int exam, QString *reason)
{
    return inTransaction(db, reason, [&] {
        return execute(db, sql::reset(exam), reason) && deleteSession(db, exam, reason);
    });
}

// The IDs of exam `exam` whose response row has at least one tick.
bool tickedIds(QSqlDatabase &db, int exam, QSet<qint64> *ids, QString *reason)
{
    const QString table = responseTable(exam);
    if (table.isEmpty()) {
        *reason = QStringLiteral("There is no exam %1.").arg(exam);
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID FROM %1 WHERE correctanswer1 <> 0 OR correctanswer2 <> 0"
                                   " OR correctanswer3 <> 0 OR correctanswer4 <> 0")
                        .arg(table)))
        return fail(query, reason);
    while (query.next())
        ids->insert(query.value(0).toLongLong());
    return !query.lastError().isValid() || fail(query, reason);
}

bool readSession(QSqlDatabase &db, int exam, SessionFound *found, QString *reason)
{
    *found = {};
    bool hasOrderTable = false;
    if (!hasTable(db, SessionOrderTable, &hasOrderTable, reason))
        return false;
    // A file opened read-only may be from before tblSessionOrder.
    const QString order = hasOrderTable ? QStringLiteral("CASE WHEN s.question_order <> '' THEN s.question_order"
                                                         " ELSE o.question_order END")
                                        : QStringLiteral("s.question_order");
    const QString join = hasOrderTable ? QStringLiteral(" LEFT JOIN tblSessionOrder o ON o.exam = s.exam") : QString();
    return selectRows(db, SessionTable,
                      QStringLiteral("SELECT s.candidate, s.started_utc, s.seconds_used, s.question, %1, s.scored"
                                     " FROM tblSession s%2 WHERE s.exam = :exam")
                          .arg(order, join),
                      QStringLiteral(":exam"), exam, reason, [&](const QSqlQuery &query) {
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
    exams->clear();
    return runStep(QStringLiteral("unfinished exams"), where, [&](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, SessionTable, &has, reason))
            return false;
        if (!has)
            return true;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT exam FROM tblSession WHERE scored = 0 ORDER BY exam")))
            return fail(query, reason);
        while (query.next())
            exams->append(query.value(0).toInt());
        return !query.lastError().isValid() || fail(query, reason);
    });
}

DatabaseError findSession(const Location &where, int exam, SessionFound *found)
{
    return runStep(QStringLiteral("session"), where, [&](QSqlDatabase &db, QString *reason) {
        if (!readSession(db, exam, found, reason))
            return false;
        if (!found->found)
            return true;
        QSet<qint64> ticked;
        if (!tickedIds(db, exam, &ticked, reason))
            return false;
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
        if (!createProgressTables(db, reason))
            return false;
        return inTransaction(db, reason, [&] {
            QList<qint64> order;
            if (!readDrawOrder(db, &order, reason))
                return false;
            QSqlQuery insert(db);
            if (!prepare(insert, QStringLiteral("INSERT OR REPLACE INTO tblSession (exam, candidate, started_utc,"
                                                " seconds_used, question, question_order, scored)"
                                                " VALUES (:exam, :candidate, :started, :seconds, :question, '', 0)"),
                         reason))
                return false;
            insert.bindValue(QStringLiteral(":exam"), session->exam);
            insert.bindValue(QStringLiteral(":candidate"), text(session->candidate));
            insert.bindValue(QStringLiteral(":started"), utcText(session->startedUtc));
            insert.bindValue(QStringLiteral(":seconds"), session->secondsUsed);
            insert.bindValue(QStringLiteral(":question"), session->question);
            if (!exec(insert, reason))
                return false;
            QSqlQuery orderRow(db);
            if (!prepare(orderRow, QStringLiteral("INSERT OR REPLACE INTO tblSessionOrder (exam, question_order)"
                                                  " VALUES (:exam, :order)"),
                         reason))
                return false;
            orderRow.bindValue(QStringLiteral(":exam"), session->exam);
            orderRow.bindValue(QStringLiteral(":order"), orderText(order));
            if (!exec(orderRow, reason))
                return false;
            session->order = order;
            session->scored = false;
            return true;
        });
    });
}

DatabaseError restoreDraw(const Location &where, const QList<qint64> &order)
{
    return runStep(QStringLiteral("draw"), where, [&order](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason,
                             [&] { return execute(db, sql::drawClear(), reason) && writeDrawOrder(db, order, reason); });
    });
}

bool saveProgress(QSqlDatabase &db, const SessionProgress &progress, QString *reason)
{
    QSqlQuery update(db);
    if (!prepare(update, QStringLiteral("UPDATE tblSession SET seconds_used = :seconds, question = :question"
                                        " WHERE exam = :exam AND scored = 0"),
                 reason))
        return false;
    update.bindValue(QStringLiteral(":seconds"), progress.secondsUsed);
    update.bindValue(QStringLiteral(":question"), progress.question);
    update.bindValue(QStringLiteral(":exam"), progress.exam);
    return exec(update, reason);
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
        if (!writeChoice(db, exam, choice, id, checked, reason))
            return false;
        QString ignored;
        *progressSaved = saveProgress(db, progress, &ignored);
        return true;
    });
}

DatabaseError closeExam(const Location &where, int exam)
{
    return runStep(QStringLiteral("reset"), where,
                   [exam](QSqlDatabase &db, QString *reason) { return resetAndDeleteSession(db, exam, reason); });
}

} // namespace store

} // namespace vextor
