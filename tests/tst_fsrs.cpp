/*
 * Checks the FSRS scheduler against a tab-separated table of reference review sequences and
 * against hand-picked cases for the exam-date cap and the retention setting. The data function
 * groups consecutive table rows that share a first-column name into one data row of retention plus
 * review list. The test replays each list from a fixed start date, feeding each returned card into
 * the next review and comparing stability, difficulty, interval, due date and lapses after every
 * step. The other tests build cards by answering Good from an empty card.
 */
#include "fsrs.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace vextor;

namespace {

// One row of the reference table: a review and what ts-fsrs made of it.
struct ReferenceReview
{
    int step = 0;
    int elapsed = 0;
    int grade = 0;
    double stability = 0;
    double difficulty = 0;
    int interval = 0;
    int lapses = 0;
};

// Relative tolerance of one millionth of the expected value: for an expected 10, anything within
// 1e-5 passes. An expected 0 accepts only an exact 0.
bool closeEnough(double actual, double expected)
{
    return std::abs(actual - expected) <= 1e-6 * std::abs(expected);
}

} // namespace

Q_DECLARE_METATYPE(QList<ReferenceReview>)

// The scheduler against the review sequences that ts-fsrs, an independent implementation of
// FSRS-6, scheduled (tests/data/fsrs, written by tools/fsrs-oracle/generate.sh), and the
// exam date's cap, which is ours alone.
class TestFsrs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithReference_data();
    void agreesWithReference();
    void examDateCapsTheInterval_data();
    void examDateCapsTheInterval();
    void retentionSetsTheInterval();
};

void TestFsrs::agreesWithReference_data()
{
    QTest::addColumn<double>("retention");
    QTest::addColumn<QList<ReferenceReview>>("reviews");

    QFile file(QFINDTESTDATA("data/fsrs/ts-fsrs-reviews.tsv"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), "the reference table is missing");
    // SkipEmptyParts drops the blank piece after the final newline, so every remaining line is
    // either a comment or a nine-field row.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header must start with the expected generator line, so a table from another generator
    // fails here rather than as a flood of mismatches.
    QVERIFY(!lines.isEmpty() && lines.first().startsWith(QLatin1String("# ts-fsrs 5.4.2 ")));

    QString name;
    double retention = 0;
    QList<ReferenceReview> reviews;
    // Emits the collected reviews as one data row named after their sequence. It skips an empty
    // list, which happens on the first row, when no sequence has started yet.
    auto flush = [&] {
        if (!reviews.isEmpty())
            QTest::newRow(qPrintable(name)) << retention << reviews;
        reviews.clear();
    };
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        QCOMPARE(f.size(), 9);
        // A sequence's rows must be contiguous, and its retention comes from its first row only. A
        // name that reappears later starts a separate data row.
        if (f.at(0) != name) {
            flush();
            name = f.at(0);
            retention = f.at(2).toDouble();
        }
        // Column order is name, step, retention, elapsed, grade, stability, difficulty, interval,
        // lapses. The aggregate initialiser follows the struct's field order.
        reviews.append({f.at(1).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(5).toDouble(), f.at(6).toDouble(),
                        f.at(7).toInt(), f.at(8).toInt()});
    }
    // The last sequence has no following name change, so it is emitted here.
    flush();
}

