// In-process costs of the steps a candidate waits for, measured through the real windows
// offscreen: exam start (the notice's OK until the first question is filled in), a move
// with a tick written back, the draw on its own, and the score sheet's computation.
// Each runs on the shipped database (--shipped=FOLDER, a copy of the shipped folder the
// run may write to) and on synthetic banks of the sizes in --sizes (default
// 1000,10000,100000), where the exam asks for every question of the bank. The history
// window's opening runs on copies of the shipped database with the numbers of finished
// exams in --attempts (default 1000,10000).

#include "application.h"
#include "dataview.h"
#include "schema.h"
#include "notice.h"
#include "registration.h"
#include "examwindow.h"
#include "mainwindow.h"
#include "testsupport.h"

#include "attempts.h"
#include "database.h"
#include "draw.h"
#include "randomsource.h"
#include "statements.h"
#include "names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>

namespace vextor {

namespace {

// A question database to run on, with the edition profile whose ExamLength asks for
// every question of exam 1.
struct Bank
{
    QString label;
    QString folder;
    EditionProfile profile;
    int questions = 0;
    std::unique_ptr<QTemporaryDir> dir;  // synthetic banks only
};

[[noreturn]] void fail(const QString &what)
{
    qFatal("bench-inprocess: %s", qPrintable(what));
}

void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        fail(query.lastError().text() + QStringLiteral(" in ") + sql);
}

// Texts of about the length of the shipped questions; one question in ten has an exhibit.
void fillExam(QSqlDatabase &db, const QString &table, int questions, bool key)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (ID, question, answer1, answer2, answer3, answer4,"
                                  " correctanswer1, correctanswer2, correctanswer3, correctanswer4,"
                                  " explanation, diagram1) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?)")
                       .arg(table));
    const QString stem = QStringLiteral("Which statement about the configuration shown describes the behaviour of"
                                        " the device after the change is applied? ").repeated(3);
    const QString explanation = QStringLiteral("The change takes effect at once because the setting is read on"
                                               " every request; the other answers describe older releases. ")
                                    .repeated(3);
    for (int id = 1; id <= questions; ++id) {
        insert.addBindValue(id);
        insert.addBindValue(QStringLiteral("Question %1. ").arg(id) + stem);
        for (int n = 1; n <= 4; ++n)
            insert.addBindValue(QStringLiteral("Answer %1 of question %2: the setting is kept as it was").arg(n).arg(id));
        // The key: the first answer. The candidate's choices start blank.
        insert.addBindValue(key ? 1 : 0);
        insert.addBindValue(explanation);
        insert.addBindValue(id % 10 == 0 ? QVariant(QStringLiteral("exhibits/q%1.png").arg(id)) : QVariant());
        if (!insert.exec())
            fail(insert.lastError().text());
    }
}

Bank *syntheticBank(int questions)
{
    auto bank = new Bank;
    bank->label = QString::number(questions);
    bank->questions = questions;
    bank->dir = std::make_unique<QTemporaryDir>();
    bank->folder = bank->dir->path();
    bank->profile = fullEdition();
    bank->profile.examLength = questions;

    QFile schema(QStringLiteral(VEXTOR_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the schema"));
    const QString connection = QStringLiteral("bank-%1").arg(questions);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(bank->folder + QLatin1Char('/') + bank->profile.databaseFile);
        if (!db.open())
            fail(db.lastError().text());
        QString error;
        if (!store::applySchema(db, QString::fromUtf8(schema.readAll()), {}, &error))
            fail(error);
        db.transaction();
        fillExam(db, QStringLiteral("exam1"), questions, false);
        fillExam(db, QStringLiteral("exam11"), questions, true);
        run(db, QStringLiteral("INSERT INTO \"Test Information\" VALUES ('Synthetic bank', 'Bench', '2026',"
                               " 'Every question of the bank.', 'None.', '%1')")
                    .arg(questions));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return bank;
}

Bank *shippedBank(const QString &folder)
{
    auto bank = new Bank;
    bank->label = QStringLiteral("shipped");
    bank->folder = folder;
    bank->profile = fullEdition();
    bank->questions = bank->profile.examLength;
    if (!QFile::exists(folder + QLatin1Char('/') + bank->profile.databaseFile))
        fail(QStringLiteral("no %1 in %2").arg(bank->profile.databaseFile, folder));
    return bank;
}

// Wall time of one timed step for the benchmark, and the thread's CPU time beside it: the
// difference is time spent waiting, mostly for the disk to confirm a write.
class Stopwatch
{
public:
    void start()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = threadCpuSeconds();
    }
    void stop(benchmark::State &bench)
    {
        bench.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count());
        m_cpuTotal += threadCpuSeconds() - m_cpu;
    }
    // Called once after the loop; reports the mean CPU milliseconds per iteration.
    void report(benchmark::State &bench, int questions)
    {
        bench.counters["cpu_ms"] = benchmark::Counter(m_cpuTotal * 1e3, benchmark::Counter::kAvgIterations);
        bench.counters["questions"] = questions;
    }

private:
    static double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
    double m_cpuTotal = 0;
};

