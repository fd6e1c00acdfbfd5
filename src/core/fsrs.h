#pragma once

#include <QDate>

#include <array>

// The spacing of practice: FSRS-6, the long-term scheduler in whole days (no learning steps
// within a day, no fuzz), with its published default parameters. Plain arithmetic, no
// widgets and no SQL: the store keeps each card's state and asks this for the next one.

namespace vextor {

namespace fsrs {

// How an answer went. Practice grades wrong as Again, right as Good, and right but with
// "I was unsure" ticked as Hard; Easy is part of the model and never given by the program.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

using Weights = std::array<double, 21>;
// The published FSRS-6 defaults, w0 .. w20.
extern const Weights DefaultWeights;

// The desired retention: the probability of recall at which a card comes due.
inline constexpr double DefaultRetention = 0.9;
inline constexpr double MinRetention = 0.70;
inline constexpr double MaxRetention = 0.97;
inline constexpr int MaximumInterval = 36500;

// What the model knows of a card's memory. Both 0: never reviewed.
struct Memory
{
    double stability = 0;   // days until recall falls to 90 %
    double difficulty = 0;  // 1 (easy) to 10 (hard)

    bool isNew() const { return stability == 0 && difficulty == 0; }
};

// A card as the scheduler sees it: its memory, when it was last reviewed and when it is due
// (days are calendar days; the store counts them in UTC).
struct Card
{
    Memory memory;
    QDate lastReview;     // null: never reviewed
    QDate due;
    int reps = 0;
    int lapses = 0;       // reviews graded Again after the first
    int scheduledDays = 0;
};

class Scheduler
{
public:
    // `retention` is clamped to [MinRetention, MaxRetention].
    explicit Scheduler(double retention = DefaultRetention, const Weights &weights = DefaultWeights);

    double retention() const { return m_retention; }

    // Probability of recall `elapsedDays` after a review that left `stability`.
    double retrievability(double elapsedDays, double stability) const;

    // The memory after a review graded `grade`, `elapsedDays` whole days after the last one
    // (ignored for a new card).
    Memory nextMemory(const Memory &memory, int elapsedDays, Grade grade) const;

    // The interval, in days, that a stability gives at the desired retention: at least 1,
    // at most MaximumInterval.
    int intervalFor(double stability) const;

    // A review of `card` on `today` graded `grade`: the card's next state. The interval of
    // each grade is kept above the one of the grade below (Hard after Again, Good after
    // Hard, Easy after Good), as the model's reference implementation does.
    //
    // With an exam date after today, the card comes due no later than the day before it
    // (on the day of the review itself when the exam is tomorrow): nothing is scheduled for
    // after the exam. An exam date today or earlier, or null, caps nothing.
    Card review(const Card &card, const QDate &today, Grade grade, const QDate &examDate = QDate()) const;

private:
    Memory initial(Grade grade) const;
    double initialDifficulty(Grade grade) const;
    double nextDifficulty(double difficulty, Grade grade) const;
    double recallStability(const Memory &memory, double r, Grade grade) const;
    double forgetStability(const Memory &memory, double r) const;

    Weights m_w;
    double m_retention;
    double m_decay;
    double m_factor;
    double m_intervalModifier;
};

// JavaScript's Math.round(x * 10^decimals) / 10^decimals, which the reference implementation
// applies to every intermediate value; halves round up.
double roundTo(double x, int decimals);

} // namespace fsrs

} // namespace vextor
