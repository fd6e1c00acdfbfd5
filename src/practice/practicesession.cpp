/*
 * Runs one practice session over the question file: it picks questions for a source (due cards,
 * weakest objectives, chosen domains or objectives, flagged questions, or a blueprint-weighted
 * mock exam), presents each with its answers in a per-session order, and records ticks, unsure
 * marks, flags and time per question. Session forwards to Impl, which holds every piece of state
 * and the session's own connection. A session opens through start() or resume(), changes through
 * goTo, setTick, setUnsure and check, and ends with finish(), after which summary() holds the
 * results. While it is open, each change rewrites the interrupted-session row, so a later resume()
 * can rebuild it. Answers become reviews as each is checked, or all at once when the session
 * finishes.
 */
#include "practicesession.h"

#include "cards.h"
#include "pool.h"
#include "practicesessions.h"
#include "randomsource.h"
#include "score.h"
#include "session.h"
#include "tables.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vextor {

namespace practice {

namespace {

// How the interrupted-session row names a source, a feedback mode and a timing.
const QStringList sourceNames = {QStringLiteral("due"), QStringLiteral("weakest"), QStringLiteral("custom"),
                                 QStringLiteral("flagged"), QStringLiteral("mock")};
const QStringList timingNames = {QStringLiteral("none"), QStringLiteral("pace"), QStringLiteral("pace1.5"),
                                 QStringLiteral("pace2")};

// Indexes sourceNames by the enum's value, so the list's order must match the order of Source's
// values.
QString nameOf(Source source)
{
    return sourceNames.at(int(source));
}

Source sourceNamed(const QString &name)
{
    const int index = int(sourceNames.indexOf(name));
    // A name the list lacks, such as one from a damaged row, reads back as Custom.
    return index >= 0 ? Source(index) : Source::Custom;
}

QString dateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// Fisher-Yates with the session's generator.
template<class T>
void shuffle(QList<T> &list, RandomSource &random)
{
    // Walks from the last index down, swapping each slot with one drawn from those at or below it;
    // a list of zero or one items is left as it is.
    for (int i = int(list.size()) - 1; i > 0; --i)
        list.swapItemsAt(i, int(random.bounded(quint32(i + 1))));
}

// One question's state within the session; Impl::items holds one per position, in the order asked.
struct Item
{
    PracticeQuestion question;
    QList<int> order;      // the answer shown at position i (from 0) is order[i] (from 1)
    int ticks = 0;         // bits in the question's own numbering
    bool unsure = false;
    bool flagged = false;
    bool graded = false;   // right or wrong is known (checked, or the session finished)
    bool right = false;
    bool written = false;  // its review is in the file
    qint64 msecs = 0;      // time spent on it
    QDate due;             // after its review
};

// Any difference from the key, including no tick at all, is Again; an exact match is Hard when
// marked unsure, otherwise Good. For example, with key 0b101, ticks of 0b101 and unsure give Hard,
// and 0b100 gives Again.
fsrs::Grade gradeOf(const Item &item)
{
    if (item.ticks != item.question.key)
        return fsrs::Grade::Again;
    return item.unsure ? fsrs::Grade::Hard : fsrs::Grade::Good;
}

} // namespace

// All of a session's state. The profile and random source are held by reference, so both must
// outlive the session.
struct Session::Impl
{
    Impl(const EditionProfile &p, const store::Location &w, Clock n, RandomSource &r)
        : profile(p)
        , where(w)
        , now(std::move(n))
        , random(r)
    {
    }

    const EditionProfile &profile;
    const store::Location where;
    const Clock now;
    RandomSource &random;

    Setup setup;
    bool open = false;
    bool finished = false;
    // Set by probeWritable when a session opens or resumes; while false, no row, review, flag or
    // mock attempt is written.
    bool saves = true;
    QList<Item> items;
    // Counts from 1, as every public position does; current() and item() subtract 1.
    int position = 1;
    QDateTime startedUtc;
    qint64 msecsBefore = 0;   // time used before the current stretch (a resumed session's)
    QDateTime stretchStart;   // when the current stretch began
    qint64 msecsFinal = 0;    // time used, once finished
    QDateTime visitStart;     // when the current question came on screen
    Summary summary;
    // The session's own connection for its writes, open while it saves: a write then waits
    // for the disk, not for the file to be opened again.
    std::unique_ptr<store::Connection> connection;

    QDateTime utcNow() const { return now().toUTC(); }
    Item &current() { return items[position - 1]; }
    const Item &item(int k) const { return items.at(k - 1); }

    // Once finished, returns the frozen total. Otherwise it adds the time since the current
    // stretch began to the earlier stretches, and a clock that runs backwards adds nothing.
    qint64 msecsUsed() const
    {
        if (finished)
            return msecsFinal;
        return msecsBefore + qMax<qint64>(0, stretchStart.msecsTo(utcNow()));
    }

    // The time on screen so far counts to the current question.
    void countVisit()
    {
        const QDateTime at = utcNow();
        // Only an open, unfinished session with a valid position credits the time; visitStart
        // moves on either way, so the next visit is timed from now.
        if (open && !finished && position >= 1 && position <= items.size())
            current().msecs += qMax<qint64>(0, visitStart.msecsTo(at));
        visitStart = at;
    }

    // A mock always takes the edition's exam length, feedback at the end and the normal pace,
    // whatever was asked.
    Setup normalized(Setup s) const
    {
        if (s.source == Source::BlueprintMock) {
            s.count = profile.examLength;
            s.feedback = Feedback::AtEnd;
            s.timing = Timing::Pace;
        }
        return s;
    }

