// Results on their way to a learning record store: the outbox filled in the transaction
// that records an attempt, and the sender against a record store that answers as a test
// scripts it (stored, refused, unavailable, a wrong secret), its back-off on the
// application's clock, across a restart.

#include "historywindow.h"
#include "lrssender.h"
#include "lrssettingswindow.h"
#include "registration.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "attempts.h"
#include "names.h"
#include "editionprofile.h"
#include "outbox.h"
#include "results.h"
#include "sessions.h"

using namespace vextor;

namespace {

// The record store every seat here points at; each post must go to this address with "/statements"
// appended, and the settings dialog's first case types it as the accepted address.
const QString endpoint = QStringLiteral("https://lrs.school.example/xapi");
// The key half of the credentials: the Authorization header is checked as "Basic " plus base64 of
// key, a colon and the secret.
const QString key = QStringLiteral("seat-07");
// Seat puts this only into the test keyring; the tests then check it shows up in no lastError, no
// lastRefusal and no file of the seat's folder.
const QString secret = QStringLiteral("s3cret-of-seat-07");

// An answer the record store gives at once: an HTTP status, or with status 0 no answer at
// all (the connection refused).
class ScriptedReply : public QNetworkReply
{
public:
    // The reply is complete before it is returned, but finished is emitted from a zero-delay
    // timer, so the sender learns the answer only when the event loop runs, as with a real
    // asynchronous reply.
    ScriptedReply(const QNetworkRequest &request, int status, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::PostOperation);
        open(QIODevice::ReadOnly);
        // Status 0 means no HTTP status attribute at all, only ConnectionRefusedError; the "no
        // answer" case expects the sender to report that as "could not be reached".
        if (status == 0) {
            setError(ConnectionRefusedError, QStringLiteral("Connection refused"));
        } else {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
            // Every HTTP answer, good or bad, carries a small compact JSON body naming its status,
            // handed out through readData.
            m_body = QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("status %1").arg(status)}})
                         .toJson(QJsonDocument::Compact);
            // Statuses of 400 and up also set a network error, so the sender sees the error and
            // the status together, the way a failing real reply looks.
            if (status >= 400)
                setError(ProtocolInvalidOperationError, QStringLiteral("HTTP %1").arg(status));
        }
        // Deferred to the event loop; tried() relies on this, spying on finished before it polls
        // and waiting when the signal has not come yet.
        QTimer::singleShot(0, this, [this] {
            setFinished(true);
            Q_EMIT finished();
        });
    }

    // Nothing to cancel: the reply finishes by itself on the next turn of the loop.
    void abort() override {}
    // Unread body bytes plus whatever the base class buffers; m_read only grows, so the first term
    // drops to 0 once the body has been read.
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QNetworkReply::bytesAvailable(); }

protected:
    // Copies from position m_read onward, at most max bytes; once the body is used up n is 0.
    // Example: a 30-byte body read with max 16 gives 16, then 14, then 0.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_body.size()) - m_read);
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    // The JSON body built in the constructor; empty for the no-answer case.
    QByteArray m_body;
    // How far readData has got into m_body.
    qint64 m_read = 0;
};

// Stands in for the record store: answers each request with the next status of `script`
// (500 once it runs out) and keeps what was posted.
class ScriptedNetwork : public QNetworkAccessManager
{
public:
    // One request as the record store received it, with its body parsed back into statements.
    struct Post
    {
        QNetworkRequest request;
        QJsonArray statements;
    };
    // Statuses to answer with, taken from the front one per request; tests may set a new script
    // between tries.
    QList<int> script;
    // Every request in arrival order, kept for the tests to compare sizes, ids and headers.
    QList<Post> posts;

protected:
    // Called once per request; a body that does not parse as a JSON array is kept as an empty
    // array. The reply is parented to the manager, and an empty script answers 500.
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *outgoing) override
    {
        posts.append({request, QJsonDocument::fromJson(outgoing ? outgoing->readAll() : QByteArray()).array()});
        return new ScriptedReply(request, script.isEmpty() ? 500 : script.takeFirst(), this);
    }
};

