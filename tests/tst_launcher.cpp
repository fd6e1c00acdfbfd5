#include "userfolder.h"

#include "attempts.h"
#include "testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace vextor;

namespace {

const QString bank = QStringLiteral("qeln09.mdb");
const QDate today(2026, 12, 13);

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

// A shipped folder (database file and two exhibits) and the candidate's folder, not made
// yet, two levels below a temporary folder.
struct Fixture
{
    QTemporaryDir dir;
    QString shipped = dir.filePath(QStringLiteral("shipped"));
    QString home = dir.filePath(QStringLiteral("home/.local/share/vextor"));

    Fixture() { shipBank("bank one", {"q01", "q02"}); }

    // A shipped database file of several pages, so that a copy takes more than one write.
    void shipBank(const QByteArray &tag, const QList<QByteArray> &exhibits)
    {
        QDir(shipped).removeRecursively();
        write(QDir(shipped).filePath(bank), tag + QByteArray(200000, '.') + tag);
        for (const QByteArray &name : exhibits)
            write(QDir(shipped).filePath(QStringLiteral("exhibits/%1.png").arg(QString::fromLatin1(name))),
                  "exhibit " + name + " of " + tag);
    }

    QString user(const QString &name) const { return QDir(home).filePath(name); }
    QString shippedFile(const QString &name) const { return QDir(shipped).filePath(name); }

    bool prepare(QString *error = nullptr, QStringList *notices = nullptr)
    {
        UserFolder folder(shipped, bank, home);
        folder.setToday([] { return today; });
        folder.setLockTimeout(0);
        const bool ready = folder.prepare();
        if (error)
            *error = folder.error();
        if (notices)
            *notices = folder.notices();
        return ready;
    }

    // Every name in the candidate's folder and below, sorted.
    QStringList entries() const
    {
        QStringList names;
        QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(home).relativeFilePath(it.next());
        names.sort();
        return names;
    }
};

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

const QStringList readyFolder = sorted({QStringLiteral(".shipped"), QStringLiteral("exhibits"),
                                        QStringLiteral("exhibits/q01.png"), QStringLiteral("exhibits/q02.png"), bank});

// Makes `path` a folder nobody may write to: by its permissions, or where the tests run as
// root, who writes through them, by making it immutable. Undone when the object goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (::access(QFile::encodeName(path).constData(), W_OK) == 0
            && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0)
            m_immutable = true;
        m_writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool writable() const { return m_writable; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_writable = true;
};

// A full disk as the process sees it: files cannot grow past `bytes` while the object lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    rlimit m_previous{};
};

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderFollowsXdgDataHome_data();
    void folderFollowsXdgDataHome();
    void firstStartCopiesTheShippedFolder();
    void candidatesFileIsNeverOverwritten_data();
    void candidatesFileIsNeverOverwritten();
    void newBankKeepsTheOldFileUnderADatedName();
    void newBankTakesOverTheHistoryOnceNoExamIsUnderWay();
    void unusableFolderIsNamed_data();
    void unusableFolderIsNamed();
    void fullDiskLeavesNothingHalfCopied_data();
    void fullDiskLeavesNothingHalfCopied();
    void busyLockMakesNoCopy();
    void launchesAtTheSameTimeCopyOnce();
};

void TestLauncher::folderFollowsXdgDataHome_data()
{
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("folder");
    QTest::newRow("set") << QStringLiteral("/data/kim") << QStringLiteral("/data/kim/vextor");
    QTest::newRow("unset") << QString() << QStringLiteral("/home/kim/.local/share/vextor");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("/home/kim/.local/share/vextor");
    QTest::newRow("relative, so ignored") << QStringLiteral("data") << QStringLiteral("/home/kim/.local/share/vextor");
}

void TestLauncher::folderFollowsXdgDataHome()
{
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, folder);
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/kim");
    if (xdgDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome.toUtf8());
    const QString location = UserFolder::defaultLocation(QStringLiteral("vextor"));
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
    QCOMPARE(location, folder);
}

