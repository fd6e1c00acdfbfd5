#include "statements.h"

#include "state.h"

namespace vextor {

namespace store {

namespace sql {
namespace {

// {R} stands for the response table, {K} for the key table of the exam.
QString fill(const char *statement, int exam)
{
    const QString response = responseTable(exam);
    if (response.isEmpty())
        return {};
    return QString::fromLatin1(statement)
        .replace(QLatin1String("{K}"), keyTable(exam))
        .replace(QLatin1String("{R}"), response);
}

// A question counts as wrong when any of its four choices differs from the key.
#define VEXTOR_WRONG_CONDITION                                            \
    " WHERE {R}.correctanswer1 <> {K}.correctanswer1"                     \
    " OR {R}.correctanswer2 <> {K}.correctanswer2"                        \
    " OR {R}.correctanswer3 <> {K}.correctanswer3"                        \
    " OR {R}.correctanswer4 <> {K}.correctanswer4"

} // namespace

QString drawClear() { return QStringLiteral("DELETE FROM tblRandom;"); }

QString drawInsert() { return QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (:sl_no, :id);"); }
QString drawOrderIds() { return QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no;"); }

QString showAnswerClear() { return QStringLiteral("DELETE FROM showans;"); }

QString showAnswerInsert() { return QStringLiteral("INSERT INTO showans (id) VALUES (:id);"); }

QString reset(int exam)
{
    return fill("UPDATE {R} SET correctanswer1 = 0, correctanswer2 = 0,"
                " correctanswer3 = 0, correctanswer4 = 0;",
                exam);
}

QString examLoad(int exam)
{
    return fill("SELECT tblRandom.ID AS random_id, {R}.* FROM {R}"
                " INNER JOIN tblRandom ON tblRandom.ID = {R}.ID"
                " ORDER BY tblRandom.sl_no;",
                exam);
}

QString showAnswer(int exam)
{
    return fill("SELECT {K}.* FROM {K} INNER JOIN showans ON {K}.ID = showans.id;", exam);
}

QString score(int exam)
{
    return fill("SELECT {R}.ID, {R}.correctanswer1, {R}.correctanswer2, {R}.correctanswer3,"
                " {R}.correctanswer4, {R}.question, {R}.answer1, {R}.answer2, {R}.answer3,"
                " {R}.answer4, {R}.explanation"
                " FROM {R} INNER JOIN {K} ON {R}.ID = {K}.ID" VEXTOR_WRONG_CONDITION ";",
                exam);
}

QString wrongAnswer(int exam)
{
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
    if (choice < 1 || choice > 4 || responseTable(exam).isEmpty())
        return {};
    return fill("UPDATE {R} SET correctanswer%1 = :value WHERE ID = :id;", exam).arg(choice);
}

QString testInformation()
{
    return QStringLiteral("SELECT * FROM \"Test Information\" ORDER BY rowid;");
}

QString insertQuestion(const QString &table)
{
    bool known = false;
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
    return QStringLiteral("INSERT INTO \"Test Information\" (test_name, author_name, copyright_date,"
                          " test_description, test_disclaimer, number_of_questions)"
                          " VALUES (:test_name, :author_name, :copyright_date,"
                          " :test_description, :test_disclaimer, :number_of_questions);");
}

QString insertBlueprint()
{
    return QStringLiteral("INSERT INTO tblBlueprint (objective, domain, title, weight)"
                          " VALUES (:objective, :domain, :title, :weight);");
}

QString insertObjective()
{
    return QStringLiteral("INSERT INTO tblObjective (exam, ID, objective, difficulty)"
                          " VALUES (:exam, :id, :objective, :difficulty);");
}

QString insertPractice()
{
    return QStringLiteral("INSERT INTO practice (ID, question, answer1, answer2, answer3, answer4, answer5, answer6,"
                          " correctanswer1, correctanswer2, correctanswer3, correctanswer4, correctanswer5,"
                          " correctanswer6, explanation, diagram1)"
                          " VALUES (:id, :question, :answer1, :answer2, :answer3, :answer4, :answer5, :answer6,"
                          " :correctanswer1, :correctanswer2, :correctanswer3, :correctanswer4, :correctanswer5,"
                          " :correctanswer6, :explanation, :diagram1);");
}

#undef VEXTOR_WRONG_CONDITION

} // namespace sql
} // namespace store

} // namespace vextor