// Each statement gets a fresh UUID as its id, so ids differ within and across calls; "seq" records
// its place in the batch.
QJsonArray someStatements(int count)
{
    QJsonArray statements;
    for (int i = 0; i < count; ++i)
        statements.append(QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                      {QStringLiteral("seq"), i}});
    return statements;
}

// Ids in array order; a statement without an id contributes an empty string.
QStringList idsOf(const QJsonArray &statements)
{
    QStringList ids;
    for (const QJsonValue &s : statements)
        ids.append(s.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// A database error aborts the whole run through qFatal instead of handing back a partly filled
// status.
store::OutboxStatus statusOf(const store::Location &where)
{
    store::OutboxStatus status;
    const store::DatabaseError error = store::readOutboxStatus(where, &status);
    if (error.isError())
        qFatal("%s", qPrintable(error.message()));
    return status;
}

// A try of `sender` to its end: the scripted answers come from the event loop.
bool tried(LrsSender &sender)
{
    // The spy exists before poll, so a finished emitted during poll itself is caught; otherwise
    // waits up to five seconds for the scripted reply. Returns false if no try finished.
    QSignalSpy finished(&sender, &LrsSender::finished);
    sender.poll();
    return !finished.isEmpty() || finished.wait(5000);
}

// A seat whose database file has a record store set and its secret in the keyring.
struct Seat
{
    // Declared before t on purpose: members are built in order, and t's initializer reads
    // db.folder().
    TestDatabase db;
    TestApp t{fullEdition(), db.folder()};
    // The sender under test is handed this manager, so no request leaves the process.
    ScriptedNetwork network;

    // The address and key are written to the database file, while the secret goes only to the
    // keyring under the name lrs::secretName derives from address and key.
    Seat()
    {
        if (store::writeLrsSettings(db.location(), {endpoint, key, QStringLiteral("ann.lee")}).isError())
            qFatal("settings not written");
        t.secrets().secrets.insert(lrs::secretName({endpoint, key, {}}), secret);
    }

    // Queues statements straight into the outbox, stamped with the application's clock in UTC; a
    // refusal stops the run with its reason.
    void queue(const QJsonArray &statements)
    {
        QString reason;
        if (!store::queueStatements(db.db(), statements, t.now.toUTC(), &reason))
            qFatal("%s", qPrintable(reason));
    }
};

// Replaces the draw order in tblRandom before opening the session: {2, 3, 1} gives rows (1, 2),
// (2, 3), (3, 1), sl_no counting from 1. The session is for exam 1 with a fixed start and 600
// seconds used.
ExamSession openedSession(TestDatabase &fixture, const QList<qint64> &order)
{
    fixture.exec(QStringLiteral("DELETE FROM tblRandom"));
    for (int i = 0; i < order.size(); ++i)
        fixture.exec(QStringLiteral("INSERT INTO tblRandom (sl_no, ID) VALUES (%1, %2)").arg(i + 1).arg(order.at(i)));
    ExamSession session;
    session.exam = 1;
    session.candidate = QStringLiteral("Ann Lee");
    session.startedUtc = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    session.secondsUsed = 600;
    if (store::openSession(fixture.location(), &session).isError())
        qFatal("openSession");
    return session;
}

} // namespace

// Each test builds its own database, application and scripted network, so no state carries from
// one test to the next.
class TestLrs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attemptQueuedInItsTransaction_data();
    void attemptQueuedInItsTransaction();
    void answersOfTheRecordStore_data();
    void answersOfTheRecordStore();
    void batchesInOrder();
    void backOffDoublesToItsCapAcrossARestart();
    void settingsDialog_data();
    void settingsDialog();
    void historySaysWhatWaits();
};

// With a record store set, the outbox must hold 3 + 2 rows after recording an attempt on three
// questions; with no address nothing is queued, and when the outbox insert fails the attempt
// itself must not be recorded.
void TestLrs::attemptQueuedInItsTransaction_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("outboxFails");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("queued");

    QTest::newRow("record store set") << endpoint << false << true << 3 + 2;
    QTest::newRow("none set") << QString() << false << true << 0;
    QTest::newRow("outbox fails: no attempt") << endpoint << true << false << 0;
}

