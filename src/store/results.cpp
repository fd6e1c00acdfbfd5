/*
 * Reads finished attempts back with their items and, for each item, the question's text and answer
 * texts from the exam the item came from, and gives a uuid to attempts stored without one. Each
 * table or column a file may lack (uuid, source_exam, the item table, a key table) is checked
 * first and then read as NULL or as no rows. readAttemptResults works in three passes: the
 * attempts, then their items attached by attempt id, then each source exam's question texts, read
 * once per exam.
 */
#include "results.h"

#include "querykit.h"
#include "tables.h"

#include <QHash>

namespace vextor {

namespace store {

namespace {

// One question's text and its answers in column order, answer1 first.
struct QuestionText
{
    QString text;
    QStringList answers;
};

// The questions of source exam `source` (a key table, or the practice pool) by ID; none
// where the file lacks the table.
bool readQuestionTexts(QSqlDatabase &db, int source, QHash<qint64, QuestionText> *texts, QString *reason)
{
    const bool pool = source == PoolExam;
    const QString table = pool ? PracticeTable : keyTable(source);
    // An empty table name gives no texts for that source; this is not an error.
    if (table.isEmpty())
        return true;
    bool has = false;
    if (!hasTable(db, table, &has, reason))
        return false;
    if (!has)
        return true;
    // The pool has PracticeAnswers answer columns; a key table has four.
    const int answers = pool ? PracticeAnswers : 4;
    QStringList columns;
    for (int n = 1; n <= answers; ++n)
        columns.append(QStringLiteral("answer%1").arg(n));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The table name cannot be bound, so it is quoted into the statement text.
    if (!query.exec(QStringLiteral("SELECT ID, question, %1 FROM \"%2\"").arg(columns.join(QStringLiteral(", ")), table)))
        return fail(query, reason);
    while (query.next()) {
        QuestionText q;
        q.text = query.value(1).toString();
        // Every answer column is taken first; for pool questions the loop below then drops
        // trailing empty answers but stops at two, so answers A, B, empty, empty leave A and B.
        for (int n = 0; n < answers; ++n)
            q.answers.append(query.value(2 + n).toString());
        // The pool's answers beyond a question's own are empty.
        while (pool && q.answers.size() > 2 && q.answers.constLast().isEmpty())
            q.answers.removeLast();
        // A repeated ID keeps the row read last.
        texts->insert(query.value(0).toLongLong(), q);
    }
    return !query.lastError().isValid() || fail(query, reason);
}

} // namespace

bool readAttemptResults(QSqlDatabase &db, qint64 only, QList<AttemptResult> *results, QString *reason)
{
    bool has = false;
    if (!hasTable(db, AttemptTable, &has, reason))
        return false;
    if (!has)
        return true;
    bool hasUuid = false;
    bool hasItems = false;
    bool hasSource = false;
    // source_exam is checked only when the item table exists; otherwise hasSource stays false.
    if (!hasColumn(db, AttemptTable, QStringLiteral("uuid"), &hasUuid, reason)
        || !hasTable(db, AttemptItemTable, &hasItems, reason)
        || (hasItems && !hasColumn(db, AttemptItemTable, QStringLiteral("source_exam"), &hasSource, reason)))
        return false;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A missing uuid column reads as NULL. :only = 0 selects every attempt and any other value
    // selects that one id. Rows are ordered by end time, then by id.
    if (!prepare(query,
                 QStringLiteral("SELECT id, exam, edition, candidate, started_utc, ended_utc, ended_by,"
                                " seconds_used, score, passed, %1 FROM tblAttempt WHERE :only = 0 OR id = :only"
                                " ORDER BY ended_utc, id")
                     .arg(hasUuid ? QStringLiteral("uuid") : QStringLiteral("NULL")),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":only"), only);
    if (!exec(query, reason))
        return false;
    // Maps an attempt's row id to its position in `results`, so that items read later can be
    // attached to it.
    QHash<qint64, qsizetype> byId;
    while (query.next()) {
        AttemptResult a;
        a.exam = query.value(1).toInt();
        a.edition = query.value(2).toString();
        a.candidate = query.value(3).toString();
        a.startedUtc = fromUtcText(query.value(4).toString());
        a.endedUtc = fromUtcText(query.value(5).toString());
        a.endedBy = query.value(6).toString();
        a.secondsUsed = query.value(7).toLongLong();
        a.score = query.value(8).toInt();
        a.passed = query.value(9).toInt() != 0;
        a.uuid = query.value(10).toString();
        // An attempt without a stored uuid gets one from its edition, exam, start and candidate,
        // the same inputs assignAttemptUuids uses.
        if (a.uuid.isEmpty())
            a.uuid = legacyAttemptUuid(a.edition, a.exam, a.startedUtc, a.candidate);
        byId.insert(query.value(0).toLongLong(), results->size());
        results->append(a);
    }
    if (query.lastError().isValid())
        return fail(query, reason);
    // Without an item table, the attempts come back with no items and no texts.
    if (!hasItems)
        return true;

    // The same query object is prepared again for the items; a NULL source_exam means the item
    // came from the attempt's own exam.
    if (!prepare(query,
                 QStringLiteral("SELECT attempt, seq, question, chosen, correct, objective, %1"
                                " FROM tblAttemptItem WHERE :only = 0 OR attempt = :only ORDER BY attempt, seq")
                     .arg(hasSource ? QStringLiteral("source_exam") : QStringLiteral("NULL")),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":only"), only);
    if (!exec(query, reason))
        return false;
    QHash<int, QHash<qint64, QuestionText>> texts;
    while (query.next()) {
        const auto at = byId.constFind(query.value(0).toLongLong());
        // An item whose attempt was not read in the first pass is skipped.
        if (at == byId.cend())
            continue;
        AttemptResult &a = (*results)[*at];
        ResultItem item;
        item.seq = query.value(1).toInt();
        item.question = query.value(2).toLongLong();
        item.chosen = query.value(3).toInt();
        item.correct = query.value(4).toInt();
        item.objective = query.value(5).toString();
        item.sourceExam = query.value(6).isNull() ? a.exam : query.value(6).toInt();
        a.items.append(item);
        // Only the source exam is noted here; its texts are read once, after this loop.
        texts.insert(item.sourceExam, {});
    }
    if (query.lastError().isValid())
        return fail(query, reason);
    // Releases the item results before readQuestionTexts runs its own statements on db.
    query.finish();

    // One read per distinct source exam, each filling the empty hash set aside for it.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!readQuestionTexts(db, it.key(), &it.value(), reason))
            return false;
    }
    for (AttemptResult &a : *results) {
        for (ResultItem &item : a.items) {
            // A question that is not found gives empty text and no answer texts, and item.answers
            // then stays unchanged.
            const QuestionText text = texts.value(item.sourceExam).value(item.question);
            item.text = text.text;
            item.answerTexts = text.answers;
            if (!text.answers.isEmpty())
                item.answers = int(text.answers.size());
        }
    }
    return true;
}

DatabaseError readAttemptResults(const Location &where, QList<AttemptResult> *results)
{
    results->clear();
    // The list is cleared first so it holds only this call's attempts; 0 reads every attempt.
    return runStep(QStringLiteral("results"), where, [results](QSqlDatabase &db, QString *reason) {
        return readAttemptResults(db, 0, results, reason);
    });
}

// A file without the attempt table gives 0; otherwise *given is set only after every update in the
// transaction has succeeded.
DatabaseError assignAttemptUuids(const Location &where, int *given)
{
    *given = 0;
    return runStep(QStringLiteral("results"), where, [given](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, AttemptTable, &has, reason))
            return false;
        if (!has)
            return true;
        return inTransaction(db, reason, [&] {
            if (!addAttemptUuids(db, reason))
                return false;
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT id, edition, exam, started_utc, candidate FROM tblAttempt"
                                           " WHERE uuid IS NULL OR uuid = ''")))
                return fail(query, reason);
            // Ids and new uuids are collected first and then written with one prepared update, so
            // the select is finished before the table changes.
            QList<QPair<qint64, QString>> missing;
            while (query.next())
                missing.append({query.value(0).toLongLong(),
                                legacyAttemptUuid(query.value(1).toString(), query.value(2).toInt(),
                                                  fromUtcText(query.value(3).toString()), query.value(4).toString())});
            if (query.lastError().isValid())
                return fail(query, reason);
            query.finish();
            if (!prepare(query, QStringLiteral("UPDATE tblAttempt SET uuid = :uuid WHERE id = :id"), reason))
                return false;
            for (const auto &[id, uuid] : std::as_const(missing)) {
                query.bindValue(QStringLiteral(":uuid"), uuid);
                query.bindValue(QStringLiteral(":id"), id);
                if (!exec(query, reason))
                    return false;
            }
            *given = int(missing.size());
            return true;
        });
    });
}

} // namespace store

} // namespace vextor
