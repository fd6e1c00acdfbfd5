/*
 * Keeps practice's spaced-repetition state in the SQLite file. Each answered question has one card
 * holding its fsrs memory and due day. The other tables hold a log of reviews, practice reviews
 * tallied per objective and UTC day, flags, and single rows for the practice session and the
 * settings. createPracticeTables checks the schema cheaply and creates or upgrades it where
 * needed. writeReview reads the settings and the card, schedules the next review with
 * fsrs::Scheduler, writes the card, appends a review and updates the tally. writeAttemptReviews
 * and carryOverPractice feed cards from recorded attempts and from an attached old file, and
 * readObjectiveStandings merges attempt items with the tallies into weighted shares.
 */
#include "cards.h"

#include "objectives.h"
#include "pool.h"
#include "querykit.h"
#include "tables.h"

#include <QSet>

#include <algorithm>

namespace vextor {

namespace store {

namespace {

// Run in this order, with IF NOT EXISTS, so a partly built file only gains what it lacks.
// tblReview refers to tblAttempt, so the progress tables are created before these.
const char *const createStatements[] = {
    // One card per question answered; days as 'YYYY-MM-DD' (UTC), so that text order is
    // date order and "due today" is one range of the index.
    "CREATE TABLE IF NOT EXISTS tblCard (id INTEGER PRIMARY KEY, source_exam INTEGER NOT NULL,"
    " question INTEGER NOT NULL, content_hash TEXT NOT NULL, stability REAL NOT NULL, difficulty REAL NOT NULL,"
    " reps INTEGER NOT NULL, lapses INTEGER NOT NULL, last_review TEXT NOT NULL, scheduled_days INTEGER NOT NULL,"
    " due TEXT NOT NULL, UNIQUE (source_exam, question))",
    "CREATE INDEX IF NOT EXISTS idxCardDue ON tblCard (due)",
    // seconds NULL: not measured (the items of a mock exam). objective: the question's when
    // answered, frozen as an attempt item's is.
    "CREATE TABLE IF NOT EXISTS tblReview (id INTEGER PRIMARY KEY, card INTEGER NOT NULL REFERENCES tblCard(id),"
    " reviewed_utc TEXT NOT NULL, grade INTEGER NOT NULL CHECK (grade BETWEEN 1 AND 4), seconds INTEGER,"
    " source TEXT NOT NULL CHECK (source IN ('practice', 'attempt')), attempt INTEGER REFERENCES tblAttempt(id),"
    " objective TEXT)",
    "CREATE INDEX IF NOT EXISTS idxReviewCard ON tblReview (card)",
    // Practice's reviews counted by objective and UTC day, kept with every review written:
    // the weakest objectives read this instead of every review.
    "CREATE TABLE IF NOT EXISTS tblReviewTally (objective TEXT NOT NULL, day TEXT NOT NULL,"
    " asked INTEGER NOT NULL, right INTEGER NOT NULL, PRIMARY KEY (objective, day)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS tblFlag (source_exam INTEGER NOT NULL, question INTEGER NOT NULL,"
    " flagged_utc TEXT NOT NULL, PRIMARY KEY (source_exam, question))",
    "CREATE TABLE IF NOT EXISTS tblPracticeSession (id INTEGER PRIMARY KEY CHECK (id = 1), source TEXT NOT NULL,"
    " setup TEXT NOT NULL, questions TEXT NOT NULL, answers TEXT NOT NULL, position INTEGER NOT NULL,"
    " seconds_used INTEGER NOT NULL, started_utc TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tblPracticeSettings (id INTEGER PRIMARY KEY CHECK (id = 1), exam_date TEXT,"
    " retention REAL NOT NULL CHECK (retention BETWEEN 0.7 AND 0.97))",
};

QString dayText(const QDate &day)
{
    // Both directions use ISO dates, the 'YYYY-MM-DD' text the tables compare as strings.
    return day.toString(Qt::ISODate);
}

QDate dayFromText(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

QVariant nullableDay(const QDate &day)
{
    // An invalid date binds SQL NULL, as exam_date needs when none is set.
    return day.isValid() ? QVariant(dayText(day)) : QVariant(QMetaType::fromType<QString>());
}

// A file from before six answers and blueprint mocks: its tblAttemptItem gains
// source_exam, and its checks that held answers to bits 0 to 3 are widened to 0 to 5.
// SQLite cannot alter a check, so the table is rebuilt from its own statement, with the
// columns it has, in the caller's transaction.
bool updateAttemptItems(QSqlDatabase &db, QString *reason)
{
    // Adds source_exam where it is missing, then widens the checks only if the stored statement
    // still has the narrow range.
    bool hasSourceExam = false;
    if (!hasColumn(db, AttemptItemTable, QStringLiteral("source_exam"), &hasSourceExam, reason))
        return false;
    if (!hasSourceExam
        && !execute(db, QStringLiteral("ALTER TABLE tblAttemptItem ADD COLUMN source_exam INTEGER"), reason))
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The table's own CREATE statement is read back, so the rebuilt table keeps its columns, order
    // and other constraints.
    if (!query.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'tblAttemptItem'")))
        return fail(query, reason);
    if (!nextRow(query, reason))
        return false;
    QString statement = query.value(0).toString();
    query.finish();
    const QLatin1String narrow("BETWEEN 0 AND 15");
    // A table already widened needs nothing beyond the column.
    if (!statement.contains(narrow))
        return true;
    statement.replace(narrow, QLatin1String("BETWEEN 0 AND 63"));
    const QLatin1String name("tblAttemptItem");
    // Only the first occurrence is renamed, which is the table's name in its CREATE statement:
    // CREATE TABLE tblAttemptItem becomes CREATE TABLE tblAttemptItemWide. SELECT * then copies
    // correctly, because both tables have the same columns in the same order, source_exam
    // included.
    statement.replace(statement.indexOf(name), name.size(), QStringLiteral("tblAttemptItemWide"));
    return execute(db, statement, reason)
        && execute(db, QStringLiteral("INSERT INTO tblAttemptItemWide SELECT * FROM tblAttemptItem"), reason)
        && execute(db, QStringLiteral("DROP TABLE tblAttemptItem"), reason)
        && execute(db, QStringLiteral("ALTER TABLE tblAttemptItemWide RENAME TO tblAttemptItem"), reason);
}

// Without a row, `id` stays 0, the function returns true and `card` is left untouched; writeReview
// treats that as a new card. Only an engine error during next() fails.
bool readCard(QSqlDatabase &db, const QuestionRef &ref, qint64 *id, QByteArray *hash, fsrs::Card *card,
              QString *reason)
{
    *id = 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!prepare(query, QStringLiteral("SELECT id, content_hash, stability, difficulty, reps, lapses, last_review,"
                                       " scheduled_days, due FROM tblCard WHERE source_exam = :exam"
                                       " AND question = :question"),
                 reason))
        return false;
    query.bindValue(QStringLiteral(":exam"), ref.exam);
    query.bindValue(QStringLiteral(":question"), ref.id);
    if (!exec(query, reason))
        return false;
    if (!query.next())
        return !query.lastError().isValid() || fail(query, reason);
    *id = query.value(0).toLongLong();
    *hash = query.value(1).toByteArray();
    // The memory pair is read as stability, then difficulty.
    card->memory = {query.value(2).toDouble(), query.value(3).toDouble()};
    card->reps = query.value(4).toInt();
    card->lapses = query.value(5).toInt();
    card->lastReview = dayFromText(query.value(6).toString());
    card->scheduledDays = query.value(7).toInt();
    card->due = dayFromText(query.value(8).toString());
    return true;
}

// Binds only the scheduling fields; the caller binds :id, or :exam and :question, and :hash
// itself.
void bindCard(QSqlQuery &query, const fsrs::Card &card)
{
    query.bindValue(QStringLiteral(":stability"), card.memory.stability);
    query.bindValue(QStringLiteral(":difficulty"), card.memory.difficulty);
    query.bindValue(QStringLiteral(":reps"), card.reps);
    query.bindValue(QStringLiteral(":lapses"), card.lapses);
    query.bindValue(QStringLiteral(":last"), dayText(card.lastReview));
    query.bindValue(QStringLiteral(":scheduled"), card.scheduledDays);
    query.bindValue(QStringLiteral(":due"), dayText(card.due));
}

bool isAnswered(int chosen)
{
    // No bit set means nothing was chosen; 0 is the value of an unanswered item.
    return chosen != 0;
}

} // namespace

namespace {

// Whether the file has every table and index of practice and the history's items take six
// answers: one statement, where creating them all would be a dozen, on every answer.
bool practiceTablesAreThere(QSqlDatabase &db, bool *there, QString *reason)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The first column counts how many of the twelve names are present; the sum is 1 only if
    // tblAttemptItem already has source_exam and no narrow check. For example, a file with all
    // twelve names but a narrow check gives 12 and 0, so the full path runs.
    if (!query.exec(QStringLiteral("SELECT count(*), sum(name = 'tblAttemptItem' AND sql LIKE '%source_exam%'"
                                   " AND sql NOT LIKE '%BETWEEN 0 AND 15%') FROM sqlite_master"
                                   " WHERE name IN ('tblSession', 'tblSessionOrder', 'tblAttempt', 'tblAttemptItem',"
                                   " 'tblCard', 'idxCardDue', 'tblReview', 'idxReviewCard', 'tblReviewTally',"
                                   " 'tblFlag', 'tblPracticeSession', 'tblPracticeSettings')"))
        || !nextRow(query, reason))
        return fail(query, reason);
    *there = query.value(0).toInt() == 12 && query.value(1).toInt() == 1;
    return true;
}

} // namespace

bool createPracticeTables(QSqlDatabase &db, QString *reason)
{
    bool there = false;
    if (!practiceTablesAreThere(db, &there, reason))
        return false;
    if (there)
        return true;
    if (!createProgressTables(db, reason))
        return false;
    // Checked before the creates. A tally table created now is filled from the existing reviews,
    // while one that was already there is kept as it stands.
    bool hadTally = false;
    if (!hasTable(db, ReviewTallyTable, &hadTally, reason))
        return false;
    for (const char *statement : createStatements) {
        if (!execute(db, QString::fromLatin1(statement), reason))
            return false;
    }
    // updateAttemptItems runs after the creates, so tblAttemptItem gets source_exam and its wider
    // check in the same pass.
    return updateAttemptItems(db, reason) && (hadTally || rebuildReviewTally(db, reason));
}

bool rebuildReviewTally(QSqlDatabase &db, QString *reason)
{
    // Rebuilds from scratch. Each practice review with an objective counts under the first ten
    // characters of reviewed_utc, its UTC day, and counts as right when its grade is above 1.
    return execute(db, QStringLiteral("DELETE FROM tblReviewTally"), reason)
        && execute(db, QStringLiteral("INSERT INTO tblReviewTally (objective, day, asked, right)"
                                      " SELECT objective, substr(reviewed_utc, 1, 10), count(*), sum(grade > 1)"
                                      " FROM tblReview WHERE source = 'practice' AND objective IS NOT NULL"
                                      " GROUP BY 1, 2"),
                   reason);
}

// --- Settings ------------------------------------------------------------------------

bool readPracticeSettings(QSqlDatabase &db, PracticeSettings *settings, QString *reason)
{
    *settings = {};
    // With no row, the settings stay at their defaults, since they were reset above.
    return selectRows(db, PracticeSettingsTable,
                      QStringLiteral("SELECT exam_date, retention FROM tblPracticeSettings WHERE id = 1"), reason,
                      [settings](const QSqlQuery &query) {
                          settings->examDate = dayFromText(query.value(0).toString());
                          settings->retention = query.value(1).toDouble();
                      });
}

DatabaseError readPracticeSettings(const Location &where, PracticeSettings *settings)
{
    *settings = {};
    // The output is reset before the step, so an error returns the defaults.
    return runStep(QStringLiteral("practice settings"), where, [settings](QSqlDatabase &db, QString *reason) {
        return readPracticeSettings(db, settings, reason);
    });
}

namespace {

DatabaseError writeSettings(const Location &where, const PracticeSettings &settings)
{
    // INSERT OR REPLACE on id 1 overwrites the whole row, so every caller passes both fields.
    return runStep(QStringLiteral("practice settings"), where, [&settings](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason, [&] {
            QSqlQuery query(db);
            if (!createPracticeTables(db, reason)
                || !prepare(query, QStringLiteral("INSERT OR REPLACE INTO tblPracticeSettings (id, exam_date, retention)"
                                                  " VALUES (1, :exam_date, :retention)"),
                            reason))
                return false;
            query.bindValue(QStringLiteral(":exam_date"), nullableDay(settings.examDate));
            query.bindValue(QStringLiteral(":retention"), settings.retention);
            return exec(query, reason);
        });
    });
}

} // namespace

DatabaseError writeExamDate(const Location &where, const QDate &examDate)
{
    PracticeSettings settings;
    // The current settings are read first so that the retention survives the rewrite.
    const DatabaseError error = readPracticeSettings(where, &settings);
    if (error.isError())
        return error;
    settings.examDate = examDate;
    return writeSettings(where, settings);
}

DatabaseError writeRetention(const Location &where, double retention)
{
    PracticeSettings settings;
    // The current settings are read first so that the exam date survives the rewrite.
    const DatabaseError error = readPracticeSettings(where, &settings);
    if (error.isError())
        return error;
    // Keeps the value inside the scheduler's range; the table's check also rejects anything
    // outside 0.7 to 0.97.
    settings.retention = std::clamp(retention, fsrs::MinRetention, fsrs::MaxRetention);
    return writeSettings(where, settings);
}

// --- Reviews ---------------------------------------------------------------------------

bool writeReview(QSqlDatabase &db, const ReviewInput &review, const QString &source, qint64 attempt,
                 fsrs::Card *after, QString *reason)
{
    // Runs inside the caller's transaction. The steps are: read the settings and the card,
    // schedule, write the card, append the review, then update the tally.
    PracticeSettings settings;
    qint64 id = 0;
    QByteArray hash;
    fsrs::Card card;
    if (!readPracticeSettings(db, &settings, reason) || !readCard(db, review.ref, &id, &hash, &card, reason))
        return false;
    // A question changed since the card was made is another question: it starts afresh.
    if (id != 0 && hash != review.contentHash)
        card = {};
    // The scheduler uses the stored retention and sees the exam date, and the review counts on its
    // UTC day.
    const fsrs::Scheduler scheduler(settings.retention);
    const fsrs::Card next = scheduler.review(card, review.answeredUtc.toUTC().date(), review.grade, settings.examDate);

    QSqlQuery query(db);
    // A card found by readCard is updated in place; otherwise a new card is inserted under its
    // exam and question.
    if (id != 0) {
        if (!prepare(query, QStringLiteral("UPDATE tblCard SET content_hash = :hash, stability = :stability,"
                                           " difficulty = :difficulty, reps = :reps, lapses = :lapses,"
                                           " last_review = :last, scheduled_days = :scheduled, due = :due"
                                           " WHERE id = :id"),
                     reason))
            return false;
        query.bindValue(QStringLiteral(":id"), id);
    } else {
        if (!prepare(query, QStringLiteral("INSERT INTO tblCard (source_exam, question, content_hash, stability,"
                                           " difficulty, reps, lapses, last_review, scheduled_days, due)"
                                           " VALUES (:exam, :question, :hash, :stability, :difficulty, :reps,"
                                           " :lapses, :last, :scheduled, :due)"),
                     reason))
            return false;
        query.bindValue(QStringLiteral(":exam"), review.ref.exam);
        query.bindValue(QStringLiteral(":question"), review.ref.id);
    }
    // The hash is stored as Latin-1 text in the TEXT column and read back with toByteArray in
    // readCard.
    query.bindValue(QStringLiteral(":hash"), QString::fromLatin1(review.contentHash));
    bindCard(query, next);
    if (!exec(query, reason))
        return false;
    // Only a new card needs its ID from the insert; the review below refers to it.
    if (id == 0)
        id = query.lastInsertId().toLongLong();

    QSqlQuery insert(db);
    if (!prepare(insert, QStringLiteral("INSERT INTO tblReview (card, reviewed_utc, grade, seconds, source, attempt,"
                                        " objective) VALUES (:card, :time, :grade, :seconds, :source, :attempt,"
                                        " :objective)"),
                 reason))
        return false;
    insert.bindValue(QStringLiteral(":card"), id);
    insert.bindValue(QStringLiteral(":time"), utcText(review.answeredUtc));
    insert.bindValue(QStringLiteral(":grade"), int(review.grade));
    // A negative seconds value stores NULL, meaning not measured.
    insert.bindValue(QStringLiteral(":seconds"),
                     review.seconds >= 0 ? QVariant(review.seconds) : QVariant(QMetaType::fromType<int>()));
    insert.bindValue(QStringLiteral(":source"), source);
    // Attempt 0 stores NULL, so a practice review refers to no attempt.
    insert.bindValue(QStringLiteral(":attempt"), attempt != 0 ? QVariant(attempt) : QVariant(QMetaType::fromType<qint64>()));
    insert.bindValue(QStringLiteral(":objective"),
                     review.objective.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(review.objective));
    if (!exec(insert, reason))
        return false;
    // Matches rebuildReviewTally's filter, practice reviews with an objective only, so the running
    // tally and a rebuild agree.
    if (source == ReviewFromPractice && !review.objective.isEmpty()) {
        QSqlQuery tally(db);
        if (!prepare(tally, QStringLiteral("INSERT INTO tblReviewTally (objective, day, asked, right)"
                                           " VALUES (:objective, :day, 1, :right) ON CONFLICT (objective, day)"
                                           " DO UPDATE SET asked = asked + 1, right = right + excluded.right"),
                     reason))
            return false;
        tally.bindValue(QStringLiteral(":objective"), review.objective);
        tally.bindValue(QStringLiteral(":day"), dayText(review.answeredUtc.toUTC().date()));
        // Any grade other than Again counts as right.
        tally.bindValue(QStringLiteral(":right"), review.grade != fsrs::Grade::Again ? 1 : 0);
        if (!exec(tally, reason))
            return false;
    }
    if (after)
        *after = next;
    return true;
}

bool writeAttemptReviews(QSqlDatabase &db, qint64 attempt, int exam, const QDateTime &endedUtc, QString *reason)
{
    // Creates the card tables first, since an attempt may be the file's first source of reviews.
    if (!createPracticeTables(db, reason))
        return false;
    struct Item
    {
        qint64 question;
        int chosen;
        int correct;
        QString objective;
    };
    QList<Item> items;
    QList<QuestionRef> refs;
    // Items come in seq order. Unanswered items (chosen 0) are left out, so they make no review
    // even though they count wrong in the score.
    if (!selectRows(db, AttemptItemTable,
                    QStringLiteral("SELECT question, chosen, correct, objective FROM tblAttemptItem"
                                   " WHERE attempt = :attempt ORDER BY seq"),
                    QStringLiteral(":attempt"), attempt, reason, [&](const QSqlQuery &query) {
                        const Item item{query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toInt(),
                                        query.value(3).toString()};
                        if (isAnswered(item.chosen)) {
                            items.append(item);
                            refs.append({exam, item.question});
                        }
                    }))
        return false;
    QList<PracticeQuestion> questions;
    // The current questions give the content hashes that tie each card to a question's text.
    if (!readQuestions(db, refs, &questions, reason))
        return false;
    QHash<QuestionRef, QByteArray> hashes;
    for (const PracticeQuestion &question : std::as_const(questions))
        hashes.insert(question.ref, question.contentHash());
    for (const Item &item : std::as_const(items)) {
        const QuestionRef ref{exam, item.question};
        // A question the key table cannot give whole (no key) has no card.
        if (!hashes.contains(ref))
            continue;
        ReviewInput review;
        review.ref = ref;
        review.contentHash = hashes.value(ref);
        review.objective = item.objective;
        review.answeredUtc = endedUtc;
        // Only an exact match of the bits is Good. For example, chosen 5 (answers 1 and 3) against
        // a key of 1 gives Again.
        review.grade = item.chosen == item.correct ? fsrs::Grade::Good : fsrs::Grade::Again;
        // The reviews are marked as from an attempt and carry its ID, so writeReview adds nothing
        // to the practice tally.
        if (!writeReview(db, review, ReviewFromAttempt, attempt, nullptr, reason))
            return false;
    }
    return true;
}

// --- Due and weakest ---------------------------------------------------------------------

DatabaseError countDue(const Location &where, const QDate &today, const QDate &examDate, DueCounts *counts)
{
    *counts = {};
    return runStep(QStringLiteral("due"), where, [&](QSqlDatabase &db, QString *reason) {
        bool has = false;
        // A file without cards reports the reset counts, zero and no next day.
        if (!hasTable(db, CardTable, &has, reason))
            return false;
        if (!has)
            return true;
        // Three ranges of the due index.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // Without a row, min() gives NULL, which makes nextDue an invalid date when nothing is due
        // after today.
        if (!prepare(query, QStringLiteral("SELECT (SELECT count(*) FROM tblCard WHERE due <= :today),"
                                           " (SELECT min(due) FROM tblCard WHERE due > :after),"
                                           " (SELECT count(*) FROM tblCard WHERE due < :exam)"),
                     reason))
            return false;
        query.bindValue(QStringLiteral(":today"), dayText(today));
        query.bindValue(QStringLiteral(":after"), dayText(today));
        // Without an exam date nothing is before it.
        query.bindValue(QStringLiteral(":exam"), examDate.isValid() ? dayText(examDate) : QString());
        if (!exec(query, reason) || !nextRow(query, reason))
            return false;
        counts->dueToday = query.value(0).toInt();
        counts->nextDue = dayFromText(query.value(1).toString());
        counts->dueBeforeExam = query.value(2).toInt();
        return true;
    });
}

DatabaseError readDue(const Location &where, const QDate &today, int limit, QList<QuestionRef> *refs)
{
    refs->clear();
    return runStep(QStringLiteral("due"), where, [&](QSqlDatabase &db, QString *reason) {
        // A negative limit becomes LIMIT -1, which SQLite takes as no limit. Cards come most
        // overdue first, with ties broken by card ID.
        return selectRows(db, CardTable,
                          QStringLiteral("SELECT source_exam, question FROM tblCard WHERE due <= :today"
                                         " ORDER BY due, id LIMIT %1")
                              .arg(limit < 0 ? -1 : limit),
                          QStringLiteral(":today"), dayText(today), reason, [refs](const QSqlQuery &query) {
                              refs->append({query.value(0).toInt(), query.value(1).toLongLong()});
                          });
    });
}

// Refs without a card are simply absent from `due`. A file without cards leaves it empty.
DatabaseError readDueDates(const Location &where, const QList<QuestionRef> &refs, QHash<QuestionRef, QDate> *due)
{
    due->clear();
    return runStep(QStringLiteral("due"), where, [&](QSqlDatabase &db, QString *reason) {
        bool has = false;
        if (!hasTable(db, CardTable, &has, reason))
            return false;
        if (!has)
            return true;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!prepare(query, QStringLiteral("SELECT due FROM tblCard WHERE source_exam = :exam AND question = :question"),
                     reason))
            return false;
        // One prepared query is rebound for each ref; finish() frees its result before the next
        // ref runs.
        for (const QuestionRef &ref : refs) {
            query.bindValue(QStringLiteral(":exam"), ref.exam);
            query.bindValue(QStringLiteral(":question"), ref.id);
            if (!exec(query, reason))
                return false;
            if (query.next())
                due->insert(ref, dayFromText(query.value(0).toString()));
            else if (query.lastError().isValid())
                return fail(query, reason);
            query.finish();
        }
        return true;
    });
}

