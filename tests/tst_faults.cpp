// Faults a candidate can meet, each at the step where it shows: a database that is
// missing, not a database, read-only, locked by another connection or short of a table or
// field; exhibit files that cannot be shown; no printer; and the program killed in the
// middle of an exam. Each ends in a message box that says what went wrong, and a program
// the candidate can go on with once the fault is gone.

#include "examdriver.h"
#include "examwindow.h"
#include "exhibitviewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "attempts.h"
#include "database.h"
#include "names.h"

using namespace vextor;

namespace {

// Each Fault is one way Injected breaks the database; each Step is the point of the exam where
// databaseFaults lets the fault take effect.
enum class Fault { FileMissing, NotADatabase, ReadOnly, WriteLocked, ExclusivelyLocked, TableMissing, FieldMissing };
enum class Step { ExamMenu, Tick, ShowAnswer, ScoreSheet, WrongAnswers, ScoreExit, Review };

// Used after a fault to show the program has not closed every window, so the candidate still has
// somewhere to go on from.
bool anyWindowVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
}

// Opening for read and write is the test itself, so it reflects permission bits, the immutable
// flag and running as root alike.
bool writable(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite);
}

// Most significant byte first: 0x01020304 gives the bytes 01 02 03 04, the order of SQLite's
// header integers and of PNG lengths and CRCs.
QByteArray bigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (24 - 8 * i));
    return bytes;
}

// A database file the program cannot write to. Permissions do it for connections opened
// afterwards, unless the tests run as root, who writes through them; the file is then
// made immutable, which also stops connections that hold it open already. Where neither
// is allowed, the file's header says that only readers may use it, which SQLite honours
// on every connection's next statement. Undone when the object goes.
class ReadOnlyFile
{
public:
    // The permissions are captured before any change so undo can restore them whichever path was
    // taken.
    ReadOnlyFile(const QString &path, bool openConnections)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        // With no connection open yet, read-only permission bits are enough; if the file still
        // opens for writing, as it does for root, the next measure is tried.
        if (!openConnections) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (!writable(path))
                return;
        }
        // chattr fails without the needed privilege or on a file system without the attribute; a
        // zero exit code and an unwritable file together mean immutability took hold.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0) {
            m_immutable = true;
            if (!writable(path))
                return;
        }
        // Neither measure held, so both are reverted before falling back to the header, and
        // neither permissions nor the immutable flag stay on the file.
        undo();
        m_header = writeVersion(path, '\x03');
    }
    ~ReadOnlyFile() { undo(); }

    // False when made so through the header.
    bool leavesOpenConnectionsWell() const { return m_header == 0; }

private:
    // Called from the fallback path and from the destructor; each flag is reset after its step, so
    // a second call repeats only the permissions restore.
    void undo()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        m_immutable = false;
        // m_header holds the old write version only when the header was changed; zero means there
        // is nothing to write back.
        if (m_header)
            writeVersion(m_path, m_header);
        m_header = 0;
        QFile::setPermissions(m_path, m_permissions);
    }

    // Sets the header's write version (above 2: readers only) and returns the old one;
    // the change counter moves on so that open connections read the header again.
    static char writeVersion(const QString &path, char version)
    {
        // Returns 0 when the file cannot be opened or holds fewer than 100 bytes, which callers
        // read as the header being untouched.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return 0;
        const QByteArray header = file.read(100);
        if (header.size() < 100)
            return 0;
        // Bytes 24 to 27 hold the file change counter, big-endian; adding one wraps 0xffffffff to
        // 0 in unsigned arithmetic.
        const quint32 counter = (quint32(quint8(header[24])) << 24 | quint32(quint8(header[25])) << 16
                                 | quint32(quint8(header[26])) << 8 | quint32(quint8(header[27])))
            + 1;
        file.seek(18);
        file.write(&version, 1);
        // The new counter also goes to offset 92, the version-valid-for number, so the changed
        // header counts as current.
        for (qint64 at : {24, 92}) {
            file.seek(at);
            file.write(bigEndian32(counter));
        }
        // The old byte is returned so undo can put it back.
        return header[18];
    }

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
    // Zero doubles as "header untouched", the state both undo and leavesOpenConnectionsWell test.
    char m_header = 0;
};

