/*
 * Each check is a table test: a _data slot lists named rows of inputs and expected results, and
 * its partner slot fetches one row and compares, so a failure names its row. The one exception is
 * the exhibit check, which writes a real image into a temporary folder and reads it back through
 * the path helper. The results-by-objective rows all share one fixed three-entry blueprint, which
 * is built inside the test slot rather than carried in the table.
 */
#include "clock.h"
#include "exhibitfile.h"
#include "objectives.h"
#include "score.h"
#include "state.h"

#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace vextor;

// What needs no window: the clock format, the score, the exam codes, the exhibit file
// reader and the results by objective.
class TestCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatClock_data();
    void formatClock();
    void score_data();
    void score();
    void scoreIsTheExactWholePart();
    void examCodes_data();
    void examCodes();
    void exhibitFileIsBesideTheDatabase();
    void resultsByObjective_data();
    void resultsByObjective();
    void shareText_data();
    void shareText();
};

void TestCore::formatClock_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 4499 is 75 minutes less one second, giving 01:14:59.
    QTest::newRow("full exam, first tick") << qint64(4499) << QStringLiteral("01:14:59");
    QTest::newRow("one hour") << qint64(3600) << QStringLiteral("01:00:00");
    QTest::newRow("just under an hour") << qint64(3599) << QStringLiteral("00:59:59");
    QTest::newRow("demo exam, first tick") << qint64(899) << QStringLiteral("00:14:59");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("one minute") << qint64(60) << QStringLiteral("00:01:00");
    // 32767 seconds is 9 * 3600 + 6 * 60 + 7; this row and the next check that the hours do not
    // wrap at 16 bits.
    QTest::newRow("16-bit limit") << qint64(32767) << QStringLiteral("09:06:07");
    QTest::newRow("past the 16-bit limit") << qint64(32768) << QStringLiteral("09:06:08");
    // Hours grow past two digits: 360000 seconds is 100 hours.
    QTest::newRow("100 hours widen") << qint64(360000) << QStringLiteral("100:00:00");
    // 4000000000 seconds is 1111111 hours (3999999600 seconds) plus 400 seconds, which is 6:40.
    QTest::newRow("past 32-bit seconds") << qint64(4000000000) << QStringLiteral("1111111:06:40");
    // Negative seconds are shown as zero rather than with a sign.
    QTest::newRow("negative shows zero") << qint64(-5) << QStringLiteral("00:00:00");
}

void TestCore::formatClock()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(FormatClock(seconds), text);
}

void TestCore::score_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("exam");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("message");
    const QString pass = QStringLiteral("Congratulations!");
    const QString fail = QStringLiteral("Please try again!");
    // The score is 1000 * right / length rounded down, with 690 as the pass mark: 48 right of 69
    // gives 695.6, so 695 and a pass; 47 right gives 681.1, so 681 and a fail.
    QTest::newRow("full, none wrong") << 69 << 0 << 1 << 1000 << pass;
    QTest::newRow("full, 21 wrong pass") << 69 << 21 << 2 << 695 << pass;
    QTest::newRow("full, 22 wrong fail") << 69 << 22 << 1 << 681 << fail;
    // Exam 3 has its own fail wording; its passes and the other exams' fails are not worded
    // differently in these rows.
    QTest::newRow("full, 22 wrong fail exam 3") << 69 << 22 << 3 << 681 << QStringLiteral("Sorry, Please try again!");
    QTest::newRow("full, all wrong") << 69 << 69 << 2 << 0 << fail;
    // 70 wrong of 69 gives -1000 / 69 = -14.49, and the expected -15 shows rounding toward minus
    // infinity, not C++ truncation toward zero.
    QTest::newRow("full, 70 wrong of 69 floors") << 69 << 70 << 1 << -15 << fail;
    QTest::newRow("demo, 6 wrong pass") << 20 << 6 << 1 << 700 << pass;
    QTest::newRow("demo, 7 wrong fail") << 20 << 7 << 1 << 650 << fail;
    // 69 right of 100 is exactly 690, and the pass mark itself passes; 689 of 1000 in the next row
    // fails.
    QTest::newRow("pass mark exactly, 100 questions") << 100 << 31 << 1 << 690 << pass;
    QTest::newRow("one below the pass mark") << 1000 << 311 << 1 << 689 << fail;
    // No questions scores 0 rather than dividing by zero.
    QTest::newRow("no questions") << 0 << 0 << 1 << 0 << fail;
}

void TestCore::score()
{
    QFETCH(int, length);
    QFETCH(int, wrong);
    QFETCH(int, exam);
    QFETCH(int, score);
    QFETCH(QString, message);
    QCOMPARE(ComputeScore(length, wrong), score);
    QCOMPARE(ScoreMessage(score, 690, exam), message);
}