    store::DatabaseError candidates(const Setup &setup, QList<QuestionRef> *refs, Preview *preview) const;
    QList<QuestionRef> drawMock(const QList<store::PoolEntry> &pool, const QList<store::BlueprintRow> &blueprint,
                                int length) const;
    store::PracticeSessionRow row() const;
    store::DatabaseError saveRow() const;
    // Opens the session's connection when it saves; a file that cannot be opened is an error.
    store::DatabaseError connect();
    // Runs a write on the session's connection; its failure names the file and why.
    template<class Write>
    store::DatabaseError write(Write write) const
    {
        QString reason;
        // Without an open connection, nothing is tried; on success the returned error is empty.
        if (!connection || !connection->isOpen())
            return where.error(QStringLiteral("The practice session has no connection to the file."));
        return write(connection->database(), &reason) ? store::DatabaseError() : where.error(reason);
    }
    store::DatabaseError openWith(const Setup &setup, const QList<PracticeQuestion> &questions);
    store::DatabaseError writeAnswer(Item &item);
    store::DatabaseError summarize();
};

// --- Choosing the questions ---------------------------------------------------------------

QList<QuestionRef> Session::Impl::drawMock(const QList<store::PoolEntry> &pool,
                                           const QList<store::BlueprintRow> &blueprint, int length) const
{
    // Each domain's share of the exam by its weight, in whole questions by the largest
    // remainder; a domain with too few questions leaves its rest to the others.
    QMap<int, double> weights;
    // Rows are keyed by domain, so when several rows share a domain, the last one's weight stands
    // for it.
    for (const store::BlueprintRow &row : blueprint)
        weights.insert(row.domain, row.weight);
    QHash<int, QList<QuestionRef>> byDomain;
    QList<QuestionRef> all;
    for (const store::PoolEntry &entry : pool) {
        byDomain[entry.domain].append(entry.ref);
        all.append(entry.ref);
    }
    // A blueprint with no positive total skips the weighted draw, and the whole exam is filled at
    // random below.
    double total = 0;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        total += it.value();
    QList<QuestionRef> drawn;
    QSet<QuestionRef> taken;
    if (total > 0) {
        struct Share
        {
            int domain;
            int whole;
            double rest;
        };
        QList<Share> shares;
        int given = 0;
        for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
            // Example: length 10 with three domains of weight 1 gives exact shares of 3.333, whole
            // parts of 3 each and 9 given, so one question is still to place.
            const double exact = length * it.value() / total;
            const int whole = int(std::floor(exact));
            shares.append({it.key(), whole, exact - whole});
            given += whole;
        }
        // Largest remainder first; the stable sort keeps equal remainders in ascending domain
        // order, since the map iterates by key, so in the example the lowest domain gets the tenth
        // question.
        std::stable_sort(shares.begin(), shares.end(), [](const Share &a, const Share &b) { return a.rest > b.rest; });
        // Hands one more question to each share in remainder order until the length is reached;
        // the floors fall short by less than the number of shares, so the list suffices.
        for (int i = 0; given < length && i < shares.size(); ++i, ++given)
            ++shares[i].whole;
        for (const Share &share : std::as_const(shares)) {
            QList<QuestionRef> domain = byDomain.value(share.domain);
            shuffle(domain, random);
            // A domain holding fewer questions than its share gives all it has, and the shortfall
            // is filled from the whole pool below.
            for (int i = 0; i < qMin(share.whole, int(domain.size())); ++i) {
                drawn.append(domain.at(i));
                taken.insert(domain.at(i));
            }
        }
    }
    shuffle(all, random);
    // Fills from the shuffled whole pool, skipping questions the domains already gave; a pool
    // smaller than the length leaves the draw short.
    for (int i = 0; drawn.size() < length && i < all.size(); ++i) {
        if (!taken.contains(all.at(i)))
            drawn.append(all.at(i));
    }
    // Shuffled again so questions of one domain are not grouped together.
    shuffle(drawn, random);
    return drawn;
}