void TestLrs::attemptQueuedInItsTransaction()
{
    QFETCH(QString, endpoint);
    QFETCH(bool, outboxFails);
    QFETCH(bool, recorded);
    QFETCH(int, queued);

    TestDatabase fixture;
    fixture.addQuestions(1, 3);
    QVERIFY(!store::writeLrsSettings(fixture.location(), {endpoint, key, {}}).isError());
    // The trigger aborts every insert into tblOutbox, so the test expects recordAttempt to keep no
    // attempt row either: attempt and outbox rows stand or fall together.
    if (outboxFails)
        fixture.exec(QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON tblOutbox BEGIN"
                                    " SELECT RAISE(ABORT, 'disk full'); END"));
    // The three questions added above, drawn in the order 2, 3, 1.
    const ExamSession session = openedSession(fixture, {2, 3, 1});
    store::AttemptRecord record;
    record.session = session;
    record.edition = QStringLiteral("full");
    record.endedUtc = session.startedUtc.addSecs(600);
    record.endedBy = EndedByButton;
    record.questions = 3;
    record.score = 1000;
    record.passed = true;

    // Outputs of recordAttempt; this test does not look at them.
    qint64 id = 0;
    bool added = false;
    const store::DatabaseError error = store::recordAttempt(fixture.location(), record, &id, &added);
    QCOMPARE(!error.isError(), recorded);
    QCOMPARE(fixture.count(store::AttemptTable), recorded ? 1 : 0);
    QCOMPARE(fixture.count(store::OutboxTable), queued);
    // With nothing queued there are no statements to compare.
    if (queued == 0)
        return;

    // Every statement of the attempt, each once, as the results of the file make them.
    QList<AttemptResult> attempts;
    QVERIFY(!store::readAttemptResults(fixture.location(), &attempts).isError());
    // The expected statements come from the attempt read back and the actor built from address and
    // key; the outbox ids, in row order, must equal them exactly, so each statement is queued once
    // and in order.
    const QJsonArray expected =
        xapi::attemptStatements(attempts.constFirst(), lrs::actor({endpoint, key, {}}));
    QStringList ids;
    for (const qint64 row : fixture.ids(QStringLiteral("SELECT id FROM tblOutbox ORDER BY id")))
        ids.append(fixture.scalar(QStringLiteral("SELECT statement_id FROM tblOutbox WHERE id = %1").arg(row)).toString());
    QCOMPARE(ids, idsOf(expected));
}

// A 409 or 400 on the batch of three makes the sender retry one statement at a time. Trace
// "conflict": 409 on the batch, then 200, 409, 200 on the singles gives sent 2, refused 1, no
// failure.
void TestLrs::answersOfTheRecordStore_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("posted");  // statements in each request, in turn
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("error");

    // An empty expected error means lastError must be empty too.
    const QString none;
    QTest::newRow("stored") << QList<int>{200} << QList<int>{3} << 3 << 0 << 0 << none;
    QTest::newRow("stored, no content") << QList<int>{204} << QList<int>{3} << 3 << 0 << 0 << none;
    QTest::newRow("server error") << QList<int>{503} << QList<int>{3} << 0 << 0 << 1
                                  << QStringLiteral("not available (HTTP 503)");
    QTest::newRow("no answer") << QList<int>{0} << QList<int>{3} << 0 << 0 << 1
                               << QStringLiteral("could not be reached");
    QTest::newRow("wrong secret") << QList<int>{401} << QList<int>{3} << 0 << 0 << 1
                                  << QStringLiteral("refused the key and secret");
    QTest::newRow("conflict: one by one") << QList<int>{409, 200, 409, 200} << QList<int>{3, 1, 1, 1} << 2 << 1 << 0
                                          << none;
    QTest::newRow("bad request: one by one") << QList<int>{400, 400, 200, 400} << QList<int>{3, 1, 1, 1} << 1 << 2
                                             << 0 << none;
    // A 502 while going one by one ends the try: batch 409, first single 200, second single 502,
    // so sent is 1, the third statement is never posted, and 2 still wait.
    QTest::newRow("unavailable while one by one") << QList<int>{409, 200, 502} << QList<int>{3, 1, 1} << 1 << 0 << 1
                                                  << QStringLiteral("HTTP 502");
}

