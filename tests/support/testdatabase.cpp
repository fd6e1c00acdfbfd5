/*
 * Builds throwaway SQLite question databases from the real schema file, and runs command-line
 * programs to their end. Each TestDatabase opens its own Qt connection on a file in its temporary
 * folder and creates the tables asked for. Its helpers write exam questions as a key row and a
 * response row under one ID, read answer flags back and run SQL that stops the test on any error.
 * All helpers use the connection the constructor opened, which the destructor removes.
 */
#include "testdatabase.h"

#include "schema.h"
#include "statements.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

namespace vextor {

ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes; a program still running then stops the whole test, not just this
    // call.
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    // Only a normal exit reports the process's own code; a crash reports -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Recurses into subfolders and stops at the first folder or file that cannot be made, leaving a
// partial copy. QFile::copy does not overwrite, so a name already in `to` fails the copy.
bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists())
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!QDir().mkpath(target) || !copyFolder(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

QStringList TestDatabase::demoTables()
{
    return {store::responseTable(1), store::keyTable(1), store::RandomTable, store::ShowAnswerTable,
            store::TestInformationTable};
}

// The connection is named after the object's address, so two fixtures alive at once never share a
// Qt connection.
TestDatabase::TestDatabase(const QString &fileName, const QStringList &tables)
    : m_fileName(fileName)
    , m_connection(QStringLiteral("fixture-%1").arg(quintptr(this)))
{
    QFile schemaFile(QStringLiteral(VEXTOR_SCHEMA_FILE));
    if (!schemaFile.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema");
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path());
    if (!m_db.open())
        qFatal("cannot create the fixture database");
    // A fixture needs no durability, and many tests write a lot.
    QSqlQuery(m_db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    QString error;
    // An empty `tables` list stands for all tables of the schema.
    if (!store::applySchema(m_db, QString::fromUtf8(schemaFile.readAll()), tables, &error))
        qFatal("schema: %s", qPrintable(error));
}

// m_db is closed and emptied before removeDatabase, which warns while a QSqlDatabase for that
// connection is still in use.
TestDatabase::~TestDatabase()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void TestDatabase::exec(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        qFatal("fixture: %s in %s", qPrintable(query.lastError().text()), qPrintable(sql));
}

QVariant TestDatabase::scalar(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        qFatal("fixture: %s in %s", qPrintable(query.lastError().text()), qPrintable(sql));
    // No row gives a null QVariant, which count() turns into 0.
    return query.next() ? query.value(0) : QVariant();
}

int TestDatabase::count(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

QList<qint64> TestDatabase::ids(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        qFatal("fixture: %s in %s", qPrintable(query.lastError().text()), qPrintable(sql));
    QList<qint64> result;
    while (query.next())
        result.append(query.value(0).toLongLong());
    return result;
}

static void insertRow(QSqlDatabase &db, const QString &table, qint64 id, const TestDatabase::Choices &flags,
                      const QVariant &diagram1)
{
    // Texts come from the first five characters of the table name and the ID: question 3 in a
    // table whose name starts "exam1" reads "exam1 question 3", its second answer "exam1 q3 answer
    // 2".
    const QString exam = table.left(5);
    store::ExamRow row;
    row.id = id;
    row.question = QStringLiteral("%1 question %2").arg(exam).arg(id);
    for (int n = 1; n <= 4; ++n)
        row.answers[std::size_t(n - 1)] = QStringLiteral("%1 q%2 answer %3").arg(exam).arg(id).arg(n);
    row.choices = flags;
    row.explanation = QStringLiteral("%1 q%2 explanation").arg(exam).arg(id);
    row.diagram1 = diagram1;
    QString error;
    if (!store::insertExamRows(db, table, {row}, &error))
        qFatal("fixture: %s", qPrintable(error));
}

// Both rows get the same ID and diagram; the key row holds the correct answers, the response row
// the choices.
void TestDatabase::addQuestion(int exam, qint64 id, Choices key, Choices choices, const QVariant &diagram1)
{
    insertRow(m_db, store::keyTable(exam), id, key, diagram1);
    insertRow(m_db, store::responseTable(exam), id, choices, diagram1);
}

void TestDatabase::addQuestions(int exam, int count)
{
    // One transaction around every insert.
    m_db.transaction();
    for (int id = 1; id <= count; ++id)
        addQuestion(exam, id, {1, 0, 0, 0});
    m_db.commit();
}

void TestDatabase::addResponseOnly(int exam, qint64 id, Choices choices)
{
    // Leaves the key table without this ID.
    insertRow(m_db, store::responseTable(exam), id, choices, QVariant());
}

void TestDatabase::setChoices(int exam, qint64 id, Choices c)
{
    // Writes the four flags straight into table exam<exam>, whichever of the key or response
    // tables that is.
    exec(QStringLiteral("UPDATE exam%1 SET correctanswer1 = %2, correctanswer2 = %3, correctanswer3 = %4,"
                        " correctanswer4 = %5 WHERE ID = %6")
             .arg(exam)
             .arg(c[0])
             .arg(c[1])
             .arg(c[2])
             .arg(c[3])
             .arg(id));
}

TestDatabase::Choices TestDatabase::choices(const QString &table, qint64 id)
{
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("SELECT correctanswer1, correctanswer2, correctanswer3, correctanswer4 FROM %1"
                              " WHERE ID = %2")
                   .arg(table)
                   .arg(id));
    // {-1, -1, -1, -1} means no row with that ID. The result of exec is not checked, so a failed
    // query gives the same answer.
    if (!query.next())
        return {-1, -1, -1, -1};
    return {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()};
}

void TestDatabase::setTestInformation(const QStringList &fields)
{
    std::array<QString, 6> row;
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = fields.value(int(i));
    QString error;
    if (!store::insertTestInformation(m_db, row, &error))
        qFatal("fixture: %s", qPrintable(error));
}

} // namespace vextor
