#pragma once

// The one fixture that builds small question databases, for every suite, and a runner for
// the command-line tools. Qt Core, SQL and Test only: the store and bank suites link no
// widgets.

#include <QDir>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <array>

#include "database.h"

namespace vextor {

// A question database in a temporary folder, built from the real schema.
class TestDatabase
{
public:
    using Choices = std::array<int, 4>;

    // The tables of the demo edition's file.
    static QStringList demoTables();

    // Builds `fileName` with the tables named (all when empty).
    explicit TestDatabase(const QString &fileName = QStringLiteral("qeln09.mdb"), const QStringList &tables = {});
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(m_fileName); }
    // The file as the store finds it.
    store::Location location() const { return {folder(), m_fileName}; }
    QSqlDatabase &db() { return m_db; }

    // Adds question `id` to exam `exam` (1..3): the key row with `key`, the response row
    // with `choices`. `diagram1` may be null.
    void addQuestion(int exam, qint64 id, Choices key, Choices choices = {0, 0, 0, 0},
                     const QVariant &diagram1 = QVariant());
    // Adds `count` questions with IDs 1..count, key: the first answer.
    void addQuestions(int exam, int count);
    void addResponseOnly(int exam, qint64 id, Choices choices = {0, 0, 0, 0});
    void setChoices(int exam, qint64 id, Choices choices);
    Choices choices(const QString &table, qint64 id);
    void setTestInformation(const QStringList &fields);

    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    int count(const QString &table);
    QList<qint64> ids(const QString &sql);

private:
    QTemporaryDir m_dir;
    QString m_fileName;
    QString m_connection;
    QSqlDatabase m_db;
};

// Copies the files and folders of `from` into `to` (a shipped folder: database and exhibits).
bool copyFolder(const QString &from, const QString &to);

// A command-line program run to its end: its exit code (-1 when it crashed), standard
// output and standard error.
struct ProgramRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};
ProgramRun runProgram(const QString &program, const QStringList &arguments);

} // namespace vextor
