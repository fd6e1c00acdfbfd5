// A whole exam of every exam the editions offer, taken on the shipped question banks:
// every question answered with its key, every exhibit opened, a perfect score, and Exit
// leaving the banks as they were shipped.

#include "database.h"
#include "mainwindow.h"
#include "examwindow.h"
#include "names.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestShipped : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeExam_data();
    void wholeExam();
};

namespace {

template<class T = QWidget>
T *control(Application &app, const QString &window, const QString &name)
{
    Window *w = app.windows().instance(window);
    return w && w->form() ? w->form()->findChild<T *>(name) : nullptr;
}

void click(Application &app, const QString &window, const QString &button)
{
    auto *b = control<QAbstractButton>(app, window, button);
    QVERIFY2(b, qPrintable(window + QLatin1Char('.') + button));
    b->click();
}

} // namespace

void TestShipped::wholeExam_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("exam");
    QTest::newRow("full, exam 1") << false << 1;
    QTest::newRow("full, exam 2") << false << 2;
    QTest::newRow("full, exam 3") << false << 3;
    QTest::newRow("demo, exam 1") << true << 1;
}

void TestShipped::wholeExam()
{
    QFETCH(bool, demo);
    QFETCH(int, exam);
    const EditionProfile &profile = demo ? demoEdition() : fullEdition();
    QTemporaryDir folder;
    QVERIFY(copyFolder(QStringLiteral(VEXTOR_SHIPPED_DIR) + (demo ? QStringLiteral("/lite") : QStringLiteral("/full")),
                       folder.path()));
    TestApp t(profile, folder.path());
    registerWindows(t.app());
    t->start();

    // The key of every question, read beside the program's own connections.
    QHash<qint64, QList<bool>> key;
    {
        store::Connection connection(QStringLiteral("key"), t->database());
        QVERIFY(connection.isOpen());
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(QStringLiteral("SELECT * FROM exam%1%1").arg(exam)));
        while (query.next()) {
            QList<bool> flags;
            for (int n = 1; n <= 4; ++n)
                flags << query.value(QStringLiteral("correctanswer%1").arg(n)).toBool();
            key.insert(query.value(QStringLiteral("ID")).toLongLong(), flags);
        }
    }
    QCOMPARE(key.size(), profile.examLength);

    t.dialogs().promptAnswers = {QStringLiteral("Grace Hopper")};
    t->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub%1").arg(exam))->trigger();
    QCOMPARE(control(t.app(), names::frmSplash, QStringLiteral("Text6"))->property("plainText").toString(),
             QString::number(profile.examLength));
    click(t.app(), names::frmSplash, QStringLiteral("Command1"));
    click(t.app(), names::Dialog, QStringLiteral("OKButton"));
    QVERIFY(t->windows().isVisible(names::Form211));

    QSet<qint64> seen;
    int exhibits = 0;
    for (int i = 0; i < profile.examLength; ++i) {
        const qint64 id = control<QLineEdit>(t.app(), names::Form211, QStringLiteral("Text1"))->text().toLongLong();
        QVERIFY(!seen.contains(id));
        seen.insert(id);
        for (int n = 1; n <= 4; ++n) {
            if (key.value(id).value(n - 1))
                click(t.app(), names::Form211, QStringLiteral("Check%1").arg(n));
        }
        QWidget *picture = control(t.app(), names::Form211, QStringLiteral("Picture1"));
        if (picture->isVisible()) {
            ++exhibits;
            QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(4, 4));
            QVERIFY2(t->windows().isVisible(names::Form2C), qPrintable(t->state().ExhibitPath));
            click(t.app(), names::Form2C, QStringLiteral("Command1"));
            QVERIFY(t->windows().isVisible(names::Form211));
        }
        click(t.app(), names::Form211, QStringLiteral("CmdNextQ"));
    }
    QCOMPARE(seen.size(), profile.examLength);
    QVERIFY(exhibits > 0);
    QVERIFY(t.dialogs().messages.isEmpty());

    click(t.app(), names::Form211, QStringLiteral("cmdEndExam"));
    QCOMPARE(control<QLabel>(t.app(), names::Form3, QStringLiteral("lblScoreObtained"))->text(),
             QStringLiteral("1000/1000"));
    QCOMPARE(control<QLabel>(t.app(), names::Form3, QStringLiteral("Label1"))->text(),
             QStringLiteral("Congratulations!"));
    QCOMPARE(control<QLabel>(t.app(), names::Form3, QStringLiteral("lblCandName"))->text(),
             QStringLiteral("Grace Hopper"));

    click(t.app(), names::Form3, QStringLiteral("CmdExit"));
    QVERIFY(t->windows().isVisible(names::Form1));
    store::Connection connection(QStringLiteral("check"), t->database());
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("SELECT sum(correctanswer1 + correctanswer2 + correctanswer3 + correctanswer4)"
                                      " FROM exam%1").arg(exam)));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

QTEST_MAIN(TestShipped)
#include "tst_shipped.moc"
