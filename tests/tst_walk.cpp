// A random walk through every window of both editions, on copies of the shipped files:
// from fixed seeds, each step one of the things a user can do at that moment, and after
// each step the checks that no answer is lost, no window strands the user and the
// program's state agrees with what is on screen.
//
// VEXTOR_WALK_SEEDS and VEXTOR_WALK_STEPS ask for a longer walk; VEXTOR_WALK_SEED runs
// that one seed only, to replay a failure; VEXTOR_WALK_VERBOSE prints every action.

#include "walk/walker.h"

#include <QTest>

class TestWalk : public QObject
{
    Q_OBJECT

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

} // namespace

void TestWalk::walk_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<uint>("seed");
    QList<uint> seeds;
    if (qEnvironmentVariableIsSet("VEXTOR_WALK_SEED")) {
        seeds << uint(qEnvironmentVariableIntValue("VEXTOR_WALK_SEED"));
    } else {
        const int count = fromEnvironment("VEXTOR_WALK_SEEDS", 20);
        for (int seed = 1; seed <= count; ++seed)
            seeds << uint(seed);
    }
    for (bool demo : {false, true}) {
        for (uint seed : std::as_const(seeds))
            QTest::addRow("%s, seed %u", demo ? "demo" : "full", seed) << demo << seed;
    }
}

void TestWalk::walk()
{
    QFETCH(bool, demo);
    QFETCH(uint, seed);
    const int steps = fromEnvironment("VEXTOR_WALK_STEPS", 2000);
    Walker walker(demo ? demoEdition() : fullEdition(), seed,
                  QStringLiteral(VEXTOR_SHIPPED_DIR) + (demo ? QStringLiteral("/lite") : QStringLiteral("/full")));
    QString failure;
    QVERIFY2(walker.isReady(&failure), qPrintable(failure));
    for (int step = 1; step <= steps; ++step) {
        if (!walker.step(step, &failure)) {
            QFAIL(qPrintable(QStringLiteral("%1 edition, seed %2, step %3: %4\nLast actions:\n%5")
                                 .arg(demo ? QStringLiteral("demo") : QStringLiteral("full"))
                                 .arg(seed)
                                 .arg(step)
                                 .arg(failure, walker.lastActions(30))));
        }
    }
}

QTEST_MAIN(TestWalk)
#include "tst_walk.moc"
