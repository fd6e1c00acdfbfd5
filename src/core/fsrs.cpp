#include "fsrs.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace vextor {

namespace fsrs {

const Weights DefaultWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

namespace {

constexpr double MinStability = 0.001;

// JavaScript's Math.round: the nearest whole number, halves towards +infinity.
double jsRound(double x)
{
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1 : down;
}

double clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

int gradeValue(Grade grade)
{
    return int(grade);
}

} // namespace

double roundTo(double x, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return jsRound(x * factor) / factor;
}

Scheduler::Scheduler(double retention, const Weights &weights)
    : m_w(weights)
    , m_retention(clamp(retention, MinRetention, MaxRetention))
{
    // The forgetting curve R(t, S) = (1 + factor * t / S) ^ decay, with factor chosen so
    // that R(S, S) = 0.9; the reference rounds each constant to 8 decimals, and so do we,
    // so that intervals agree to the day.
    m_decay = -m_w[20];
    m_factor = roundTo(std::exp(std::log(0.9) / m_decay) - 1, 8);
    m_intervalModifier = roundTo((std::pow(m_retention, 1 / m_decay) - 1) / m_factor, 8);
}

double Scheduler::retrievability(double elapsedDays, double stability) const
{
    return roundTo(std::pow(1 + m_factor * elapsedDays / stability, m_decay), 8);
}

double Scheduler::initialDifficulty(Grade grade) const
{
    return roundTo(m_w[4] - std::exp((gradeValue(grade) - 1) * m_w[5]) + 1, 8);
}

Memory Scheduler::initial(Grade grade) const
{
    return {std::max(m_w[std::size_t(gradeValue(grade) - 1)], 0.1), clamp(initialDifficulty(grade), 1, 10)};
}

double Scheduler::nextDifficulty(double difficulty, Grade grade) const
{
    const double delta = -m_w[6] * (gradeValue(grade) - 3);
    // Linear damping: the closer to 10, the smaller the step up.
    const double next = difficulty + roundTo(delta * (10 - difficulty) / 9, 8);
    // Mean reversion towards the difficulty of a first Easy.
    const double reverted = roundTo(m_w[7] * initialDifficulty(Grade::Easy) + (1 - m_w[7]) * next, 8);
    return clamp(reverted, 1, 10);
}

double Scheduler::recallStability(const Memory &memory, double r, Grade grade) const
{
    const double hardPenalty = grade == Grade::Hard ? m_w[15] : 1;
    const double easyBonus = grade == Grade::Easy ? m_w[16] : 1;
    const double s = memory.stability;
    const double growth = std::exp(m_w[8]) * (11 - memory.difficulty) * std::pow(s, -m_w[9])
        * (std::exp((1 - r) * m_w[10]) - 1) * hardPenalty * easyBonus;
    return roundTo(clamp(s * (1 + growth), MinStability, MaximumInterval), 8);
}

double Scheduler::forgetStability(const Memory &memory, double r) const
{
    const double afterLapse = roundTo(clamp(m_w[11] * std::pow(memory.difficulty, -m_w[12])
                                                * (std::pow(memory.stability + 1, m_w[13]) - 1)
                                                * std::exp((1 - r) * m_w[14]),
                                            MinStability, MaximumInterval),
                                      8);
    // Without short-term steps a lapse never raises stability.
    return clamp(roundTo(memory.stability, 8), MinStability, afterLapse);
}

Memory Scheduler::nextMemory(const Memory &memory, int elapsedDays, Grade grade) const
{
    if (memory.isNew())
        return initial(grade);
    const double r = retrievability(std::max(0, elapsedDays), memory.stability);
    const double stability =
        grade == Grade::Again ? forgetStability(memory, r) : recallStability(memory, r, grade);
    return {stability, nextDifficulty(memory.difficulty, grade)};
}

int Scheduler::intervalFor(double stability) const
{
    const double days = jsRound(stability * m_intervalModifier);
    return int(std::min<double>(std::max(1.0, days), MaximumInterval));
}

Card Scheduler::review(const Card &card, const QDate &today, Grade grade, const QDate &examDate) const
{
    const bool isNew = card.memory.isNew() || !card.lastReview.isValid();
    const int elapsed = isNew ? 0 : std::max<qint64>(0, card.lastReview.daysTo(today));
    const Memory from = isNew ? Memory() : card.memory;

    // Each grade's interval, kept in order: the reference computes all four and lifts each
    // above the one before, so a Good never comes due before a Hard would have.
    int intervals[4];
    Memory memories[4];
    for (int g = 1; g <= 4; ++g) {
        memories[g - 1] = nextMemory(from, elapsed, Grade(g));
        intervals[g - 1] = intervalFor(memories[g - 1].stability);
    }
    intervals[0] = std::min(intervals[0], intervals[1]);
    intervals[1] = std::max(intervals[1], intervals[0] + 1);
    intervals[2] = std::max(intervals[2], intervals[1] + 1);
    intervals[3] = std::max(intervals[3], intervals[2] + 1);

    const int g = gradeValue(grade) - 1;
    int interval = intervals[g];
    if (examDate.isValid() && examDate > today)
        interval = int(std::min<qint64>(interval, today.daysTo(examDate) - 1));

    Card next;
    next.memory = memories[g];
    next.lastReview = today;
    next.scheduledDays = interval;
    next.due = today.addDays(interval);
    next.reps = card.reps + 1;
    next.lapses = card.lapses + (grade == Grade::Again && !isNew ? 1 : 0);
    return next;
}

} // namespace fsrs

} // namespace vextor