void TestLrs::answersOfTheRecordStore()
{
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, posted);
    QFETCH(int, sent);
    QFETCH(int, refused);
    QFETCH(int, failures);
    QFETCH(QString, error);

    // The seat queues three statements, then the sender gets a single try.
    Seat seat;
    const QJsonArray statements = someStatements(3);
    seat.queue(statements);
    seat.network.script = answers;
    LrsSender sender(seat.t.app(), &seat.network);
    QVERIFY(tried(sender));

    QList<int> sizes;
    // Every request, batch or single, must carry the statements address, the xAPI version header,
    // Basic credentials and a transfer timeout.
    for (const ScriptedNetwork::Post &post : std::as_const(seat.network.posts)) {
        sizes.append(int(post.statements.size()));
        QCOMPARE(post.request.url().toString(), endpoint + QStringLiteral("/statements"));
        QCOMPARE(post.request.rawHeader("X-Experience-API-Version"), QByteArrayLiteral("1.0.3"));
        QCOMPARE(post.request.rawHeader("Authorization"),
                 QByteArrayLiteral("Basic ") + (key + QLatin1Char(':') + secret).toUtf8().toBase64());
        QVERIFY(post.request.transferTimeout() > 0);
    }
    QCOMPARE(sizes, posted);
    // The batch as queued, and one by one in the same order.
    QCOMPARE(idsOf(seat.network.posts.constFirst().statements), idsOf(statements));
    // Post i for i of 1 or more holds only the queued statement i - 1, so singles follow queue
    // order.
    for (int i = 1; i < seat.network.posts.size(); ++i)
        QCOMPARE(idsOf(seat.network.posts.at(i).statements), QStringList{idsOf(statements).at(i - 1)});

    // Nothing dropped: what was not sent waits or is kept as refused, with the reason.
    const store::OutboxStatus status = statusOf(seat.db.location());
    QCOMPARE(status.sent, sent);
    QCOMPARE(status.refused, refused);
    // Whatever was neither sent nor refused must still be waiting: nothing is dropped.
    QCOMPARE(status.waiting, 3 - sent - refused);
    if (refused > 0)
        QVERIFY2(status.lastRefusal.contains(QStringLiteral("HTTP 4")), qPrintable(status.lastRefusal));
    QCOMPARE(status.state.failures, failures);
    // A retry time is set only after a failure; refusals alone leave it invalid.
    QCOMPARE(status.state.nextTryUtc.isValid(), failures > 0);
    QVERIFY2(error.isEmpty() ? status.state.lastError.isEmpty() : status.state.lastError.contains(error),
             qPrintable(status.state.lastError));
    QVERIFY(!status.state.lastError.contains(secret));
    QVERIFY(!status.lastRefusal.contains(secret));
}

// With a batch size of 2, five queued statements go as 2, 2 and 1, in queue order, in one try.
void TestLrs::batchesInOrder()
{
    Seat seat;
    const QJsonArray statements = someStatements(5);
    seat.queue(statements);
    seat.network.script = {200, 200, 200};
    LrsSender sender(seat.t.app(), &seat.network);
    LrsSender::Timing timing;
    timing.batchSize = 2;
    sender.setTiming(timing);
    QVERIFY(tried(sender));

    QStringList posted;
    QList<int> sizes;
    for (const ScriptedNetwork::Post &post : std::as_const(seat.network.posts)) {
        posted += idsOf(post.statements);
        sizes.append(int(post.statements.size()));
    }
    QCOMPARE(sizes, (QList<int>{2, 2, 1}));
    QCOMPARE(posted, idsOf(statements));
    QCOMPARE(statusOf(seat.db.location()).sent, 5);

    // Queued again (a file carried over twice): nothing goes twice.
    seat.queue(statements);
    QVERIFY(tried(sender));
    QCOMPARE(seat.network.posts.size(), 3);
}