namespace {

// Answers of the last RecentDays days count in full; older ones count a quarter each. The
// share then follows what the candidate knows now, yet an objective answered well long ago
// and not since keeps some of that record instead of counting as never asked.
constexpr int RecentDays = 60;
constexpr double OlderWeight = 0.25;

// Counts summed over every source of one objective; the recent ones are a subset of the totals.
struct Tally
{
    int asked = 0;
    int right = 0;
    int recentAsked = 0;
    int recentRight = 0;
};

// Adds into the entries already present, so an objective found in both attempt items and tallies
// gets one summed Tally. Columns 1 to 4 must be asked, right, recent asked and recent right.
bool addTallies(QSqlDatabase &db, const QString &table, const QString &sql, const QString &cutoff,
                QHash<QString, Tally> *tallies, QString *reason)
{
    return selectRows(db, table, sql, QStringLiteral(":cutoff"), cutoff, reason, [tallies](const QSqlQuery &query) {
        Tally &tally = (*tallies)[query.value(0).toString()];
        tally.asked += query.value(1).toInt();
        tally.right += query.value(2).toInt();
        tally.recentAsked += query.value(3).toInt();
        tally.recentRight += query.value(4).toInt();
    });
}

} // namespace

DatabaseError readObjectiveStandings(const Location &where, const QDateTime &nowUtc,
                                     QList<ObjectiveStanding> *standings)
{
    standings->clear();
    return runStep(QStringLiteral("objectives"), where, [&](QSqlDatabase &db, QString *reason) {
        // The cut-off is RecentDays before now, as UTC text; attempt items are recent by their
        // attempt's end time.
        const QString cutoff = utcText(nowUtc.toUTC().addDays(-RecentDays));
        QHash<QString, Tally> tallies;
        bool hasAttempts = false;
        if (!hasTable(db, AttemptTable, &hasAttempts, reason))
            return false;
        // Every item of every attempt (an unanswered one counts wrong, as the score does),
        // and practice's own reviews; a mock exam's reviews are its items already.
        if (hasAttempts
            && !addTallies(db, AttemptItemTable,
                           QStringLiteral("SELECT i.objective, count(*), sum(i.chosen = i.correct),"
                                          " sum(a.ended_utc >= :cutoff),"
                                          " sum(a.ended_utc >= :cutoff AND i.chosen = i.correct)"
                                          " FROM tblAttemptItem i INNER JOIN tblAttempt a ON a.id = i.attempt"
                                          " WHERE coalesce(i.objective, '') <> '' GROUP BY i.objective"),
                           cutoff, &tallies, reason))
            return false;
        // Practice's reviews by day: the cut-off's day counts as recent whole.
        if (!addTallies(db, ReviewTallyTable,
                        QStringLiteral("SELECT objective, sum(asked), sum(right), sum(CASE WHEN day >= :cutoff"
                                       " THEN asked ELSE 0 END), sum(CASE WHEN day >= :cutoff THEN right ELSE 0 END)"
                                       " FROM tblReviewTally GROUP BY objective"),
                        cutoff.left(10), &tallies, reason))
            return false;
        for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
            const Tally &t = it.value();
            // Older answers count a quarter. For example, 10 asked (4 recent) and 7 right (3
            // recent) give 4 + 0.25 × 6 = 5.5 asked and 3 + 0.25 × 4 = 4 right, a share of about
            // 0.73.
            const double asked = t.recentAsked + OlderWeight * (t.asked - t.recentAsked);
            const double right = t.recentRight + OlderWeight * (t.right - t.recentRight);
            // The unweighted totals are kept alongside the weighted share; an objective with
            // nothing asked gets share 0.
            standings->append({it.key(), t.asked, t.right, asked > 0 ? right / asked : 0.0});
        }
        // Weakest first: the lowest share, then the objective asked more often, then
        // objectiveKeyLess so that the order is stable.
        std::sort(standings->begin(), standings->end(), [](const ObjectiveStanding &a, const ObjectiveStanding &b) {
            if (a.weightedShare != b.weightedShare)
                return a.weightedShare < b.weightedShare;
            if (a.asked != b.asked)
                return a.asked > b.asked;
            return objectiveKeyLess(a.objective, b.objective);
        });
        return true;
    });
}

