/*
 * Keeps a candidate's exam sessions and scored attempts in the exam file: one resumable session
 * per exam in tblSession with its question order in tblSessionOrder, each scored attempt in
 * tblAttempt and its questions in tblAttemptItem. openSession writes a fresh unscored session from
 * the draw order, saveProgress and writeChoiceAndProgress update it as the candidate moves,
 * recordAttempt turns it into an attempt and marks it scored, and closeExam or discardSession
 * reset the exam and drop its session. Readers go through hasTable or selectRows, so a file that
 * never held a session or an attempt reads as empty instead of failing. Each public step opens the
 * file through runStep, and the writing ones run inside inTransaction.
 */
#include "progress.h"

#include "draw.h"
#include "statements.h"
#include "steps.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

namespace store {

namespace {

// The session row is keyed by exam, so each exam has at most one session. The CHECKs bound chosen
// and correct to 0..15 because choiceBits packs four answers into four bits, and ended_by takes
// only 'end' or 'time'.
const char *const createStatements[] = {
    "CREATE TABLE IF NOT EXISTS tblSession (exam INTEGER PRIMARY KEY, candidate TEXT NOT NULL,"
    " started_utc TEXT NOT NULL, seconds_used INTEGER NOT NULL, question INTEGER NOT NULL,"
    " question_order TEXT NOT NULL, scored INTEGER NOT NULL CHECK (scored IN (0, 1)))",
    // The order of a session's questions, in a row of its own: every tick rewrites the
    // session's row, and with a bank of 100,000 questions the order is 600 kB of text.
    // tblSession.question_order is written empty; a file from before this table keeps its
    // order there, and the order is read from there when it is not empty.
    "CREATE TABLE IF NOT EXISTS tblSessionOrder (exam INTEGER PRIMARY KEY, question_order TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tblAttempt (id INTEGER PRIMARY KEY, exam INTEGER NOT NULL,"
    " edition TEXT NOT NULL, candidate TEXT NOT NULL, started_utc TEXT NOT NULL, ended_utc TEXT NOT NULL,"
    " ended_by TEXT NOT NULL CHECK (ended_by IN ('end', 'time')), seconds_used INTEGER NOT NULL,"
    " questions INTEGER NOT NULL, wrong INTEGER NOT NULL, score INTEGER NOT NULL,"
    " passed INTEGER NOT NULL CHECK (passed IN (0, 1)))",
    "CREATE TABLE IF NOT EXISTS tblAttemptItem (attempt INTEGER NOT NULL REFERENCES tblAttempt(id),"
    " seq INTEGER NOT NULL, question INTEGER NOT NULL, chosen INTEGER NOT NULL CHECK (chosen BETWEEN 0 AND 15),"
    " correct INTEGER NOT NULL CHECK (correct BETWEEN 0 AND 15), objective TEXT, PRIMARY KEY (attempt, seq))",
};

// Shared by insertAttempt, readHistory and carryOverAttempts, so the column list and attemptFrom's
// indices 1 to 11 stay in step; a new column needs its binding in insertAttempt and its read in
// attemptFrom.
const QString attemptColumns = QStringLiteral(
    "exam, edition, candidate, started_utc, ended_utc, ended_by, seconds_used, questions, wrong, score, passed");

// Times are stored as UTC in ISO 8601 with milliseconds, so that text order is time order.
QString utcText(const QDateTime &time)
{
    // Converted to UTC before formatting, so times written under different local offsets still
    // compare correctly as text.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime fromUtcText(const QString &text)
{
    // Tries the millisecond form first and falls back to plain ISO 8601 for text written without
    // milliseconds.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    return time.toUTC();
}

// A NOT NULL text column: an empty QString binds as NULL otherwise.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// IDs are joined by commas with no spaces: {12, 7, 305} gives "12,7,305", which orderFromText
// reads back.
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
    // Empty parts are skipped, so "" gives an empty list and "12,,7" gives {12, 7}; trimmed() also
    // accepts "12, 7". A single part that is not a number, as in "12,x", drops the whole list
    // instead of keeping a partial order.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            return {};
        order.append(id);
    }
    return order;
}

// Answers 1 to 4 as bits 0 to 3.
int choiceBits(const QSqlQuery &query, int firstColumn)
{
    int bits = 0;
    // Column firstColumn + n holds answer n + 1, and any nonzero value sets its bit: values 0, 1,
    // 0, 1 give 2 + 8 = 10, meaning answers 2 and 4.
    for (int n = 0; n < 4; ++n) {
        if (query.value(firstColumn + n).toInt() != 0)
            bits |= 1 << n;
    }
    return bits;
}

// Always returns false, so callers can end with return fail(query, reason) and keep the engine's
// message.
bool fail(const QSqlQuery &query, QString *reason)
{
    *reason = query.lastError().text();
    return false;
}

bool exec(QSqlQuery &query, QString *reason)
{
    // The short-circuit leaves reason untouched on success and fills it only on failure; prepare
    // below works the same way.
    return query.exec() || fail(query, reason);
}

bool prepare(QSqlQuery &query, const QString &sql, QString *reason)
{
    return query.prepare(sql) || fail(query, reason);
}

// The row of a statement that always gives one (a count).
bool nextRow(QSqlQuery &query, QString *reason)
{
    // A statement that ran but gave no row has no error text of its own, so a fixed message is
    // given instead.
    if (query.next())
        return true;
    *reason = query.lastError().isValid() ? query.lastError().text() : QStringLiteral("The database gave no answer.");
    return false;
}

// Whether the file has the table; `schema` "main" or an attached database's name.
bool hasTable(QSqlDatabase &db, const QString &table, bool *has, QString *reason,
              const QString &schema = QStringLiteral("main"))
{
    // The schema is spliced into the SQL, because it names a database and cannot be bound; the
    // table name is bound and compared case-insensitively, so "TBLSESSION" still finds tblSession.
    QSqlQuery query(db);
    if (!prepare(query, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table'"
                                       " AND lower(name) = lower(:name)")
                            .arg(schema),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":name"), table);
    if (!exec(query, reason) || !nextRow(query, reason))
        return false;
    *has = query.value(0).toInt() > 0;
    return true;
}

