/*
 * Builds every SQL text the store runs. fill() swaps brace placeholders for the names from the
 * table constants and for the response and key tables of an exam. The public functions wrap fixed
 * statements around it. Values that vary per call stay named parameters for the caller to bind.
 * Only table names, schema names, a choice number and column lists are spliced in with arg().
 */
#include "statements.h"

#include "state.h"

#include <utility>

namespace vextor {

namespace store {

namespace sql {
namespace {

// The texts name tables by their constants in tables.h: {Random} stands for RandomTable,
// {Session} for SessionTable, and so on. {R} and {K} stand for the response and the key
// table of `exam`; a text with either gives an empty string for a number that is no exam.
QString fill(const char *statement, int exam = 0)
{
    QString text = QString::fromLatin1(statement);
    // Exam tables are filled first and only when the text asks for them, so statements without {R}
    // or {K} ignore `exam` and its default 0.
    if (text.contains(QLatin1String("{R}")) || text.contains(QLatin1String("{K}"))) {
        // An exam number that isExam rejects, such as the default 0, yields an empty text rather
        // than one with unfilled placeholders.
        if (!isExam(exam))
            return {};
        // For exam 2, every {R} becomes exam2 and every {K} becomes exam22.
        text.replace(QLatin1String("{R}"), responseTable(exam)).replace(QLatin1String("{K}"), keyTable(exam));
    }
    // Built on the first call and holding references to the name constants. The closing brace
    // keeps {Session} from matching inside {SessionOrder}, so the order of the entries does not
    // matter.
    static const std::pair<QLatin1String, const QString &> names[] = {
        {QLatin1String("{Random}"), RandomTable},
        {QLatin1String("{ShowAnswer}"), ShowAnswerTable},
        {QLatin1String("{TestInformation}"), TestInformationTable},
        {QLatin1String("{Blueprint}"), BlueprintTable},
        {QLatin1String("{Objective}"), ObjectiveTable},
        {QLatin1String("{Practice}"), PracticeTable},
        {QLatin1String("{SessionOrder}"), SessionOrderTable},
        {QLatin1String("{Session}"), SessionTable},
        {QLatin1String("{AttemptItem}"), AttemptItemTable},
        {QLatin1String("{Attempt}"), AttemptTable},
    };
    // Every occurrence of each placeholder is replaced; a name such as my table becomes "my
    // table", so the parser reads it as one identifier.
    for (const auto &[placeholder, table] : names) {
        // A name with a blank is quoted.
        text.replace(placeholder, table.contains(QLatin1Char(' ')) ? QLatin1Char('"') + table + QLatin1Char('"') : table);
    }
    return text;
}

// A question counts as wrong when any of its four choices differs from the key.
#define VEXTOR_WRONG_CONDITION                                            \
    " WHERE {R}.correctanswer1 <> {K}.correctanswer1"                     \
    " OR {R}.correctanswer2 <> {K}.correctanswer2"                        \
    " OR {R}.correctanswer3 <> {K}.correctanswer3"                        \
    " OR {R}.correctanswer4 <> {K}.correctanswer4"

// The columns of an attempt after its id, in the order attemptInsert() binds them.
#define VEXTOR_ATTEMPT_COLUMNS \
    "exam, edition, candidate, started_utc, ended_utc, ended_by, seconds_used, questions, wrong, score, passed"

} // namespace

// ----- The exams

QString drawClear() { return fill("DELETE FROM {Random};"); }

QString drawInsert() { return fill("INSERT INTO {Random} (sl_no, ID) VALUES (:sl_no, :id);"); }
QString drawOrderIds() { return fill("SELECT ID FROM {Random} ORDER BY sl_no;"); }

QString showAnswerClear() { return fill("DELETE FROM {ShowAnswer};"); }

QString showAnswerInsert() { return fill("INSERT INTO {ShowAnswer} (id) VALUES (:id);"); }

QString reset(int exam)
{
    // No WHERE clause: every row of the response table gets all four choices set to 0.
    return fill("UPDATE {R} SET correctanswer1 = 0, correctanswer2 = 0,"
                " correctanswer3 = 0, correctanswer4 = 0;",
                exam);
}

QString examLoad(int exam)
{
    // The inner join keeps only response rows whose ID was drawn, and sorting by sl_no restores
    // draw order; random_id carries the drawn ID beside the response table's own columns.
    return fill("SELECT {Random}.ID AS random_id, {R}.* FROM {R}"
                " INNER JOIN {Random} ON {Random}.ID = {R}.ID"
                " ORDER BY {Random}.sl_no;",
                exam);
}

QString showAnswer(int exam)
{
    // Yields the key rows whose ID equals the one stored in ShowAnswer; an empty ShowAnswer gives
    // no row.
    return fill("SELECT {K}.* FROM {K} INNER JOIN {ShowAnswer} ON {K}.ID = {ShowAnswer}.id;", exam);
}

QString score(int exam)
{
    // Only questions present in both tables are compared. A response of 1,0,0,0 against a key of
    // 1,1,0,0 differs in choice 2 and is listed. A NULL choice makes its comparison NULL, so that
    // choice alone never marks a question wrong.
    return fill("SELECT {R}.ID, {R}.correctanswer1, {R}.correctanswer2, {R}.correctanswer3,"
                " {R}.correctanswer4, {R}.question, {R}.answer1, {R}.answer2, {R}.answer3,"
                " {R}.answer4, {R}.explanation"
                " FROM {R} INNER JOIN {K} ON {R}.ID = {K}.ID" VEXTOR_WRONG_CONDITION ";",
                exam);
}

QString wrongAnswer(int exam)
{
    // Both tables have correctanswer1..4, so each side is aliased; the question texts and the
    // diagram come from the key table.
    return fill("SELECT {R}.ID AS ID,"
                " {K}.correctanswer1 AS key_correctanswer1, {K}.correctanswer2 AS key_correctanswer2,"
                " {K}.correctanswer3 AS key_correctanswer3, {K}.correctanswer4 AS key_correctanswer4,"
                " {K}.question, {K}.answer1, {K}.answer2, {K}.answer3, {K}.answer4,"
                " {K}.explanation, {K}.diagram1,"
                " {R}.correctanswer1 AS your_correctanswer1, {R}.correctanswer2 AS your_correctanswer2,"
                " {R}.correctanswer3 AS your_correctanswer3, {R}.correctanswer4 AS your_correctanswer4"
                " FROM {R} INNER JOIN {K} ON {R}.ID = {K}.ID" VEXTOR_WRONG_CONDITION
                " ORDER BY {R}.ID;",
                exam);
}

QString review(int exam) { return fill("SELECT * FROM {K} ORDER BY ID;", exam); }

QString responseIds(int exam) { return fill("SELECT ID FROM {R} ORDER BY ID;", exam); }

QString tick(int exam, int choice)
{
    // The choice number is spliced into the column name rather than bound, so only 1 to 4 pass;
    // choice 3 names correctanswer3.
    if (choice < 1 || choice > 4 || responseTable(exam).isEmpty())
        return {};
    // fill leaves %1 alone, so arg() fills it afterwards; :value and :id stay for binding.
    return fill("UPDATE {R} SET correctanswer%1 = :value WHERE ID = :id;", exam).arg(choice);
}

QString tickedIds(int exam)
{
    return fill("SELECT ID FROM {R} WHERE correctanswer1 <> 0 OR correctanswer2 <> 0"
                " OR correctanswer3 <> 0 OR correctanswer4 <> 0;",
                exam);
}

QString testInformation() { return fill("SELECT * FROM {TestInformation} ORDER BY rowid;"); }

// ----- Written by the bank builder

QString insertQuestion(const QString &table)
{
    bool known = false;
    // The name is spliced in with arg(), so it must equal a response or key table of exams 1 to
    // ExamCount exactly, case included.
    for (int exam = 1; exam <= ExamCount; ++exam)
        known = known || table == responseTable(exam) || table == keyTable(exam);
    if (!known)
        return {};
    return QStringLiteral("INSERT INTO %1 (ID, question, answer1, answer2, answer3, answer4,"
                          " correctanswer1, correctanswer2, correctanswer3, correctanswer4, explanation, diagram1)"
                          " VALUES (:id, :question, :answer1, :answer2, :answer3, :answer4,"
                          " :correctanswer1, :correctanswer2, :correctanswer3, :correctanswer4, :explanation, :diagram1);")
        .arg(table);
}

QString insertTestInformation()
{
    return fill("INSERT INTO {TestInformation} (test_name, author_name, copyright_date,"
                " test_description, test_disclaimer, number_of_questions)"
                " VALUES (:test_name, :author_name, :copyright_date,"
                " :test_description, :test_disclaimer, :number_of_questions);");
}

QString insertBlueprint()
{
    return fill("INSERT INTO {Blueprint} (objective, domain, title, weight, domain_title)"
                " VALUES (:objective, :domain, :title, :weight, :domain_title);");
}

QString insertObjective()
{
    return fill("INSERT INTO {Objective} (exam, ID, objective, difficulty) VALUES (:exam, :id, :objective, :difficulty);");
}

QString insertPractice()
{
    return fill("INSERT INTO {Practice} (ID, question, answer1, answer2, answer3, answer4, answer5, answer6,"
                " correctanswer1, correctanswer2, correctanswer3, correctanswer4, correctanswer5,"
                " correctanswer6, explanation, diagram1)"
                " VALUES (:id, :question, :answer1, :answer2, :answer3, :answer4, :answer5, :answer6,"
                " :correctanswer1, :correctanswer2, :correctanswer3, :correctanswer4, :correctanswer5,"
                " :correctanswer6, :explanation, :diagram1);");
}

// ----- Reading a file that may lack a table, and the tables the program adds

QString probe() { return QStringLiteral("SELECT count(*) FROM sqlite_master;"); }

QStringList createProgressTables()
{
    // IF NOT EXISTS lets the list run again on a file that already has these tables. exam as
    // primary key allows one session per exam, and the CHECK clauses hold scored and passed to 0
    // or 1 and ended_by to end or time.
    return {
        fill("CREATE TABLE IF NOT EXISTS {Session} (exam INTEGER PRIMARY KEY, candidate TEXT NOT NULL,"
             " started_utc TEXT NOT NULL, seconds_used INTEGER NOT NULL, question INTEGER NOT NULL,"
             " question_order TEXT NOT NULL, scored INTEGER NOT NULL CHECK (scored IN (0, 1)));"),
        // The order of a session's questions, in a row of its own: every tick rewrites the
        // session's row, and with a bank of 100,000 questions the order is 600 kB of text.
        // The session's question_order is written empty; a file from before this table keeps
        // its order there, and the order is read from there when it is not empty.
        fill("CREATE TABLE IF NOT EXISTS {SessionOrder} (exam INTEGER PRIMARY KEY, question_order TEXT NOT NULL);"),
        fill("CREATE TABLE IF NOT EXISTS {Attempt} (id INTEGER PRIMARY KEY, exam INTEGER NOT NULL,"
             " edition TEXT NOT NULL, candidate TEXT NOT NULL, started_utc TEXT NOT NULL, ended_utc TEXT NOT NULL,"
             " ended_by TEXT NOT NULL CHECK (ended_by IN ('end', 'time')), seconds_used INTEGER NOT NULL,"
             " questions INTEGER NOT NULL, wrong INTEGER NOT NULL, score INTEGER NOT NULL,"
             " passed INTEGER NOT NULL CHECK (passed IN (0, 1)));"),
        // Answers as bits, answer n as bit n - 1, up to six answers. source_exam: the exam table
        // the question comes from where it is not the attempt's own (a blueprint mock's).
        fill("CREATE TABLE IF NOT EXISTS {AttemptItem} (attempt INTEGER NOT NULL REFERENCES {Attempt}(id),"
             " seq INTEGER NOT NULL, question INTEGER NOT NULL, chosen INTEGER NOT NULL CHECK (chosen BETWEEN 0 AND 63),"
             " correct INTEGER NOT NULL CHECK (correct BETWEEN 0 AND 63), objective TEXT, source_exam INTEGER,"
             " PRIMARY KEY (attempt, seq));"),
    };
}

QString hasTable(const QString &schema)
{
    // The schema is spliced in, while the table name is bound and compared through lower(), so
    // case does not matter.
    return QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table'"
                          " AND lower(name) = lower(:name);")
        .arg(schema);
}

QString tableInfo(const QString &schema, const QString &table)
{
    return QStringLiteral("PRAGMA %1.table_info(\"%2\");").arg(schema, table);
}

// ADD COLUMN fails when the column exists, which is why addAttemptUuids checks for it first.
QString attemptUuidColumn() { return fill("ALTER TABLE {Attempt} ADD COLUMN uuid TEXT;"); }

// SQLite lets a unique index hold many NULLs, so attempts without a uuid do not collide.
QString attemptUuidIndex() { return fill("CREATE UNIQUE INDEX IF NOT EXISTS {Attempt}_uuid ON {Attempt} (uuid);"); }

QString blueprint(bool domainTitles)
{
    // Selecting NULL keeps four columns when the file's table lacks domain_title.
    return domainTitles ? fill("SELECT objective, domain, title, domain_title FROM {Blueprint};")
                        : fill("SELECT objective, domain, title, NULL FROM {Blueprint};");
}

QString objectivesOfExam() { return fill("SELECT ID, objective FROM {Objective} WHERE exam = :exam;"); }

// ----- The session of the exam in progress

QString sessionDelete(const QString &table)
{
    // The table is spliced in, so only the two session tables are accepted; any other name gives
    // an empty text.
    if (table != SessionTable && table != SessionOrderTable)
        return {};
    return QStringLiteral("DELETE FROM %1 WHERE exam = :exam;").arg(table);
}

QString sessionRead(bool orderTable)
{
    if (!orderTable)
        return fill("SELECT s.candidate, s.started_utc, s.seconds_used, s.question, s.question_order, s.scored"
                    " FROM {Session} s WHERE s.exam = :exam;");
    // The LEFT JOIN keeps a session with no order row. The CASE prefers the session's own
    // question_order when it is not empty and otherwise takes the order row's, which is NULL when
    // there is none.
    return fill("SELECT s.candidate, s.started_utc, s.seconds_used, s.question,"
                " CASE WHEN s.question_order <> '' THEN s.question_order ELSE o.question_order END, s.scored"
                " FROM {Session} s LEFT JOIN {SessionOrder} o ON o.exam = s.exam WHERE s.exam = :exam;");
}

QString unfinishedExams() { return fill("SELECT exam FROM {Session} WHERE scored = 0 ORDER BY exam;"); }

QString sessionInsert()
{
    // exam is the primary key, so OR REPLACE overwrites an existing session of the exam;
    // question_order is written empty and scored as 0.
    return fill("INSERT OR REPLACE INTO {Session} (exam, candidate, started_utc, seconds_used, question,"
                " question_order, scored) VALUES (:exam, :candidate, :started, :seconds, :question, '', 0);");
}

QString sessionOrderInsert()
{
    return fill("INSERT OR REPLACE INTO {SessionOrder} (exam, question_order) VALUES (:exam, :order);");
}

QString sessionProgress()
{
    // The scored = 0 condition leaves a scored session untouched; the update then changes no row.
    return fill("UPDATE {Session} SET seconds_used = :seconds, question = :question"
                " WHERE exam = :exam AND scored = 0;");
}

QString sessionScored() { return fill("SELECT scored FROM {Session} WHERE exam = :exam;"); }

QString sessionMarkScored() { return fill("UPDATE {Session} SET scored = 1 WHERE exam = :exam;"); }

// ----- Finished attempts and the history

QString attemptInsert()
{
    // Qualified with main because another file may be attached as old with a table of the same
    // name.
    return fill("INSERT INTO main.{Attempt} (" VEXTOR_ATTEMPT_COLUMNS ", uuid) VALUES (:exam, :edition, :candidate,"
                " :started, :ended, :ended_by, :seconds, :questions, :wrong, :score, :passed, :uuid);");
}

QString attemptStarted()
{
    return fill("SELECT id FROM {Attempt} WHERE exam = :exam AND started_utc = :started ORDER BY id DESC LIMIT 1;");
}

QString attemptAnswers(int exam)
{
    // Both sides share column names, so the columns are read by position: ID, four response
    // choices, then four key choices.
    return fill("SELECT r.ID, r.correctanswer1, r.correctanswer2, r.correctanswer3, r.correctanswer4,"
                " k.correctanswer1, k.correctanswer2, k.correctanswer3, k.correctanswer4"
                " FROM {R} r INNER JOIN {K} k ON k.ID = r.ID;",
                exam);
}

QString attemptItemInsert(bool sourceExam)
{
    return sourceExam ? fill("INSERT INTO {AttemptItem} (attempt, seq, question, chosen, correct, objective, source_exam)"
                             " VALUES (:attempt, :seq, :question, :chosen, :correct, :objective, :source_exam);")
                      : fill("INSERT INTO {AttemptItem} (attempt, seq, question, chosen, correct, objective)"
                             " VALUES (:attempt, :seq, :question, :chosen, :correct, :objective);");
}

QString attempts(const QString &schema, bool withUuids)
{
    // Schema and table are spliced in; selecting NULL instead of uuid keeps the column count for a
    // table built before uuid existed.
    return QStringLiteral("SELECT id, " VEXTOR_ATTEMPT_COLUMNS ", %1 FROM %2.%3 ORDER BY id;")
        .arg(withUuids ? QStringLiteral("uuid") : QStringLiteral("NULL"), schema, AttemptTable);
}

QString attemptsNewestFirst()
{
    return fill("SELECT id, " VEXTOR_ATTEMPT_COLUMNS " FROM {Attempt} ORDER BY ended_utc DESC, id DESC;");
}

QString attemptItems()
{
    return fill("SELECT seq, question, chosen, correct, objective FROM {AttemptItem}"
                " WHERE attempt = :attempt ORDER BY seq;");
}

QString objectiveCounts()
{
    // NULL objectives group under an empty string, and chosen = correct is 1 or 0, so the sum
    // counts exact answers. Items chosen 5 and correct 5, plus chosen 1 and correct 3, give asked
    // 2 and right 1.
    return fill("SELECT coalesce(objective, ''), count(*), sum(chosen = correct)"
                " FROM {AttemptItem} WHERE attempt = :attempt GROUP BY 1;");
}

QString objectiveCountsOfExam()
{
    return fill("SELECT coalesce(i.objective, ''), count(*), sum(i.chosen = i.correct)"
                " FROM {Attempt} a INNER JOIN {AttemptItem} i ON i.attempt = a.id"
                " WHERE a.exam = :exam GROUP BY 1;");
}

QString attemptItemsClear() { return fill("DELETE FROM {AttemptItem};"); }

QString attemptsClear() { return fill("DELETE FROM {Attempt};"); }

// The file name is bound as :file; old is the schema name that attemptItemsCopy reads from.
QString attachReadOnly() { return QStringLiteral("ATTACH DATABASE :file AS old;"); }

QString detachOld() { return QStringLiteral("DETACH DATABASE old;"); }

QString attemptKnown()
{
    // An attempt is known when exam, start and candidate all match or the uuid matches; a NULL
    // :uuid matches no row, leaving only the first test.
    return fill("SELECT count(*) FROM main.{Attempt} WHERE (exam = :exam AND started_utc = :started"
                " AND candidate = :candidate) OR uuid = :uuid;");
}

QString attemptItemsCopy(bool sourceExam)
{
    // A blueprint mock's items name the exam each question comes from.
    const QString columns = sourceExam ? QStringLiteral("seq, question, chosen, correct, objective, source_exam")
                                       : QStringLiteral("seq, question, chosen, correct, objective");
    // arg() fills both %1 with the column list, and the bound :new gives every copied item main's
    // new attempt id.
    return fill("INSERT INTO main.{AttemptItem} (attempt, %1) SELECT :new, %1 FROM old.{AttemptItem}"
                " WHERE attempt = :old;")
        .arg(columns);
}

#undef VEXTOR_ATTEMPT_COLUMNS
#undef VEXTOR_WRONG_CONDITION

} // namespace sql
} // namespace store

} // namespace vextor
