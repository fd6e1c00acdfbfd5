/*
 * Builds question database files from SQL text. statements() splits a script into statements, and
 * schemaTables() keeps the CREATE TABLE ones, keyed by table name. applySchema() and runScript()
 * run the chosen statements in one transaction that rolls back at the first failure. Each insert
 * function prepares one statement from statements.h and binds every row by named placeholders
 * through the shared insertRows() template. None of the insert functions opens a transaction of
 * its own.
 */
#include "schema.h"

#include "statements.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace vextor {

namespace store {

// Scans one character at a time and tracks the open quote in `quote`; a semicolon ends a statement
// only while no quote is open. For example, "INSERT INTO t VALUES('a;b'); SELECT 1" gives two
// statements, and the first keeps its semicolon.
QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // A "--" outside quotes drops the rest of its line. The added newline stands in for it so
        // the words on either side stay apart. The loop's ++i then steps past the newline itself.
        if (quote.isNull() && c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? script.size() : end;
            current += QLatin1Char('\n');
            continue;
        }
        current += c;
        // A quote closes only on the character that opened it, so a double quote inside a
        // single-quoted string stays text. A doubled quote such as 'it''s' closes and at once
        // reopens, which leaves the state right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            // Empty statements are dropped, such as the second of ";;" or a lone semicolon left
            // after a stripped comment.
            if (!current.trimmed().isEmpty() && current.trimmed() != QLatin1String(";"))
                result.append(current.trimmed());
            current.clear();
        }
    }
    // Text after the last semicolon still counts as a statement, so a script need not end with
    // one.
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

