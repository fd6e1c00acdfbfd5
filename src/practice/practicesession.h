#pragma once

// One practice session, without a window: the practice window (frmPractice) drives it and
// shows what it says; tests drive it directly.
//
// How it fits
// -----------
// The set-up page builds a Setup and asks preview() what it holds (Start stays disabled
// while `reason` is not empty, with that reason beside it); start() draws the questions and
// opens the session. The question page then moves with goTo(), ticks with setTick() (shown
// answer numbers, after the shuffle), and calls check() (feedback at once) or only finish().
// After finish() the summary page shows summary().
//
// Every answer is written as it is given: each tick goes into the interrupted-session row
// (tblPracticeSession), so a session killed mid-way is offered again at the next start
// (findInterrupted(), resume()); each answer graded (at check(), or at finish() with
// feedback at the end) is written with its review and the card's next state in one
// transaction of its own. Practice never writes the exams' response tables, tblRandom or
// showans: a mock exam in progress or on its score sheet is never touched.
//
// A database file that cannot be written is practised on all the same: saves() is false,
// nothing is written, and the window says that answers will not be saved.
//
// Failures come back as a store::DatabaseError for the window to show; a mutator that
// returns one has still changed the session in memory (the answer stays on screen), only
// the writing failed. Time comes from the clock function given (the Application's now()),
// never from the system clock; draws and shuffles from the RandomSource given.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "database.h"
#include "editionprofile.h"
#include "fsrs.h"
#include "objectives.h"
#include "practicequestion.h"

namespace vextor {

class RandomSource;

namespace practice {

enum class Source {
    Due,           // "Due for Review": cards due today, most overdue first
    Weakest,       // the N weakest objectives, from every answer recorded
    Custom,        // chosen domains and objectives
    Flagged,       // flagged questions
    BlueprintMock, // the edition's exam length from the whole pool, in the blueprint's shares
};

enum class Feedback {
    AtOnce, // Check shows right or wrong, the key and the explanation, and locks the answers
    AtEnd,  // exam conditions: nothing is shown until Finish
};

// Time allowed for the whole session: none, or the mock exams' pace (the edition's minutes
// over its exam length, per question) times 1, 1.5 or 2.
enum class Timing { None, Pace, PaceAndAHalf, DoublePace };

inline constexpr int DefaultCount = 20;
inline constexpr int DefaultWeakest = 3;

struct Setup
{
    Source source = Source::Due;
    int count = DefaultCount;         // ignored by the blueprint mock (the exam length)
    int weakest = DefaultWeakest;     // Source::Weakest: how many objectives
    QList<int> domains;               // Source::Custom: whole domains ticked
    QStringList objectives;           // Source::Custom: objectives ("N.M") ticked
    Feedback feedback = Feedback::AtOnce;   // the blueprint mock is always AtEnd
    Timing timing = Timing::None;           // the blueprint mock is always Pace
    bool shuffle = true;
    QString candidate;                // the name a blueprint mock's attempt is recorded under
};

// What a Setup holds, for the set-up page.
struct Preview
{
    int available = 0;      // questions the choice holds
    int count = 0;          // questions Start would ask
    QString reason;         // not empty: Start is disabled, and this says why
    QString note;           // not empty: said beside Start (a pool smaller than asked)
    bool offerWeakest = false;        // Source::Due with nothing due: offer the weakest instead
    QStringList weakestObjectives;    // Source::Weakest: the objectives chosen, weakest first
};

// One objective of the blueprint with the number of questions the pool has for it, for
// the set-up page's tree (domains, then their objectives).
struct ObjectiveChoice
{
    int domain = 0;
    QString objective;  // "N.M"
    QString title;
    int questions = 0;
};

// A session that an earlier run left unfinished.
struct Interrupted
{
    bool found = false;
    int answered = 0;  // questions with at least one tick
    int questions = 0;
    Source source = Source::Due;
};

// How a question stands, for the navigator and the review screen before Finish.
enum class Mark { Unanswered, Answered, Right, Wrong };

struct Cell
{
    Mark mark = Mark::Unanswered;
    bool flagged = false;
};

struct MissedQuestion
{
    int position = 0;          // in the session, from 1
    PracticeQuestion question;
    int chosen = 0;            // the answers ticked, as bits of the question's own numbering
    bool answered = false;
    QDate due;                 // when it is due again; null: not scheduled (not answered, or not saved)
};

struct Summary
{
    Source source = Source::Due;
    int questions = 0;
    int answered = 0;
    int right = 0;
    int percent = 0;          // right of questions, in whole per cent rounded down
    // The blueprint mock, recorded as an attempt: its score on 0-1000 and the pass mark.
    bool mock = false;
    int score = 0;
    int passScore = 0;
    bool passed = false;
    qint64 attempt = 0;       // the attempt's ID; 0 when not saved
    ResultsByObjective byObjective;
    QList<MissedQuestion> missed;   // wrong or unanswered, in session order
    int dueToday = 0;
    QDate nextDue;            // when nothing is due today: the next due date; null: none
    QDate examDate;           // null: none set
    int dueBeforeExam = 0;    // cards due before the exam date
    bool saved = true;        // false: the file could not be written
};

class Session
{
public:
    using Clock = std::function<QDateTime()>;