// Lets the windows shown, hidden or deleted by the last step settle, outside the timing.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program on a bank, at the main window, with fake dialogs that answer at once.
class Session
{
public:
    explicit Session(Bank &bank)
        : m_bank(bank)
        , m_t(bank.profile, bank.folder)
    {
        registerWindows(m_t.app());
        m_t->start();
        settle();
    }
    ~Session()
    {
        if (!m_t.dialogs().messages.isEmpty())
            fail(QStringLiteral("a message box was shown: ") + m_t.dialogs().messages.first().text);
    }

    Application &app() { return m_t.app(); }
    Windows &windows() { return m_t->windows(); }

    // Exam 1 chosen, the name typed, the notice on screen.
    Dialog *openNotice()
    {
        ProgramState &state = m_t->state();
        state.ExamCode = 1;
        state.CandidateName = QStringLiteral("Bench");
        state.QuestionNumber = 0;
        windows().show(names::Dialog);
        return windows().find<Dialog>(names::Dialog);
    }
    Form211 *exam() { return windows().find<Form211>(names::Form211); }
    Form211 *startExam()
    {
        openNotice()->OKButton_Click();
        settle();
        return exam();
    }
    void leaveExam()
    {
        windows().discard(names::Form3);
        windows().discard(names::Form211);
        windows().discard(names::Dialog);
        m_t->state().QuestionNumber = 0;
        settle();
    }

    template<class T = QAbstractButton>
    T *control(const QString &window, const QString &name)
    {
        Window *w = windows().instance(window);
        T *found = w && w->form() ? w->form()->findChild<T *>(name) : nullptr;
        if (!found)
            fail(QStringLiteral("no control %1 on %2").arg(name, window));
        return found;
    }

private:
    Bank &m_bank;
    TestApp m_t;
};

void ExamStart(benchmark::State &bench, Bank *bank)
{
    Session session(*bank);
    Stopwatch watch;
    for (auto _ : bench) {
        Dialog *notice = session.openNotice();
        settle();
        watch.start();
        notice->OKButton_Click();
        watch.stop(bench);
        if (!session.exam() || session.control<QWidget>(names::Form211, controls::text2_0)
                                   ->property("plainText").toString().isEmpty())
            fail(QStringLiteral("the exam window shows no question"));
        session.leaveExam();
    }
    watch.report(bench, bank->questions);
}

// One move with a tick written back: Check1 toggled on the current question, then
// Next (forward) or Previous (backward). At the end of the exam the walk starts again
// from the other end, outside the timing.
void Move(benchmark::State &bench, Bank *bank, bool forward)
{
    Session session(*bank);
    Form211 *exam = session.startExam();
    auto *view = exam->findChild<DataView *>(QStringLiteral("iis"));
    auto *tick = session.control(names::Form211, QStringLiteral("Check1"));
    auto *move = session.control(names::Form211, forward ? controls::CmdNextQ : controls::cmdPrevQ);
    ProgramState &state = session.app().state();
    const int last = view->recordCount();
    auto rewind = [&] {
        if (forward) {
            view->moveFirst();
            state.QuestionNumber = 1;
        } else {
            view->moveLast();
            state.QuestionNumber = last;
        }
    };
    rewind();
    Stopwatch watch;
    for (auto _ : bench) {
        if (state.QuestionNumber == (forward ? last : 1))
            rewind();
        watch.start();
        tick->click();
        move->click();
        watch.stop(bench);
        settle();
    }
    session.leaveExam();
    watch.report(bench, bank->questions);
}

void MoveNext(benchmark::State &bench, Bank *bank) { Move(bench, bank, true); }
void MovePrevious(benchmark::State &bench, Bank *bank) { Move(bench, bank, false); }

// The draw alone: tblRandom emptied and refilled with every question of the bank.
void Draw(benchmark::State &bench, Bank *bank)
{
    Session session(*bank);  // works in the bank's folder
    StandardRandomSource random(11);
    store::Connection connection(QStringLiteral("bench-draw"), {bank->folder, bank->profile.databaseFile});
    if (!connection.isOpen())
        fail(connection.error().message());
    Stopwatch watch;
    for (auto _ : bench) {
        watch.start();
        const store::DrawOutcome outcome = store::drawQuestions(connection.database(), 1, bank->questions, random);
        watch.stop(bench);
        if (outcome.result != store::DrawOutcome::Drawn)
            fail(QStringLiteral("the draw failed: ") + outcome.error);
    }
    watch.report(bench, bank->questions);
}

