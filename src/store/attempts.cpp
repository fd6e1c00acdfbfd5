/*
 * Records finished exams and reads exam history in the file's SQLite database. recordAttempt works
 * in one transaction: it inserts the attempt row, then its frozen items, then the card reviews and
 * queued statements, and marks the session scored. A second call for the same scored session
 * therefore finds the attempt already there instead of adding another. The read functions each
 * open the file in their own runStep and reset their output first. carryOverAttempts attaches the
 * old file read-only under the schema name "old" and copies what main lacks inside one
 * transaction. It detaches that file however the copy ends.
 */
#include "attempts.h"

#include "attemptresult.h"
#include "cards.h"
#include "outbox.h"
#include "querykit.h"
#include "sessions.h"
#include "state.h"
#include "statements.h"

#include <QHash>
#include <QUrl>

namespace vextor {

namespace store {

namespace {

// Answers 1 to 4 as bits 0 to 3.
int choiceBits(const QSqlQuery &query, int firstColumn)
{
    // Columns firstColumn to firstColumn + 3 hold answers 1 to 4; any nonzero value sets its bit.
    // For example, answers 1 and 3 set give 1 | 4 = 5, and no answer set gives 0.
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
    // Both insertAttempt and the duplicate check in copyAttempts go through this, so an attempt
    // without a stored UUID maps to the same derived one each time it is written or compared.
    return a.uuid.isEmpty() ? legacyAttemptUuid(a.edition, a.exam, a.startedUtc, a.candidate) : a.uuid;
}

// Reads by position, so the query must deliver id, exam, edition, candidate, start, end, ended-by,
// seconds, questions, wrong, score, passed and uuid as columns 0 to 12 in that order; passed is
// stored as an integer.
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

// Strings go through text() and times through utcText(); an attempt with an empty uuid is stored
// under its derived one. `id` is written only after the insert succeeds, from the row ID the
// engine assigned.
bool insertAttempt(QSqlDatabase &db, const Attempt &a, qint64 *id, QString *reason)
{
    QSqlQuery insert(db);
    if (!prepare(insert, sql::attemptInsert(), reason))
        return false;
    bind(insert, {{":exam", a.exam},
                  {":edition", text(a.edition)},
                  {":candidate", text(a.candidate)},
                  {":started", utcText(a.startedUtc)},
                  {":ended", utcText(a.endedUtc)},
                  {":ended_by", text(a.endedBy)},
                  {":seconds", a.secondsUsed},
                  {":questions", a.questions},
                  {":wrong", a.wrong},
                  {":score", a.score},
                  {":passed", a.passed ? 1 : 0},
                  {":uuid", attemptUuid(a)}});
    if (!exec(insert, reason))
        return false;
    *id = insert.lastInsertId().toLongLong();
    return true;
}

namespace {

// ----- The steps of recordAttempt

// The attempt a finished exam makes.
Attempt attemptOf(const AttemptRecord &record)
{
    // Copies the session's exam, candidate, start and seconds and the record's outcome; it is only
    // called for an unscored session, so each recorded attempt gets a fresh UUID here.
    const ExamSession &session = record.session;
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
    return attempt;
}

// The attempt recorded before for the session of `session.exam`, which is scored: its ID,
// or 0 when it is not there.
bool findRecordedAttempt(QSqlDatabase &db, const ExamSession &session, qint64 *id, QString *reason)
{
    *id = 0;
    // `id` stays 0 when no attempt matches the exam and start; if several rows match, the callback
    // overwrites `id` each time and the last row read wins.
    return readRows(db, sql::attemptStarted(), {{":exam", session.exam}, {":started", utcText(session.startedUtc)}},
                    reason, [id](const QSqlQuery &query) { *id = query.value(0).toLongLong(); });
}

// The candidate's choices and the key of one question, as they stand now.
struct Answers
{
    // Bits of the candidate's choices, answer n as bit n - 1.
    int chosen;
    // Bits of the key, in the same layout as chosen.
    int correct;
};

// Keyed by question ID; columns 1 to 4 give the choices and columns 5 to 8 the key, each folded by
// choiceBits.
bool readAnswers(QSqlDatabase &db, int exam, QHash<qint64, Answers> *answers, QString *reason)
{
    return readRows(db, sql::attemptAnswers(exam), {}, reason, [answers](const QSqlQuery &query) {
        answers->insert(query.value(0).toLongLong(), {choiceBits(query, 1), choiceBits(query, 5)});
    });
}

// The objective of each question of the exam, where the file has them.
bool readObjectives(QSqlDatabase &db, int exam, QHash<qint64, QString> *objectives, QString *reason)
{
    // Keyed by question ID; a question missing here gets a NULL objective in insertItems.
    return selectRows(db, ObjectiveTable, sql::objectivesOfExam(), {{":exam", exam}}, reason,
                      [objectives](const QSqlQuery &query) {
                          objectives->insert(query.value(0).toLongLong(), query.value(1).toString());
                      });
}

// One item of attempt `id` for each question of the session's order, frozen: the choices,
// the key and the objective as they are now.
bool insertItems(QSqlDatabase &db, qint64 id, const ExamSession &session, QString *reason)
{
    // Answers and objectives are read in full before the first item is written, so each insert
    // looks them up in memory.
    QHash<qint64, Answers> answers;
    QHash<qint64, QString> objectives;
    if (!readAnswers(db, session.exam, &answers, reason) || !readObjectives(db, session.exam, &objectives, reason))
        return false;
    QSqlQuery item(db);
    if (!prepare(item, sql::attemptItemInsert(), reason))
        return false;
    // seq is the 1-based position in the session's order. For an order of [42, 7], question 42
    // gets seq 1 and question 7 gets seq 2. The insert is prepared once and rebound for each
    // position.
    for (int seq = 1; seq <= session.order.size(); ++seq) {
        const qint64 question = session.order.at(seq - 1);
        const auto row = answers.constFind(question);
        // A question without a key row is not scored, and no item either.
        if (row == answers.cend())
            continue;
        const auto objective = objectives.constFind(question);
        // A null QString variant binds SQL NULL, so a question without an objective stores NULL
        // rather than an empty text.
        bind(item, {{":attempt", id},
                    {":seq", seq},
                    {":question", question},
                    {":chosen", row->chosen},
                    {":correct", row->correct},
                    {":objective", objective != objectives.cend() ? QVariant(*objective)
                                                                  : QVariant(QMetaType::fromType<QString>())}});
        if (!exec(item, reason))
            return false;
    }
    return true;
}

} // namespace

// The outputs are reset first, so an error before anything is written reports recorded false and
// id 0.
DatabaseError recordAttempt(const Location &where, const AttemptRecord &record, qint64 *id, bool *recorded)
{
    *recorded = false;
    *id = 0;
    const ExamSession &session = record.session;
    // An unknown exam number is rejected before the file is opened.
    if (!isExam(session.exam))
        return where.error(QStringLiteral("No exam %1.").arg(session.exam));
    return runStep(QStringLiteral("attempt"), where, [&](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason, [&] {
            // A scored session has its attempt in already: each new exam replaces its exam's
            // session, unscored.
            bool known = false;
            // The progress tables are created first so that isScored and the inserts below find
            // them in a file built before them.
            if (!createProgressTables(db, reason) || !isScored(db, session.exam, &known, reason))
                return false;
            // The answers become reviews of their questions' cards, in the same transaction.
            const bool written = known ? findRecordedAttempt(db, session, id, reason)
                                       : insertAttempt(db, attemptOf(record), id, reason)
                                             && insertItems(db, *id, session, reason)
                                             && writeAttemptReviews(db, *id, session.exam, record.endedUtc, reason)
                                             && queueAttemptStatements(db, *id, reason);
            // markScored runs after either branch, so the session ends marked whether its attempt
            // was written now or earlier. Any false return from the chain makes inTransaction
            // fail, and nothing is kept.
            if (!written || !markScored(db, session.exam, reason))
                return false;
            *recorded = !known;
            return true;
        });
    });
}

DatabaseError readHistory(const Location &where, History *history)
{
    *history = {};
    // The history is emptied before the step runs, so an error leaves it empty instead of half
    // filled.
    return runStep(QStringLiteral("history"), where, [history](QSqlDatabase &db, QString *reason) {
        // A file built before domains had titles has no such column.
        bool titled = false;
        // The chain stops at the first failure. The attempts are read first; then hasColumn
        // decides whether sql::blueprint selects domain_title.
        return selectRows(db, AttemptTable, sql::attemptsNewestFirst(), {}, reason,
                          [history](const QSqlQuery &query) { history->attempts.append(attemptFrom(query)); })
            && hasColumn(db, BlueprintTable, QStringLiteral("domain_title"), &titled, reason)
            && selectRows(db, BlueprintTable, sql::blueprint(titled), {}, reason, [history](const QSqlQuery &query) {
                   // Each blueprint entry is built from columns 0 to 3 in their query order.
                   history->blueprint.append({query.value(0).toString(), query.value(1).toInt(),
                                              query.value(2).toString(), query.value(3).toString()});
               });
    });
}

// Items are read by position as seq, question, chosen, correct and objective.
DatabaseError readAttemptItems(const Location &where, qint64 attempt, QList<AttemptItem> *items)
{
    items->clear();
    return runStep(QStringLiteral("history"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, AttemptItemTable, sql::attemptItems(), {{":attempt", attempt}}, reason,
                          [items](const QSqlQuery &query) {
                              items->append({query.value(0).toInt(), query.value(1).toLongLong(),
                                             query.value(2).toInt(), query.value(3).toInt(),
                                             query.value(4).toString()});
                          });
    });
}

namespace {

// Items grouped by objective by `sql`, which takes one value under `name`.
DatabaseError countItems(const Location &where, const QString &sql, const char *name, const QVariant &value,
                         QList<ObjectiveCount> *counts)
{
    // Shared by both count functions: `sql` takes exactly one named value, and each row gives an
    // objective, a number asked and a number right.
    counts->clear();
    return runStep(QStringLiteral("history"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, AttemptItemTable, sql, {{name, value}}, reason, [counts](const QSqlQuery &query) {
            counts->append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
        });
    });
}

} // namespace

