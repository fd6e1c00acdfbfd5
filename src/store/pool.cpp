/*
 * Builds the practice pool from the exam key tables and the practice table the file has.
 * readPoolIndex lists the questions, with their objective, domain and card due date, optionally
 * narrowed to objectives or domains. readQuestions loads full questions for chosen references.
 * Both start from poolTables and from the blueprint's domains. domainOf falls back to the leading
 * number of an objective's key where the blueprint does not name it. Functions taking a Location
 * open their own connection through runStep; the readQuestions taking a QSqlDatabase uses the
 * caller's.
 */
#include "pool.h"

#include "cards.h"
#include "querykit.h"
#include "state.h"
#include "tables.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace vextor {

namespace store {

namespace {

// A table questions are practised from: its exam number (QuestionRef::exam) and how many
// answer columns it has.
struct PoolTable
{
    int exam;
    QString name;
    // How many answer columns, and as many correctanswer columns, the table has.
    int answers;
};

// The pool's tables the file has, exams first.
bool poolTables(QSqlDatabase &db, QList<PoolTable> *tables, QString *reason)
{
    tables->clear();
    QList<PoolTable> all;
    // The key tables come first, in exam order, each with 4 answers; the practice table comes
    // last.
    for (int exam = 1; exam <= ExamCount; ++exam)
        all.append({exam, keyTable(exam), 4});
    all.append({PoolExam, PracticeTable, PracticeAnswers});
    for (const PoolTable &table : std::as_const(all)) {
        bool has = false;
        // A failed lookup ends the whole listing; a table the file lacks is just left out.
        if (!hasTable(db, table.name, &has, reason))
            return false;
        if (has)
            tables->append(table);
    }
    return true;
}

// The condition a row of `table` (named `alias`) meets to be practised: two answers and a key.
QString practisable(const PoolTable &table, const QString &alias = QStringLiteral("q"))
{
    // For 4 answers and alias q this gives: coalesce(q.answer1, '') <> '' AND coalesce(q.answer2,
    // '') <> '' AND (q.correctanswer1 + q.correctanswer2 + q.correctanswer3 + q.correctanswer4) >
    // 0. A NULL correctanswer makes the sum NULL and the row fails the test.
    QStringList key;
    for (int n = 1; n <= table.answers; ++n)
        key << QStringLiteral("%1.correctanswer%2").arg(alias).arg(n);
    return QStringLiteral("coalesce(%1.answer1, '') <> '' AND coalesce(%1.answer2, '') <> '' AND (%2) > 0")
        .arg(alias, key.join(QLatin1String(" + ")));
}

// The domain of every objective the blueprint names.
bool blueprintDomains(QSqlDatabase &db, QHash<QString, int> *domains, QString *reason)
{
    return selectRows(db, BlueprintTable, QStringLiteral("SELECT objective, domain FROM tblBlueprint"), reason, [domains](const QSqlQuery &query) {
                          // A repeated objective keeps the domain of its last row.
                          domains->insert(query.value(0).toString(), query.value(1).toInt());
                      });
}

// The blueprint's domain, or the one the objective's key starts with ("3.2": 3).
int domainOf(const QHash<QString, int> &domains, const QString &objective)
{
    const auto known = domains.constFind(objective);
    if (known != domains.cend())
        return *known;
    bool ok = false;
    // "3.2" not in the blueprint gives 3. "x.1", "0.5" and an empty objective all give 0.
    const int domain = objective.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && domain > 0 ? domain : 0;
}

} // namespace

namespace {

// The objectives a filter takes: those named, and those of the domains named, from the
// blueprint and from the objectives the questions name.
bool filterObjectives(QSqlDatabase &db, const PoolFilter &filter, const QHash<QString, int> &domains,
                      QStringList *objectives, QString *reason)
{
    *objectives = filter.objectives;
    // With no domains named, only the named objectives are taken, whether or not the file knows
    // them.
    if (filter.domains.isEmpty())
        return true;
    QStringList named;
    for (auto it = domains.cbegin(); it != domains.cend(); ++it)
        named.append(it.key());
    // The candidates are the blueprint's objectives plus those tblObjective names. Duplicates
    // among them are dropped by the contains check below.
    if (!selectRows(db, ObjectiveTable, QStringLiteral("SELECT DISTINCT objective FROM tblObjective"), reason,
                    [&named](const QSqlQuery &query) { named.append(query.value(0).toString()); }))
        return false;
    for (const QString &objective : std::as_const(named)) {
        if (filter.domains.contains(domainOf(domains, objective)) && !objectives->contains(objective))
            objectives->append(objective);
    }
    return true;
}

} // namespace

DatabaseError readPoolIndex(const Location &where, const PoolFilter &filter, QList<PoolEntry> *entries)
{
    entries->clear();
    return runStep(QStringLiteral("pool"), where, [&](QSqlDatabase &db, QString *reason) {
        QList<PoolTable> tables;
        bool hasObjectives = false;
        bool hasCards = false;
        QHash<QString, int> domains;
        QStringList objectives;
        if (!poolTables(db, &tables, reason) || !hasTable(db, ObjectiveTable, &hasObjectives, reason)
            || !hasTable(db, CardTable, &hasCards, reason) || !blueprintDomains(db, &domains, reason)
            || !filterObjectives(db, filter, domains, &objectives, reason))
            return false;
        // A filter takes nothing from a file that names no objective.
        if (!filter.isEmpty() && (objectives.isEmpty() || !hasObjectives))
            return true;
        // One placeholder per objective: three objectives give IN (:o0, :o1, :o2).
        QStringList marks;
        for (int i = 0; i < objectives.size(); ++i)
            marks << QStringLiteral(":o%1").arg(i);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        for (const PoolTable &table : std::as_const(tables)) {
            // Filtered, only the objectives' table is read: it is narrow, where the question
            // table holds every text. Its rows are the builder's, one per question; whether a
            // question can be practised is told when it is read whole (readQuestions).
            QString from;
            QString where;
            // Unfiltered, the question table is read with the practisable test. The left join
            // keeps questions without an objective row, giving them a NULL objective.
            if (filter.isEmpty()) {
                from = QStringLiteral("%1 q").arg(table.name);
                if (hasObjectives)
                    from += QStringLiteral(" LEFT JOIN tblObjective o ON o.exam = :exam AND o.ID = q.ID");
                where = practisable(table);
            } else {
                from = QStringLiteral("tblObjective q");
                where = QStringLiteral("q.exam = :exam AND q.objective IN (%1)").arg(marks.join(QLatin1String(", ")));
            }
            // A question without a card row gets a NULL due date, which becomes an invalid QDate
            // below.
            if (hasCards)
                from += QStringLiteral(" LEFT JOIN tblCard c ON c.source_exam = :exam AND c.question = q.ID");
            const QString objective = !filter.isEmpty() ? QStringLiteral("q.objective")
                : hasObjectives                         ? QStringLiteral("o.objective")
                                                        : QStringLiteral("NULL");
            const QString sql = QStringLiteral("SELECT q.ID, %1, %2 FROM %3 WHERE %4 ORDER BY q.ID")
                                    .arg(objective, hasCards ? QStringLiteral("c.due") : QStringLiteral("NULL"), from,
                                         where);
            if (!prepare(query, sql, reason))
                return false;
            // A filtered query always uses :exam. It only gets this far when tblObjective exists,
            // so the value is bound whenever the SQL holds it.
            if (hasObjectives || hasCards)
                query.bindValue(QStringLiteral(":exam"), table.exam);
            // The objective placeholders exist only in the filtered SQL.
            for (int i = 0; i < objectives.size() && !filter.isEmpty(); ++i)
                query.bindValue(marks.at(i), objectives.at(i));
            if (!exec(query, reason))
                return false;
            while (query.next()) {
                const QString key = query.value(1).toString();
                // A NULL objective reads as empty text and so gets domain 0.
                entries->append({{table.exam, query.value(0).toLongLong()}, key, domainOf(domains, key),
                                 QDate::fromString(query.value(2).toString(), Qt::ISODate)});
            }
            // next() stops on errors too; this keeps a read cut short from passing as complete.
            if (query.lastError().isValid())
                return fail(query, reason);
        }
        return true;
    });
}

bool readQuestions(QSqlDatabase &db, const QList<QuestionRef> &refs, QList<PracticeQuestion> *questions,
                   QString *reason)
{
    questions->clear();
    QList<PoolTable> tables;
    bool hasObjectives = false;
    QHash<QString, int> domains;
    if (!poolTables(db, &tables, reason) || !hasTable(db, ObjectiveTable, &hasObjectives, reason)
        || !blueprintDomains(db, &domains, reason))
        return false;

    // One prepared statement per table, run once per question.
    QHash<int, int> tableOf;
    // statements and tables are filled in the same order, so the index tableOf gives points into
    // both.
    std::vector<std::unique_ptr<QSqlQuery>> statements;
    for (const PoolTable &table : std::as_const(tables)) {
        QStringList columns;
        for (int n = 1; n <= table.answers; ++n)
            columns << QStringLiteral("k.answer%1").arg(n);
        for (int n = 1; n <= table.answers; ++n)
            columns << QStringLiteral("k.correctanswer%1").arg(n);
        // Columns 3 and 4 are objective and difficulty. With 4 answers, answers sit at 5 to 8 and
        // correct answers at 9 to 12.
        const QString objective = hasObjectives ? QStringLiteral("o.objective, o.difficulty")
                                                : QStringLiteral("NULL, NULL");
        const QString join = hasObjectives
            ? QStringLiteral(" LEFT JOIN tblObjective o ON o.exam = %1 AND o.ID = k.ID").arg(table.exam)
            : QString();
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!prepare(*query,
                     QStringLiteral("SELECT k.question, k.explanation, k.diagram1, %1, %2 FROM %3 k%4"
                                    " WHERE k.ID = :id AND %5")
                         .arg(objective, columns.join(QLatin1String(", ")), table.name, join,
                              practisable(table, QStringLiteral("k"))),
                     reason))
            return false;
        tableOf.insert(table.exam, int(statements.size()));
        statements.push_back(std::move(query));
    }