// With a first wait of 1000 ms and a cap of 8000 ms, failures 1 to 6 have nominal waits of 1000,
// 2000, 4000, 8000, 8000 and 8000 ms.
void TestLrs::backOffDoublesToItsCapAcrossARestart()
{
    Seat seat;
    seat.queue(someStatements(2));
    LrsSender::Timing timing;
    timing.firstWaitMs = 1000;
    timing.longestWaitMs = 8000;
    auto sender = std::make_unique<LrsSender>(seat.t.app(), &seat.network);
    sender->setTiming(timing);

    seat.network.script = {503, 503, 503, 503, 503, 503};
    QList<qint64> waits;
    for (int failure = 1; failure <= 6; ++failure) {
        const qsizetype before = seat.network.posts.size();
        QVERIFY(tried(*sender));
        QCOMPARE(seat.network.posts.size(), before + 1);
        const store::SendState state = statusOf(seat.db.location()).state;
        QCOMPARE(state.failures, failure);
        const qint64 wait = seat.t.now.toUTC().msecsTo(state.nextTryUtc);
        // Doubling to the cap, less a random part of up to half, so that seats spread out.
        const qint64 nominal = qMin<qint64>(1000LL << (failure - 1), 8000);
        // The wait must lie in (nominal / 2, nominal]; for the third failure that is more than
        // 2000 and at most 4000 ms.
        QVERIFY2(wait > nominal / 2 && wait <= nominal, qPrintable(QStringLiteral("%1 of %2").arg(wait).arg(nominal)));
        waits.append(wait);

        // Not before its time.
        seat.t.now = seat.t.now.addMSecs(wait - 1);
        sender->poll();
        QVERIFY(!sender->isBusy());
        QCOMPARE(seat.network.posts.size(), before + 1);
        seat.t.now = seat.t.now.addMSecs(1);
    }
    // At least two different waits show the random part is really applied.
    QVERIFY(QSet<qint64>(waits.cbegin(), waits.cend()).size() > 1);

    // A restart keeps the wait the file holds.
    const store::SendState kept = statusOf(seat.db.location()).state;
    // A new sender on the same database must honour the retry time stored there instead of
    // starting fresh.
    sender = std::make_unique<LrsSender>(seat.t.app(), &seat.network);
    sender->setTiming(timing);
    // The application clock is set in local time, 10 ms before the stored retry time; a poll then
    // must not post.
    seat.t.now = kept.nextTryUtc.toLocalTime().addMSecs(-10);
    const qsizetype posts = seat.network.posts.size();
    sender->poll();
    QCOMPARE(seat.network.posts.size(), posts);

    seat.t.now = kept.nextTryUtc.toLocalTime();
    // At the stored time a 200 sends both statements and clears failures, the error and the retry
    // time.
    seat.network.script = {200};
    QVERIFY(tried(*sender));
    const store::OutboxStatus status = statusOf(seat.db.location());
    QCOMPARE(status.sent, 2);
    QCOMPARE(status.state.failures, 0);
    QVERIFY(status.state.lastError.isEmpty());
    QVERIFY(!status.state.nextTryUtc.isValid());
}

// Each row types an address, may make the keyring fail with a message, and says whether anything
// should be saved.
void TestLrs::settingsDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keyringFailure");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("said");  // in the warning line, or the message where nothing is saved

    QTest::newRow("https") << endpoint << QString() << true << QString();
    QTest::newRow("http on this machine: warned") << QStringLiteral("http://localhost:8080/xapi") << QString() << true
                                                  << QStringLiteral("plain http");
    QTest::newRow("http elsewhere: refused") << QStringLiteral("http://lrs.school.example/xapi") << QString() << false
                                             << QStringLiteral("must start with https://");
    QTest::newRow("credentials in the address: refused")
        << QStringLiteral("https://seat:pw@lrs.school.example/xapi") << QString() << false
        << QStringLiteral("may not hold a user name or password");
    // The keyring refusing the secret must leave the address unsaved too, with the keyring's own
    // text shown as the one message.
    QTest::newRow("keyring locked: nothing saved") << endpoint << QStringLiteral("The keyring is locked.") << false
                                                   << QStringLiteral("The keyring is locked.");
}

