#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace vextor {

// Writing a question database file from its schema: the bank builder makes the shipped
// files with it, the tests their fixtures. Failures come back as the engine's reason.
namespace store {

// The CREATE TABLE statements of `schema`, keyed by table name as written (without quotes).
QList<QPair<QString, QString>> schemaTables(const QString &schema);

// Creates the tables of `schema` named in `only` (all when empty) on `db`.
bool applySchema(QSqlDatabase &db, const QString &schema, const QStringList &only, QString *error);

// Runs every statement of an SQL script, in one transaction.
bool runScript(QSqlDatabase &db, const QString &script, QString *error);

// Splits a script into statements at semicolons outside quotes and comments.
QStringList statements(const QString &script);

// One row of a response or key table (exam1 .. exam33).
struct ExamRow
{
    qint64 id = 0;
    QString question;
    std::array<QString, 4> answers;
    std::array<int, 4> choices{};  // 0 or 1: the candidate's (response table) or the key
    QString explanation;
    QVariant diagram1;             // null: no exhibit
};
// Adds `rows` to the exam table `table` (one of responseTable() and keyTable()).
bool insertExamRows(QSqlDatabase &db, const QString &table, const QList<ExamRow> &rows, QString *error);

// The exam's descriptive record: test_name, author_name, copyright_date,
// test_description, test_disclaimer, number_of_questions.
bool insertTestInformation(QSqlDatabase &db, const std::array<QString, 6> &fields, QString *error);

struct BlueprintRow
{
    QString objective;  // "N.M"
    int domain = 0;
    QString title;
    double weight = 0;  // of the objective's domain, in per cent
};
bool insertBlueprint(QSqlDatabase &db, const QList<BlueprintRow> &rows, QString *error);

// One pool question (the table practice): answers beyond its own are null, their key 0.
struct PracticeRow
{
    qint64 id = 0;
    QString question;
    QStringList answers;           // two to six
    std::array<int, 6> key{};      // 1 where the answer is correct
    QString explanation;
    QVariant diagram1;             // null: no exhibit
};
bool insertPracticeRows(QSqlDatabase &db, const QList<PracticeRow> &rows, QString *error);

struct ObjectiveRow
{
    int exam = 0;                  // 1 to 3, or PoolExam for the practice pool
    qint64 id = 0;
    QString objective;
    QVariant difficulty;           // easy, medium or hard; null: not known
};
bool insertObjectives(QSqlDatabase &db, const QList<ObjectiveRow> &rows, QString *error);

} // namespace store

} // namespace vextor