// Runs `sql`, with `value` bound to `name`, and hands each row to `row`. Where the file has
// no `table` yet, there are no rows.
template<class OnRow>
bool selectRows(QSqlDatabase &db, const QString &table, const QString &sql, const QString &name, const QVariant &value,
                QString *reason, OnRow row)
{
    // A missing table ends with success and no rows before the SQL is prepared, so sql may name
    // columns that only that table has.
    bool has = false;
    if (!hasTable(db, table, &has, reason))
        return false;
    if (!has)
        return true;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepare(query, sql, reason))
        return false;
    query.bindValue(name, value);
    if (!exec(query, reason))
        return false;
    while (query.next())
        row(query);
    // The loop stops both at the last row and on an error; lastError tells the two apart.
    return !query.lastError().isValid() || fail(query, reason);
}

// Runs `work` in one transaction: committed when it returns true, rolled back otherwise.
template<class Work>
bool inTransaction(QSqlDatabase &db, QString *reason, Work work)
{
    // If the transaction cannot begin, work never runs.
    if (!db.transaction()) {
        *reason = db.lastError().text();
        return false;
    }
    // A failed commit is handled like failed work. reason keeps any message work already wrote,
    // and otherwise takes the connection's last error. The rollback then undoes the partial
    // writes.
    if (!work() || !db.commit()) {
        if (reason->isEmpty())
            *reason = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool deleteSession(QSqlDatabase &db, int exam, QString *reason)
{
    // Each table is checked first, so a file from before tblSessionOrder, or one with no session
    // table at all, deletes what it has and succeeds.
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
    // The reset statement and both deletions commit together, so the exam is never left reset with
    // its session still listed, or the reverse.
    return inTransaction(db, reason, [&] {
        return execute(db, sql::reset(exam), reason) && deleteSession(db, exam, reason);
    });
}

// The IDs of exam `exam` whose response row has at least one tick.
bool tickedIds(QSqlDatabase &db, int exam, QSet<qint64> *ids, QString *reason)
{
    // An exam number with no response table is an error that names the number.
    const QString table = responseTable(exam);
    if (table.isEmpty()) {
        *reason = QStringLiteral("There is no exam %1.").arg(exam);
        return false;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A question counts as ticked when any one of its four answer columns is nonzero.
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
    // The CASE takes the order stored in tblSession when it is not empty and otherwise takes
    // tblSessionOrder's. The LEFT JOIN keeps a session that has no order row; its NULL order reads
    // as "" and so as an empty list.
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
                          // Stored values are clamped, so seconds are never negative and the
                          // position is at least 1.
                          session.secondsUsed = qMax<qint64>(0, query.value(2).toLongLong());
                          session.question = qMax(1, query.value(3).toInt());
                          session.order = orderFromText(query.value(4).toString());
                          session.scored = query.value(5).toInt() != 0;
                      });
}

// Adds `a` to the main database's attempts under a new ID, given back in `id`.
bool insertAttempt(QSqlDatabase &db, const Attempt &a, qint64 *id, QString *reason)
{
    QSqlQuery insert(db);
    // The main. qualifier sends the row to this file's tblAttempt even while carryOverAttempts has
    // another file attached as old. lastInsertId below gives the new row's id.
    if (!prepare(insert, QStringLiteral("INSERT INTO main.tblAttempt (%1) VALUES (:exam, :edition, :candidate,"
                                        " :started, :ended, :ended_by, :seconds, :questions, :wrong, :score, :passed)")
                             .arg(attemptColumns),
                 reason))
        return false;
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

// Expects column 0 to be id and columns 1 to 11 in attemptColumns' order, as readHistory and
// carryOverAttempts select them.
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
    return a;
}

} // namespace

