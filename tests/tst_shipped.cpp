// A whole exam of every exam the editions offer, taken on the shipped question banks:
// every question answered with its key, every exhibit opened, a perfect score, and Exit
// leaving the banks as they were shipped.

#include "wholeexam.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vextor;

class TestShipped : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeExam_data();
    void wholeExam();
};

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
    takeWholeExam(profile, folder.path(), exam);
}

QTEST_MAIN(TestShipped)
#include "tst_shipped.moc"