// A fault put on a database and taken off again.
class Injected
{
public:
    // `openConnections`: the program holds the file open already.
    Injected(TestDatabase &db, Fault fault, const QString &what, bool openConnections)
        : m_db(db)
        , m_fault(fault)
        , m_what(what)
    {
        // A QVERIFY inside the constructor only returns from it and marks the test failed, so
        // callers check QTest::currentTestFailed afterwards.
        switch (fault) {
        case Fault::FileMissing:
            // Renaming keeps the file so remove can bring it back under its own name.
            QVERIFY(QFile::rename(db.path(), db.path() + QStringLiteral(".away")));
            break;
        case Fault::NotADatabase: {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The original bytes are kept in m_bytes and the file is truncated in place, so the
            // path still exists but holds text SQLite cannot open as a database.
            m_bytes = file.readAll();
            file.resize(0);
            file.seek(0);
            file.write("Question bank, exported as plain text by hand.\n");
            break;
        }
        case Fault::ReadOnly:
            // Held by unique_ptr so remove can end the fault early by destroying the ReadOnlyFile,
            // whose destructor undoes it.
            m_readOnly = std::make_unique<ReadOnlyFile>(db.path(), openConnections);
            break;
        case Fault::WriteLocked:
        case Fault::ExclusivelyLocked: {
            // The second connection stays registered under m_lockName with its transaction open
            // until remove; BEGIN IMMEDIATE takes SQLite's reserved lock, leaving others able to
            // read but not write, while BEGIN EXCLUSIVE stops reading as well.
            m_lockName = QStringLiteral("lock-holder");
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_lockName);
            other.setDatabaseName(db.path());
            QVERIFY(other.open());
            QSqlQuery begin(other);
            QVERIFY2(begin.exec(fault == Fault::WriteLocked ? QStringLiteral("BEGIN IMMEDIATE")
                                                            : QStringLiteral("BEGIN EXCLUSIVE")),
                     qPrintable(begin.lastError().text()));
            break;
        }
        case Fault::TableMissing:
            // The name is quoted because table names such as Test Information contain a space;
            // renaming instead of dropping keeps the rows for restoring.
            db.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%1_away\"").arg(what));
            break;
        case Fault::FieldMissing: {
            // what must have the form table.field: parts[0] is the table and parts[1] the column,
            // which gets an _away suffix.
            const QStringList parts = what.split(QLatin1Char('.'));
            db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %2_away").arg(parts[0], parts[1]));
            break;
        }
        }
    }
    ~Injected() { remove(); }

    bool leavesOpenConnectionsWell() const { return !m_readOnly || m_readOnly->leavesOpenConnectionsWell(); }

    void remove()
    {
        // Runs once, whether a test ends the fault early or the destructor does, which also
        // restores the file when a test fails midway.
        if (m_removed)
            return;
        m_removed = true;
        switch (m_fault) {
        case Fault::FileMissing:
            QFile::rename(m_db.path() + QStringLiteral(".away"), m_db.path());
            break;
        case Fault::NotADatabase: {
            QFile file(m_db.path());
            // The bytes saved in the constructor replace the text.
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(m_bytes);
            break;
        }
        case Fault::ReadOnly:
            m_readOnly.reset();
            break;
        case Fault::WriteLocked:
        case Fault::ExclusivelyLocked:
            {
                QSqlDatabase other = QSqlDatabase::database(m_lockName);
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
            }
            QSqlDatabase::removeDatabase(m_lockName);
            break;
        case Fault::TableMissing:
            m_db.exec(QStringLiteral("ALTER TABLE \"%1_away\" RENAME TO \"%1\"").arg(m_what));
            break;
        case Fault::FieldMissing: {
            const QStringList parts = m_what.split(QLatin1Char('.'));
            m_db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2_away TO %2").arg(parts[0], parts[1]));
            break;
        }
        }
    }

private:
    // A reference to the caller's TestDatabase, so an Injected must not outlive it.
    TestDatabase &m_db;
    Fault m_fault;
    QString m_what;
    QByteArray m_bytes;
    std::unique_ptr<ReadOnlyFile> m_readOnly;
    QString m_lockName;
    bool m_removed = false;
};

// QVERIFY here returns from this helper only, so a missing or hidden control fails the test while
// the caller goes on. Buttons use click(); other widgets, such as picture labels, get a mouse
// click at (5, 5) inside them.
void clickControl(QWidget *control)
{
    QVERIFY(control && control->isVisible());
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->click();
    else
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
}

// The chunk of a PNG file: length, type, data, CRC-32 of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The CRC covers the type and the data, while the length field counts the data alone.
    QByteArray body = QByteArray(type) + data;
    // Bitwise CRC-32 with the reflected polynomial 0xedb88320, started at all ones and inverted at
    // the end, as the PNG format requires.
    quint32 crc = 0xffffffffu;
    for (char c : body) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc);
}

// A PNG whose header claims `width` x `height` pixels of RGBA, followed by a few bytes
// of pixel data only.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // IHDR holds width and height, then bit depth, colour type, compression, filter and interlace
    // bytes.
    QByteArray ihdr = bigEndian32(width) + bigEndian32(height);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    // qCompress puts a four-byte length in front of its zlib stream; mid(4) drops it, since IDAT
    // must hold the stream alone.
    const QByteArray pixels = qCompress(QByteArray(64, '\0')).mid(4);  // a bare zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", pixels)
        + pngChunk("IEND", QByteArray());
}

