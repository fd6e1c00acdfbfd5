/*
 * Saves and restores the one interrupted practice session, records graded practice answers, and
 * records a blueprint mock as an attempt with its items and reviews. Each step that takes a
 * Location opens the file through runStep for that one call; the forms that take a QSqlDatabase
 * run on a connection the caller keeps open, and return false with the engine's reason. Every
 * write first creates the practice tables and runs inside inTransaction, so tables, rows and
 * reviews land together or not at all. probeWritable is the only step that writes nothing.
 */
#include "practicesessions.h"

#include "attemptresult.h"
#include "attempts.h"
#include "outbox.h"
#include "querykit.h"
#include "session.h"
#include "statements.h"
#include "tables.h"

#include <QFileInfo>

namespace vextor {

namespace store {

namespace {

// Keeps the resumable session as row 1 only: INSERT OR REPLACE overwrites whatever row 1 held, so
// each save replaces the last one and this writer never adds a second session. The texts go
// through text() and the start time through utcText().
bool writeSessionRow(QSqlDatabase &db, const PracticeSessionRow &row, QString *reason)
{
    QSqlQuery query(db);
    if (!prepare(query, QStringLiteral("INSERT OR REPLACE INTO tblPracticeSession (id, source, setup, questions,"
                                       " answers, position, seconds_used, started_utc) VALUES (1, :source, :setup,"
                                       " :questions, :answers, :position, :seconds, :started)"),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":source"), text(row.source));
    query.bindValue(QStringLiteral(":setup"), text(row.setup));
    query.bindValue(QStringLiteral(":questions"), text(row.questions));
    query.bindValue(QStringLiteral(":answers"), text(row.answers));
    query.bindValue(QStringLiteral(":position"), row.position);
    query.bindValue(QStringLiteral(":seconds"), row.secondsUsed);
    query.bindValue(QStringLiteral(":started"), utcText(row.startedUtc));
    return exec(query, reason);
}

// Looks for the table first, so a file that never held a session deletes nothing and still
// succeeds; the DELETE needs no WHERE because writeSessionRow only ever writes row 1.
bool deleteSessionRow(QSqlDatabase &db, QString *reason)
{
    bool has = false;
    return hasTable(db, PracticeSessionTable, &has, reason)
        && (!has || execute(db, QStringLiteral("DELETE FROM tblPracticeSession"), reason));
}

} // namespace

// The checks run cheapest first. The Location's readOnly flag and the file system's permissions on
// the file and its folder end the step with no SQL at all. A BEGIN IMMEDIATE that fails, for
// instance while another connection holds the write lock, counts as not writable rather than as an
// error; only a failure to read the user version is reported as an error.
DatabaseError probeWritable(const Location &where, bool *writable)
{
    *writable = false;
    return runStep(QStringLiteral("practice probe"), where, [&](QSqlDatabase &db, QString *reason) {
        if (where.readOnly || !QFileInfo(where.path()).isWritable() || !QFileInfo(where.folder).isWritable())
            return true;
        // A file whose header admits readers only opens and even takes the write lock; it
        // refuses the first page written. The user version, set to what it is and rolled back,
        // writes a page without changing anything.
        QString ignored;
        QSqlQuery version(db);
        if (!version.exec(QStringLiteral("PRAGMA user_version")) || !nextRow(version, &ignored))
            return fail(version, reason);
        const int value = version.value(0).toInt();
        // Releases the read statement before the transaction begins.
        version.finish();
        if (!execute(db, QStringLiteral("BEGIN IMMEDIATE"), &ignored))
            return true;
        *writable = execute(db, QStringLiteral("PRAGMA user_version = %1").arg(value), &ignored);
        // The rollback runs whether or not the rewrite worked, so the probe never leaves a
        // transaction open; its own result is ignored.
        execute(db, QStringLiteral("ROLLBACK"), &ignored);
        return true;
    });
}

// found and row are reset before the step, so on an error or a missing table the caller sees found
// false and a default row. The columns come back in the order writeSessionRow binds them, and the
// start time comes back through fromUtcText.
DatabaseError readPracticeSession(const Location &where, bool *found, PracticeSessionRow *row)
{
    *found = false;
    *row = {};
    return runStep(QStringLiteral("practice session"), where, [&](QSqlDatabase &db, QString *reason) {
        return selectRows(db, PracticeSessionTable,
                          QStringLiteral("SELECT source, setup, questions, answers, position, seconds_used,"
                                         " started_utc FROM tblPracticeSession WHERE id = 1"),
                          reason, [&](const QSqlQuery &query) {
                              *found = true;
                              row->source = query.value(0).toString();
                              row->setup = query.value(1).toString();
                              row->questions = query.value(2).toString();
                              row->answers = query.value(3).toString();
                              row->position = query.value(4).toInt();
                              row->secondsUsed = query.value(5).toLongLong();
                              row->startedUtc = fromUtcText(query.value(6).toString());
                          });
    });
}

// Creates the practice tables inside the same transaction as the write, so the first save on a
// fresh file adds the tables and the row together or neither.
bool writePracticeSession(QSqlDatabase &db, const PracticeSessionRow &row, QString *reason)
{
    return inTransaction(db, reason,
                         [&] { return createPracticeTables(db, reason) && writeSessionRow(db, row, reason); });
}

// Opens the file for this one write; the connection form above is for a caller that keeps its own
// connection.
DatabaseError writePracticeSession(const Location &where, const PracticeSessionRow &row)
{
    return runStep(QStringLiteral("practice session"), where, [&row](QSqlDatabase &db, QString *reason) {
        return writePracticeSession(db, row, reason);
    });
}

// The table check in deleteSessionRow lets this succeed on a file that has no practice table.
DatabaseError deletePracticeSession(const Location &where)
{
    return runStep(QStringLiteral("practice session"), where,
                   [](QSqlDatabase &db, QString *reason) { return deleteSessionRow(db, reason); });
}

// The review is written as ReviewFromPractice with 0 where recordMockAttempt passes its attempt's
// ID. The review, the card state returned in after and the session row commit together, so a
// resumed session never lists an answer whose review was lost, or the reverse. With progress null
// only the review is written.
bool recordPracticeAnswer(QSqlDatabase &db, const ReviewInput &review, const PracticeSessionRow *progress,
                          fsrs::Card *after, QString *reason)
{
    return inTransaction(db, reason, [&] {
        return createPracticeTables(db, reason) && writeReview(db, review, ReviewFromPractice, 0, after, reason)
            && (!progress || writeSessionRow(db, *progress, reason));
    });
}

DatabaseError recordPracticeAnswer(const Location &where, const ReviewInput &review,
                                   const PracticeSessionRow *progress, fsrs::Card *after)
{
    return runStep(QStringLiteral("practice answer"), where, [&](QSqlDatabase &db, QString *reason) {
        return recordPracticeAnswer(db, review, progress, after, reason);
    });
}

// id is zeroed first; insertAttempt fills it, and every item and review below is tied to that
// value.
DatabaseError recordMockAttempt(const Location &where, const MockAttempt &mock, qint64 *id)
{
    *id = 0;
    return runStep(QStringLiteral("attempt"), where, [&](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason, [&] {
            if (!createPracticeTables(db, reason))
                return false;
            Attempt attempt;
            attempt.exam = BlueprintMockExam;
            attempt.edition = mock.edition;
            attempt.candidate = mock.candidate;
            attempt.startedUtc = mock.startedUtc;
            attempt.endedUtc = mock.endedUtc;
            attempt.endedBy = mock.endedBy;
            attempt.secondsUsed = mock.secondsUsed;
            attempt.questions = int(mock.items.size());
            attempt.wrong = mock.wrong;
            attempt.score = mock.score;
            attempt.passed = mock.passed;
            attempt.uuid = newAttemptUuid();
            if (!insertAttempt(db, attempt, id, reason))
                return false;
            QSqlQuery item(db);
            if (!prepare(item, sql::attemptItemInsert(true), reason))
                return false;
            // seq counts from 1 in the order of mock.items, so the item with seq n is mock.items[n
            // - 1].
            for (int seq = 1; seq <= mock.items.size(); ++seq) {
                const MockItem &m = mock.items.at(seq - 1);
                item.bindValue(QStringLiteral(":attempt"), *id);
                item.bindValue(QStringLiteral(":seq"), seq);
                item.bindValue(QStringLiteral(":question"), m.ref.id);
                item.bindValue(QStringLiteral(":chosen"), m.chosen);
                item.bindValue(QStringLiteral(":correct"), m.correct);
                // An empty objective binds as a null string, so the column holds NULL instead of
                // ''.
                item.bindValue(QStringLiteral(":objective"), m.objective.isEmpty()
                                                                  ? QVariant(QMetaType::fromType<QString>())
                                                                  : QVariant(m.objective));
                item.bindValue(QStringLiteral(":source_exam"), m.ref.exam);
                if (!exec(item, reason))
                    return false;
                // An item left unanswered (chosen 0) still gets its item row and still counts in
                // the attempt's questions, but it gets no review, since there is no answer to
                // grade.
                if (m.chosen == 0)
                    continue;
                ReviewInput review;
                review.ref = m.ref;
                review.contentHash = m.contentHash;
                review.objective = m.objective;
                review.answeredUtc = mock.endedUtc;
                // Any difference between the chosen and correct bits grades Again, e.g. chosen
                // 0b0011 against correct 0b0001 (one extra tick); an exact match marked unsure
                // grades Hard; any other exact match grades Good.
                review.grade = m.chosen != m.correct ? fsrs::Grade::Again
                    : m.unsure                       ? fsrs::Grade::Hard
                                                     : fsrs::Grade::Good;
                review.seconds = m.seconds;
                // Mock reviews carry the attempt's ID and ask for no card back.
                if (!writeReview(db, review, ReviewFromAttempt, *id, nullptr, reason))
                    return false;
            }
            // The statements are queued and the interrupted session's row deleted in the same
            // transaction, so a recorded mock is never left offering to be resumed.
            return queueAttemptStatements(db, *id, reason) && deleteSessionRow(db, reason);
        });
    });
}

} // namespace store

} // namespace vextor
