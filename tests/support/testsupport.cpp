#include "testsupport.h"

#include "dbbuild.h"
#include "examwindows.h"
#include "exhibit.h"
#include "form1.h"
#include "helpwindows.h"
#include "resultswindows.h"
#include "reviewwindows.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

QMessageBox::StandardButton FakeDialogs::message(const QString &text, const QString &title,
                                                 QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    messages.append({text, title, buttons, icon});
    if (onMessage)
        onMessage(messages.last());
    if (!answers.isEmpty())
        return answers.takeFirst();
    for (int bit = 0; bit < 32; ++bit) {
        if (buttons & (1u << bit))
            return QMessageBox::StandardButton(1u << bit);
    }
    return QMessageBox::Ok;
}

QString FakeDialogs::prompt(const QString &message, const QString &title, const QString &defaultText)
{
    prompts.append({message, title, defaultText});
    if (promptAnswers.isEmpty())
        return defaultText;
    const QString answer = promptAnswers.takeFirst();
    return answer.isNull() ? QStringLiteral("") : answer;
}

QStringList FakeDialogs::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result.append(m.text);
    return result;
}

bool FakePrinter::print(QWidget *window, QString *error)
{
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    if (passOn && !passOn->print(window, error))
        return false;
    printed.append(window->windowTitle());
    if (!pdfPath.isEmpty()) {
        QPdfWriter writer(pdfPath);
        QPainter painter(&writer);
        renderOnPage(window, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
    }
    return true;
}

bool FakeLauncher::openUrl(const QUrl &url)
{
    urls.append(url);
    return openSucceeds;
}

bool FakeLauncher::startProgram(const QString &program, const QStringList &arguments, QString *error)
{
    started.append(QStringList{program} + arguments);
    if (!startSucceeds && error)
        *error = QStringLiteral("cannot start %1").arg(program);
    return startSucceeds;
}

StandIn::StandIn(Application &app, const QString &name, int *loads)
    : Window(app, name)
    , m_loads(loads)
{
}

void StandIn::Picture1_Click()
{
    openExhibit(*this, diagram1);
}

QWidget *StandIn::createForm()
{
    if (m_loads)
        ++*m_loads;
    return newForm(Frame::Maximized, name());
}

void addStandIns(Windows &windows, const QStringList &names)
{
    for (const QString &name : names)
        windows.add(name, [name](Application &a) { return new StandIn(a, name); });
}

ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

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
    return {QStringLiteral("exam1"), QStringLiteral("exam11"), QStringLiteral("tblRandom"), QStringLiteral("showans"),
            QStringLiteral("Test Information")};
}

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
    if (!dbbuild::applySchema(m_db, QString::fromUtf8(schemaFile.readAll()), tables, &error))
        qFatal("schema: %s", qPrintable(error));
}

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
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (ID, question, answer1, answer2, answer3, answer4, correctanswer1,"
                                 " correctanswer2, correctanswer3, correctanswer4, explanation, diagram1)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(table));
    const QString exam = table.left(5);
    query.addBindValue(id);
    query.addBindValue(QStringLiteral("%1 question %2").arg(exam).arg(id));
    for (int n = 1; n <= 4; ++n)
        query.addBindValue(QStringLiteral("%1 q%2 answer %3").arg(exam).arg(id).arg(n));
    for (int flag : flags)
        query.addBindValue(flag);
    query.addBindValue(QStringLiteral("%1 q%2 explanation").arg(exam).arg(id));
    query.addBindValue(diagram1.isNull() ? QVariant(QMetaType::fromType<QString>()) : diagram1);
    if (!query.exec())
        qFatal("fixture: %s", qPrintable(query.lastError().text()));
}

void TestDatabase::addQuestion(int exam, qint64 id, Choices key, Choices choices, const QVariant &diagram1)
{
    insertRow(m_db, QStringLiteral("exam%1%1").arg(exam), id, key, diagram1);
    insertRow(m_db, QStringLiteral("exam%1").arg(exam), id, choices, diagram1);
}

void TestDatabase::addQuestions(int exam, int count)
{
    m_db.transaction();
    for (int id = 1; id <= count; ++id)
        addQuestion(exam, id, {1, 0, 0, 0});
    m_db.commit();
}

void TestDatabase::addResponseOnly(int exam, qint64 id, Choices choices)
{
    insertRow(m_db, QStringLiteral("exam%1").arg(exam), id, choices, QVariant());
}

void TestDatabase::setChoices(int exam, qint64 id, Choices c)
{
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
    if (!query.next())
        return {-1, -1, -1, -1};
    return {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()};
}

void TestDatabase::setTestInformation(const QStringList &fields)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO \"Test Information\" VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < 6; ++i)
        query.addBindValue(fields.value(i));
    if (!query.exec())
        qFatal("fixture: %s", qPrintable(query.lastError().text()));
}

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns about every raise() and size hint; nothing to learn there.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

TestApp::TestApp(const EditionProfile &profile, const QString &folder, quint32 seed,
                 std::unique_ptr<KeyStore> keyStore)
    : m_previousDir(QDir::currentPath())
{
    static const bool quiet = [] {
        previousHandler = qInstallMessageHandler(quietOffscreen);
        return true;
    }();
    Q_UNUSED(quiet);
    QDir::setCurrent(folder);
    Application::Seams seams;
    auto dialogs = std::make_unique<FakeDialogs>();
    auto printer = std::make_unique<FakePrinter>();
    auto launcher = std::make_unique<FakeLauncher>();
    auto random = std::make_unique<StandardRandomSource>(seed);
    m_dialogs = dialogs.get();
    m_printer = printer.get();
    m_launcher = launcher.get();
    m_random = random.get();
    seams.dialogs = std::move(dialogs);
    seams.printer = std::move(printer);
    seams.launcher = std::move(launcher);
    seams.random = std::move(random);
    seams.now = [this] { return now; };
    seams.keyStore = std::move(keyStore);
    m_app = std::make_unique<Application>(profile, std::move(seams));
    QObject::connect(m_app.get(), &Application::ended, [this] { ended = true; });
}

TestApp::~TestApp()
{
    m_app.reset();
    // Windows and controls go with deferred deletes; let them go before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(m_previousDir);
}

void TestApp::registerAll(Application &app)
{
    registerShellWindows(app);
    registerExamWindows(app);
    registerResultsWindows(app);
    registerReviewWindows(app);
    registerHelpWindows(app);
}