QByteArray goodPng()
{
    // 64 x 48 is the size later checked on the viewer's pixmap; each colour channel is taken
    // modulo 256 so it stays in range.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding through a QBuffer keeps the image in memory; no file is written.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Declared so Fault and Step can be columns of the data-driven tests.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Step)

class TestFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void databaseFaults_data();
    void databaseFaults();
    void exhibitFaults_data();
    void exhibitFaults();
    void noPrinter_data();
    void noPrinter();
    void killedMidExam_data();
    void killedMidExam();
};

void TestFaults::initTestCase()
{
    // A lock held on purpose is not going away: wait for it no longer than it takes to see.
    store::setBusyTimeout(0);
}

// Each row sets the edition, the fault, what it takes away, the step where it strikes and the
// fragments expected across the message boxes.
void TestFaults::databaseFaults_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("what");  // the table or table.field that goes missing
    QTest::addColumn<Step>("step");
    QTest::addColumn<QStringList>("expected");  // each in one of the message boxes

    const QString couldNot = QStringLiteral("could not be used");
    const QString notSaved = QStringLiteral("Your answer was not saved.");
    const QString notCleared = QStringLiteral("Your answers were not cleared");
    const QString readOnly = QStringLiteral("readonly");
    const QString locked = QStringLiteral("locked");

    QTest::newRow("file missing, exam menu") << false << Fault::FileMissing << QString() << Step::ExamMenu
                                             << QStringList{couldNot, QStringLiteral("does not exist")};
    QTest::newRow("file missing, review menu") << true << Fault::FileMissing << QString() << Step::Review
                                               << QStringList{couldNot, QStringLiteral("does not exist")};
    QTest::newRow("not a database, exam menu") << true << Fault::NotADatabase << QString() << Step::ExamMenu
                                               << QStringList{couldNot, QStringLiteral("not a database")};
    QTest::newRow("not a database, review menu") << false << Fault::NotADatabase << QString() << Step::Review
                                                 << QStringList{couldNot, QStringLiteral("not a database")};

    QTest::newRow("read-only, tick") << false << Fault::ReadOnly << QString() << Step::Tick
                                     << QStringList{notSaved};
    QTest::newRow("read-only, draw") << false << Fault::ReadOnly << QString() << Step::ExamMenu
                                     << QStringList{couldNot, readOnly};
    QTest::newRow("read-only, show answer") << true << Fault::ReadOnly << QString() << Step::ShowAnswer
                                            << QStringList{couldNot, readOnly};
    const QString attemptNotSaved = QStringLiteral("This attempt was not saved");
    QTest::newRow("read-only, score sheet") << false << Fault::ReadOnly << QString() << Step::ScoreSheet
                                            << QStringList{attemptNotSaved, readOnly};
    QTest::newRow("write-locked, score sheet") << true << Fault::WriteLocked << QString() << Step::ScoreSheet
                                               << QStringList{attemptNotSaved, locked};
    QTest::newRow("read-only, score sheet exit") << false << Fault::ReadOnly << QString() << Step::ScoreExit
                                                 << QStringList{notCleared, readOnly};

    QTest::newRow("write-locked, tick") << true << Fault::WriteLocked << QString() << Step::Tick
                                        << QStringList{notSaved, locked};
    QTest::newRow("write-locked, draw") << false << Fault::WriteLocked << QString() << Step::ExamMenu
                                        << QStringList{couldNot, locked};
    QTest::newRow("write-locked, show answer") << false << Fault::WriteLocked << QString() << Step::ShowAnswer
                                               << QStringList{couldNot, locked};
    QTest::newRow("write-locked, score sheet exit") << true << Fault::WriteLocked << QString() << Step::ScoreExit
                                                    << QStringList{notCleared, locked};
    QTest::newRow("locked for reading too, tick") << false << Fault::ExclusivelyLocked << QString() << Step::Tick
                                                  << QStringList{notSaved, locked};
    QTest::newRow("locked for reading too, wrong answers")
        << false << Fault::ExclusivelyLocked << QString() << Step::WrongAnswers << QStringList{couldNot, locked};
    QTest::newRow("locked for reading too, review menu") << true << Fault::ExclusivelyLocked << QString()
                                                         << Step::Review << QStringList{couldNot, locked};

    QTest::newRow("tblRandom missing, draw") << false << Fault::TableMissing << QStringLiteral("tblRandom")
                                             << Step::ExamMenu << QStringList{couldNot, QStringLiteral("tblRandom")};
    QTest::newRow("Test Information missing, exam menu")
        << true << Fault::TableMissing << QStringLiteral("Test Information") << Step::ExamMenu
        << QStringList{couldNot, QStringLiteral("Test Information")};
    QTest::newRow("showans missing, show answer") << false << Fault::TableMissing << QStringLiteral("showans")
                                                  << Step::ShowAnswer << QStringList{couldNot, QStringLiteral("showans")};
    QTest::newRow("key table missing, wrong answers") << false << Fault::TableMissing << QStringLiteral("exam11")
                                                      << Step::WrongAnswers
                                                      << QStringList{couldNot, QStringLiteral("exam11")};
    QTest::newRow("key table missing, review menu") << true << Fault::TableMissing << QStringLiteral("exam11")
                                                    << Step::Review << QStringList{couldNot, QStringLiteral("exam11")};
    QTest::newRow("explanation missing, show answer")
        << false << Fault::FieldMissing << QStringLiteral("exam11.explanation") << Step::ShowAnswer
        << QStringList{couldNot, QStringLiteral("explanation")};
    QTest::newRow("explanation missing, wrong answers")
        << true << Fault::FieldMissing << QStringLiteral("exam11.explanation") << Step::WrongAnswers
        << QStringList{couldNot, QStringLiteral("explanation")};
    QTest::newRow("explanation missing, review menu")
        << false << Fault::FieldMissing << QStringLiteral("exam11.explanation") << Step::Review
        << QStringList{couldNot, QStringLiteral("explanation")};
    QTest::newRow("question missing from the responses, exam menu")
        << false << Fault::FieldMissing << QStringLiteral("exam1.question") << Step::ExamMenu
        << QStringList{couldNot, QStringLiteral("question")};
}