void TestCore::scoreIsTheExactWholePart()
{
    for (int length : {20, 69, 100}) {
        // For every wrong count from 0 to the length the numerator is never negative, so plain
        // integer division equals the floor the function is expected to give.
        for (int wrong = 0; wrong <= length; ++wrong)
            QCOMPARE(ComputeScore(length, wrong), 1000 * (length - wrong) / length);
    }
}

void TestCore::examCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("exam");
    QTest::addColumn<bool>("review");
    QTest::addColumn<int>("examOf");
    // Codes 1 to 3 mean an exam, and 11 and 33 a review of exams 1 and 3; 4, 44, 12 and negative
    // codes are neither.
    QTest::newRow("nothing chosen") << 0 << false << false << 0;
    QTest::newRow("exam 1") << 1 << true << false << 1;
    QTest::newRow("exam 3") << 3 << true << false << 3;
    QTest::newRow("no exam 4") << 4 << false << false << 0;
    QTest::newRow("review 1") << 11 << false << true << 1;
    QTest::newRow("review 3") << 33 << false << true << 3;
    QTest::newRow("no review 4") << 44 << false << false << 0;
    QTest::newRow("twelve is nothing") << 12 << false << false << 0;
    QTest::newRow("negative") << -11 << false << false << 0;
}

void TestCore::examCodes()
{
    QFETCH(int, code);
    QFETCH(bool, exam);
    QFETCH(bool, review);
    QFETCH(int, examOf);
    QCOMPARE(isExam(code), exam);
    QCOMPARE(isReview(code), review);
    QCOMPARE(::examOf(code), examOf);
    // reviewCode is checked only on review rows, where it must give back the same code from the
    // exam number.
    if (review)
        QCOMPARE(reviewCode(examOf), code);
}

void TestCore::exhibitFileIsBesideTheDatabase()
{
    // The stored path is relative to the database's folder, whatever the working folder.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("exhibits")));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(folder.filePath(QStringLiteral("exhibits/a.png"))));
    const QString file = exhibitFile(folder.path(), QStringLiteral("exhibits/a.png"));
    QImage read;
    QString reason;
    QVERIFY2(readExhibit(file, &read, &reason), qPrintable(reason));
    QCOMPARE(read.size(), QSize(8, 6));
    // The image pointer may be null when only the outcome is wanted. The reason names the missing
    // file in native separators, e.g. with backslashes on Windows.
    QVERIFY(!readExhibit(exhibitFile(folder.path(), QStringLiteral("exhibits/b.png")), nullptr, &reason));
    QVERIFY(reason.contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("exhibits/b.png")))));
}

using Counts = QList<ObjectiveCount>;
// Lets the list of counts be a table column.
Q_DECLARE_METATYPE(Counts)

void TestCore::resultsByObjective_data()
{
    QTest::addColumn<Counts>("counts");
    // Weakest first, as "key right/asked" and a * where it is marked weak.
    QTest::addColumn<QStringList>("domains");
    QTest::addColumn<QStringList>("objectives");
    QTest::addColumn<QString>("total");

    // Counts are key, asked, right. Key 1.1 appears twice and sums to 4 right of 8; domain 1 is 4
    // + 2 right of 8 + 2 asked, 60 % and weak; domain 2 is 1/5, 20 %, so it comes first. The total
    // is 7 right of 15 asked.
    QTest::newRow("sums by objective and by domain")
        << Counts{{QStringLiteral("1.1"), 4, 3}, {QStringLiteral("1.2"), 2, 2}, {QStringLiteral("2.1"), 5, 1},
                  {QStringLiteral("1.1"), 4, 1}}
        << QStringList{QStringLiteral("2 1/5*"), QStringLiteral("1 6/10*")}
        << QStringList{QStringLiteral("2.1 1/5*"), QStringLiteral("1.1 4/8*"), QStringLiteral("1.2 2/2")}
        << QStringLiteral("7/15");
    // 3.2 at 69 % is weak and 3.1 at exactly 70 % is not; the domain's 76/110 is 69.1 %, so it is
    // weak too.
    QTest::newRow("70 % is not weak, just below it is")
        << Counts{{QStringLiteral("3.1"), 10, 7}, {QStringLiteral("3.2"), 100, 69}}
        << QStringList{QStringLiteral("3 76/110*")}
        << QStringList{QStringLiteral("3.2 69/100*"), QStringLiteral("3.1 7/10")} << QStringLiteral("76/110");
    // All three objectives are at 50 %. 4.1 leads because more were asked, and 2.9 comes before
    // 2.10, an order plain string comparison would reverse.
    QTest::newRow("equal shares: more asked first, then blueprint order")
        << Counts{{QStringLiteral("2.10"), 2, 1}, {QStringLiteral("2.9"), 2, 1}, {QStringLiteral("4.1"), 4, 2}}
        << QStringList{QStringLiteral("2 2/4*"), QStringLiteral("4 2/4*")}
        << QStringList{QStringLiteral("4.1 2/4*"), QStringLiteral("2.9 1/2*"), QStringLiteral("2.10 1/2*")}
        << QStringLiteral("4/8");
    // The unkeyed count adds 3 asked and 0 right to the total, 1/4, but produces no domain or
    // objective line.
    QTest::newRow("no objective: in the totals only")
        << Counts{{QString(), 3, 0}, {QStringLiteral("5.1"), 1, 1}} << QStringList{QStringLiteral("5 1/1")}
        << QStringList{QStringLiteral("5.1 1/1")} << QStringLiteral("1/4");
    QTest::newRow("an objective the blueprint lacks: its domain from its key")
        << Counts{{QStringLiteral("7.3"), 2, 2}} << QStringList{QStringLiteral("7 2/2")}
        << QStringList{QStringLiteral("7.3 2/2")} << QStringLiteral("2/2");
    // 1.9 is listed in the blueprint under domain 6, so it counts there and not under the 1 its
    // key begins with.
    QTest::newRow("the blueprint's domain wins") << Counts{{QStringLiteral("1.9"), 3, 0}}
                                                 << QStringList{QStringLiteral("6 0/3*")}
                                                 << QStringList{QStringLiteral("1.9 0/3*")} << QStringLiteral("0/3");
    QTest::newRow("nothing asked") << Counts{} << QStringList{} << QStringList{} << QStringLiteral("0/0");
}