bool createProgressTables(QSqlDatabase &db, QString *reason)
{
    QSqlQuery query(db);
    // IF NOT EXISTS lets every writer call this first each time. It stops at the first statement
    // that fails, and tables created before that failure remain.
    for (const char *statement : createStatements) {
        if (!query.exec(QString::fromLatin1(statement)))
            return fail(query, reason);
    }
    return true;
}

DatabaseError findUnfinishedExams(const Location &where, QList<int> *exams)
{
    exams->clear();
    return runStep(QStringLiteral("unfinished exams"), where, [&](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, SessionTable, &has, reason))
            return false;
        // A file without tblSession has no unfinished exam, which is not an error.
        if (!has)
            return true;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Only unscored sessions count, listed by exam number, lowest first.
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
        // answered counts the positions of the session's order whose question has a tick; ticks on
        // questions outside the order are not counted. Order {5, 9, 12} with 5 and 12 ticked gives
        // 2.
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
    // Does the same work as closeExam; only the step's name in errors differs.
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
        // The counts are taken before anything is deleted, so cleared tells the caller what was
        // there.
        cleared->session = found.found;
        cleared->ticked = int(ticked.size());
        // Nothing left: a file that cannot be written starts its exam as before.
        return (!found.found && ticked.isEmpty()) || resetAndDeleteSession(db, exam, reason);
    });
}