void TestFaults::databaseFaults()
{
    QFETCH(bool, demo);
    QFETCH(Fault, fault);
    QFETCH(QString, what);
    QFETCH(Step, step);
    QFETCH(QStringList, expected);

    ExamRun run(demo);
    FakeDialogs &dialogs = run.t().dialogs();
    Form211 *exam = nullptr;
    // Up to the step, fault-free.
    switch (step) {
    case Step::ExamMenu:
    case Step::Review:
        break;
    case Step::Tick:
    case Step::ShowAnswer:
    case Step::ScoreSheet:
        exam = run.startExam(1);
        QVERIFY(exam && exam->isVisible());
        if (step == Step::ScoreSheet)
            run.answer({1, 0, 0, 0});
        break;
    case Step::WrongAnswers:
    case Step::ScoreExit:
        exam = run.startExam(1);
        run.answer({0, 1, 0, 0});
        run.click(names::Form211, controls::cmdEndExam);
        QVERIFY(run.visible(names::Form3));
        break;
    }
    // Any message at this point comes from setup rather than the fault and would blur the checks
    // below.
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    // shownId stays 0 when no exam window is loaded; the Tick and ShowAnswer checks compare
    // against it.
    const qint64 shownId = exam && exam->isLoaded() ? run.currentId() : 0;

    // Only Tick declares the program's connection open, so only there ReadOnlyFile skips the
    // permission bits and goes straight to the measures that also reach open connections.
    auto injected = std::make_unique<Injected>(run.db, fault, what, step == Step::Tick);
    // A QVERIFY that failed inside Injected only left its constructor; this return stops the test
    // before it runs against a half-made fault.
    if (QTest::currentTestFailed())
        return;

    switch (step) {
    case Step::ExamMenu:
        // Choosing the exam may stop at the splash screen or the name dialog; each is passed
        // through when shown, so the fault surfaces at the draw or the load.
        run.chooseExam(1);
        if (run.visible(names::frmSplash))
            run.click(names::frmSplash, controls::Command1);
        if (run.visible(names::Dialog))
            run.click(names::Dialog, controls::OKButton);
        break;
    case Step::Tick:
        // A tick that cannot be saved must leave the box unchecked and the same question shown.
        run.click(names::Form211, "Check3");
        // The box shows what the database holds.
        QVERIFY(!run.control<QAbstractButton>(names::Form211, "Check3")->isChecked());
        QCOMPARE(run.currentId(), shownId);
        QCOMPARE(run.text(names::Form211, controls::text2_0), QStringLiteral("exam1 question %1").arg(shownId));
        break;
    case Step::ShowAnswer:
        run.click(names::Form211, controls::Command1);
        // Either the exam window stays, or Show Answer opened without its fields; its
        // Return leads back.
        if (run.visible(names::Form5))
            run.click(names::Form5, controls::cmdEnd);
        QVERIFY(run.visible(names::Form211));
        break;
    case Step::ScoreSheet:
        // The sheet shows its score all the same.
        run.click(names::Form211, controls::cmdEndExam);
        QVERIFY(run.visible(names::Form3));
        QVERIFY(run.text(names::Form3, controls::lblScoreObtained).endsWith(QLatin1String("/1000")));
        break;
    case Step::WrongAnswers:
        run.click(names::Form3, controls::CmdAnswers);
        // The wrong-answers window must not open, and the score sheet stays.
        QVERIFY(!run.visible(names::wrongAnswerWindow(1)));
        QVERIFY(run.visible(names::Form3));
        break;
    case Step::ScoreExit:
        run.click(names::Form3, controls::CmdExit);
        QVERIFY(run.visible(names::Form1));
        QVERIFY(!run.loaded(names::Form211));
        break;
    case Step::Review:
        // Review is reached through Form1's menu item, not a button.
        run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
        QVERIFY(run.visible(names::Form1));
        QVERIFY(!run.visible(names::reviewWindow(1)));
        break;
    }

    // The texts are joined so each expected fragment may sit in any of the boxes, and the whole
    // set is printed on failure.
    const QString all = dialogs.texts().join(QStringLiteral("\n----\n"));
    QVERIFY2(!dialogs.messages.isEmpty(), "no message box");
    for (const QString &text : expected)
        QVERIFY2(all.contains(text, Qt::CaseInsensitive), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(text, all)));
    // Every database message names the file and the folder it was looked for in.
    for (const FakeDialogs::Message &m : std::as_const(dialogs.messages)) {
        // Every message carries the product title, the database file name in quotes and its folder
        // in native separators.
        QCOMPARE(m.title, QStringLiteral("Norvexa"));
        QVERIFY2(m.text.contains(QStringLiteral("\"%1\"").arg(run.profile.databaseFile)), qPrintable(m.text));
        QVERIFY2(m.text.contains(QDir::toNativeSeparators(run.db.folder())), qPrintable(m.text));
    }
    QVERIFY(anyWindowVisible());

    // With the fault gone, the same step works from where the candidate stands.
    const bool openConnectionsRecover = injected->leavesOpenConnectionsWell();
    injected->remove();
    // The count taken here lets the final check prove that recovery raised no message.
    const int before = dialogs.messages.size();
    switch (step) {
    case Step::ExamMenu:
        // Back to the main window whichever way the windows left open lead.
        if (run.visible(names::Form211))
            run.click(names::Form211, controls::cmdEndExam);
        if (run.visible(names::Form3))
            run.click(names::Form3, controls::CmdExit);
        if (run.visible(names::Dialog))
            run.click(names::Dialog, "CancelButton");
        if (run.loaded(names::frmSplash))
            run.t()->windows().unload(names::frmSplash);
        QVERIFY(run.visible(names::Form1));
        // Earlier fault messages are cleared so the new exam's check sees only its own; this
        // branch returns before the count check at the end.
        dialogs.messages.clear();
        QVERIFY(run.startExam(1));
        QVERIFY(run.visible(names::Form211));
        QVERIFY(run.currentId() > 0);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        return;
    case Step::Tick: {
        qint64 id = shownId;
        if (!openConnectionsRecover) {
            // SQLite keeps a connection read-only once it has read such a header: a new
            // exam, on new connections, takes the tick.
            run.click(names::Form211, controls::cmdEndExam);
            run.click(names::Form3, controls::CmdExit);
            QVERIFY(run.startExam(1));
            id = run.currentId();
        }
        run.click(names::Form211, "Check3");
        QVERIFY(run.control<QAbstractButton>(names::Form211, "Check3")->isChecked());
        // The database row, not just the box, must now hold choice 3.
        QCOMPARE(run.db.choices(QStringLiteral("exam1"), id), (TestDatabase::Choices{0, 0, 1, 0}));
        break;
    }
    case Step::ShowAnswer:
        run.click(names::Form211, controls::Command1);
        QVERIFY(run.visible(names::Form5));
        // Show Answer now displays the ID of the same question.
        QCOMPARE(run.text(names::Form5, "text2_1").toLongLong(), shownId);
        break;
    case Step::ScoreSheet: {
        // Nothing half written: no attempt, and Exit and the next exam go on as always.
        store::History history;
        // readHistory must succeed and find no attempt from the failed save; one full exam
        // afterwards adds exactly one.
        QVERIFY(!store::readHistory(run.db.location(), &history).isError());
        QVERIFY(history.attempts.isEmpty());
        run.click(names::Form3, controls::CmdExit);
        QVERIFY(run.startExam(1));
        run.click(names::Form211, controls::cmdEndExam);
        QVERIFY(!store::readHistory(run.db.location(), &history).isError());
        QCOMPARE(history.attempts.size(), 1);
        break;
    }
    case Step::WrongAnswers:
        run.click(names::Form3, controls::CmdAnswers);
        QVERIFY(run.visible(names::wrongAnswerWindow(1)));
        QVERIFY(!run.text(names::wrongAnswerWindow(1), controls::Text1).isEmpty());
        break;
    case Step::ScoreExit:
        // The answers the failed Exit left behind belong to an exam that is scored: the
        // next exam clears them before its draw, and its End and Exit go on as always.
        QVERIFY(run.startExam(1));
        // Starting the next exam clears the stale ticks, and the count is zero both then and after
        // its own End and Exit.
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT count(*) FROM exam1 WHERE correctanswer1 + correctanswer2"
                                              " + correctanswer3 + correctanswer4 > 0"))
                     .toInt(),
                 0);
        run.click(names::Form211, controls::cmdEndExam);
        run.click(names::Form3, controls::CmdExit);
        QCOMPARE(run.db.scalar(QStringLiteral("SELECT count(*) FROM exam1 WHERE correctanswer1 + correctanswer2"
                                              " + correctanswer3 + correctanswer4 > 0"))
                     .toInt(),
                 0);
        break;
    case Step::Review:
        run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
        QVERIFY(run.visible(names::reviewWindow(1)));
        QCOMPARE(run.text(names::reviewWindow(1), controls::text2_0), QStringLiteral("exam1 question 1"));
        break;
    }
    // Recovery must not add a message box.
    QCOMPARE(dialogs.messages.size(), before);
}