QList<QPair<QString, QString>> schemaTables(const QString &schema)
{
    // The name is either double-quoted (group 1) or a bare word (group 2). Only one group can
    // match, so joining them gives the name without quotes. The pattern is anchored at the start
    // of the trimmed statement.
    static const QRegularExpression create(QStringLiteral(R"re(^CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(?:"([^"]+)"|(\w+)))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> result;
    for (const QString &statement : statements(schema)) {
        const auto match = create.match(statement);
        if (match.hasMatch())
            result.append({match.captured(1) + match.captured(2), statement});
    }
    return result;
}

bool applySchema(QSqlDatabase &db, const QString &schema, const QStringList &only, QString *error)
{
    QString script;
    for (const auto &[name, statement] : schemaTables(schema)) {
        // Names compare case-insensitively, and an empty `only` takes every table. A name in
        // `only` that the schema lacks is skipped without error. The script keeps the schema's
        // order, not the order of `only`.
        if (only.isEmpty() || only.contains(name, Qt::CaseInsensitive))
            script += statement + QLatin1Char('\n');
    }
    return runScript(db, script, error);
}

bool runScript(QSqlDatabase &db, const QString &script, QString *error)
{
    // On the first failing statement the transaction rolls back, and the error quotes that
    // statement cut to 200 characters.
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString &statement : statements(script)) {
        if (!query.exec(statement)) {
            *error = query.lastError().text() + QStringLiteral("\nin: ") + statement.left(200);
            // The query is finished before the rollback or commit, so no active statement is left
            // open when the transaction ends.
            query.finish();
            db.rollback();
            return false;
        }
    }
    query.finish();
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

namespace {

// Runs the statement `sql` once per row, binding each row's values with `bind`; the
// caller's transaction makes it all or nothing.
template<class Row, class Bind>
bool insertRows(QSqlDatabase &db, const QString &sql, const QString &table, const QList<Row> &rows, Bind bind,
                QString *error)
{
    QSqlQuery query(db);
    // The sql:: builders return empty text for a table they do not know. That case is reported as
    // its own error rather than preparing an empty string.
    if (sql.isEmpty() || !query.prepare(sql)) {
        *error = QStringLiteral("%1: %2").arg(table, sql.isEmpty() ? QStringLiteral("not an exam table")
                                                                   : query.lastError().text());
        return false;
    }
    for (const Row &row : rows) {
        // The one prepared query is reused, and each row's bindings replace the previous row's.
        // The loop stops at the first failing row; rows inserted before it remain until the caller
        // rolls back.
        bind(query, row);
        if (!query.exec()) {
            *error = QStringLiteral("%1: %2").arg(table, query.lastError().text());
            return false;
        }
    }
    return true;
}

// A text column's value: SQL NULL for a null variant.
QVariant nullable(const QVariant &value)
{
    // A non-null value passes through unchanged, whatever its type. A null one becomes a null
    // QVariant typed as QString.
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value;
}

} // namespace

bool insertExamRows(QSqlDatabase &db, const QString &table, const QList<ExamRow> &rows, QString *error)
{
    return insertRows(
        db, sql::insertQuestion(table), table, rows,
        [](QSqlQuery &query, const ExamRow &row) {
            query.bindValue(QStringLiteral(":id"), row.id);
            query.bindValue(QStringLiteral(":question"), row.question);
            // Exam tables have exactly four answers. The placeholders answerN and correctanswerN
            // run from 1 to 4, while the arrays are indexed from 0.
            for (int i = 0; i < 4; ++i) {
                query.bindValue(QStringLiteral(":answer%1").arg(i + 1), row.answers[std::size_t(i)]);
                query.bindValue(QStringLiteral(":correctanswer%1").arg(i + 1), row.choices[std::size_t(i)]);
            }
            query.bindValue(QStringLiteral(":explanation"), row.explanation);
            query.bindValue(QStringLiteral(":diagram1"), nullable(row.diagram1));
        },
        error);
}

bool insertTestInformation(QSqlDatabase &db, const std::array<QString, 6> &fields, QString *error)
{
    // The placeholders are listed in the order of `fields`: fields[0] binds to :test_name and
    // fields[5] to :number_of_questions.
    static const char *const names[6] = {":test_name",        ":author_name",     ":copyright_date",
                                          ":test_description", ":test_disclaimer", ":number_of_questions"};
    return insertRows(
        db, sql::insertTestInformation(), TestInformationTable, QList<std::array<QString, 6>>{fields},
        [](QSqlQuery &query, const std::array<QString, 6> &row) {
            for (std::size_t i = 0; i < row.size(); ++i)
                query.bindValue(QLatin1String(names[i]), row[i]);
        },
        error);
}

bool insertBlueprint(QSqlDatabase &db, const QList<BlueprintRow> &rows, QString *error)
{
    return insertRows(
        db, sql::insertBlueprint(), BlueprintTable, rows,
        [](QSqlQuery &query, const BlueprintRow &row) {
            query.bindValue(QStringLiteral(":objective"), row.objective);
            query.bindValue(QStringLiteral(":domain"), row.domain);
            query.bindValue(QStringLiteral(":title"), row.title);
            query.bindValue(QStringLiteral(":weight"), row.weight);
        },
        error);
}

bool insertObjectives(QSqlDatabase &db, const QList<ObjectiveRow> &rows, QString *error)
{
    return insertRows(
        db, sql::insertObjective(), ObjectiveTable, rows,
        [](QSqlQuery &query, const ObjectiveRow &row) {
            query.bindValue(QStringLiteral(":exam"), row.exam);
            query.bindValue(QStringLiteral(":id"), row.id);
            query.bindValue(QStringLiteral(":objective"), row.objective);
            query.bindValue(QStringLiteral(":difficulty"), nullable(row.difficulty));
        },
        error);
}

bool insertPracticeRows(QSqlDatabase &db, const QList<PracticeRow> &rows, QString *error)
{
    return insertRows(
        db, sql::insertPractice(), PracticeTable, rows,
        [](QSqlQuery &query, const PracticeRow &row) {
            query.bindValue(QStringLiteral(":id"), row.id);
            query.bindValue(QStringLiteral(":question"), row.question);
            // Binds every one of the PracticeAnswers slots. Slots past row.answers become NULL
            // text, while their key entries bind as given (0 by default). For example, a
            // two-answer row leaves answer3 onward NULL.
            for (int i = 0; i < PracticeAnswers; ++i) {
                query.bindValue(QStringLiteral(":answer%1").arg(i + 1),
                                i < row.answers.size() ? QVariant(row.answers.at(i))
                                                       : QVariant(QMetaType::fromType<QString>()));
                query.bindValue(QStringLiteral(":correctanswer%1").arg(i + 1), row.key[std::size_t(i)]);
            }
            query.bindValue(QStringLiteral(":explanation"), row.explanation);
            query.bindValue(QStringLiteral(":diagram1"), nullable(row.diagram1));
        },
        error);
}

} // namespace store

} // namespace vextor