DatabaseError openSession(const Location &where, ExamSession *session)
{
    return runStep(QStringLiteral("session"), where, [session](QSqlDatabase &db, QString *reason) {
        // The tables are created before the transaction opens. The order is read by readDrawOrder
        // inside it, so the session and its order rows match the draw as read.
        if (!createProgressTables(db, reason))
            return false;
        return inTransaction(db, reason, [&] {
            QList<qint64> order;
            if (!readDrawOrder(db, &order, reason))
                return false;
            QSqlQuery insert(db);
            // INSERT OR REPLACE on the exam key replaces any earlier session of this exam, scored
            // or not, with a fresh unscored one. The caller must fill exam, candidate, startedUtc,
            // secondsUsed and question.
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
            // order and scored are set on the caller's session only after both rows are written;
            // on failure the session keeps its old values.
            session->order = order;
            session->scored = false;
            return true;
        });
    });
}

DatabaseError restoreDraw(const Location &where, const QList<qint64> &order)
{
    return runStep(QStringLiteral("draw"), where, [&order](QSqlDatabase &db, QString *reason) {
        // Clearing and rewriting the draw commit together, so a failure leaves the previous draw
        // in place.
        return inTransaction(db, reason,
                             [&] { return execute(db, sql::drawClear(), reason) && writeDrawOrder(db, order, reason); });
    });
}

bool saveProgress(QSqlDatabase &db, const SessionProgress &progress, QString *reason)
{
    QSqlQuery update(db);
    // scored = 0 leaves a scored session's seconds and question as they were; when the exam has no
    // unscored session no row is updated, which is not an error.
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
        // A failed progress save does not undo the tick: its reason is dropped, progressSaved
        // tells the caller, and the choice still commits.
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

DatabaseError recordAttempt(const Location &where, const AttemptRecord &record, qint64 *id, bool *recorded)
{
    *recorded = false;
    *id = 0;
    const ExamSession &session = record.session;
    const QString response = responseTable(session.exam);
    // The exam number is checked before the file is opened, and the error goes out through
    // where.error.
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
            // known is true only when the exam's session row exists and is already scored; a
            // missing row counts as not known, and the session is recorded as new.
            const bool known = query.next() && query.value(0).toInt() != 0;
            query.finish();
            // For a scored session the attempt is looked up by exam and start time, newest first.
            // If none matches, id stays 0 and recorded stays false.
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
                if (!insertAttempt(db, attempt, id, reason))
                    return false;

                // The candidate's choices and the key as they stand now, by question.
                struct Row
                {
                    int chosen;
                    int correct;
                };
                QHash<qint64, Row> rows;
                // The inner join by ID means a question missing from either the responses or the
                // key gives no row. The key's answers are columns 5 to 8.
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
                // Objectives are optional: without tblObjective every item's objective is NULL.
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
                // seq is the position in the session's order, counted before unkeyed questions are
                // skipped, so seqs can have gaps: order {5, 9, 12} with no key for 9 writes seqs 1
                // and 3.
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
            }

            // Runs in both branches, so a repeat call for the same session gives back the first
            // attempt's id with recorded false and adds no second attempt.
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
            // Newest ended first; attempts with the same stored end time fall back to the higher
            // id first.
            if (!query.exec(QStringLiteral("SELECT id, %1 FROM tblAttempt ORDER BY ended_utc DESC, id DESC")
                                .arg(attemptColumns)))
                return fail(query, reason);
            while (query.next())
                history->attempts.append(attemptFrom(query));
            if (query.lastError().isValid())
                return fail(query, reason);
        }
        // has is reused for the blueprint; either table missing leaves its list empty without an
        // error.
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
        // Items come back in seq order; a file without tblAttemptItem gives an empty list.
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
            // Each row is read as objective, item count and items answered right, in that column
            // order.
            counts->append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
        });
    });
}

} // namespace

DatabaseError countByObjective(const Location &where, qint64 attempt, QList<ObjectiveCount> *counts)
{
    // coalesce gathers items without an objective into one group under ''. sum(chosen = correct)
    // counts only exact matches, so chosen 3 against correct 3 counts as right but chosen 1
    // against correct 3 does not.
    return countItems(where,
                      QStringLiteral("SELECT coalesce(objective, ''), count(*), sum(chosen = correct)"
                                     " FROM tblAttemptItem WHERE attempt = :attempt GROUP BY 1"),
                      QStringLiteral(":attempt"), attempt, counts);
}