void TestFaults::exhibitFaults_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");  // where the exhibit control is clicked
    QTest::addColumn<QByteArray>("contents");  // null: no file at all
    QTest::addColumn<QString>("reason");

    const QByteArray png = goodPng();
    // Cutting the PNG in half loses its later data and its end chunk.
    const QByteArray truncated = png.left(png.size() / 2);
    const QByteArray text("Exhibit 4: the network diagram is on the next page.\n");
    // The header asks for 60000 x 60000 RGBA, 14,400,000,000 bytes, while only 64 zero bytes of
    // pixels follow.
    const QByteArray huge = pngHeaderOnly(60000, 60000);
    const QString noFile = QStringLiteral("There is no file");
    const QString notImage = QStringLiteral("not an image");
    const QString tooLarge = QStringLiteral("too large");
    const QString cannotRead = QStringLiteral("cannot be read");

    QTest::newRow("exam window, missing") << false << names::Form211 << QByteArray() << noFile;
    QTest::newRow("exam window, truncated") << false << names::Form211 << truncated << cannotRead;
    QTest::newRow("exam window, not an image") << false << names::Form211 << text << notImage;
    QTest::newRow("exam window, beyond the allocation limit") << false << names::Form211 << huge << tooLarge;
    QTest::newRow("demo exam window, truncated") << true << names::Form211 << truncated << cannotRead;
    QTest::newRow("show answer, beyond the allocation limit") << false << names::Form5 << huge << tooLarge;
    QTest::newRow("show answer, missing") << true << names::Form5 << QByteArray() << noFile;
    QTest::newRow("wrong answers, truncated") << false << names::wrongAnswerWindow(1) << truncated << cannotRead;
    QTest::newRow("wrong answers, not an image") << true << names::wrongAnswerWindow(1) << text << notImage;
    QTest::newRow("review, beyond the allocation limit") << true << names::reviewWindow(1) << huge << tooLarge;
    QTest::newRow("review, not an image") << false << names::reviewWindow(1) << text << notImage;
}