void TestLrs::settingsDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, keyringFailure);
    QFETCH(bool, saved);
    QFETCH(QString, said);

    TestDatabase fixture;
    TestApp t(fullEdition(), fixture.folder());
    registerWindows(t.app());
    // A non-empty failure makes the test keyring refuse to store with that text.
    t.secrets().failure = keyringFailure;
    // Counts resultsQueued: exactly one emission when the settings are saved, none otherwise.
    QSignalSpy wakes(&t.app(), &Application::resultsQueued);
    t->windows().show(names::frmLrsSettings);
    QWidget *form = t->windows().instance(names::frmLrsSettings)->form();
    form->findChild<QLineEdit *>(QStringLiteral("txtEndpoint"))->setText(typed);
    form->findChild<QLineEdit *>(QStringLiteral("txtKey"))->setText(key);
    form->findChild<QLineEdit *>(QStringLiteral("txtSecret"))->setText(secret);
    // Read after typing and before OK, so the warning reflects the typed address.
    const QString warning = form->findChild<QLabel *>(QStringLiteral("lblWarning"))->text();
    form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();

    lrs::Settings kept;
    QVERIFY(!store::readLrsSettings(fixture.location(), &kept).isError());
    QCOMPARE(kept.endpoint, saved ? typed : QString());
    // On refusal the window stays loaded for the user to correct the entry; on success it closes.
    QCOMPARE(t->windows().isLoaded(names::frmLrsSettings), !saved);
    QCOMPARE(wakes.size(), saved ? 1 : 0);
    if (saved) {
        QCOMPARE(kept.key, key);
        QCOMPARE(t.secrets().secrets.value(lrs::secretName(kept)), secret);
        QVERIFY(t.dialogs().messages.isEmpty());
        QVERIFY2(said.isEmpty() ? warning.isEmpty() : warning.contains(said), qPrintable(warning));
    } else {
        QCOMPARE(t.dialogs().messages.size(), 1);
        QVERIFY2(t.dialogs().messages.constFirst().text.contains(said), qPrintable(t.dialogs().texts().join(u'|')));
    }
    // The secret is in no file of the seat's folder.
    for (const QFileInfo &file : QDir(fixture.folder()).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
}

// First round: 409 on the batch of four, then 200, 200, 200 and 400 on the singles, leaving 3 sent
// and 1 refused. Two more are then queued and meet a 503, so 2 wait with that error.
void TestLrs::historySaysWhatWaits()
{
    Seat seat;
    seat.queue(someStatements(4));
    seat.network.script = {409, 200, 200, 200, 400};
    LrsSender sender(seat.t.app(), &seat.network);
    QVERIFY(tried(sender));
    seat.queue(someStatements(2));
    seat.network.script = {503};
    // The clock moves an hour on before the second try.
    seat.t.now = seat.t.now.addSecs(3600);
    QVERIFY(tried(sender));

    registerWindows(seat.t.app());
    seat.t->windows().show(names::frmHistory);
    auto *note = seat.t->windows().instance(names::frmHistory)->form()->findChild<QLabel *>(QStringLiteral("lblOutbox"));
    QVERIFY(note && note->isVisible());
    QVERIFY2(note->text().contains(QStringLiteral("2 statements wait to be sent")), qPrintable(note->text()));
    QVERIFY2(note->text().contains(QStringLiteral("1 were refused")), qPrintable(note->text()));
    QVERIFY2(note->text().contains(QStringLiteral("HTTP 400")), qPrintable(note->text()));
    QVERIFY2(note->text().contains(QStringLiteral("not available (HTTP 503)")), qPrintable(note->text()));

    // Sent at last: the note follows without reopening the window.
    seat.network.script = {200};
    // Two hours on; the test expects the wait set by the 503 to have passed, so this try posts and
    // succeeds.
    seat.t.now = seat.t.now.addSecs(7200);
    QVERIFY(tried(sender));
    // The label already open changes after the send, without reopening the history window.
    QVERIFY2(note->text().startsWith(QStringLiteral("Learning record store: every result has been sent.")),
             qPrintable(note->text()));
    QVERIFY(!note->text().contains(QStringLiteral("HTTP 503")));
}

QTEST_MAIN(TestLrs)
#include "tst_lrs.moc"