void TestLauncher::firstStartCopiesTheShippedFolder()
{
    Fixture f;
    QString error;
    QStringList notices;
    QVERIFY2(f.prepare(&error, &notices), qPrintable(error));
    QCOMPARE(notices, QStringList());
    QCOMPARE(f.entries(), readyFolder);
    QCOMPARE(contents(f.user(bank)), contents(f.shippedFile(bank)));
    QCOMPARE(contents(f.user(QStringLiteral("exhibits/q02.png"))), QByteArray("exhibit q02 of bank one"));
}

void TestLauncher::candidatesFileIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::newRow("copied from the bank installed") << true;
    QTest::newRow("of unknown origin") << false;
}

void TestLauncher::candidatesFileIsNeverOverwritten()
{
    QFETCH(bool, recorded);
    Fixture f;
    QVERIFY(f.prepare());
    if (!recorded)
        QVERIFY(QFile::remove(f.user(UserFolder::recordFileName())));
    write(f.user(bank), "the candidate's answers");
    QVERIFY(QDir(f.user(QStringLiteral("exhibits"))).removeRecursively());

    QStringList notices;
    QVERIFY(f.prepare(nullptr, &notices));
    QCOMPARE(notices, QStringList());
    QCOMPARE(contents(f.user(bank)), QByteArray("the candidate's answers"));
    QCOMPARE(f.entries(), readyFolder);  // the exhibits are back, the record too

    // From now on the file counts as a copy of the bank installed.
    f.shipBank("bank two", {"q01", "q02"});
    QVERIFY(f.prepare());
    QCOMPARE(contents(f.user(QStringLiteral("qeln09-2026-12-13.mdb"))), QByteArray("the candidate's answers"));
}

void TestLauncher::newBankKeepsTheOldFileUnderADatedName()
{
    Fixture f;
    QVERIFY(f.prepare());
    write(f.user(bank), "answers in bank one");
    // A journal left by a program that stopped mid-write belongs to the old file.
    write(f.user(bank + QStringLiteral("-journal")), "journal of bank one");

    f.shipBank("bank two", {"q02", "q03"});
    QString error;
    QStringList notices;
    QVERIFY2(f.prepare(&error, &notices), qPrintable(error));
    const QString kept = QStringLiteral("qeln09-2026-12-13.mdb");
    QCOMPARE(notices.size(), 2);
    QVERIFY2(notices.first().contains(f.user(kept)), qPrintable(notices.first()));
    // Neither file is a database here, so no history moves; the notice says where it stays.
    QVERIFY2(notices.at(1).contains(QStringLiteral("could not be carried")) && notices.at(1).contains(f.user(kept)),
             qPrintable(notices.at(1)));
    QCOMPARE(contents(f.user(bank)), contents(f.shippedFile(bank)));
    QCOMPARE(contents(f.user(kept)), QByteArray("answers in bank one"));
    QCOMPARE(contents(f.user(kept + QStringLiteral("-journal"))), QByteArray("journal of bank one"));
    QCOMPARE(f.entries(), sorted({QStringLiteral(".shipped"), QStringLiteral("exhibits"), QStringLiteral("exhibits/q02.png"),
                                  QStringLiteral("exhibits/q03.png"), bank, kept, kept + QStringLiteral("-journal")}));
    QCOMPARE(contents(f.user(QStringLiteral("exhibits/q02.png"))), QByteArray("exhibit q02 of bank two"));

    // Started again on the same bank: nothing more to do.
    write(f.user(bank), "answers in bank two");
    QVERIFY(f.prepare(nullptr, &notices));
    QCOMPARE(notices, QStringList());
    QCOMPARE(contents(f.user(bank)), QByteArray("answers in bank two"));

    // A second new bank on the same day gets a name of its own.
    f.shipBank("bank three", {"q02"});
    QVERIFY(f.prepare());
    QCOMPARE(contents(f.user(kept)), QByteArray("answers in bank one"));
    QCOMPARE(contents(f.user(QStringLiteral("qeln09-2026-12-13-2.mdb"))), QByteArray("answers in bank two"));
    QCOMPARE(contents(f.user(bank)), contents(f.shippedFile(bank)));
}