    // `now` gives the current time (the Application's now()); `random` draws and shuffles.
    Session(const EditionProfile &profile, const store::Location &where, Clock now, RandomSource &random);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // --- Set-up ---------------------------------------------------------------------
    // The blueprint's objectives with the pool's count of questions for each.
    store::DatabaseError objectives(QList<ObjectiveChoice> *choices) const;
    store::DatabaseError preview(const Setup &setup, Preview *preview) const;
    // Draws the questions and opens the session (a session already open is replaced, an
    // interrupted one discarded). Refused (`preview.reason` set, nothing opened) when the
    // choice holds no question.
    store::DatabaseError start(const Setup &setup, Preview *preview = nullptr);

    // An interrupted session in the file; none when the file has no such table.
    static store::DatabaseError findInterrupted(const store::Location &where, Interrupted *found);
    // Continues the interrupted session where it stood: its questions, their answer order,
    // ticks, checks, flags, position and time used.
    store::DatabaseError resume();
    // The candidate does not continue it: it is gone.
    static store::DatabaseError discardInterrupted(const store::Location &where);

    // --- The session ----------------------------------------------------------------
    bool isOpen() const;
    bool isFinished() const;
    const Setup &setup() const;
    // False when the file cannot be written: practice goes on, nothing is saved.
    bool saves() const;

    int count() const;
    int position() const;  // from 1
    // Moves to question k (1..count); the time on the question left is counted to it, and
    // where the session stands is written.
    void goTo(int k, store::DatabaseError *error = nullptr);
    // Writes where the session stands, its time used with it: the window does so every 15
    // seconds of a timed session, so that a session killed then loses little of its time.
    store::DatabaseError saveProgress();

    const PracticeQuestion &question(int k) const;
    // The answers of question k in the order shown (shuffled or not), and the number in the
    // question's own order of the answer shown at `shown` (both from 1).
    QStringList shownAnswers(int k) const;
    int answerShownAt(int k, int shown) const;
    // How many ticks the question's key has ("(Choose two.)": 2).
    int keyCount(int k) const;
    // The key in shown numbering, as bits.
    int shownKey(int k) const;

    // Ticks of question k in shown numbering.
    bool isTicked(int k, int shown) const;
    int shownTicks(int k) const;
    // A tick on the current question; refused (false) once the question is checked or the
    // session finished. The tick is written into the interrupted-session row at once.
    bool setTick(int shown, bool ticked, store::DatabaseError *error = nullptr);
    // "I was unsure": a right answer then counts as Hard.
    bool isUnsure(int k) const;
    bool setUnsure(bool unsure, store::DatabaseError *error = nullptr);
    // The flag of the current question, kept across sessions (tblFlag).
    bool isFlagged(int k) const;
    store::DatabaseError setFlagged(bool flagged);

    // Check: with feedback at once, grades the current question (it must have a tick),
    // writes the review, the card and the session's progress in one transaction and locks
    // its answers. False when there is nothing to check (no tick, checked, AtEnd).
    bool canCheck() const;
    bool check(store::DatabaseError *error = nullptr);
    bool isChecked(int k) const;
    // Right or wrong: once checked, or after finish() for every answered question.
    bool isRight(int k) const;
    // "Right." or "Wrong. The answer is 2: <text>" ("The answers are 1: ... and 3: ...")
    // in shown numbering, once the question is checked.
    QString feedbackText(int k) const;

    Cell cell(int k) const;
    QList<int> unanswered() const;  // positions without a tick
    QList<int> flagged() const;

    // Time allowed for the session in seconds (0: untimed), used, and left (never below 0).
    qint64 secondsAllowed() const;
    qint64 secondsUsed() const;
    qint64 secondsLeft() const;
    bool timeIsUp() const;

    // Ends the session: grades and writes every answer not yet written (each in its own
    // transaction); a blueprint mock is recorded as an attempt (exam BlueprintMockExam) with
    // its items and reviews in one transaction. The interrupted-session row goes. The
    // summary is ready afterwards, also when writing failed (then `saved` is false).
    store::DatabaseError finish();
    const Summary &summary() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The exam date as the candidate types it (YYYY-MM-DD; empty: none): an empty reason and
// the date, or the reason it is refused (not a date, or in the past of `today`).
QString checkExamDate(const QString &text, const QDate &today, QDate *date);

struct Settings
{
    QDate examDate;   // null: none
    double retention = fsrs::DefaultRetention;
};
store::DatabaseError readSettings(const store::Location &where, Settings *settings);
// Sets or clears (empty text) the exam date; a refusal comes back in `refusal` and nothing
// is written.
store::DatabaseError setExamDate(const store::Location &where, const QString &text, const QDate &today,
                                 QString *refusal);
// Refused outside [fsrs::MinRetention, fsrs::MaxRetention].
store::DatabaseError setRetention(const store::Location &where, double retention, QString *refusal);

// The day practice counts in: the UTC calendar date of `now`.
QDate practiceDay(const QDateTime &now);

} // namespace practice

} // namespace vextor