void TestFaults::exhibitFaults()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    ExamRun run(demo);
    const QString exhibit = QStringLiteral("pics/exhibit 1.png");
    // Every row of both tables points at the exhibit, so whichever question a window shows carries
    // it; the space in the name must survive quoting.
    for (const char *table : {"exam1", "exam11"})
        run.db.exec(QStringLiteral("UPDATE %1 SET diagram1 = '%2'").arg(QLatin1String(table), exhibit));
    QVERIFY(QDir(run.db.folder()).mkpath(QStringLiteral("pics")));
    const QString path = QDir(run.db.folder()).filePath(exhibit);
    // A QVERIFY in the lambda returns from the lambda only, so a failed write fails the test while
    // it goes on.
    auto writeExhibit = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Null contents leave the pics folder empty, giving the missing-file case.
    if (!contents.isNull())
        writeExhibit(contents);

    // Each window is reached its own way: review from Form1's menu, Form5 through Show Answer, and
    // the wrong-answers window through End Exam and the score sheet's answers button.
    if (window == names::reviewWindow(1)) {
        run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
    } else {
        QVERIFY(run.startExam(1));
        if (window == names::Form5) {
            run.click(names::Form211, controls::Command1);
        } else if (window == names::wrongAnswerWindow(1)) {
            run.click(names::Form211, controls::cmdEndExam);
            run.click(names::Form3, controls::CmdAnswers);
        }
    }
    QVERIFY(run.visible(window));
    FakeDialogs &dialogs = run.t().dialogs();
    QVERIFY(dialogs.messages.isEmpty());

    clickControl(run.control(window, controls::Picture1));

    // Exactly one message naming the quoted relative path and the reason, with no viewer loaded
    // and the window still showing.
    QCOMPARE(dialogs.messages.size(), 1);
    const FakeDialogs::Message &message = dialogs.messages.first();
    QVERIFY2(message.text.contains(QLatin1Char('"') + exhibit + QLatin1Char('"')), qPrintable(message.text));
    QVERIFY2(message.text.contains(reason), qPrintable(message.text));
    QCOMPARE(message.title, QStringLiteral("Norvexa"));
    QVERIFY(!run.loaded(names::Form2C));
    QVERIFY(run.visible(window));

    // A good image in its place: the same control opens it, and Return comes back.
    writeExhibit(goodPng());
    clickControl(run.control(window, controls::Picture1));
    // Still one message: the retry adds none, and the viewer shows the 64 x 48 image.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(run.visible(names::Form2C));
    QCOMPARE(run.windows().find<Form2C>(names::Form2C)->picture()->pixmap().size(), QSize(64, 48));
    run.click(names::Form2C, controls::Command1);
    // The full edition's viewer goes back to the exam window for Show Answer.
    QVERIFY(run.visible(window == names::Form5 && !demo ? names::Form211 : window));
    QVERIFY(!run.visible(names::Form2C));
}