DatabaseError countByObjective(const Location &where, qint64 attempt, QList<ObjectiveCount> *counts)
{
    return countItems(where, sql::objectiveCounts(), ":attempt", attempt, counts);
}

DatabaseError countByObjectiveOfExam(const Location &where, int exam, QList<ObjectiveCount> *counts)
{
    return countItems(where, sql::objectiveCountsOfExam(), ":exam", exam, counts);
}

DatabaseError clearHistory(const Location &where)
{
    // A file without an attempt table has no history, so it succeeds without creating any tables.
    return runStep(QStringLiteral("history"), where, [](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, AttemptTable, &has, reason))
            return false;
        if (!has)
            return true;
        return inTransaction(db, reason, [&] {
            // Items are deleted before attempts because items refer to their attempt.
            // createProgressTables ensures the item table exists where only the attempt table did.
            return createProgressTables(db, reason) && execute(db, sql::attemptItemsClear(), reason)
                && execute(db, sql::attemptsClear(), reason);
        });
    });
}

namespace {

// The attempts of the attached file "old" that main does not hold yet, copied with their
// items under new IDs; `copied` counts them.
bool copyAttempts(QSqlDatabase &db, bool hasOldItems, bool hasSourceExam, bool hasOldUuids, int *copied,
                  QString *reason)
{
    // Every old attempt is read into memory first, so the inserts below do not interleave with an
    // open result on the same connection.
    QList<Attempt> old;
    if (!readRows(db, sql::attempts(QStringLiteral("old"), hasOldUuids), {}, reason,
                  [&old](const QSqlQuery &query) { old.append(attemptFrom(query)); }))
        return false;
    QSqlQuery known(db);
    QSqlQuery items(db);
    // The item copy is prepared only when the old file has an item table.
    if (!prepare(known, sql::attemptKnown(), reason) || (hasOldItems && !prepare(items, sql::attemptItemsCopy(hasSourceExam), reason)))
        return false;
    for (const Attempt &a : std::as_const(old)) {
        bind(known, {{":exam", a.exam},
                     {":started", utcText(a.startedUtc)},
                     {":candidate", text(a.candidate)},
                     {":uuid", attemptUuid(a)}});
        // The known query returns one count row, and a missing row counts as an error. A count
        // above zero means main holds the same exam, start and candidate, or the same UUID.
        if (!exec(known, reason) || !nextRow(known, reason))
            return false;
        const bool there = known.value(0).toInt() > 0;
        // finish() releases the result so that the same prepared query can run again for the next
        // attempt.
        known.finish();
        if (there)
            continue;
        qint64 id = 0;
        if (!insertAttempt(db, a, &id, reason))
            return false;
        if (hasOldItems) {
            // Copies the old attempt's items under the new attempt ID that insertAttempt just
            // assigned.
            bind(items, {{":new", id}, {":old", a.id}});
            if (!exec(items, reason))
                return false;
        }
        ++*copied;
    }
    return true;
}

} // namespace