void TestLauncher::newBankTakesOverTheHistoryOnceNoExamIsUnderWay()
{
    // Real banks: the candidate's with two finished exams, the newer one with none.
    const auto shipDatabase = [](Fixture &f, TestDatabase &database) {
        QDir(f.shipped).removeRecursively();
        QVERIFY(QDir().mkpath(f.shipped));
        database.db().close();
        QVERIFY(QFile::copy(database.path(), f.shippedFile(bank)));
        database.db().open();
    };
    Fixture f;
    TestDatabase one;
    one.addQuestions(1, 2);
    shipDatabase(f, one);
    QVERIFY(f.prepare());
    {
        TestDatabase mine(bank);
        mine.db().close();
        QVERIFY(QFile::remove(mine.path()));
        QVERIFY(QFile::copy(f.user(bank), mine.path()));
        mine.db().open();
        QString reason;
        QVERIFY2(store::createProgressTables(mine.db(), &reason), qPrintable(reason));
        for (int day = 1; day <= 2; ++day) {
            mine.exec(QStringLiteral("INSERT INTO tblAttempt (exam, edition, candidate, started_utc, ended_utc, ended_by,"
                                     " seconds_used, questions, wrong, score, passed) VALUES (1, 'full', 'Ann',"
                                     " '2026-12-0%1T10:00:00Z', '2026-12-0%1T11:00:00Z', 'end', 3600, 2, %2, %3, 1)")
                         .arg(day)
                         .arg(day - 1)
                         .arg(day == 1 ? 1000 : 500));
        }
        mine.exec(QStringLiteral("INSERT INTO tblAttemptItem (attempt, seq, question, chosen, correct, objective)"
                                 " SELECT id, 1, 1, 1, 1, '1.1' FROM tblAttempt"));
        // And a third exam under way when the new bank comes.
        mine.exec(QStringLiteral("INSERT INTO tblSession (exam, candidate, started_utc, seconds_used, question,"
                                 " question_order, scored) VALUES (1, 'Ann', '2026-12-03T10:00:00Z', 60, 1, '2,1', 0)"));
        mine.db().close();
        QVERIFY(QFile::remove(f.user(bank)));
        QVERIFY(QFile::copy(mine.path(), f.user(bank)));
    }

    TestDatabase two;
    two.addQuestions(1, 3);
    shipDatabase(f, two);
    QString error;
    QStringList notices;
    // The new bank waits while the exam can still be continued, and comes once it ended.
    const QByteArray before = contents(f.user(bank));
    QVERIFY2(f.prepare(&error, &notices), qPrintable(error));
    QCOMPARE(notices, QStringList{QStringLiteral("The package brought a new question bank. It takes over once your "
                                                 "unfinished Exam #1 has ended; until then the program goes on with "
                                                 "your current file.")});
    QCOMPARE(contents(f.user(bank)), before);
    QVERIFY(!QFileInfo::exists(f.user(QStringLiteral("qeln09-2026-12-13.mdb"))));
    {
        QSqlDatabase user = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("user"));
        user.setDatabaseName(f.user(bank));
        QVERIFY(user.open());
        QSqlQuery scored(user);
        QVERIFY(scored.exec(QStringLiteral("UPDATE tblSession SET scored = 1")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("user"));
    QVERIFY2(f.prepare(&error, &notices), qPrintable(error));
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.at(1), QStringLiteral("Your history of 2 finished exams was carried into the new question bank."));

    store::History history;
    QVERIFY(!store::readHistory({f.home, bank}, &history).isError());
    QCOMPARE(history.attempts.size(), 2);
    QCOMPARE(history.attempts.at(0).score, 500);
    QCOMPARE(history.attempts.at(1).score, 1000);
    // The old file is kept whole beside the new one; the shipped file is only read.
    QVERIFY(!store::readHistory({f.home, QStringLiteral("qeln09-2026-12-13.mdb")}, &history).isError());
    QCOMPARE(history.attempts.size(), 2);
    QCOMPARE(contents(f.shippedFile(bank)).size(), QFileInfo(two.path()).size());
}

void TestLauncher::unusableFolderIsNamed_data()
{
    QTest::addColumn<QString>("blocker");  // a file in the way, relative to the temporary folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file where a folder above should be") << QStringLiteral("home/.local") << QStringLiteral("Not a directory");
    QTest::newRow("a file in the folder's place") << QStringLiteral("home/.local/share/vextor") << QStringLiteral("cannot be made");
    QTest::newRow("a folder nobody may write to") << QString() << QStringLiteral("cannot be written");
}