store::DatabaseError Session::Impl::candidates(const Setup &setup, QList<QuestionRef> *refs, Preview *preview) const
{
    // Cleared first, so every early exit leaves no stale questions or preview.
    refs->clear();
    *preview = {};
    const QDate today = practiceDay(now());
    store::DatabaseError error;

    // The pool's questions in the objectives or domains asked, the cards due first (most
    // overdue first), then those never answered, then the rest by due date; at random
    // among equals.
    auto fromPool = [&](const store::PoolFilter &filter) {
        QList<store::PoolEntry> pool;
        error = store::readPoolIndex(where, filter, &pool);
        if (error.isError())
            return;
        // Shuffling before the stable sort leaves ties in random order.
        shuffle(pool, random);
        auto rank = [&today](const store::PoolEntry &e) {
            // Ranks due cards (0) before never-answered ones (1) before those due later (2); pairs
            // then compare by date, so a card due three days ago comes before one due today.
            return !e.due.isValid() ? std::make_pair(1, QDate()) : std::make_pair(e.due <= today ? 0 : 2, e.due);
        };
        std::stable_sort(pool.begin(), pool.end(),
                         [&](const store::PoolEntry &a, const store::PoolEntry &b) { return rank(a) < rank(b); });
        for (const store::PoolEntry &entry : std::as_const(pool))
            refs->append(entry.ref);
    };
    // A source that knows its count ahead of reading sets this; -1 means the number of refs read.
    int available = -1;  // -1: as many as chosen

    switch (setup.source) {
    case Source::Due: {
        store::DueCounts counts;
        // Questions are read only when some are due, and at most the requested count.
        error = store::countDue(where, today, QDate(), &counts);
        if (!error.isError() && counts.dueToday > 0)
            error = store::readDue(where, today, qMax(0, setup.count), refs);
        available = counts.dueToday;
        if (!error.isError() && counts.dueToday == 0) {
            preview->reason = counts.nextDue.isValid()
                ? QStringLiteral("No question is due for review. The next one is due on %1.").arg(dateText(counts.nextDue))
                : QStringLiteral("No question is due for review.");
            // When nothing is due, the preview offers the weakest objectives instead.
            preview->offerWeakest = true;
        }
        break;
    }
    case Source::Weakest: {
        QList<store::ObjectiveStanding> standings;
        error = store::readObjectiveStandings(where, now(), &standings);
        if (error.isError())
            break;
        // Takes the first standings as read, at least one even when setup.weakest is 0 or less.
        for (int i = 0; i < qMin(qMax(1, setup.weakest), int(standings.size())); ++i)
            preview->weakestObjectives.append(standings.at(i).objective);
        if (preview->weakestObjectives.isEmpty()) {
            preview->reason = QStringLiteral("No answer is recorded yet, so no objective stands out as weakest. "
                                             "Take a mock exam or a custom practice first.");
            break;
        }
        // Filters the pool by those objectives only, with no domain filter.
        fromPool({preview->weakestObjectives, {}});
        break;
    }
    case Source::Custom:
        if (setup.domains.isEmpty() && setup.objectives.isEmpty()) {
            preview->reason = QStringLiteral("Choose at least one domain or objective.");
            break;
        }
        fromPool({setup.objectives, setup.domains});
        break;
    case Source::Flagged: {
        // Those the file still has, oldest flag first.
        QList<QuestionRef> flags;
        QList<PracticeQuestion> questions;
        error = store::readFlags(where, &flags);
        if (!error.isError())
            error = store::readQuestions(where, flags, &questions);
        for (const PracticeQuestion &question : std::as_const(questions))
            refs->append(question.ref);
        if (!error.isError() && refs->isEmpty())
            preview->reason = QStringLiteral("No question is flagged. Flag a question with Ctrl+F while you practise.");
        break;
    }
    case Source::BlueprintMock: {
        QList<store::PoolEntry> pool;
        QList<store::BlueprintRow> blueprint;
        // A mock draws from the unfiltered pool, with count already set to the exam length by
        // normalized().
        error = store::readPoolIndex(where, {}, &pool);
        if (!error.isError())
            error = store::readBlueprint(where, &blueprint);
        if (!error.isError())
            *refs = drawMock(pool, blueprint, setup.count);
        break;
    }
    }
    // A read failure returns no questions; the preview may keep whatever it was given before the
    // failure.
    if (error.isError()) {
        refs->clear();
        return error;
    }
    preview->available = available >= 0 ? available : int(refs->size());
    if (preview->reason.isEmpty() && preview->available == 0)
        preview->reason = setup.source == Source::Custom
            ? QStringLiteral("The domains and objectives chosen hold no question.")
            : QStringLiteral("The question bank holds no question to practise.");
    if (preview->reason.isEmpty() && setup.count < 1)
        preview->reason = QStringLiteral("Ask for at least one question.");
    // A refused choice asks nothing; otherwise the request is capped by what is available.
    preview->count = preview->reason.isEmpty() ? qMin(setup.count, preview->available) : 0;
    // Example: 20 asked with 7 available gives a count of 7 and the note "Only 7 questions match".
    if (preview->reason.isEmpty() && preview->available < setup.count) {
        preview->note = preview->available == 1
            ? QStringLiteral("Only 1 question matches: it will be asked.")
            : QStringLiteral("Only %1 questions match: all of them will be asked.").arg(preview->available);
    }
    // A refusal is not an error: the result is empty, the reason says why, and no refs remain to
    // start with.
    if (!preview->reason.isEmpty())
        refs->clear();
    return {};
}

// --- The interrupted-session row ------------------------------------------------------------

store::PracticeSessionRow Session::Impl::row() const
{
    // Settings are stored as compact JSON; setupFrom reads the same keys back.
    QJsonObject set;
    set.insert(QStringLiteral("count"), setup.count);
    set.insert(QStringLiteral("weakest"), setup.weakest);
    QJsonArray domains;
    for (int domain : setup.domains)
        domains.append(domain);
    set.insert(QStringLiteral("domains"), domains);
    set.insert(QStringLiteral("objectives"), QJsonArray::fromStringList(setup.objectives));
    set.insert(QStringLiteral("feedback"), setup.feedback == Feedback::AtOnce ? QStringLiteral("once")
                                                                            : QStringLiteral("end"));
    set.insert(QStringLiteral("timing"), timingNames.at(int(setup.timing)));
    set.insert(QStringLiteral("shuffle"), setup.shuffle);
    set.insert(QStringLiteral("candidate"), setup.candidate);

    QJsonArray questions;
    QJsonArray answers;
    // Questions and answers are parallel arrays, one entry per item at the same index, which
    // resume() relies on.
    for (const Item &item : items) {
        QJsonArray order;
        for (int n : item.order)
            order.append(n);
        questions.append(QJsonObject{{QStringLiteral("exam"), item.question.ref.exam},
                                     {QStringLiteral("id"), item.question.ref.id},
                                     {QStringLiteral("order"), order}});
        answers.append(QJsonObject{{QStringLiteral("ticks"), item.ticks},
                                   {QStringLiteral("unsure"), item.unsure},
                                   {QStringLiteral("written"), item.written},
                                   {QStringLiteral("ms"), item.msecs}});
    }
    store::PracticeSessionRow r;
    r.source = nameOf(setup.source);
    r.setup = QString::fromUtf8(QJsonDocument(set).toJson(QJsonDocument::Compact));
    r.questions = QString::fromUtf8(QJsonDocument(questions).toJson(QJsonDocument::Compact));
    r.answers = QString::fromUtf8(QJsonDocument(answers).toJson(QJsonDocument::Compact));
    r.position = position;
    // Stored in whole seconds, so a resume loses the fraction of a second.
    r.secondsUsed = msecsUsed() / 1000;
    r.startedUtc = startedUtc;
    return r;
}

