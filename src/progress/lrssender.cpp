/*
 * Runs one send try at a time. poll checks the stored wait, begin reads the settings and the
 * secret, sendNext picks the next statement of a split batch or a fresh batch, post sends it, and
 * onFinished sorts the answer and either loops back to sendNext or ends in succeeded or stop.
 * m_busy keeps tries from overlapping, and end clears it. The send state is read from the database
 * once and written back when it changes, and the single-shot timer calls poll again at the stored
 * next try.
 */
#include "lrssender.h"

#include "application.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace vextor {

LrsSender::LrsSender(Application &app, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_network(network ? network : new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LrsSender::poll);
    connect(&app, &Application::resultsQueued, this, &LrsSender::wake);
}

LrsSender::~LrsSender()
{
    // Disconnecting before abort keeps the aborted reply's finished signal from reaching
    // onFinished on a sender being destroyed.
    if (m_reply) {
        // Left unsent: it waits in the outbox for the next start.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void LrsSender::wake()
{
    // Only the wait is cleared: failures stay, so the next failure still waits longer.
    m_state.nextTryUtc = {};
    poll();
}

void LrsSender::poll()
{
    if (m_busy)
        return;
    // m_stateRead is set only after a good read, so every poll tries again until one succeeds.
    if (!m_stateRead) {
        // An unreadable file leaves the state as it was; the try says why.
        if (!store::readSendState(m_app.database(), &m_state).isError())
            m_stateRead = true;
    }
    const QDateTime now = m_app.now().toUTC();
    if (m_state.nextTryUtc.isValid() && now < m_state.nextTryUtc) {
        armTimer();
        return;
    }
    begin();
}

void LrsSender::armTimer()
{
    const qint64 ms = m_app.now().toUTC().msecsTo(m_state.nextTryUtc);
    // Bounded to 0 through longestWaitMs: a next try already past fires at once, and one far ahead
    // waits at most the cap before poll checks again.
    m_timer.start(int(qBound<qint64>(0, ms, m_timing.longestWaitMs)));
}

void LrsSender::begin()
{
    m_busy = true;
    m_oneByOne.clear();
    if (const store::DatabaseError error = store::readEffectiveLrsSettings(m_app.database(), &m_settings);
        error.isError()) {
        stop(error.message());
        return;
    }
    if (!m_settings.isConfigured()) {
        end();
        return;
    }
    if (const QString problem = lrs::endpointProblem(m_settings.endpoint); !problem.isEmpty()) {
        stop(problem);
        return;
    }
    const QString name = lrs::secretName(m_settings);
    // The secret is kept per secret name, so unchanged settings skip the keyring; a new name reads
    // it again.
    if (name == m_secretName) {
        sendNext();
        return;
    }
    // The keyring answers later, and the sender may be gone by then.
    QPointer<LrsSender> self(this);
    m_app.secrets().read(name, [self, name](const QString &secret, const QString &error) {
        if (!self)
            return;
        if (!error.isEmpty()) {
            self->stop(QStringLiteral("The secret could not be read from the desktop's keyring: %1").arg(error));
            return;
        }
        self->m_secretName = name;
        self->m_secret = secret;
        self->sendNext();
    });
}

void LrsSender::sendNext()
{
    if (!m_oneByOne.isEmpty()) {
        post({m_oneByOne.takeFirst()});
        return;
    }
    QList<store::QueuedStatement> batch;
    if (const store::DatabaseError error =
            store::readWaitingStatements(m_app.database(), m_timing.batchSize, m_timing.batchBytes, &batch);
        error.isError()) {
        stop(error.message());
        return;
    }
    // An empty outbox counts as success and resets any failure state.
    if (batch.isEmpty()) {
        succeeded();
        return;
    }
    post(batch);
}

void LrsSender::post(const QList<store::QueuedStatement> &statements)
{
    m_sending = statements;
    // The statements are joined into a JSON array: A and B give [A,B]. A size above 1 means
    // something already follows the bracket.
    QByteArray body = QByteArrayLiteral("[");
    for (const store::QueuedStatement &s : statements) {
        if (body.size() > 1)
            body += ',';
        body += s.statement;
    }
    body += ']';
    const QUrl url = lrs::statementsUrl(m_settings.endpoint);
    // Cleared for each request, so onFinished sees only this reply's refused redirect.
    m_refusedRedirect.clear();
    QNetworkReply *reply =
        m_network->post(lrs::request(url, m_settings.key, m_secret, m_timing.timeoutMs), body);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply, url](const QUrl &to) {
        if (lrs::sameOrigin(to, url)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        m_refusedRedirect = to;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void LrsSender::onFinished(QNetworkReply *reply)
{
    // deleteLater keeps the reply readable for the rest of this function.
    reply->deleteLater();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    // A refused redirect was aborted on purpose, so its own message replaces the abort error.
    if (!m_refusedRedirect.isEmpty()) {
        stop(QStringLiteral("The learning record store sent the results on to %1; not followed, so that the key "
                            "and secret stay with the endpoint.")
                 .arg(m_refusedRedirect.host()));
        return;
    }
    QList<qint64> ids;
    for (const store::QueuedStatement &s : std::as_const(m_sending))
        ids.append(s.id);
    switch (lrs::classify(status, reply->error())) {
    case lrs::Answer::Stored:
        if (const store::DatabaseError error = store::markStatementsSent(m_app.database(), ids, m_app.now().toUTC());
            error.isError()) {
            stop(error.message());
            return;
        }
        sendNext();
        return;
    case lrs::Answer::Refused:
        // A refused batch is sent again one statement at a time; a single refused statement is
        // marked and passed over, so the queue moves on.
        if (ids.size() > 1) {
            m_oneByOne = m_sending;
            sendNext();
            return;
        }
        if (const store::DatabaseError error = store::markStatementRefused(
                m_app.database(), ids.constFirst(), lrs::describe(status, reply->error(), reply->errorString(), answer));
            error.isError()) {
            stop(error.message());
            return;
        }
        sendNext();
        return;
    case lrs::Answer::Unauthorised:
        // Read the secret again next time: it may have been corrected in the meantime.
        m_secretName.clear();
        m_secret.clear();
        break;
    case lrs::Answer::Unavailable:
    case lrs::Answer::Misdirected:
        break;
    }
    // Any other answer drops the pending single statements, and the next try starts from a fresh
    // batch.
    m_oneByOne.clear();
    stop(lrs::describe(status, reply->error(), reply->errorString(), answer));
}

void LrsSender::succeeded()
{
    // Writes only if something needs resetting, so a good try with no history does not touch the
    // database.
    const bool changed = m_state.failures != 0 || !m_state.lastError.isEmpty() || m_state.nextTryUtc.isValid();
    m_state = {};
    if (changed)
        store::writeSendState(m_app.database(), m_state);
    end();
}

void LrsSender::stop(const QString &error)
{
    ++m_state.failures;
    // Doubling from the first wait, capped; then anywhere in its upper half.
    qint64 wait = m_timing.firstWaitMs;
    // With firstWaitMs 30000 and three failures, the wait doubles twice to 120000, then loses a
    // random 0 to 59999, which leaves 60001 to 120000.
    for (int n = 1; n < m_state.failures && wait < m_timing.longestWaitMs; ++n)
        wait *= 2;
    wait = qMin(wait, m_timing.longestWaitMs);
    // qMax keeps the bound at least 1 when the wait is 0 or 1 ms.
    wait -= qint64(m_app.random().bounded(quint32(qMax<qint64>(1, wait / 2))));
    const QDateTime now = m_app.now().toUTC();
    m_state.nextTryUtc = now.addMSecs(wait);
    m_state.lastError = error;
    m_state.lastErrorUtc = now;
    store::writeSendState(m_app.database(), m_state);
    end();
    // The timer is armed after end has cleared m_busy, so the poll it fires can start a new try.
    armTimer();
}

void LrsSender::end()
{
    m_busy = false;
    m_sending.clear();
    Q_EMIT m_app.outboxStatusChanged();
    Q_EMIT finished();
}

} // namespace vextor
