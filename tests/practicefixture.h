#pragma once

// Small question banks for the practice suites: a blueprint of two domains, exam questions
// and pool questions of two to six answers, each with its objective. Built on TestDatabase.

#include "schema.h"
#include "tables.h"
#include "testdatabase.h"

#include <QStringList>

namespace vextor {

// Domain 1 (60 %): objectives 1.1 and 1.2; domain 2 (40 %): objective 2.1.
inline void addPracticeBlueprint(TestDatabase &f)
{
    QString error;
    if (!store::insertBlueprint(f.db(),
                                {{QStringLiteral("1.1"), 1, QStringLiteral("Models"), 60},
                                 {QStringLiteral("1.2"), 1, QStringLiteral("Ports"), 60},
                                 {QStringLiteral("2.1"), 2, QStringLiteral("Switching"), 40}},
                                &error))
        qFatal("fixture: %s", qPrintable(error));
}

inline void addObjectives(TestDatabase &f, int exam, qint64 first, int count, const QStringList &objectives)
{
    QList<store::ObjectiveRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({exam, first + i, objectives.at(i % objectives.size()), QStringLiteral("medium")});
    QString error;
    if (!store::insertObjectives(f.db(), rows, &error))
        qFatal("fixture: %s", qPrintable(error));
}

// Exam `exam`'s questions 1..count (key: the first answer), objectives in turn.
inline void addExamQuestions(TestDatabase &f, int exam, int count, const QStringList &objectives)
{
    f.addQuestions(exam, count);
    addObjectives(f, exam, 1, count, objectives);
}

// Pool question `id` with `answers` answers ("pool q<id> answer <n>") and the key `key` (bits).
inline store::PracticeRow poolRow(qint64 id, int answers, int key)
{
    store::PracticeRow row;
    row.id = id;
    row.question = QStringLiteral("pool question %1").arg(id);
    for (int n = 1; n <= answers; ++n)
        row.answers.append(QStringLiteral("pool q%1 answer %2").arg(id).arg(n));
    for (int n = 0; n < store::PracticeAnswers; ++n)
        row.key[std::size_t(n)] = (key >> n) & 1;
    row.explanation = QStringLiteral("pool q%1 explanation").arg(id);
    return row;
}

// Pool questions first..first+count-1: two to six answers in turn; the key is the last
// answer, and every third question keys the first answer too ("(Choose two.)").
inline void addPoolQuestions(TestDatabase &f, qint64 first, int count, const QStringList &objectives)
{
    QList<store::PracticeRow> rows;
    for (int i = 0; i < count; ++i) {
        const int answers = 2 + i % 5;
        rows.append(poolRow(first + i, answers, (1 << (answers - 1)) | (i % 3 == 2 ? 1 : 0)));
    }
    QString error;
    if (!store::insertPracticeRows(f.db(), rows, &error))
        qFatal("fixture: %s", qPrintable(error));
    addObjectives(f, store::PoolExam, first, count, objectives);
}

} // namespace vextor