store::DatabaseError Session::Impl::saveRow() const
{
    // A session that does not save reports success without writing.
    if (!saves)
        return {};
    const store::PracticeSessionRow r = row();
    return write([&r](QSqlDatabase &db, QString *reason) { return store::writePracticeSession(db, r, reason); });
}

store::DatabaseError Session::Impl::connect()
{
    // The old connection closes first; a session that does not save keeps none.
    connection.reset();
    if (!saves)
        return {};
    connection = std::make_unique<store::Connection>(QStringLiteral("practice"), where);
    return connection->error();
}

namespace {

Setup setupFrom(const store::PracticeSessionRow &row)
{
    // Text that is not a JSON object gives an empty object, so each field below takes its default.
    const QJsonObject set = QJsonDocument::fromJson(row.setup.toUtf8()).object();
    Setup s;
    s.source = sourceNamed(row.source);
    s.count = set.value(QStringLiteral("count")).toInt(DefaultCount);
    s.weakest = set.value(QStringLiteral("weakest")).toInt(DefaultWeakest);
    for (const QJsonValue &domain : set.value(QStringLiteral("domains")).toArray())
        s.domains.append(domain.toInt());
    for (const QJsonValue &objective : set.value(QStringLiteral("objectives")).toArray())
        s.objectives.append(objective.toString());
    // Anything other than "end", including a missing value, means feedback at once.
    s.feedback = set.value(QStringLiteral("feedback")).toString() == QLatin1String("end") ? Feedback::AtEnd
                                                                                          : Feedback::AtOnce;
    // An unknown or missing timing name has index -1, which is raised to 0, the value written as
    // "none".
    s.timing = Timing(qMax(0, int(timingNames.indexOf(set.value(QStringLiteral("timing")).toString()))));
    // A missing shuffle value counts as shuffled.
    s.shuffle = set.value(QStringLiteral("shuffle")).toBool(true);
    s.candidate = set.value(QStringLiteral("candidate")).toString();
    return s;
}

} // namespace

// --- Opening, answering, finishing ------------------------------------------------------------

store::DatabaseError Session::Impl::openWith(const Setup &s, const QList<PracticeQuestion> &questions)
{
    setup = s;
    items.clear();
    summary = {};
    for (const PracticeQuestion &question : questions) {
        Item item;
        item.question = question;
        // Starts from the identity order 1..n, which stays as it is unless the setup asks for
        // shuffling.
        for (int n = 1; n <= question.answers.size(); ++n)
            item.order.append(n);
        if (setup.shuffle)
            shuffle(item.order, random);
        items.append(item);
    }
    QList<QuestionRef> flags;
    // A flags read error is kept, but the state below is still set; the later steps run only when
    // no error has occurred.
    store::DatabaseError error = store::readFlags(where, &flags);
    const QSet<QuestionRef> flagged(flags.cbegin(), flags.cend());
    for (Item &item : items)
        item.flagged = flagged.contains(item.question.ref);
    open = true;
    finished = false;
    position = 1;
    // The start, the first stretch and the first visit share one instant.
    startedUtc = utcNow();
    stretchStart = startedUtc;
    visitStart = startedUtc;
    msecsBefore = 0;
    if (!error.isError())
        error = store::probeWritable(where, &saves);
    if (!error.isError())
        error = connect();
    // The first row is written at once, so an interruption from here on can be resumed.
    if (!error.isError())
        error = saveRow();
    return error;
}

store::DatabaseError Session::Impl::writeAnswer(Item &item)
{
    // Graded even when nothing is written, so the answer cannot be changed after it is checked or
    // the session finishes.
    item.graded = true;
    item.right = item.ticks == item.question.key;
    // An unanswered question, or a session that does not save, gives no review, and written stays
    // false.
    if (!saves || item.ticks == 0)
        return {};
    store::ReviewInput review;
    review.ref = item.question.ref;
    review.contentHash = item.question.contentHash();
    review.objective = item.question.objective;
    review.answeredUtc = utcNow();
    review.grade = gradeOf(item);
    review.seconds = int(item.msecs / 1000);
    // The row says the answer is written only if the answer is.
    item.written = true;
    // The progress row, which already marks this answer as written, goes to the same write as the
    // review; on failure the flag is reset.
    const store::PracticeSessionRow progress = row();
    fsrs::Card after;
    const store::DatabaseError error = write([&](QSqlDatabase &db, QString *reason) {
        return store::recordPracticeAnswer(db, review, &progress, &after, reason);
    });
    if (error.isError())
        item.written = false;
    else
        item.due = after.due;
    return error;
}

