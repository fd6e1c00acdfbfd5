#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "lrsclient.h"
#include "outbox.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vextor {

class Application;

// Sends the outbox (outbox.h) to the learning record store in the background, never
// blocking a window: batches of statements POSTed to <endpoint>/statements, oldest first.
//   - 200 (or 204) marks the batch sent, and the next batch follows at once.
//   - 400, 409 or 413 on a batch: its statements go again one by one, so one bad statement
//     does not hold the rest; one refused alone is marked refused, kept and reported.
//   - No answer, a timeout, 5xx, a refused key or secret, or any other answer: the sender
//     stops and tries again later, the wait doubling with each failure in a row (from
//     Timing::firstWaitMs up to Timing::longestWaitMs, each wait cut by up to half at
//     random so that thirty seats do not come back at once). The wait and the last error
//     are kept in the file, so a restart keeps them too.
// A statement counts as sent only once the record store said so; one sent twice (the
// program stopped before marking it) is stored once, by its ID.
//
// The secret is read from the keyring (Application::secrets) when a batch is first sent
// and kept in memory only. Credentials go only to the endpoint's own origin: a redirect
// elsewhere is not followed. The time comes from Application::now and the wait's chance
// from Application::random, so a test moves the clock and calls poll() rather than wait.
class LrsSender : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int timeoutMs = 30000;             // for every request
        qint64 firstWaitMs = 30000;        // after the first failure
        qint64 longestWaitMs = 3600000;    // the cap
        int batchSize = 250;               // statements in one POST at most
        qint64 batchBytes = 2 * 1024 * 1024;
    };

    // `network` carries the requests (a test's stands in for the record store); none: one
    // of the sender's own.
    explicit LrsSender(Application &app, QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~LrsSender() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

    // Tries now, whatever the wait (a result was queued, the settings changed).
    void wake();
    // Tries if the wait is over and no try is under way; otherwise sets the timer for it.
    void poll();
    bool isBusy() const { return m_busy; }
    // In memory, as the file has it.
    const store::SendState &state() const { return m_state; }

Q_SIGNALS:
    // A try has ended: everything waiting was sent, or the sender waits for its next try.
    void finished();

private:
    void begin();
    void sendNext();
    void post(const QList<store::QueuedStatement> &statements);
    void onFinished(QNetworkReply *reply);
    void succeeded();
    void stop(const QString &error);
    void end();
    void armTimer();

    Application &m_app;
    Timing m_timing;
    QNetworkAccessManager *m_network;
    QTimer m_timer;
    store::SendState m_state;
    bool m_stateRead = false;
    bool m_busy = false;

    // The try under way.
    lrs::Settings m_settings;
    QString m_secretName;
    QString m_secret;
    QList<store::QueuedStatement> m_sending;
    QList<store::QueuedStatement> m_oneByOne;  // a refused batch, one statement at a time
    QPointer<QNetworkReply> m_reply;
    QUrl m_refusedRedirect;
};

} // namespace vextor
