/*
 * Wraps the QtKeychain read, write and delete jobs as calls that answer once through a callback,
 * with the secret or an error text. newJob sets every job up alike: the shared service,
 * self-deletion after it finishes, no insecure fallback, and the name as key. A missing entry is
 * not an error: read answers with an empty secret and remove counts it as done.
 */
#include "keyringsecrets.h"

#include <qt6keychain/keychain.h>

namespace vextor {

namespace {

// The keyring's folder for the program's secrets; both editions share it.
const QString Service = QStringLiteral("Vextor learning record store");

// Auto-delete frees the job once it has finished, so the handlers use the captured job pointer
// only inside the finished handler.
template<class Job>
Job *newJob(const QString &name)
{
    auto *job = new Job(Service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

} // namespace

void KeyringSecrets::read(const QString &name, Read done)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(name);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        // A missing entry answers with an empty secret and no error, just like a stored empty
        // secret.
        if (job->error() == QKeychain::NoError)
            done(job->textData(), {});
        else if (job->error() == QKeychain::EntryNotFound)
            done({}, {});
        else
            done({}, job->errorString());
    });
    job->start();
}

void KeyringSecrets::write(const QString &name, const QString &secret, Done done)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(name);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        done(job->error() == QKeychain::NoError ? QString() : job->errorString());
    });
    job->start();
}

void KeyringSecrets::remove(const QString &name, Done done)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(name);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done](QKeychain::Job *) {
        // Removing an entry that is not there succeeds, so remove can be called twice.
        done(job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound ? QString()
                                                                                          : job->errorString());
    });
    job->start();
}

} // namespace vextor