store::DatabaseError Session::Impl::summarize()
{
    Summary &s = summary;
    s.source = setup.source;
    s.questions = int(items.size());
    QHash<QString, ObjectiveCount> counts;
    // k counts from 1, so each missed entry carries its position as shown.
    for (int k = 1; k <= items.size(); ++k) {
        const Item &item = items.at(k - 1);
        s.answered += item.ticks != 0 ? 1 : 0;
        s.right += item.right ? 1 : 0;
        ObjectiveCount &count = counts[item.question.objective];
        count.objective = item.question.objective;
        ++count.asked;
        count.right += item.right ? 1 : 0;
        // Unanswered questions count as missed too, with answered false.
        if (!item.right)
            s.missed.append({k, item.question, item.ticks, item.ticks != 0, item.due});
    }
    // Integer division rounds down: 7 right of 9 gives 77.
    s.percent = s.questions > 0 ? int(qint64(s.right) * 100 / s.questions) : 0;
    s.mock = setup.source == Source::BlueprintMock;
    s.passScore = profile.passScore;
    if (s.mock) {
        // Only a mock gets a score and a pass verdict.
        s.score = ComputeScore(s.questions, s.questions - s.right);
        s.passed = Passes(s.score, s.passScore);
    }
    QList<store::BlueprintRow> blueprint;
    // A blueprint read error is kept, and the objective results are still built from the counts,
    // with no blueprint entries.
    store::DatabaseError error = store::readBlueprint(where, &blueprint);
    QList<BlueprintEntry> entries;
    for (const store::BlueprintRow &row : std::as_const(blueprint))
        entries.append({row.objective, row.domain, row.title});
    s.byObjective = resultsByObjective(counts.values(), entries);

    store::PracticeSettings settings;
    // Each later read runs only while no error has occurred; settings and due counts otherwise
    // keep their defaults.
    if (!error.isError())
        error = store::readPracticeSettings(where, &settings);
    s.examDate = settings.examDate;
    store::DueCounts due;
    if (!error.isError())
        error = store::countDue(where, practiceDay(now()), settings.examDate, &due);
    s.dueToday = due.dueToday;
    s.nextDue = due.nextDue;
    s.dueBeforeExam = due.dueBeforeExam;
    return error;
}

Session::Session(const EditionProfile &profile, const store::Location &where, Clock now, RandomSource &random)
    : d(std::make_unique<Impl>(profile, where, std::move(now), random))
{
}

Session::~Session() = default;

store::DatabaseError Session::objectives(QList<ObjectiveChoice> *choices) const
{
    choices->clear();
    QList<store::BlueprintRow> blueprint;
    QList<store::PoolEntry> pool;
    store::DatabaseError error = store::readBlueprint(d->where, &blueprint);
    if (!error.isError())
        error = store::readPoolIndex(d->where, {}, &pool);
    if (error.isError())
        return error;
    // Counts the pool's questions per objective, so each choice shows how many it holds, or 0.
    QHash<QString, int> counts;
    for (const store::PoolEntry &entry : std::as_const(pool))
        ++counts[entry.objective];
    for (const store::BlueprintRow &row : std::as_const(blueprint))
        choices->append({row.domain, row.objective, row.title, counts.value(row.objective)});
    // Sorted by domain, then by objectiveKeyLess within a domain.
    std::sort(choices->begin(), choices->end(), [](const ObjectiveChoice &a, const ObjectiveChoice &b) {
        return a.domain != b.domain ? a.domain < b.domain : objectiveKeyLess(a.objective, b.objective);
    });
    return {};
}

store::DatabaseError Session::preview(const Setup &setup, Preview *preview) const
{
    QList<QuestionRef> refs;
    // Normalized like start(), so a mock preview shows the exam length; the chosen refs are
    // discarded.
    return d->candidates(d->normalized(setup), &refs, preview);
}

store::DatabaseError Session::start(const Setup &requested, Preview *preview)
{
    const Setup setup = d->normalized(requested);
    // The generator is reseeded before any draw for this session.
    d->random.reseed();
    Preview local;
    // A null preview is replaced by a local one, since the count and reason are still needed here.
    Preview &p = preview ? *preview : local;
    QList<QuestionRef> refs;
    store::DatabaseError error = d->candidates(setup, &refs, &p);
    // A refusal returns no error; the reason in the preview tells the caller why nothing started.
    if (error.isError() || !p.reason.isEmpty())
        return error;
    // The first questions of the choice, whole; one the file cannot give whole makes room
    // for the next.
    QList<PracticeQuestion> questions;
    // Reads in batches the size of the shortfall; questions the file cannot give whole drop out,
    // and the next batch takes the following refs. Example: count 5 and 8 refs, where refs 0-4
    // give 4, so ref 5 is read next and gives the fifth.
    for (int from = 0; questions.size() < p.count && from < refs.size();) {
        const QList<QuestionRef> next = refs.mid(from, p.count - questions.size());
        from += int(next.size());
        QList<PracticeQuestion> read;
        error = store::readQuestions(d->where, next, &read);
        if (error.isError())
            return error;
        questions += read;
    }
    // Every chosen ref was unreadable, which reports as a refusal rather than an error.
    if (questions.isEmpty()) {
        p.reason = QStringLiteral("The question bank holds no question to practise.");
        return {};
    }
    return d->openWith(setup, questions);
}

store::DatabaseError Session::findInterrupted(const store::Location &where, Interrupted *found)
{
    *found = {};
    store::PracticeSessionRow row;
    const store::DatabaseError error = store::readPracticeSession(where, &found->found, &row);
    if (error.isError() || !found->found)
        return error;
    const QJsonArray answers = QJsonDocument::fromJson(row.answers.toUtf8()).array();
    // Counts the questions and the answers with any tick from the stored JSON, without reading the
    // questions.
    found->questions = int(QJsonDocument::fromJson(row.questions.toUtf8()).array().size());
    for (const QJsonValue &answer : answers)
        found->answered += answer.toObject().value(QStringLiteral("ticks")).toInt() != 0 ? 1 : 0;
    found->source = sourceNamed(row.source);
    // A row nobody can continue is no interrupted session.
    found->found = found->questions > 0;
    return {};
}