// --- Flags -------------------------------------------------------------------------------

DatabaseError readFlags(const Location &where, QList<QuestionRef> *refs)
{
    refs->clear();
    return runStep(QStringLiteral("flags"), where, [refs](QSqlDatabase &db, QString *reason) {
        // Flags come oldest first; the same time is ordered by exam and question.
        return selectRows(db, FlagTable,
                          QStringLiteral("SELECT source_exam, question FROM tblFlag"
                                         " ORDER BY flagged_utc, source_exam, question"),
                          reason, [refs](const QSqlQuery &query) {
                              refs->append({query.value(0).toInt(), query.value(1).toLongLong()});
                          });
    });
}

DatabaseError writeFlag(const Location &where, const QuestionRef &ref, bool flagged, const QDateTime &nowUtc)
{
    return runStep(QStringLiteral("flags"), where, [&](QSqlDatabase &db, QString *reason) {
        return inTransaction(db, reason, [&] {
            QSqlQuery query(db);
            // A question flagged again keeps the time it was first flagged.
            if (!createPracticeTables(db, reason)
                || !prepare(query, flagged ? QStringLiteral("INSERT OR IGNORE INTO tblFlag (source_exam, question,"
                                                            " flagged_utc) VALUES (:exam, :question, :time)")
                                           : QStringLiteral("DELETE FROM tblFlag WHERE source_exam = :exam"
                                                            " AND question = :question"),
                            reason))
                return false;
            query.bindValue(QStringLiteral(":exam"), ref.exam);
            query.bindValue(QStringLiteral(":question"), ref.id);
            // Only the insert has a :time parameter; the delete binds just exam and question.
            if (flagged)
                query.bindValue(QStringLiteral(":time"), utcText(nowUtc));
            return exec(query, reason);
        });
    });
}