    // The output follows the order of `refs`, and a repeated reference is loaded again. References
    // to a table the file lacks, or to rows that are missing or not practisable, are skipped.
    for (const QuestionRef &ref : refs) {
        const auto found = tableOf.constFind(ref.exam);
        if (found == tableOf.cend())
            continue;
        const PoolTable &table = tables.at(*found);
        QSqlQuery &query = *statements.at(std::size_t(*found));
        query.bindValue(QStringLiteral(":id"), ref.id);
        if (!exec(query, reason))
            return false;
        if (!query.next()) {
            if (query.lastError().isValid())
                return fail(query, reason);
            continue;
        }
        PracticeQuestion q;
        q.ref = ref;
        q.text = query.value(0).toString();
        q.explanation = query.value(1).toString();
        q.exhibit = query.value(2).toString();
        q.objective = query.value(3).toString();
        q.difficulty = query.value(4).toString();
        q.domain = domainOf(domains, q.objective);
        // The question's own answers: up to the last one with a text.
        int last = 0;
        // Empty answers before the last one with text stay as empty entries. Texts "a", "", "c",
        // "" give three answers.
        for (int n = 1; n <= table.answers; ++n) {
            if (!query.value(4 + n).toString().isEmpty())
                last = n;
        }
        for (int n = 1; n <= last; ++n) {
            q.answers.append(query.value(4 + n).toString());
            // Correct marks beyond the last answer with text are dropped.
            if (query.value(4 + table.answers + n).toInt() != 0)
                q.key |= answerBit(n);
        }
        // Ends the current result before the prepared statement is bound and run again for the
        // next reference.
        query.finish();
        // A question whose only correct answers lie past its last text is dropped. Answers "a",
        // "b", "", "" with only answer 4 correct give key 0.
        if (q.key != 0)
            questions->append(q);
    }
    return true;
}

DatabaseError readQuestions(const Location &where, const QList<QuestionRef> &refs, QList<PracticeQuestion> *questions)
{
    // Cleared here as well, so a file that cannot be opened leaves no earlier questions behind.
    questions->clear();
    return runStep(QStringLiteral("pool"), where, [&](QSqlDatabase &db, QString *reason) {
        return readQuestions(db, refs, questions, reason);
    });
}

DatabaseError readBlueprint(const Location &where, QList<BlueprintRow> *rows)
{
    rows->clear();
    return runStep(QStringLiteral("pool"), where, [rows](QSqlDatabase &db, QString *reason) {
        // Every blueprint row, in the order the engine returns them.
        return selectRows(db, BlueprintTable,
                          QStringLiteral("SELECT objective, domain, title, weight FROM tblBlueprint"), reason, [rows](const QSqlQuery &query) {
                              rows->append({query.value(0).toString(), query.value(1).toInt(),
                                            query.value(2).toString(), query.value(3).toDouble()});
                          });
    });
}

} // namespace store

} // namespace vextor