store::DatabaseError Session::resume()
{
    bool found = false;
    store::PracticeSessionRow row;
    store::DatabaseError error = store::readPracticeSession(d->where, &found, &row);
    if (error.isError() || !found)
        return error;
    const QJsonArray questions = QJsonDocument::fromJson(row.questions.toUtf8()).array();
    const QJsonArray answers = QJsonDocument::fromJson(row.answers.toUtf8()).array();
    QList<QuestionRef> refs;
    for (const QJsonValue &value : questions) {
        const QJsonObject q = value.toObject();
        // JSON numbers are doubles, so the id is read as a double and cast to qint64.
        refs.append({q.value(QStringLiteral("exam")).toInt(), qint64(q.value(QStringLiteral("id")).toDouble())});
    }
    QList<PracticeQuestion> read;
    error = store::readQuestions(d->where, refs, &read);
    if (error.isError())
        return error;
    // Indexed by ref so each stored position can find its question, whatever order readQuestions
    // returns.
    QHash<QuestionRef, PracticeQuestion> byRef;
    for (const PracticeQuestion &question : std::as_const(read))
        byRef.insert(question.ref, question);
    QHash<QuestionRef, QDate> due;
    error = store::readDueDates(d->where, refs, &due);
    if (error.isError())
        return error;
    QList<QuestionRef> flags;
    error = store::readFlags(d->where, &flags);
    if (error.isError())
        return error;
    const QSet<QuestionRef> flagged(flags.cbegin(), flags.cend());

    d->setup = setupFrom(row);
    d->items.clear();
    d->summary = {};
    for (int i = 0; i < refs.size(); ++i) {
        // A question the file no longer has is left out.
        const auto question = byRef.constFind(refs.at(i));
        if (question == byRef.cend())
            continue;
        Item item;
        item.question = *question;
        for (const QJsonValue &n : questions.at(i).toObject().value(QStringLiteral("order")).toArray())
            item.order.append(n.toInt());
        // The stored order must be a permutation of 1..n for the question's current answer count;
        // anything else, such as an order of 4 for a question that now has 5 answers, is replaced
        // by the identity.
        QList<int> sorted = item.order;
        std::sort(sorted.begin(), sorted.end());
        QList<int> identity;
        for (int n = 1; n <= item.question.answers.size(); ++n)
            identity.append(n);
        if (sorted != identity)
            item.order = identity;
        const QJsonObject answer = answers.at(i).toObject();
        // Keeps only the low n bits, one per answer the question now has: with 4 answers the mask
        // is 0b1111.
        item.ticks = answer.value(QStringLiteral("ticks")).toInt() & ((1 << item.question.answers.size()) - 1);
        item.unsure = answer.value(QStringLiteral("unsure")).toBool();
        item.written = answer.value(QStringLiteral("written")).toBool();
        item.msecs = qint64(answer.value(QStringLiteral("ms")).toDouble());
        item.flagged = flagged.contains(item.question.ref);
        // Only answers already written are graded again, with their due dates read from the file;
        // any other answer, checked or not, is open for change.
        if (item.written) {
            item.graded = true;
            item.right = item.ticks == item.question.key;
            item.due = due.value(item.question.ref);
        }
        d->items.append(item);
    }
    // Writability is probed again, since the file may have changed since the row was written.
    error = store::probeWritable(d->where, &d->saves);
    if (!error.isError())
        error = d->connect();
    if (error.isError())
        return error;
    // Open only when some question survived.
    d->open = !d->items.isEmpty();
    d->finished = false;
    // Clamped to the rebuilt list, which may be shorter than the stored one.
    d->position = qBound(1, row.position, qMax(1, int(d->items.size())));
    d->startedUtc = row.startedUtc;
    d->msecsBefore = row.secondsUsed * 1000;
    d->stretchStart = d->utcNow();
    d->visitStart = d->stretchStart;
    // Nothing could be rebuilt, so the row is deleted and the session stays closed.
    if (!d->open)
        return store::deletePracticeSession(d->where);
    return {};
}

store::DatabaseError Session::discardInterrupted(const store::Location &where)
{
    return store::deletePracticeSession(where);
}

bool Session::isOpen() const
{
    return d->open;
}

bool Session::isFinished() const
{
    return d->finished;
}

const Setup &Session::setup() const
{
    return d->setup;
}

bool Session::saves() const
{
    return d->saves;
}

int Session::count() const
{
    return int(d->items.size());
}

int Session::position() const
{
    return d->position;
}

void Session::goTo(int k, store::DatabaseError *error)
{
    // Out-of-range moves and moves to the current position are ignored, with no save.
    if (!d->open || k < 1 || k > count() || k == d->position)
        return;
    // The time so far goes to the question being left, before the position changes.
    d->countVisit();
    d->position = k;
    // After finishing, moving only browses the results, so nothing is written.
    if (d->finished)
        return;
    const store::DatabaseError saved = d->saveRow();
    if (error)
        *error = saved;
}

store::DatabaseError Session::saveProgress()
{
    return d->open && !d->finished ? d->saveRow() : store::DatabaseError();
}

const PracticeQuestion &Session::question(int k) const
{
    return d->item(k).question;
}

QStringList Session::shownAnswers(int k) const
{
    const Item &item = d->item(k);
    QStringList shown;
    for (int n : item.order)
        shown.append(item.question.answers.at(n - 1));
    return shown;
}

int Session::answerShownAt(int k, int shown) const
{
    // QList::value gives 0 for a shown position outside the order.
    return d->item(k).order.value(shown - 1);
}

int Session::keyCount(int k) const
{
    return answerCount(d->item(k).question.key);
}