void TestCore::resultsByObjective()
{
    QFETCH(Counts, counts);
    QFETCH(QStringList, domains);
    QFETCH(QStringList, objectives);
    QFETCH(QString, total);
    // Domain 2 has no title of its own, as in a file built before domains had them.
    const QList<BlueprintEntry> blueprint{{QStringLiteral("1.1"), 1, QStringLiteral("Models"), QStringLiteral("Concepts")},
                                          {QStringLiteral("1.9"), 6, QStringLiteral("Moved"), QStringLiteral("Sixth")},
                                          {QStringLiteral("2.1"), 2, QStringLiteral("Switching"), QString()}};
    const ResultsByObjective results = ::resultsByObjective(counts, blueprint);
    auto shown = [](const QList<Result> &list) {
        QStringList lines;
        for (const Result &r : list)
            lines << QStringLiteral("%1 %2/%3%4").arg(r.key).arg(r.right).arg(r.asked).arg(r.weak() ? u"*" : u"");
        return lines;
    };
    QCOMPARE(shown(results.domains), domains);
    QCOMPARE(shown(results.objectives), objectives);
    QCOMPARE(QStringLiteral("%1/%2").arg(results.right).arg(results.asked), total);
    for (const Result &r : results.objectives) {
        if (r.key == QLatin1String("1.1"))
            QCOMPARE(r.title, QStringLiteral("Models"));
    }
    // Domains 2 and 7 are absent from this map, so value() gives an empty string; that matches
    // domain 2's empty title and domain 7 having no blueprint entry.
    const QHash<QString, QString> domainTitles = {{QStringLiteral("1"), QStringLiteral("Concepts")},
                                                  {QStringLiteral("6"), QStringLiteral("Sixth")}};
    for (const Result &r : results.domains)
        QCOMPARE(r.title, domainTitles.value(r.key));
}

void TestCore::shareText_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("weak");
    // The percentage rounds half up: 2/3 is 66.7, so 67 %, and 1/8 is 12.5, so 13 %. 139/200 is
    // 69.5 %, shown as 70 % yet weak, because weakness is decided on the exact share.
    QTest::newRow("2 of 3 rounds up") << 2 << 3 << QStringLiteral("67 %") << true;
    QTest::newRow("1 of 3 rounds down") << 1 << 3 << QStringLiteral("33 %") << true;
    QTest::newRow("a half rounds up") << 1 << 8 << QStringLiteral("13 %") << true;
    QTest::newRow("just below 70 % reads 70 % and is weak") << 139 << 200 << QStringLiteral("70 %") << true;
    QTest::newRow("70 % exactly is not weak") << 7 << 10 << QStringLiteral("70 %") << false;
    QTest::newRow("all right") << 9 << 9 << QStringLiteral("100 %") << false;
    // Nothing asked shows 0 % and is not weak.
    QTest::newRow("nothing asked") << 0 << 0 << QStringLiteral("0 %") << false;
}

void TestCore::shareText()
{
    QFETCH(int, right);
    QFETCH(int, asked);
    QFETCH(QString, shown);
    QFETCH(bool, weak);
    QCOMPARE(::shareText(right, asked), shown);
    // Only right and asked are set, so weak() depends on these two fields alone.
    Result result;
    result.asked = asked;
    result.right = right;
    QCOMPARE(result.weak(), weak);
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