void TestFsrs::agreesWithReference()
{
    QFETCH(double, retention);
    QFETCH(QList<ReferenceReview>, reviews);

    const fsrs::Scheduler scheduler(retention);
    fsrs::Card card;
    QDate day(2026, 1, 5);
    for (const ReferenceReview &expected : std::as_const(reviews)) {
        // Elapsed is the gap since the previous review, so review dates accumulate from the fixed
        // start.
        day = day.addDays(expected.elapsed);
        card = scheduler.review(card, day, fsrs::Grade(expected.grade));
        const QByteArray where = "step " + QByteArray::number(expected.step);
        // Printing with 17 significant digits shows the full double when the tolerance is missed.
        QVERIFY2(closeEnough(card.memory.stability, expected.stability),
                 where + ": stability " + QByteArray::number(card.memory.stability, 'g', 17) + ", expected "
                     + QByteArray::number(expected.stability, 'g', 17));
        QVERIFY2(closeEnough(card.memory.difficulty, expected.difficulty),
                 where + ": difficulty " + QByteArray::number(card.memory.difficulty, 'g', 17) + ", expected "
                     + QByteArray::number(expected.difficulty, 'g', 17));
        QVERIFY2(card.scheduledDays == expected.interval,
                 where + ": interval " + QByteArray::number(card.scheduledDays) + ", expected "
                     + QByteArray::number(expected.interval));
        QCOMPARE(card.due, day.addDays(expected.interval));
        QCOMPARE(card.lapses, expected.lapses);
    }
}

void TestFsrs::examDateCapsTheInterval_data()
{
    QTest::addColumn<bool>("hasExam");
    QTest::addColumn<int>("examInDays");  // from the review
    QTest::addColumn<int>("interval");

    // Without an exam date a card answered Good three times on time waits 57 days (as in
    // the reference table).
    QTest::newRow("no exam date") << false << 0 << 57;
    QTest::newRow("exam long after the interval") << true << 90 << 57;
    QTest::newRow("exam the day after the interval") << true << 58 << 57;
    // Exam on day 57 would coincide with the due date, so the due date moves one day earlier, to
    // 56. An exam on day 58 is already after the due date and changes nothing.
    QTest::newRow("exam on the day it would be due") << true << 57 << 56;
    QTest::newRow("exam in a week: due the day before") << true << 7 << 6;
    QTest::newRow("exam tomorrow: due today") << true << 1 << 0;
    QTest::newRow("exam today caps nothing") << true << 0 << 57;
    QTest::newRow("exam in the past caps nothing") << true << -5 << 57;
}

void TestFsrs::examDateCapsTheInterval()
{
    QFETCH(bool, hasExam);
    QFETCH(int, examInDays);
    QFETCH(int, interval);

    const fsrs::Scheduler scheduler;
    const QDate first(2026, 3, 1);
    // Two Good reviews, each made on its due date, make the review below the third on-time Good.
    fsrs::Card card = scheduler.review({}, first, fsrs::Grade::Good);
    card = scheduler.review(card, card.due, fsrs::Grade::Good);
    const QDate today = card.due;
    // An invalid QDate stands for having no exam date.
    const QDate exam = hasExam ? today.addDays(examInDays) : QDate();
    const fsrs::Card next = scheduler.review(card, today, fsrs::Grade::Good, exam);
    QCOMPARE(next.scheduledDays, interval);
    QCOMPARE(next.due, today.addDays(interval));
    // The cap moves the date only: the memory is the model's.
    QCOMPARE(next.memory.stability, scheduler.review(card, today, fsrs::Grade::Good).memory.stability);
}

void TestFsrs::retentionSetsTheInterval()
{
    // At the default retention an interval is the stability; a higher retention asks for
    // earlier reviews, and the setting stays inside its range.
    const fsrs::Scheduler standard;
    // At the default retention, a stability of 30 gives a 30-day interval.
    QCOMPARE(standard.intervalFor(30), 30);
    QVERIFY(fsrs::Scheduler(0.95).intervalFor(30) < 30);
    QVERIFY(fsrs::Scheduler(0.8).intervalFor(30) > 30);
    // Out-of-range retentions are clamped to the bounds.
    QCOMPARE(fsrs::Scheduler(0.5).retention(), fsrs::MinRetention);
    QCOMPARE(fsrs::Scheduler(0.99).retention(), fsrs::MaxRetention);
    // After a number of days equal to the stability, the recall chance is 0.9, which matches the
    // default retention.
    QVERIFY(std::abs(standard.retrievability(30, 30) - 0.9) < 1e-6);
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "tst_fsrs.moc"