DatabaseError carryOverAttempts(const Location &from, const Location &to, int *copied, int *cards)
{
    *copied = 0;
    int carriedCards = 0;
    // Works in `to`'s database; `from` is reached only through the "old" attachment.
    return runStep(QStringLiteral("carry-over"), to, [&](QSqlDatabase &db, QString *reason) {
        // Read-only and never created: a missing old file is an error, not a new empty one.
        const QString file =
            QUrl::fromLocalFile(from.path()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
        // The attach error is prefixed with the old file's path, so the message names the file
        // that failed to open.
        if (!run(db, sql::attachReadOnly(), {{":file", file}}, reason)) {
            *reason = QStringLiteral("%1: %2").arg(from.path(), *reason);
            return false;
        }
        bool hasOld = false;
        // Each probe names the "old" schema and is chained through done, so the first failure
        // skips the later probes and the transaction.
        bool done = hasTable(db, AttemptTable, &hasOld, reason, QStringLiteral("old"));
        bool hasOldItems = false;
        done = done && hasTable(db, AttemptItemTable, &hasOldItems, reason, QStringLiteral("old"));
        // A blueprint mock's items name the exam each question comes from.
        bool hasSourceExam = false;
        done = done && hasColumn(db, AttemptItemTable, QStringLiteral("source_exam"), &hasSourceExam, reason,
                                 QStringLiteral("old"));
        bool hasOldUuids = false;
        // The uuid column is probed only when the old file has an attempt table.
        done = done && (!hasOld || hasColumn(db, AttemptTable, QStringLiteral("uuid"), &hasOldUuids, reason,
                                             QStringLiteral("old")));
        done = done && inTransaction(db, reason, [&] {
            // Practice's records go with the attempts, also from a file without attempts.
            return createProgressTables(db, reason) && createPracticeTables(db, reason)
                && carryOverOutbox(db, QStringLiteral("old"), reason)
                && (!hasOld || copyAttempts(db, hasOldItems, hasSourceExam, hasOldUuids, copied, reason))
                && carryOverPractice(db, &carriedCards, reason);
        });
        // A failure rolls the transaction back, so the counts are cleared to match what was
        // actually kept.
        if (!done) {
            *copied = 0;
            carriedCards = 0;
        }
        if (cards)
            *cards = carriedCards;
        // Runs on success and failure alike; its own result is ignored.
        execute(db, sql::detachOld(), nullptr);
        return done;
    });
}

} // namespace store

} // namespace vextor