// The score sheet created after an exam in which one question in three was answered
// wrongly: the score statement, the count and the labels.
void Scoring(benchmark::State &bench, Bank *bank)
{
    Session session(*bank);
    {
        store::Connection connection(QStringLiteral("bench-answers"), {bank->folder, bank->profile.databaseFile});
        QSqlDatabase &db = connection.database();
        // Whatever the key, a question answered with the key's own first choice reversed is
        // wrong; a question answered with the key is right.
        run(db, QStringLiteral("UPDATE exam1 SET"
                               " correctanswer1 = (SELECT CASE WHEN exam1.ID % 3 = 0 THEN 1 - k.correctanswer1"
                               " ELSE k.correctanswer1 END FROM exam11 k WHERE k.ID = exam1.ID),"
                               " correctanswer2 = (SELECT k.correctanswer2 FROM exam11 k WHERE k.ID = exam1.ID),"
                               " correctanswer3 = (SELECT k.correctanswer3 FROM exam11 k WHERE k.ID = exam1.ID),"
                               " correctanswer4 = (SELECT k.correctanswer4 FROM exam11 k WHERE k.ID = exam1.ID)"));
    }
    session.app().state().ExamCode = 1;
    Stopwatch watch;
    for (auto _ : bench) {
        watch.start();
        session.windows().show(names::Form3);
        watch.stop(bench);
        if (session.control<QWidget>(names::Form3, controls::lblScoreObtained)->property("text").toString()
            == QStringLiteral("ScoreObtained"))
            fail(QStringLiteral("the score sheet shows no score"));
        session.leaveExam();
        session.app().state().ExamCode = 1;
    }
    store::Connection connection(QStringLiteral("bench-reset"), {bank->folder, bank->profile.databaseFile});
    run(connection.database(), store::sql::reset(1));
    watch.report(bench, bank->questions);
}

// A copy of the shipped database with `attempts` finished exams in its history, spread
// over the three exams and a year, each with every question and its objective; about
// one answer in four wrong, more so on some objectives.
Bank *historyBank(const QString &shipped, int attempts)
{
    auto bank = shippedBank(shipped);
    bank->label = QString::number(attempts);
    bank->questions = attempts;
    bank->dir = std::make_unique<QTemporaryDir>();
    bank->folder = bank->dir->path();
    const QString file = bank->profile.databaseFile;
    if (!QFile::copy(QDir(shipped).filePath(file), QDir(bank->folder).filePath(file)))
        fail(QStringLiteral("cannot copy %1").arg(file));
    // The runs before may have finished exams in the copy it comes from.
    const store::DatabaseError cleared = store::clearHistory({bank->folder, file});
    if (cleared.isError())
        fail(cleared.message());
    store::Connection connection(QStringLiteral("bench-history"), {bank->folder, file});
    if (!connection.isOpen())
        fail(connection.error().message());
    QSqlDatabase &db = connection.database();
    QString error;
    if (!store::createProgressTables(db, &error))
        fail(error);
    QList<QPair<qint64, QString>> questions[3];
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT exam, ID, objective FROM tblObjective ORDER BY exam, ID")))
            fail(query.lastError().text());
        while (query.next())
            questions[query.value(0).toInt() - 1].append({query.value(1).toLongLong(), query.value(2).toString()});
    }
    QRandomGenerator random(17);
    db.transaction();
    QSqlQuery attempt(db);
    QSqlQuery item(db);
    attempt.prepare(QStringLiteral("INSERT INTO tblAttempt (exam, edition, candidate, started_utc, ended_utc, ended_by,"
                                   " seconds_used, questions, wrong, score, passed) VALUES (?, 'full', ?, ?, ?, ?, ?, ?,"
                                   " ?, ?, ?)"));
    item.prepare(QStringLiteral("INSERT INTO tblAttemptItem (attempt, seq, question, chosen, correct, objective)"
                                " VALUES (?, ?, ?, ?, ?, ?)"));
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int n = 0; n < attempts; ++n) {
        const int exam = 1 + n % 3;
        const auto &asked = questions[exam - 1];
        const qint64 seconds = 1800 + random.bounded(2700);
        const QDateTime started = first.addSecs(qint64(n) * 365 * 86400 / qMax(1, attempts));
        int wrong = 0;
        QList<bool> right;
        for (const auto &question : asked) {
            right.append(random.bounded(100) >= (question.second.startsWith(QLatin1Char('4')) ? 45 : 20));
            wrong += right.last() ? 0 : 1;
        }
        const int score = asked.isEmpty() ? 0 : int(1000.0 * (asked.size() - wrong) / asked.size());
        for (const QVariant &value :
             {QVariant(exam), QVariant(QStringLiteral("Candidate %1").arg(n % 7)),
              QVariant(started.toString(Qt::ISODateWithMs)), QVariant(started.addSecs(seconds).toString(Qt::ISODateWithMs)),
              QVariant(n % 9 ? QStringLiteral("end") : QStringLiteral("time")), QVariant(seconds),
              QVariant(int(asked.size())), QVariant(wrong), QVariant(score), QVariant(score >= 690 ? 1 : 0)})
            attempt.addBindValue(value);
        if (!attempt.exec())
            fail(attempt.lastError().text());
        const qint64 id = attempt.lastInsertId().toLongLong();
        for (int seq = 0; seq < asked.size(); ++seq) {
            for (const QVariant &value : {QVariant(id), QVariant(seq + 1), QVariant(asked.at(seq).first),
                                          QVariant(right.at(seq) ? 1 : 2), QVariant(1), QVariant(asked.at(seq).second)})
                item.addBindValue(value);
            if (!item.exec())
                fail(item.lastError().text());
        }
    }
    if (!db.commit())
        fail(db.lastError().text());
    return bank;
}