DatabaseError countByObjectiveOfExam(const Location &where, int exam, QList<ObjectiveCount> *counts)
{
    // The same grouping over every attempt of the exam, reached through each item's attempt.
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
        // createProgressTables makes sure tblAttemptItem exists before its DELETE. Items are
        // deleted before the attempts they reference, and both deletions commit or neither does.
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
        // The old file is attached to the connection of to, the destination. Its path becomes a
        // file URI with mode=ro, and an attach error is prefixed with that path.
        if (!prepare(attach, QStringLiteral("ATTACH DATABASE :file AS old"), reason))
            return false;
        attach.bindValue(QStringLiteral(":file"),
                         QUrl::fromLocalFile(from.path()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
        if (!exec(attach, reason)) {
            *reason = QStringLiteral("%1: %2").arg(from.path(), *reason);
            return false;
        }
        bool hasOld = false;
        // done carries each step's result forward instead of returning early, so the DETACH below
        // still runs after a failure.
        bool done = hasTable(db, AttemptTable, &hasOld, reason, QStringLiteral("old"));
        bool hasOldItems = false;
        done = done && hasTable(db, AttemptItemTable, &hasOldItems, reason, QStringLiteral("old"));
        done = done && inTransaction(db, reason, [&] {
            if (!createProgressTables(db, reason))
                return false;
            // An old file without tblAttempt copies nothing, but the destination's tables are
            // still created.
            if (!hasOld)
                return true;
            QSqlQuery attempts(db);
            attempts.setForwardOnly(true);
            if (!attempts.exec(QStringLiteral("SELECT id, %1 FROM old.tblAttempt ORDER BY id").arg(attemptColumns)))
                return fail(attempts, reason);
            // All old attempts are read and the reader is finished before any insert begins.
            QList<Attempt> old;
            while (attempts.next())
                old.append(attemptFrom(attempts));
            if (attempts.lastError().isValid())
                return fail(attempts, reason);
            attempts.finish();

            QSqlQuery known(db);
            QSqlQuery items(db);
            if (!prepare(known, QStringLiteral("SELECT count(*) FROM main.tblAttempt WHERE exam = :exam"
                                               " AND started_utc = :started AND candidate = :candidate"),
                         reason)
                || (hasOldItems
                    && !prepare(items, QStringLiteral("INSERT INTO main.tblAttemptItem (attempt, seq, question,"
                                                      " chosen, correct, objective) SELECT :new, seq, question,"
                                                      " chosen, correct, objective FROM old.tblAttemptItem"
                                                      " WHERE attempt = :old"),
                                reason)))
                return false;
            // An attempt already present with the same exam, start time and candidate, for
            // instance from an earlier carry-over, is skipped and not counted.
            for (const Attempt &a : std::as_const(old)) {
                known.bindValue(QStringLiteral(":exam"), a.exam);
                known.bindValue(QStringLiteral(":started"), utcText(a.startedUtc));
                known.bindValue(QStringLiteral(":candidate"), text(a.candidate));
                if (!exec(known, reason) || !nextRow(known, reason))
                    return false;
                const bool there = known.value(0).toInt() > 0;
                known.finish();
                if (there)
                    continue;
                qint64 id = 0;
                if (!insertAttempt(db, a, &id, reason))
                    return false;
                // One INSERT ... SELECT copies every item of the old attempt under the new
                // attempt's ID and keeps their seqs.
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
        // A failure rolled the inserts back, so the count goes back to 0.
        if (!done)
            *copied = 0;
        QSqlQuery detach(db);
        // Runs on success and failure alike, and its result is ignored.
        detach.exec(QStringLiteral("DETACH DATABASE old"));
        return done;
    });
}

} // namespace store
