// Results sent to a real learning record store on the loopback interface (tests/lrs/lrs.js,
// in memory): read back from it, nothing lost or sent twice while it was away, a batch it
// refuses split, a wrong secret told and the results kept, and vextor-stats --lrs agreeing
// with the seats' own files. Skipped, with the reason, where Node.js or the record store
// is not installed (./test.sh installs both).

#include "lrssender.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "attemptresult.h"
#include "editionprofile.h"
#include "session.h"
#include "xapi.h"
#include "outbox.h"
#include "schema.h"
#include "results.h"

using namespace vextor;

namespace {

// Every fixture path below is resolved from this compiled-in source directory, so the test finds
// the record store's script and data wherever it is built.
const QString sourceDir = QStringLiteral(VEXTOR_SOURCE_DIR);
// The key and secret are shared by the record store's environment in start(), each seat's settings
// and keyring, and the stats program's environment; the store refuses any seat whose pair differs,
// as wrongSecretToldAndKept relies on.
const QString key = QStringLiteral("seats");
const QString secret = QStringLiteral("loopback-secret-7f3a");

QString runner()
{
    return sourceDir + QStringLiteral("/tests/lrs/lrs.js");
}

// Why the record store cannot run here; empty where it can.
QString missingFixture()
{
    // Reports the first thing missing, Node.js on the PATH before the installed package, so the
    // skip message names what to install next.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("Node.js (node) is not installed");
    if (!QFile::exists(sourceDir + QStringLiteral("/tests/lrs/node_modules/xapi-statements/dist/server.js")))
        return QStringLiteral("the record store is not installed in tests/lrs (npm ci there, as ./test.sh does)");
    return {};
}

// Listening on port 0 lets the system pick a free loopback port; the probe closes when it leaves
// scope, so the record store can bind that port itself.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Blocks in a nested event loop until the reply finishes. Where nothing listens, the status
// attribute is absent and toInt gives 0, which start() treats as not up yet. The request is built
// by the program's own lrs::request with the shared key, so the tests authenticate as the sender
// does. The static manager serves every call in the run.
HttpAnswer request(const QString &method, const QUrl &url, const QString &password, const QByteArray &body = {})
{
    static QNetworkAccessManager network;
    QNetworkReply *reply =
        network.sendCustomRequest(lrs::request(url, key, password, 20000), method.toLatin1(), body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // deleteLater only frees the reply once control returns to an event loop, so reading its
    // status and body on the next line still works.
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// The record store, started and stopped by the test.
class LoopbackLrs
{
public:
    // The port is fixed at construction, so endpoint() is known before start();
    // downThenUpLosesNothingAndSendsNothingTwice configures a seat against a store that is not yet
    // running.
    LoopbackLrs()
        : m_port(freePort())
    {
    }
    ~LoopbackLrs() { stop(); }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1/xAPI").arg(m_port); }

    // Starts node on the runner with the port, a second free port for authentication, and the key
    // and secret in its environment. Its error output goes to the test's own, so a store that
    // fails to start explains why in the test log.
    bool start()
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXTOR_LRS_PORT"), QString::number(m_port));
        env.insert(QStringLiteral("VEXTOR_LRS_AUTH_PORT"), QString::number(freePort()));
        env.insert(QStringLiteral("VEXTOR_LRS_KEY"), key);
        env.insert(QStringLiteral("VEXTOR_LRS_SECRET"), secret);
        env.insert(QStringLiteral("NODE_NO_WARNINGS"), QStringLiteral("1"));
        m_process->setProcessEnvironment(env);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(QStringLiteral("node"), {runner()});
        if (!m_process->waitForStarted())
            return false;
        // Up once it answers; Node.js loads the service in a second or two.
        const QUrl about(endpoint() + QStringLiteral("/about"));
        // Polls /about every 50 ms, up to 300 times, and gives up early if the process has exited;
        // false means the store never answered 200.
        for (int i = 0; i < 300 && m_process->state() == QProcess::Running; ++i) {
            if (request(QStringLiteral("GET"), about, secret).status == 200)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Returns at once when nothing runs, so the destructor's call after an explicit stop does
    // nothing.
    void stop()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished();
        m_process.reset();
    }

    // Every statement it holds, following its pages (of 50, so that a read back turns pages).
    QJsonArray statements() const
    {
        QJsonArray all;
        QUrl url(endpoint() + QStringLiteral("/statements"));
        url.setQuery(QStringLiteral("limit=50"));
        const QUrl origin = url;
        while (!url.isEmpty()) {
            const HttpAnswer answer = request(QStringLiteral("GET"), url, secret);
            if (answer.status != 200)
                qFatal("read back: HTTP %d %s", answer.status, answer.body.constData());
            const QJsonObject page = QJsonDocument::fromJson(answer.body).object();
            for (const QJsonValue &s : page.value(QStringLiteral("statements")).toArray())
                all.append(s);
            const QString more = page.value(QStringLiteral("more")).toString();
            url = more.isEmpty() ? QUrl() : origin.resolved(QUrl(more));
        }
        return all;
    }

private:
    quint16 m_port;
    std::unique_ptr<QProcess> m_process;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A statement without an "id" contributes an empty string, so it still counts toward the list's
// size.
QStringList idsOf(const QJsonArray &statements)
{
    QStringList ids;
    for (const QJsonValue &s : statements)
        ids.append(s.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// A seat: its database file with the record store set, the secret in its keyring, and the
// sender of the program.
struct Seat
{
    // Members are initialised in declaration order: the database first, because the app is built
    // on its folder, then the app, which the sender is built on.
    TestDatabase db;
    TestApp t{fullEdition(), db.folder()};
    LrsSender sender{t.app()};

    // The settings go into the seat's database file, but the password goes only into the test
    // keyring. Its name is built with an empty account, so the account is not part of the secret's
    // name. The 20-second timeout keeps a slow first answer from counting as a failure.
    Seat(const QString &endpoint, const QString &password, const QString &account)
    {
        if (store::writeLrsSettings(db.location(), {endpoint, key, account}).isError())
            qFatal("settings not written");
        t.secrets().secrets.insert(lrs::secretName({endpoint, key, {}}), password);
        LrsSender::Timing timing;
        timing.timeoutMs = 20000;
        sender.setTiming(timing);
    }

    // The attempts of the item-analysis fixture whose ID leaves `remainder` divided by
    // `seats`, each queued as the score sheet queues it.
    void takeAttempts(int seats, int remainder)
    {
        QString error;
        if (!store::runScript(db.db(), QString::fromUtf8(readFile(sourceDir + QStringLiteral("/tests/data/stats/attempts.sql"))),
                              &error))
            qFatal("fixture: %s", qPrintable(error));
        db.exec(QStringLiteral("DELETE FROM tblAttemptItem WHERE attempt % %1 <> %2").arg(seats).arg(remainder));
        db.exec(QStringLiteral("DELETE FROM tblAttempt WHERE id % %1 <> %2").arg(seats).arg(remainder));
        for (const qint64 id : db.ids(QStringLiteral("SELECT id FROM tblAttempt ORDER BY id"))) {
            if (!store::queueAttemptStatements(db.db(), id, &error))
                qFatal("queue: %s", qPrintable(error));
        }
    }

    // Parses each outbox row's stored statement text, in row order, so callers see exactly what
    // the sender will send.
    QJsonArray queued()
    {
        QJsonArray statements;
        for (const qint64 id : db.ids(QStringLiteral("SELECT id FROM tblOutbox ORDER BY id")))
            statements.append(QJsonDocument::fromJson(
                                  db.scalar(QStringLiteral("SELECT statement FROM tblOutbox WHERE id = %1").arg(id))
                                      .toString()
                                      .toUtf8())
                                  .object());
        return statements;
    }

    // The spy exists before poll() is called, so a finished signal emitted during poll itself is
    // caught. Otherwise it waits up to 30 s; false means no attempt to send ended in that time.
    bool tried()
    {
        QSignalSpy finished(&sender, &LrsSender::finished);
        sender.poll();
        return !finished.isEmpty() || finished.wait(30000);
    }

    // Reads the outbox counts and last error back from the database file; a read error aborts the
    // run.
    store::OutboxStatus status()
    {
        store::OutboxStatus status;
        if (store::readOutboxStatus(db.location(), &status).isError())
            qFatal("outbox status");
        return status;
    }
};

} // namespace

class TestLrsLoopback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeSeatsReadBackByTheItemAnalysis();
    void downThenUpLosesNothingAndSendsNothingTwice();
    void refusedBatchSplitAndKept();
    void wrongSecretToldAndKept();
    void thousandAttemptsInTime();
    void stoppedWhileSendingSendsAgainOnce();
};

// Three seats each take a third of the fixture (ids modulo 3 equal to 0, 1 and 2), so together
// they send every attempt exactly once.
void TestLrsLoopback::threeSeatsReadBackByTheItemAnalysis()
{
    LoopbackLrs lrs;
    QVERIFY(lrs.start());
    std::vector<std::unique_ptr<Seat>> seats;
    QStringList files;
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        seats.push_back(std::make_unique<Seat>(lrs.endpoint(), secret, QStringLiteral("seat-%1").arg(i)));
        Seat &seat = *seats.back();
        seat.takeAttempts(3, i);
        sent += idsOf(seat.queued());
        QVERIFY(seat.tried());
        const store::OutboxStatus status = seat.status();
        QVERIFY2(status.state.lastError.isEmpty(), qPrintable(status.state.lastError));
        QCOMPARE(status.waiting, 0);
        QCOMPARE(status.refused, 0);
        files.append(seat.db.path());
    }

    // Every statement once, as sent.
    QStringList stored = idsOf(lrs.statements());
    // The sizes are compared before the sorted lists, so a duplicate or a lost statement first
    // shows up as a count.
    QCOMPARE(stored.size(), sent.size());
    stored.sort();
    sent.sort();
    QCOMPARE(stored, sent);

    // The item analysis from the record store is the one from the seats' files.
    const QString stats = QStringLiteral(VEXTOR_STATS);
    const ProgramRun fromFiles = runProgram(stats, files);
    QVERIFY2(fromFiles.exitCode == 0, qPrintable(fromFiles.errors));
    // The stats program reads the key and secret from its environment to reach the store. The
    // secret is removed again once it has run.
    qputenv("VEXTOR_LRS_KEY", key.toUtf8());
    qputenv("VEXTOR_LRS_SECRET", secret.toUtf8());
    const ProgramRun fromLrs = runProgram(stats, {QStringLiteral("--lrs"), lrs.endpoint()});
    qunsetenv("VEXTOR_LRS_SECRET");
    QVERIFY2(fromLrs.exitCode == 0, qPrintable(fromLrs.errors));
    // section from index 2 drops the report's first two lines; everything after them must match
    // between the two reports.
    auto body = [](const QString &report) { return report.section(QLatin1Char('\n'), 2); };
    QCOMPARE(body(fromLrs.output), body(fromFiles.output));
    // The store's report counts all three seats' attempts together, as one source.
    QVERIFY(fromLrs.output.contains(QStringLiteral("18 attempts from 1 sources")));

    // The secret is in no seat's file.
    for (const QString &file : std::as_const(files))
        QVERIFY(!readFile(file).contains(secret.toUtf8()));
}

void TestLrsLoopback::downThenUpLosesNothingAndSendsNothingTwice()
{
    // The store is constructed but not started, so the first poll finds nothing listening on its
    // port.
    LoopbackLrs lrs;
    Seat seat(lrs.endpoint(), secret, QStringLiteral("seat-a"));
    seat.takeAttempts(1, 0);
    const QStringList queued = idsOf(seat.queued());

    // Away: nothing sent, nothing lost, a wait.
    QVERIFY(seat.tried());
    store::OutboxStatus status = seat.status();
    QCOMPARE(status.waiting, int(queued.size()));
    QVERIFY2(status.state.lastError.contains(QStringLiteral("could not be reached")), qPrintable(status.state.lastError));
    QVERIFY(status.state.nextTryUtc.isValid());

    // Back: at the end of the wait, everything once.
    QVERIFY(lrs.start());
    // Moving the test clock to the moment of the next try ends the sender's wait, so this poll
    // actually sends.
    seat.t.now = status.state.nextTryUtc.toLocalTime();
    QVERIFY(seat.tried());
    status = seat.status();
    QCOMPARE(status.waiting, 0);
    QVERIFY(status.state.lastError.isEmpty());
    QStringList stored = idsOf(lrs.statements());
    QCOMPARE(QSet<QString>(stored.cbegin(), stored.cend()).size(), stored.size());
    QCOMPARE(stored.size(), queued.size());

    // Sent again (a file carried over before it was marked): stored once still.
    seat.db.exec(QStringLiteral("UPDATE tblOutbox SET sent_utc = NULL"));
    QVERIFY(seat.tried());
    QCOMPARE(seat.status().waiting, 0);
    QCOMPARE(lrs.statements().size(), queued.size());
}

void TestLrsLoopback::refusedBatchSplitAndKept()
{
    LoopbackLrs lrs;
    QVERIFY(lrs.start());
    Seat seat(lrs.endpoint(), secret, QStringLiteral("seat-b"));
    seat.takeAttempts(6, 1);
    const QJsonArray queued = seat.queued();

    // Another statement under the ID of one of them is there already: the record store
    // refuses the batch with 409, then only that one.
    QJsonObject other = queued.at(2).toObject();
    other.insert(QStringLiteral("verb"), QJsonObject{{QStringLiteral("id"), QStringLiteral("http://adlnet.gov/expapi/verbs/experienced")}});
    QCOMPARE(request(QStringLiteral("POST"), QUrl(lrs.endpoint() + QStringLiteral("/statements")), secret,
                     QJsonDocument(QJsonArray{other}).toJson(QJsonDocument::Compact))
                 .status,
             200);

    QVERIFY(seat.tried());
    const store::OutboxStatus status = seat.status();
    // Only the conflicting statement is refused; the rest are sent. The store still holds
    // queued.size() statements, because the conflicting copy stands where the refused one would
    // be.
    QCOMPARE(status.refused, 1);
    QCOMPARE(status.waiting, 0);
    QCOMPARE(status.sent, int(queued.size()) - 1);
    QVERIFY2(status.lastRefusal.contains(QStringLiteral("HTTP 409")), qPrintable(status.lastRefusal));
    QCOMPARE(seat.db.scalar(QStringLiteral("SELECT statement_id FROM tblOutbox WHERE refused IS NOT NULL")).toString(),
             idsOf(queued).at(2));
    QCOMPARE(lrs.statements().size(), queued.size());
}

void TestLrsLoopback::wrongSecretToldAndKept()
{
    LoopbackLrs lrs;
    QVERIFY(lrs.start());
    // The seat's keyring holds a password that differs from the store's secret, so every request
    // is refused.
    Seat seat(lrs.endpoint(), QStringLiteral("not-the-secret"), QStringLiteral("seat-c"));
    seat.takeAttempts(6, 2);

    QVERIFY(seat.tried());
    const store::OutboxStatus status = seat.status();
    QCOMPARE(status.waiting, int(seat.queued().size()));
    QCOMPARE(status.sent, 0);
    QVERIFY2(status.state.lastError.contains(QStringLiteral("refused the key and secret")),
             qPrintable(status.state.lastError));
    // The error shown must not repeat the password that was tried.
    QVERIFY(!status.state.lastError.contains(QStringLiteral("not-the-secret")));
    QCOMPARE(lrs.statements().size(), 0);
}

// A classroom's day of results queued on one seat: 1,000 attempts of ten questions, 12,000
// statements, sent within 30 seconds.
void TestLrsLoopback::thousandAttemptsInTime()
{
    LoopbackLrs lrs;
    QVERIFY(lrs.start());
    Seat seat(lrs.endpoint(), secret, QStringLiteral("seat-d"));
    // The actor is built from the same endpoint, key and account as the seat's settings, so the
    // statements name the seat's actor.
    const xapi::Actor actor = lrs::actor({lrs.endpoint(), key, QStringLiteral("seat-d")});
    // One transaction around 1,000 queued attempts writes them all with a single commit.
    QVERIFY(seat.db.db().transaction());
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (int n = 0; n < 1000; ++n) {
        AttemptResult a;
        a.uuid = newAttemptUuid();
        a.edition = QStringLiteral("full");
        // The exams cycle 1, 2, 3, 1, and so on, and each attempt starts a minute after the one
        // before.
        a.exam = 1 + n % 3;
        a.startedUtc = start.addSecs(n * 60);
        a.endedUtc = a.startedUtc.addSecs(50);
        a.endedBy = EndedByButton;
        a.secondsUsed = 50;
        for (int q = 1; q <= 10; ++q) {
            ResultItem item;
            item.seq = q;
            item.sourceExam = a.exam;
            item.question = q;
            item.objective = QStringLiteral("1.%1").arg(q % 4 + 1);
            item.correct = 1;
            // The chosen answer is 2 where (n + q) is divisible by 3 and 1 otherwise. For n = 0,
            // questions 3, 6 and 9 choose 2.
            item.chosen = (n + q) % 3 == 0 ? 2 : 1;
            // Each right item adds 100, so ten items score between 0 and 1000, and 700 or more
            // passes.
            a.score += item.right() ? 100 : 0;
            a.items.append(item);
        }
        a.passed = a.score >= 700;
        QString error;
        QVERIFY2(store::queueStatements(seat.db.db(), xapi::attemptStatements(a, actor), a.endedUtc, &error),
                 qPrintable(error));
    }
    QVERIFY(seat.db.db().commit());
    // 12,000 waiting rows means the 1,000 attempts queued 12 statements each.
    QCOMPARE(seat.status().waiting, 12000);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(seat.tried());
    const qint64 ms = clock.elapsed();
    const store::OutboxStatus status = seat.status();
    QVERIFY2(status.state.lastError.isEmpty(), qPrintable(status.state.lastError));
    QCOMPARE(status.sent, 12000);
    QVERIFY2(ms < 30000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    qInfo("12,000 statements sent in %lld ms", ms);
}

// The network of a program that stops the moment the record store has answered the
// first batch, before the answer is read: that batch stayed unmarked in the outbox.
class StoppingNetwork : public QNetworkAccessManager
{
public:
    std::function<void()> stop;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoing);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (stop)
                std::exchange(stop, nullptr)();
        });
        return reply;
    }
};

