// The secret of the learning record store in a real desktop keyring (run by
// tests/keyring-check.sh, on a GNOME keyring of its own): kept, read back, replaced and
// removed, a missing one read as none, and found in no file of the home folder.

#include "keyringsecrets.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QUuid>

using namespace vextor;

namespace {

struct Answer
{
    QString secret;
    QString error;
};

// The keyring answers in the background: waits for it.
template<class Call>
Answer wait(Call call)
{
    Answer answer;
    QEventLoop loop;
    bool done = false;
    call([&](const QString &secret, const QString &error) {
        answer = {secret, error};
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return answer;
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secretKeptReplacedAndRemoved();
};

void TestKeyring::secretKeptReplacedAndRemoved()
{
    KeyringSecrets keyring;
    const QString name = QStringLiteral("seat-%1@https://lrs.school.example/xapi").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString secret = QStringLiteral("keyring-secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    auto read = [&] { return wait([&](auto done) { keyring.read(name, done); }); };
    auto write = [&](const QString &value) {
        return wait([&](auto done) { keyring.write(name, value, [done](const QString &e) { done({}, e); }); });
    };

    Answer answer = read();
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QVERIFY(answer.secret.isEmpty());

    QVERIFY2(write(QStringLiteral("first")).error.isEmpty(), "write");
    QVERIFY2(write(secret).error.isEmpty(), "replace");
    answer = read();
    QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
    QCOMPARE(answer.secret, secret);

    // Kept by the keyring, in no file in the clear.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
    }

    const Answer removed = wait([&](auto done) { keyring.remove(name, [done](const QString &e) { done({}, e); }); });
    QVERIFY2(removed.error.isEmpty(), qPrintable(removed.error));
    answer = read();
    QVERIFY(answer.error.isEmpty());
    QVERIFY(answer.secret.isEmpty());
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
