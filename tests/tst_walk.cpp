// A random walk through every window of both editions, on copies of the shipped files:
// from fixed seeds, each step one of the things a user can do at that moment, and after
// each step the checks that no answer is lost, no window strands the user and the
// program's state agrees with what is on screen.
//
// VEXTOR_WALK_SEEDS and VEXTOR_WALK_STEPS ask for a longer walk; VEXTOR_WALK_FIRST_SEED
// starts the seeds elsewhere; VEXTOR_WALK_EDITION (full or demo) walks one edition only;
// VEXTOR_WALK_SEED runs that one seed only, to replay a failure; VEXTOR_WALK_VERBOSE
// prints every action.

#include "walk/walker.h"

#include <QTest>

#include <limits>

using namespace vextor;

class TestWalk : public QObject
{
    Q_OBJECT

public:
    static void initMain();

private Q_SLOTS:
    void walk_data();
    void walk();
};

namespace {

int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QList<uint> seeds()
{
    if (qEnvironmentVariableIsSet("VEXTOR_WALK_SEED"))
        return {uint(qEnvironmentVariableIntValue("VEXTOR_WALK_SEED"))};
    const int first = fromEnvironment("VEXTOR_WALK_FIRST_SEED", 1);
    const int count = fromEnvironment("VEXTOR_WALK_SEEDS", VEXTOR_WALK_DEFAULT_SEEDS);
    QList<uint> list;
    for (int seed = first; seed < first + count; ++seed)
        list << uint(seed);
    return list;
}

QList<bool> editions()
{
    const QByteArray edition = qgetenv("VEXTOR_WALK_EDITION");
    if (edition == "full")
        return {false};
    if (edition == "demo")
        return {true};
    return {false, true};
}

int steps()
{
    return fromEnvironment("VEXTOR_WALK_STEPS", VEXTOR_WALK_DEFAULT_STEPS);
}

} // namespace

// Qt Test's watchdog gives a test function, all its rows together, 5 minutes unless told
// otherwise; the walk is one function whose rows are its seeds. Its limit follows its
// length instead, at an allowance per step that a sanitizer build on a slow machine keeps
// well within. Set before the application starts, which is when Qt Test reads it.
void TestWalk::initMain()
{
    if (qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        return;
    const qint64 walked = qint64(seeds().size()) * editions().size() * steps();
    const qint64 limit = qMax<qint64>(300'000, walked * VEXTOR_WALK_MS_PER_STEP);
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qMin<qint64>(limit, std::numeric_limits<int>::max())));
}

void TestWalk::walk_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<uint>("seed");
    const QList<uint> walked = seeds();
    for (bool demo : editions()) {
        for (uint seed : walked)
            QTest::addRow("%s, seed %u", demo ? "demo" : "full", seed) << demo << seed;
    }
}

void TestWalk::walk()
{
    QFETCH(bool, demo);
    QFETCH(uint, seed);
    const int count = steps();
    Walker walker(demo ? demoEdition() : fullEdition(), seed,
                  QStringLiteral(VEXTOR_SHIPPED_DIR) + (demo ? QStringLiteral("/lite") : QStringLiteral("/full")));
    QString failure;
    QVERIFY2(walker.isReady(&failure), qPrintable(failure));
    for (int step = 1; step <= count; ++step) {
        if (!walker.step(step, &failure)) {
            QFAIL(qPrintable(QStringLiteral("%1 edition, seed %2, step %3: %4\nLast actions:\n%5\n"
                                            "Replay: VEXTOR_WALK_EDITION=%1 VEXTOR_WALK_SEED=%2 VEXTOR_WALK_STEPS=%3"
                                            " VEXTOR_WALK_VERBOSE=1 tst_walk")
                                 .arg(demo ? QStringLiteral("demo") : QStringLiteral("full"))
                                 .arg(seed)
                                 .arg(step)
                                 .arg(failure, walker.lastActions(30))));
        }
    }
}

QTEST_MAIN(TestWalk)
#include "tst_walk.moc"