// --- Carry-over --------------------------------------------------------------------------

bool carryOverPractice(QSqlDatabase &db, int *cards, QString *reason)
{
    *cards = 0;
    // Expects the old file attached as "old" and runs inside carryOverAttempts's transaction. Each
    // old table is probed, because an older file may lack any of them.
    if (!createPracticeTables(db, reason))
        return false;
    const QString old = QStringLiteral("old");
    bool hasCards = false;
    bool hasReviews = false;
    bool hasFlags = false;
    bool hasSettings = false;
    bool hasAttempts = false;
    if (!hasTable(db, CardTable, &hasCards, reason, old) || !hasTable(db, ReviewTable, &hasReviews, reason, old)
        || !hasTable(db, FlagTable, &hasFlags, reason, old)
        || !hasTable(db, PracticeSettingsTable, &hasSettings, reason, old)
        || !hasTable(db, AttemptTable, &hasAttempts, reason, old))
        return false;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // OR IGNORE lets main's own settings row, where it has one, win over the old one.
    if (hasSettings
        && !execute(db, QStringLiteral("INSERT OR IGNORE INTO main.tblPracticeSettings (id, exam_date, retention)"
                                       " SELECT id, exam_date, retention FROM old.tblPracticeSettings"),
                    reason))
        return false;

    // The old file's cards and flags, then the new file's questions they name: a card goes
    // over only where its question has the same content, a flag where its question is there.
    struct OldCard
    {
        qint64 id;
        QuestionRef ref;
        QByteArray hash;
    };
    QList<OldCard> oldCards;
    QList<QuestionRef> refs;
    if (hasCards) {
        // Ordered by old ID, so new card IDs follow the old cards' order.
        if (!query.exec(QStringLiteral("SELECT id, source_exam, question, content_hash FROM old.tblCard ORDER BY id")))
            return fail(query, reason);
        while (query.next()) {
            oldCards.append({query.value(0).toLongLong(), {query.value(1).toInt(), query.value(2).toLongLong()},
                             query.value(3).toByteArray()});
            refs.append(oldCards.last().ref);
        }
        if (query.lastError().isValid())
            return fail(query, reason);
        query.finish();
    }
    QList<QuestionRef> flags;
    if (hasFlags) {
        if (!query.exec(QStringLiteral("SELECT source_exam, question FROM old.tblFlag")))
            return fail(query, reason);
        while (query.next()) {
            flags.append({query.value(0).toInt(), query.value(1).toLongLong()});
            refs.append(flags.last());
        }
        if (query.lastError().isValid())
            return fail(query, reason);
        query.finish();
    }
    QList<PracticeQuestion> questions;
    // The refs are looked up among main's questions, the new bank; a ref the new bank cannot give
    // gets no hash.
    if (!readQuestions(db, refs, &questions, reason))
        return false;
    QHash<QuestionRef, QByteArray> hashes;
    for (const PracticeQuestion &question : std::as_const(questions))
        hashes.insert(question.ref, question.contentHash());

    if (hasFlags) {
        QSqlQuery flag(db);
        if (!prepare(flag, QStringLiteral("INSERT OR IGNORE INTO main.tblFlag (source_exam, question, flagged_utc)"
                                          " SELECT source_exam, question, flagged_utc FROM old.tblFlag"
                                          " WHERE source_exam = :exam AND question = :question"),
                     reason))
            return false;
        for (const QuestionRef &ref : std::as_const(flags)) {
            // A flag goes over only where the new bank still has its question.
            if (!hashes.contains(ref))
                continue;
            flag.bindValue(QStringLiteral(":exam"), ref.exam);
            flag.bindValue(QStringLiteral(":question"), ref.id);
            if (!exec(flag, reason))
                return false;
        }
    }
    // Without old cards there are no reviews to map, so the temporary tables are never made.
    if (oldCards.isEmpty())
        return true;

    // Old card ID to new, and old attempt ID to new (carryOverAttempts matched attempts by
    // exam, start and candidate), for the reviews.
    if (!execute(db, QStringLiteral("CREATE TEMP TABLE carriedCard (old_id INTEGER PRIMARY KEY, new_id INTEGER)"),
                 reason)
        || !execute(db, QStringLiteral("CREATE TEMP TABLE carriedAttempt (old_id INTEGER PRIMARY KEY, new_id INTEGER)"),
                    reason))
        return false;
    // Errors from the drops are ignored so that they do not replace the result or the reason of
    // the carry-over.
    auto dropTemporary = [&db] {
        QString ignored;
        execute(db, QStringLiteral("DROP TABLE IF EXISTS temp.carriedCard"), &ignored);
        execute(db, QStringLiteral("DROP TABLE IF EXISTS temp.carriedAttempt"), &ignored);
    };
    // Runs in a lambda so that every return path leads to dropTemporary below.
    const bool done = [&] {
        QSqlQuery card(db);
        QSqlQuery mapped(db);
        if (!prepare(card, QStringLiteral("INSERT OR IGNORE INTO main.tblCard (source_exam, question, content_hash,"
                                          " stability, difficulty, reps, lapses, last_review, scheduled_days, due)"
                                          " SELECT source_exam, question, content_hash, stability, difficulty, reps,"
                                          " lapses, last_review, scheduled_days, due FROM old.tblCard WHERE id = :id"),
                     reason)
            || !prepare(mapped, QStringLiteral("INSERT INTO temp.carriedCard (old_id, new_id) VALUES (:old, :new)"),
                        reason))
            return false;
        for (const OldCard &old : std::as_const(oldCards)) {
            const auto hash = hashes.constFind(old.ref);
            // Skipped where the new bank lacks the question or its content hash differs from the
            // card's.
            if (hash == hashes.cend() || *hash != old.hash)
                continue;
            card.bindValue(QStringLiteral(":id"), old.id);
            if (!exec(card, reason))
                return false;
            // A card the new file has already keeps its own reviews.
            if (card.numRowsAffected() != 1)
                continue;
            mapped.bindValue(QStringLiteral(":old"), old.id);
            mapped.bindValue(QStringLiteral(":new"), card.lastInsertId());
            if (!exec(mapped, reason))
                return false;
            ++*cards;
        }
        // Maps each old attempt to main's attempt with the same exam, start and candidate, taking
        // the highest ID where several match.
        if (hasAttempts
            && !execute(db, QStringLiteral("INSERT INTO temp.carriedAttempt (old_id, new_id) SELECT o.id, max(m.id)"
                                           " FROM old.tblAttempt o INNER JOIN main.tblAttempt m ON m.exam = o.exam"
                                           " AND m.started_utc = o.started_utc AND m.candidate = o.candidate"
                                           " GROUP BY o.id"),
                        reason))
            return false;
        // Only reviews of carried cards come over. An attempt that did not map leaves the review's
        // attempt NULL through the LEFT JOIN, and ORDER BY r.id keeps the old order. The tally is
        // then rebuilt from every review.
        return !hasReviews
            || (execute(db, QStringLiteral("INSERT INTO main.tblReview (card, reviewed_utc, grade, seconds, source,"
                                           " attempt, objective) SELECT c.new_id, r.reviewed_utc, r.grade, r.seconds,"
                                           " r.source, a.new_id, r.objective FROM old.tblReview r"
                                           " INNER JOIN temp.carriedCard c ON c.old_id = r.card"
                                           " LEFT JOIN temp.carriedAttempt a ON a.old_id = r.attempt ORDER BY r.id"),
                        reason)
                && rebuildReviewTally(db, reason));
    }();
    dropTemporary();
    return done;
}

} // namespace store

} // namespace vextor