void TestLrsLoopback::stoppedWhileSendingSendsAgainOnce()
{
    LoopbackLrs lrs;
    QVERIFY(lrs.start());
    // A second database, set up like a seat but without a Seat's sender, so that this test's
    // sender can be built on the stopping network.
    TestDatabase db;
    TestApp t(fullEdition(), db.folder());
    QVERIFY(!store::writeLrsSettings(db.location(), {lrs.endpoint(), key, QStringLiteral("seat-e")}).isError());
    t.secrets().secrets.insert(lrs::secretName({lrs.endpoint(), key, {}}), secret);
    // The filler seat only provides the fixture's statements; they are copied into this database's
    // outbox with the test clock's time.
    Seat filler(lrs.endpoint(), secret, QStringLiteral("seat-e"));
    filler.takeAttempts(1, 0);
    const QJsonArray queued = filler.queued();
    QString error;
    QVERIFY(store::queueStatements(db.db(), queued, t.now.toUTC(), &error));

    StoppingNetwork network;
    auto sender = std::make_unique<LrsSender>(t.app(), &network);
    LrsSender::Timing timing;
    // Batches of 40 bound what the store can hold when the sender stops: more than 0 and at most
    // 40.
    timing.batchSize = 40;
    sender->setTiming(timing);
    bool stopped = false;
    // Destroying the sender inside the reply's signal leaves every row unmarked, and the assertion
    // that follows checks exactly that.
    network.stop = [&] {
        sender.reset();
        stopped = true;
    };
    sender->poll();
    QTRY_VERIFY_WITH_TIMEOUT(stopped, 30000);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblOutbox WHERE sent_utc IS NULL")).toInt(),
             int(queued.size()));
    const qsizetype stored = lrs.statements().size();
    QVERIFY(stored > 0 && stored <= 40);

    // Started again: everything sent, the first batch a second time, each stored once.
    LrsSender again(t.app());
    QSignalSpy finished(&again, &LrsSender::finished);
    again.poll();
    QVERIFY(finished.wait(30000));
    store::OutboxStatus status;
    QVERIFY(!store::readOutboxStatus(db.location(), &status).isError());
    QVERIFY2(status.state.lastError.isEmpty(), qPrintable(status.state.lastError));
    QCOMPARE(status.sent, int(queued.size()));
    QStringList ids = idsOf(lrs.statements());
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
    QCOMPARE(ids.size(), queued.size());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Exit status 77 is the conventional "skipped" result for test harnesses, printed with its
    // reason, instead of a failure.
    if (const QString why = missingFixture(); !why.isEmpty()) {
        std::fprintf(stderr, "Skipped: %s.\n", qPrintable(why));
        return 77;
    }
    TestLrsLoopback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lrsloopback.moc"