void TestLauncher::unusableFolderIsNamed()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    Fixture f;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (blocker.isEmpty()) {
        QVERIFY(QDir().mkpath(f.home));
        readOnly = std::make_unique<ReadOnlyFolder>(f.home);
        if (readOnly->writable())
            QSKIP("This system lets the tests write into any folder.");
    } else {
        write(f.dir.filePath(blocker), "in the way");
    }

    QString error;
    QVERIFY(!f.prepare(&error));
    QVERIFY2(error.contains(f.home) && error.contains(reason), qPrintable(error));
    QVERIFY(!QFileInfo::exists(f.user(bank)));
}

void TestLauncher::fullDiskLeavesNothingHalfCopied_data()
{
    QTest::addColumn<bool>("newBank");
    QTest::newRow("first start") << false;
    QTest::newRow("new bank") << true;
}

void TestLauncher::fullDiskLeavesNothingHalfCopied()
{
    QFETCH(bool, newBank);
    Fixture f;
    QStringList before;
    if (newBank) {
        QVERIFY(f.prepare());
        write(f.user(bank), "the candidate's answers");
        f.shipBank("bank two", {"q01", "q02"});
        before = f.entries();
    }

    QString error;
    bool ready;
    {
        // Room for the exhibits, not for the database file.
        FileSizeLimit disk(4096);
        ready = f.prepare(&error);
    }
    QVERIFY(!ready);
    QVERIFY2(error.contains(f.home) && error.contains(QStringLiteral("File too large")), qPrintable(error));
    if (newBank) {
        QCOMPARE(contents(f.user(bank)), QByteArray("the candidate's answers"));
        QCOMPARE(f.entries(), before);
    } else {
        QVERIFY(!QFileInfo::exists(f.user(bank)));
        QVERIFY(!QFileInfo::exists(f.user(UserFolder::recordFileName())));
        for (const QString &name : f.entries())
            QVERIFY2(!name.endsWith(QLatin1String(".part")), qPrintable(name));
    }

    // With room again, the next start completes the set-up.
    QVERIFY(f.prepare(&error));
    QCOMPARE(contents(f.user(bank)), contents(f.shippedFile(bank)));
}

void TestLauncher::busyLockMakesNoCopy()
{
    Fixture f;
    QVERIFY(QDir().mkpath(f.home));
    QLockFile other(f.user(UserFolder::lockFileName()));
    QVERIFY(other.tryLock(0));

    QString error;
    QVERIFY(!f.prepare(&error));
    QVERIFY2(error.contains(QStringLiteral("still setting up")) && error.contains(f.home), qPrintable(error));
    QCOMPARE(f.entries(), QStringList{UserFolder::lockFileName()});

    other.unlock();
    QVERIFY(f.prepare());
    QCOMPARE(f.entries(), readyFolder);
}

void TestLauncher::launchesAtTheSameTimeCopyOnce()
{
    // A new bank arrives, and the candidate starts the program several times at once:
    // one launch keeps the old file and copies the new one, the others find it done.
    Fixture f;
    QVERIFY(f.prepare());
    write(f.user(bank), "the candidate's answers");
    f.shipBank("bank two", {"q01", "q02"});

    std::vector<std::unique_ptr<QProcess>> launches;
    for (int i = 0; i < 4; ++i) {
        launches.push_back(std::make_unique<QProcess>());
        launches.back()->start(QStringLiteral(VEXTOR_USERFOLDER_DRIVER), {f.shipped, bank, f.home});
    }
    int launchesWithNews = 0;
    for (auto &launch : launches) {
        QVERIFY(launch->waitForFinished(30000));
        const QByteArray out = launch->readAllStandardOutput();
        QVERIFY2(launch->exitCode() == 0, out.constData());
        if (out.contains("notice "))
            ++launchesWithNews;
    }
    QCOMPARE(launchesWithNews, 1);
    QCOMPARE(contents(f.user(QStringLiteral("qeln09-2026-12-13.mdb"))), QByteArray("the candidate's answers"));
    QCOMPARE(contents(f.user(bank)), contents(f.shippedFile(bank)));
    QCOMPARE(f.entries(), sorted(readyFolder + QStringList{QStringLiteral("qeln09-2026-12-13.mdb")}));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