// The history window opened from the Progress menu until it has been drawn: the history
// read, the list, the chart, and the results by objective of the newest attempt.
void HistoryOpen(benchmark::State &bench, Bank *bank)
{
    Session session(*bank);
    auto *form1 = session.windows().find<Form1>(names::Form1);
    Stopwatch watch;
    for (auto _ : bench) {
        watch.start();
        form1->mnuProgressHistory_Click();
        QWidget *form = session.windows().instance(names::frmHistory)->form();
        form->repaint();
        watch.stop(bench);
        if (session.control<QAbstractItemView>(names::frmHistory, QStringLiteral("tblAttempts"))->model()->rowCount()
            != bank->questions)
            fail(QStringLiteral("the history window lists %1 attempts, not %2").arg(session.control<QAbstractItemView>(names::frmHistory, QStringLiteral("tblAttempts"))->model()->rowCount()).arg(bank->questions));
        session.windows().unload(names::frmHistory);
        settle();
    }
    watch.report(bench, bank->questions);
}

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

// Takes `--name=value` out of argv.
QString takeFlag(int &argc, char **argv, const char *name)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            const QString value = QString::fromLocal8Bit(argv[i] + prefix.size());
            for (int j = i; j < argc - 1; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    return {};
}

} // namespace

} // namespace vextor

using namespace vextor;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString shipped = takeFlag(argc, argv, "shipped");
    QString sizes = takeFlag(argc, argv, "sizes");
    const QString repetitions = takeFlag(argc, argv, "reps");
    QString attempts = takeFlag(argc, argv, "attempts");
    if (sizes.isNull())
        sizes = QStringLiteral("1000,10000,100000");
    if (attempts.isNull())
        attempts = QStringLiteral("1000,10000");
    benchmark::Initialize(&argc, argv);
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::deque<Bank *> banks;
    if (!shipped.isEmpty())
        banks.push_back(shippedBank(shipped));
    for (const QString &size : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        banks.push_back(syntheticBank(size.toInt()));

    const int reps = repetitions.isEmpty() ? 5 : repetitions.toInt();
    // Every case alike: timed by hand, in ms, repeated, reported as median, min and max.
    const auto measure = [reps](benchmark::internal::Benchmark *b) {
        b->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05)
            ->Repetitions(reps)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", minimum)
            ->ComputeStatistics("max", maximum);
    };
    using Function = void (*)(benchmark::State &, Bank *);
    const struct
    {
        const char *name;
        Function function;
    } cases[] = {
        {"ExamStart", ExamStart}, {"MoveNext", MoveNext}, {"MovePrevious", MovePrevious},
        {"Draw", Draw},           {"Scoring", Scoring},
    };
    for (const auto &c : cases) {
        for (Bank *bank : banks) {
            const std::string name = std::string(c.name) + "/" + bank->label.toStdString();
            measure(benchmark::RegisterBenchmark(name.c_str(), c.function, bank));
        }
    }
    std::deque<Bank *> histories;
    if (!shipped.isEmpty()) {
        for (const QString &count : attempts.split(QLatin1Char(','), Qt::SkipEmptyParts))
            histories.push_back(historyBank(shipped, count.toInt()));
    }
    for (Bank *bank : histories) {
        const std::string name = "HistoryOpen/" + bank->label.toStdString();
        measure(benchmark::RegisterBenchmark(name.c_str(), HistoryOpen, bank));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qDeleteAll(banks);
    qDeleteAll(histories);
    return 0;
}