namespace {

// Bits in the question's numbering to bits in shown numbering.
int shownBits(const Item &item, int bits)
{
    int shown = 0;
    for (int i = 0; i < item.order.size(); ++i) {
        if (bits & answerBit(item.order.at(i)))
            shown |= answerBit(i + 1);
    }
    return shown;
}

} // namespace

int Session::shownKey(int k) const
{
    return shownBits(d->item(k), d->item(k).question.key);
}

bool Session::isTicked(int k, int shown) const
{
    return (shownTicks(k) & answerBit(shown)) != 0;
}

int Session::shownTicks(int k) const
{
    return shownBits(d->item(k), d->item(k).ticks);
}

bool Session::setTick(int shown, bool ticked, store::DatabaseError *error)
{
    // A question already checked or graded keeps its ticks, so the change is refused.
    if (!d->open || d->finished || d->current().graded || shown < 1 || shown > d->current().order.size())
        return false;
    Item &item = d->current();
    // The bit is in the question's own numbering, found through the answer shown at that position.
    const int bit = answerBit(item.order.at(shown - 1));
    const int ticks = ticked ? (item.ticks | bit) : (item.ticks & ~bit);
    // No change means no save, but it still reports success.
    if (ticks == item.ticks)
        return true;
    item.ticks = ticks;
    const store::DatabaseError saved = d->saveRow();
    if (error)
        *error = saved;
    return true;
}

bool Session::isUnsure(int k) const
{
    return d->item(k).unsure;
}

bool Session::setUnsure(bool unsure, store::DatabaseError *error)
{
    if (!d->open || d->finished || d->current().graded)
        return false;
    if (d->current().unsure == unsure)
        return true;
    d->current().unsure = unsure;
    const store::DatabaseError saved = d->saveRow();
    if (error)
        *error = saved;
    return true;
}

bool Session::isFlagged(int k) const
{
    return d->item(k).flagged;
}

store::DatabaseError Session::setFlagged(bool flagged)
{
    // Allowed after finishing, and after a question is graded, unlike ticks and unsure marks.
    if (!d->open || d->current().flagged == flagged)
        return {};
    d->current().flagged = flagged;
    if (!d->saves)
        return {};
    // Written straight through the location, not the session's connection, with the current time;
    // the flag in memory stays changed even when the write fails.
    return store::writeFlag(d->where, d->current().question.ref, flagged, d->utcNow());
}

bool Session::canCheck() const
{
    // Only the feedback-at-once mode checks single questions, and only once something is ticked.
    return d->open && !d->finished && d->setup.feedback == Feedback::AtOnce && !d->current().graded
        && d->current().ticks != 0;
}

bool Session::check(store::DatabaseError *error)
{
    if (!canCheck())
        return false;
    // The visit is counted first, so its time is in the review's seconds.
    d->countVisit();
    const store::DatabaseError written = d->writeAnswer(d->current());
    if (error)
        *error = written;
    return true;
}

bool Session::isChecked(int k) const
{
    return d->item(k).graded;
}

bool Session::isRight(int k) const
{
    return d->item(k).graded && d->item(k).right;
}

QString Session::feedbackText(int k) const
{
    const Item &item = d->item(k);
    if (!item.graded)
        return {};
    if (item.right)
        return QStringLiteral("Right.");
    QStringList keyed;
    const QStringList shown = shownAnswers(k);
    const int key = shownKey(k);
    // Lists the keyed answers by shown position, giving for example "Wrong. The answers are 1: …
    // and 3: …".
    for (int n = 1; n <= shown.size(); ++n) {
        if (key & answerBit(n))
            keyed.append(QStringLiteral("%1: %2").arg(n).arg(shown.at(n - 1)));
    }
    return keyed.size() == 1 ? QStringLiteral("Wrong. The answer is %1").arg(keyed.first())
                             : QStringLiteral("Wrong. The answers are %1").arg(keyed.join(QLatin1String(" and ")));
}

Cell Session::cell(int k) const
{
    const Item &item = d->item(k);
    Cell c;
    c.flagged = item.flagged;
    // A graded question shows right or wrong; an ungraded one shows only whether it has ticks.
    c.mark = item.graded ? (item.right ? Mark::Right : Mark::Wrong)
                         : (item.ticks != 0 ? Mark::Answered : Mark::Unanswered);
    return c;
}

QList<int> Session::unanswered() const
{
    QList<int> positions;
    for (int k = 1; k <= count(); ++k) {
        if (d->item(k).ticks == 0)
            positions.append(k);
    }
    return positions;
}

QList<int> Session::flagged() const
{
    QList<int> positions;
    for (int k = 1; k <= count(); ++k) {
        if (d->item(k).flagged)
            positions.append(k);
    }
    return positions;
}

qint64 Session::secondsAllowed() const
{
    // The mock exams' pace, the edition's minutes over its exam length, per question, times
    // 1, 1.5 or 2 (in halves, to stay in whole numbers).
    static const int halves[] = {0, 2, 3, 4};
    // The exam length is at least 1, so the division below never divides by zero.
    const qint64 length = qMax(1, d->profile.examLength);
    // Example: 90 minutes over 60 questions, 20 asked at twice the pace: 20 × 90 × 60 × 4 / 120 =
    // 3600 seconds. Timing "none" gives 0, which means no limit. Integer division rounds down.
    return qint64(count()) * d->profile.examMinutes * 60 * halves[int(d->setup.timing)] / (2 * length);
}

qint64 Session::secondsUsed() const
{
    return d->msecsUsed() / 1000;
}

qint64 Session::secondsLeft() const
{
    return qMax<qint64>(0, secondsAllowed() - secondsUsed());
}

bool Session::timeIsUp() const
{
    // Without a limit, time is never up.
    return secondsAllowed() > 0 && secondsLeft() == 0;
}