void TestFaults::noPrinter_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("production");  // the reason comes from the production printer

    // The button name is a plain literal stored as a QString and turned back into Latin-1 when
    // clicked.
    QTest::newRow("score sheet") << false << names::Form3 << "cmdPrint" << false;
    QTest::newRow("wrong answers") << true << names::wrongAnswerWindow(1) << "cmdPrintQ" << false;
    QTest::newRow("score sheet, production printer with none installed") << true << names::Form3 << "cmdPrint" << true;
}

void TestFaults::noPrinter()
{
    QFETCH(bool, demo);
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, production);

    ExamRun run(demo);
    QVERIFY(run.startExam(1));
    run.click(names::Form211, controls::cmdEndExam);
    if (window == names::wrongAnswerWindow(1))
        run.click(names::Form3, controls::CmdAnswers);
    QVERIFY(run.visible(window));

    if (production) {
        // The test runs with a print server that cannot be reached, so the production
        // printer finds none installed.
        const QPrinterInfo installed = QPrinterInfo::defaultPrinter();
        // With a real default printer the production path would print instead of failing, so the
        // row is skipped.
        if (!installed.isNull())
            QSKIP(qPrintable(QStringLiteral("The printer \"%1\" is the default here; the production printer "
                                            "cannot be shown without one.")
                                 .arg(installed.printerName())));
        // passOn hands printing to the real DefaultPrinter; otherwise the fake printer fails with
        // a set reason. Either way the same message must result.
        run.t().printer().passOn = std::make_unique<DefaultPrinter>();
    } else {
        run.t().printer().failure = QStringLiteral("No printer is installed.");
    }
    run.click(window, button.toLatin1().constData());

    FakeDialogs &dialogs = run.t().dialogs();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("The window could not be printed.\n\nNo printer is installed."));
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("Norvexa"));
    // A failed print records nothing as printed, and the window stays.
    QVERIFY(run.t().printer().printed.isEmpty());
    QVERIFY(run.visible(window));

    // A printer installed afterwards: the same button prints.
    run.t().printer().failure.clear();
    run.t().printer().passOn.reset();
    run.click(window, button.toLatin1().constData());
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(run.t().printer().printed.size(), 1);
}

void TestFaults::killedMidExam_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::addColumn<int>("ticks");  // reported before the kill

    QTest::newRow("full, exam 2, after the first tick") << false << 2 << 1;
    QTest::newRow("full, exam 3, after nine ticks") << false << 3 << 9;
    QTest::newRow("demo, after thirty ticks") << true << 1 << 30;
}