store::DatabaseError Session::finish()
{
    if (!d->open || d->finished)
        return {};
    // The last visit's time is counted before the totals freeze.
    d->countVisit();
    // timeIsUp reads the live time, so it must run before finished is set.
    const bool timeUp = timeIsUp();
    // msecsFinal must be set before finished, since msecsUsed returns it once finished is true.
    d->msecsFinal = d->msecsUsed();
    d->finished = true;
    store::DatabaseError first;
    bool saved = d->saves;
    // A mock grades every question at once, unanswered ones as wrong, and records them all in one
    // attempt.
    if (d->setup.source == Source::BlueprintMock) {
        store::MockAttempt mock;
        mock.edition = d->profile.isDemo() ? QStringLiteral("demo") : QStringLiteral("full");
        mock.candidate = d->setup.candidate;
        mock.startedUtc = d->startedUtc;
        mock.endedUtc = d->utcNow();
        mock.endedBy = timeUp ? EndedByTime : EndedByButton;
        mock.secondsUsed = d->msecsFinal / 1000;
        for (Item &item : d->items) {
            item.graded = true;
            item.right = item.ticks == item.question.key;
            mock.wrong += item.right ? 0 : 1;
            mock.items.append({item.question.ref, item.question.contentHash(), item.question.objective, item.ticks,
                               item.question.key, item.unsure, int(item.msecs / 1000)});
        }
        mock.score = ComputeScore(int(d->items.size()), mock.wrong);
        mock.passed = Passes(mock.score, d->profile.passScore);
        if (d->saves) {
            first = store::recordMockAttempt(d->where, mock, &d->summary.attempt);
            // A failed attempt marks the summary as not saved.
            saved = !first.isError();
        }
    } else {
        // Other sources write each answer not yet graded; a failure is kept, but the rest are
        // still tried.
        for (Item &item : d->items) {
            if (item.graded)
                continue;
            const store::DatabaseError error = d->writeAnswer(item);
            if (error.isError() && !first.isError())
                first = error;
        }
        for (const Item &item : std::as_const(d->items))
            saved = saved && (item.ticks == 0 || item.written);
        // The row is deleted only when every write succeeded; otherwise it stays in the file.
        if (d->saves && !first.isError())
            first = store::deletePracticeSession(d->where);
    }
    // The connection closes before the summary's reads.
    d->connection.reset();
    const store::DatabaseError summarized = d->summarize();
    d->summary.saved = saved && !first.isError();
    // Read only for a saved mock, since its reviews were written with the attempt; unanswered
    // questions get no date, and a failed read leaves every date empty.
    if (d->summary.saved && d->setup.source == Source::BlueprintMock) {
        // The mock's reviews were written in one go: read back when each is due.
        QList<QuestionRef> refs;
        for (const MissedQuestion &missed : std::as_const(d->summary.missed))
            refs.append(missed.question.ref);
        QHash<QuestionRef, QDate> due;
        if (!store::readDueDates(d->where, refs, &due).isError()) {
            for (MissedQuestion &missed : d->summary.missed)
                missed.due = missed.answered ? due.value(missed.question.ref) : QDate();
        }
    }
    // A write error takes precedence over a summary read error.
    return first.isError() ? first : summarized;
}

const Summary &Session::summary() const
{
    return d->summary;
}

// --- Settings ----------------------------------------------------------------------------

QString checkExamDate(const QString &text, const QDate &today, QDate *date)
{
    *date = QDate();
    const QString trimmed = text.trimmed();
    // Empty text means no exam date and no refusal.
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate parsed = QDate::fromString(trimmed, Qt::ISODate);
    // Both tests are needed: the pattern requires the four-two-two digit form, and parsing rejects
    // dates that do not exist.
    if (!form.match(trimmed).hasMatch() || !parsed.isValid())
        return QStringLiteral("\"%1\" is not a date. Enter the exam date as YYYY-MM-DD, for example %2.")
            .arg(trimmed, dateText(today.addDays(30)));
    // Today is accepted; only earlier dates are refused.
    if (parsed < today)
        return QStringLiteral("The exam date %1 is in the past.").arg(dateText(parsed));
    *date = parsed;
    return {};
}

store::DatabaseError readSettings(const store::Location &where, Settings *settings)
{
    store::PracticeSettings stored;
    const store::DatabaseError error = store::readPracticeSettings(where, &stored);
    // Copied even when the read fails, so defaults come through.
    settings->examDate = stored.examDate;
    settings->retention = stored.retention;
    return error;
}

store::DatabaseError setExamDate(const store::Location &where, const QString &text, const QDate &today,
                                 QString *refusal)
{
    QDate date;
    *refusal = checkExamDate(text, today, &date);
    // A refusal writes nothing and is not an error; empty text passes, and it writes an empty
    // date.
    if (!refusal->isEmpty())
        return {};
    return store::writeExamDate(where, date);
}

store::DatabaseError setRetention(const store::Location &where, double retention, QString *refusal)
{
    refusal->clear();
    // Written as a negated range test so that NaN is refused too.
    if (!(retention >= fsrs::MinRetention && retention <= fsrs::MaxRetention)) {
        *refusal = QStringLiteral("The desired retention must be between %1 and %2.")
                       .arg(fsrs::MinRetention, 0, 'f', 2)
                       .arg(fsrs::MaxRetention, 0, 'f', 2);
        return {};
    }
    return store::writeRetention(where, retention);
}

QDate practiceDay(const QDateTime &now)
{
    // The UTC date, so the practice day turns over at UTC midnight rather than local midnight.
    return now.toUTC().date();
}

} // namespace practice

} // namespace vextor