void TestFaults::killedMidExam()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    QFETCH(int, ticks);

    // The database is built directly, not through ExamRun, since the exam runs in the separate
    // driver process.
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    TestDatabase db(profile.databaseFile, demo ? TestDatabase::demoTables() : QStringList());
    db.addQuestions(exam, profile.examLength);

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the driver create its windows without a display; its error
    // channel is forwarded so its failures appear in the test log.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(VEXTOR_EXAM_KILL_DRIVER),
                 {db.folder(), demo ? QStringLiteral("demo") : QStringLiteral("full"), QString::number(exam)});
    QVERIFY(driver.waitForStarted());
    // Waits up to 60 s for each read until a whole line is in; on timeout it returns a text no
    // check accepts, so the next comparison fails and prints it.
    auto nextLine = [&driver]() -> QString {
        while (!driver.canReadLine()) {
            if (!driver.waitForReadyRead(60000))
                return QStringLiteral("(no answer from the driver)");
        }
        return QString::fromUtf8(driver.readLine()).trimmed();
    };
    const QString orderLine = nextLine();
    QVERIFY2(orderLine.startsWith(QLatin1String("order ")), qPrintable(orderLine));
    QList<qint64> order;
    // mid(6) skips "order "; the rest is the drawn IDs, comma-separated, one per question.
    for (const QString &id : orderLine.mid(6).split(QLatin1Char(',')))
        order.append(id.toLongLong());
    QCOMPARE(order.size(), profile.examLength);
    QCOMPARE(nextLine(), QStringLiteral("ready"));

    QHash<qint64, QString> reported;  // the boxes of each question after its last reported tick
    qint64 seconds = 0;               // the countdown at the last reported tick
    int question = 0;                 // the question of the last reported tick
    // Each go yields one line, "tick <id> <boxes> <seconds> <question>", where boxes is four 0/1
    // characters. A later tick on the same question replaces its entry, so reported.size() counts
    // distinct questions.
    for (int i = 0; i < ticks; ++i) {
        driver.write("go\n");
        const QString line = nextLine();
        const QStringList parts = line.split(QLatin1Char(' '));
        QVERIFY2(parts.size() == 5 && parts[0] == QLatin1String("tick"), qPrintable(line));
        reported.insert(parts[1].toLongLong(), parts[2]);
        seconds = parts[3].toLongLong();
        question = parts[4].toInt();
    }
    // One more tick under way, and the kill lands wherever it has got to.
    driver.write("go\n");
    // Waiting for the write ensures the go was sent before the kill, so one tick may be caught
    // half done.
    driver.waitForBytesWritten();
    driver.kill();
    QVERIFY(driver.waitForFinished());
    // kill() ends the process without a clean exit, which QProcess reports as CrashExit.
    QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

    // integrity_check returns the single row "ok" on a sound file.
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QSqlQuery rows(db.db());
    QVERIFY(rows.exec(QStringLiteral("SELECT ID, correctanswer1, correctanswer2, correctanswer3, correctanswer4"
                                     " FROM exam%1")
                          .arg(exam)));
    int inFlight = 0;  // boxes ticked beyond the reports: the tick the kill interrupted
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        // Unreported questions expect 0000. Every reported box must still be ticked, and any other
        // ticked box counts as in flight: a report of 0100 against a row holding 1, 1, 0, 0 adds
        // one.
        const QString expected = reported.value(id, QStringLiteral("0000"));
        for (int n = 0; n < 4; ++n) {
            const bool ticked = rows.value(n + 1).toInt() == 1;
            if (expected.at(n) == QLatin1Char('1'))
                QVERIFY2(ticked, qPrintable(QStringLiteral("question %1 lost choice %2").arg(id).arg(n + 1)));
            else if (ticked)
                ++inFlight;
        }
    }
    // At most one box may come from the interrupted tick.
    QVERIFY2(inFlight <= 1, qPrintable(QStringLiteral("%1 boxes ticked that no tick made").arg(inFlight)));
    // finish releases the query before the restarted program opens the file.
    rows.finish();

    // The program started again: choosing the exam offers to continue it, and Yes goes on
    // with its answers, its order, its question and its time, lost by the kill by less
    // than 15 s.
    TestApp t(profile, db.folder(), 99);
    registerWindows(t.app());
    t->start();
    // A prompt answer is queued, but resuming must not ask for a name: the prompts stay empty and
    // the name is not the queued one.
    t.dialogs().promptAnswers = {QStringLiteral("Somebody Else")};
    t->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub%1").arg(exam))->trigger();
    QCOMPARE(t.dialogs().messages.size(), 1);
    const QString asked = t.dialogs().messages.first().text;
    const QString answered = QStringLiteral("Exam #%1 was interrupted after %2 of %3 questions were answered. Continue it?");
    // The interrupted tick may or may not have landed, so after nine reported ticks on nine
    // questions the count is either 9 or 10.
    QVERIFY2(asked == answered.arg(exam).arg(reported.size()).arg(profile.examLength)
                 || asked == answered.arg(exam).arg(reported.size() + 1).arg(profile.examLength),
             qPrintable(asked));
    QVERIFY(t.dialogs().prompts.isEmpty());
    auto *resumed = t->windows().find<Form211>(names::Form211);
    QVERIFY(resumed && resumed->isVisible());
    // tblRandom must keep the order reported before the kill.
    QCOMPARE(db.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no")), order);
    QCOMPARE(t->state().CandidateName, QStringLiteral("Kim Doe"));
    const int at = t->state().QuestionNumber;
    // The current question is likewise the last reported one or the next, and Text1 shows the ID
    // drawn at that 1-based position.
    QVERIFY2(at == question || at == question + 1, qPrintable(QStringLiteral("question %1 of %2").arg(at).arg(question)));
    auto *text1 = resumed->form()->findChild<QLineEdit *>(controls::Text1);
    QCOMPARE(text1->text().toLongLong(), order.at(at - 1));
    // The kill came at most 7 s after the last reported tick, which saved its time.
    QVERIFY2(resumed->elapsedSeconds() >= seconds && resumed->elapsedSeconds() <= seconds + 7,
             qPrintable(QStringLiteral("%1 s against %2 s").arg(resumed->elapsedSeconds()).arg(seconds)));
    // The boxes on screen are the ones reported.
    const QString boxes = reported.value(order.at(at - 1), QStringLiteral("0000"));
    // Only boxes the report set are checked; an extra box from the interrupted tick may show on
    // screen.
    for (int n = 0; n < 4; ++n) {
        auto *box = resumed->form()->findChild<QAbstractButton *>(QStringLiteral("Check%1").arg(n + 1));
        if (boxes.at(n) == QLatin1Char('1'))
            QVERIFY(box->isChecked());
    }
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
