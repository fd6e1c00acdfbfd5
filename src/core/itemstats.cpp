/*
 * Pools attempts and computes classical item statistics. analyseAttempts drops repeated UUIDs and
 * groups pointers into the caller's list by edition and exam; the pointers are used only within
 * the call. For each group, analyseTest makes one pass that gathers per-question Pairs (this mark
 * against the rest of the score), answer counts and the newest naming. It then calls scoreFigures
 * on the per-cent scores and consistencyFigures, which gets its mark matrix from itemMarks.
 * Per-question figures and objective tallies follow last.
 */
#include "itemstats.h"

#include "objectives.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vextor {

namespace {

// Sums over one question's attempts: its mark x (0 or 1) and the rest of the test X.
// Variances and covariances are kept as whole numbers times S(S - 1), so that a question
// every attempt scored the same has exactly zero spread, not a rounding error of it.
struct Pairs
{
    // x and rest stay parallel: entry i of each comes from the same attempt.
    QList<qint64> x;
    QList<qint64> rest;

    void add(qint64 mark, qint64 others)
    {
        x.append(mark);
        rest.append(others);
    }
    qint64 count() const { return x.size(); }
    static qint64 sum(const QList<qint64> &v) { return std::accumulate(v.cbegin(), v.cend(), qint64(0)); }
    static qint64 dot(const QList<qint64> &a, const QList<qint64> &b)
    {
        qint64 total = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            total += a.at(i) * b.at(i);
        return total;
    }
    // S·Σab − Σa·Σb, which is S(S − 1) times the sample covariance of a and b.
    static qint64 scaledCovariance(const QList<qint64> &a, const QList<qint64> &b)
    {
        // Example: a = {1,0,1} gives 3·2 − 2·2 = 2, which is S(S − 1) = 6 times the sample
        // variance 1/3.
        return qint64(a.size()) * dot(a, b) - sum(a) * sum(b);
    }
};

Figure percentOf(qint64 part, qint64 whole)
{
    // A zero whole gives n/a rather than a division by zero.
    return whole > 0 ? Figure(100.0 * double(part) / double(whole)) : std::nullopt;
}

struct QuestionKey
{
    int sourceExam;
    qint64 question;
    bool operator<(const QuestionKey &o) const
    {
        return sourceExam != o.sourceExam ? sourceExam < o.sourceExam : question < o.question;
    }
    bool operator==(const QuestionKey &o) const { return sourceExam == o.sourceExam && question == o.question; }
};

size_t qHash(const QuestionKey &key, size_t seed = 0)
{
    return ::qHash(key.sourceExam, seed) ^ ::qHash(key.question, seed);
}

int rawScore(const AttemptResult &attempt)
{
    return int(std::count_if(attempt.items.cbegin(), attempt.items.cend(), [](const ResultItem &i) { return i.right(); }));
}

void questionFigures(QuestionStats *q, const Pairs &pairs)
{
    const qint64 s = pairs.count();
    q->attempts = int(s);
    q->facility = percentOf(Pairs::sum(pairs.x), s);
    // Facility needs one attempt; spread and correlation need at least two, so with one they and
    // check stay n/a or Unknown.
    if (s < 2)
        return;
    const qint64 vx = Pairs::scaledCovariance(pairs.x, pairs.x);
    const qint64 vrest = Pairs::scaledCovariance(pairs.rest, pairs.rest);
    const qint64 cov = Pairs::scaledCovariance(pairs.x, pairs.rest);
    // Dividing by S(S − 1) turns the scaled figure into the sample variance. Example: marks
    // {1,0,1} give vx = 2 and S(S − 1) = 6, so sd = 100·√(1/3) ≈ 57.7.
    q->sd = 100.0 * std::sqrt(double(vx) / double(s * (s - 1)));
    // The correlation of the mark with the rest of the test; the S(S − 1) scale cancels in the
    // ratio. With either spread zero it stays n/a.
    if (vx > 0 && vrest > 0)
        q->discrimination = 100.0 * double(cov) / std::sqrt(double(vx) * double(vrest));
    // The greatest covariance these marks and rests could have: both in ascending order,
    // as if the best on the rest of the test had done best on this question too.
    QList<qint64> x = pairs.x;
    QList<qint64> rest = pairs.rest;
    std::sort(x.begin(), x.end());
    std::sort(rest.begin(), rest.end());
    // By the rearrangement inequality, pairing both sorted lists gives the largest sum of products
    // for these values, and so the largest covariance.
    const qint64 covMax = Pairs::scaledCovariance(x, rest);
    if (covMax > 0)
        q->efficiency = 100.0 * double(cov) / double(covMax);
    q->check = needsChecking(q->discrimination);
}

void scoreFigures(TestStats *test, QList<double> scores)
{
    // The scores arrive by value, so sorting for the median leaves the caller's list alone.
    const qsizetype s = scores.size();
    if (s == 0)
        return;
    std::sort(scores.begin(), scores.end());
    double total = 0;
    for (double v : std::as_const(scores))
        total += v;
    const double mean = total / double(s);
    test->mean = mean;
    // Example: {40, 60, 80, 90} has an even count, so the median is (60 + 80) / 2 = 70.
    test->median = s % 2 ? scores.at(s / 2) : (scores.at(s / 2 - 1) + scores.at(s / 2)) / 2.0;
    if (s < 2)
        return;
    double m2 = 0, m3 = 0, m4 = 0;
    for (double v : std::as_const(scores)) {
        const double d = v - mean;
        m2 += d * d;
        m3 += d * d * d;
        m4 += d * d * d * d;
    }
    const double n = double(s);
    // The sample sd uses n − 1. Only after that are the sums turned into population moments for
    // the k-statistics below.
    test->sd = std::sqrt(m2 / (n - 1));
    m2 /= n;
    m3 /= n;
    m4 /= n;
    // Every attempt scored alike: no shape to the distribution.
    if (scores.first() == scores.last())
        return;
    // k2, k3 and k4 are the unbiased cumulant estimates. Skewness is k3 / k2^1.5 and kurtosis the
    // excess k4 / k2², each needing at least 3 or 4 scores.
    const double k2 = n / (n - 1) * m2;
    if (s >= 3) {
        const double k3 = n * n / ((n - 1) * (n - 2)) * m3;
        test->skewness = k3 / std::pow(k2, 1.5);
    }
    if (s >= 4) {
        const double k4 = n * n / ((n - 1) * (n - 2) * (n - 3)) * ((n + 1) * m4 - 3 * (n - 1) * m2 * m2);
        test->kurtosis = k4 / (k2 * k2);
    }
}

// The marks of each item in each attempt, or nothing where the attempts share neither one
// set of questions nor one number of places.
bool itemMarks(const QList<const AttemptResult *> &attempts, QList<QList<qint64>> *marks, bool *places)
{
    // Outputs are reset first, so a false return leaves no marks and places false.
    marks->clear();
    *places = false;
    if (attempts.isEmpty())
        return false;
    auto questionsOf = [](const AttemptResult *a) {
        QList<QuestionKey> keys;
        for (const ResultItem &item : a->items)
            keys.append({item.sourceExam, item.question});
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Keys are compared sorted, so attempts that asked the same questions in different orders
    // still count as one set.
    const QList<QuestionKey> first = questionsOf(attempts.first());
    const bool sameQuestions = std::all_of(attempts.cbegin(), attempts.cend(),
                                           [&](const AttemptResult *a) { return questionsOf(a) == first; });
    if (sameQuestions) {
        for (const AttemptResult *a : attempts) {
            QMap<QuestionKey, qint64> byQuestion;
            for (const ResultItem &item : a->items)
                byQuestion.insert({item.sourceExam, item.question}, item.right() ? 1 : 0);
            // QMap values come in key order, so column i means the same question in every row.
            marks->append(byQuestion.values());
        }
        return true;
    }
    // Each attempt drew its own questions: the items are the places 1 to P, as for a quiz
    // of random questions.
    const qsizetype p = attempts.first()->items.size();
    for (const AttemptResult *a : attempts) {
        if (a->items.size() != p)
            return false;
        // −1 marks a place not yet filled. A seq out of 1..P, or one met twice, rejects the whole
        // pooling.
        QList<qint64> row(p, -1);
        for (const ResultItem &item : a->items) {
            if (item.seq < 1 || item.seq > p || row.at(item.seq - 1) >= 0)
                return false;
            row[item.seq - 1] = item.right() ? 1 : 0;
        }
        marks->append(row);
    }
    *places = true;
    return true;
}

void consistencyFigures(TestStats *test, const QList<const AttemptResult *> &attempts)
{
    QList<QList<qint64>> marks;
    bool places = false;
    if (!itemMarks(attempts, &marks, &places))
        return;
    test->itemsArePlaces = places;
    const qsizetype s = marks.size();
    const qsizetype p = marks.first().size();
    test->items = int(p);
    // With a rejected pooling, items stays 0 and cic n/a; it also needs two attempts and two
    // items.
    if (s < 2 || p < 2)
        return;
    QList<qint64> totals;
    for (const QList<qint64> &row : std::as_const(marks))
        totals.append(Pairs::sum(row));
    const qint64 vTotal = Pairs::scaledCovariance(totals, totals);
    if (vTotal <= 0)
        return;
    qint64 vItems = 0;
    for (qsizetype i = 0; i < p; ++i) {
        QList<qint64> column;
        for (const QList<qint64> &row : std::as_const(marks))
            column.append(row.at(i));
        vItems += Pairs::scaledCovariance(column, column);
    }
    // The KR-20 form, with every variance scaled by the same S(S − 1). Example: rows {1,1}, {0,0},
    // {1,0} give totals {2,0,1} and vTotal 6; columns give 2 + 2 = 4, so cic = 100·2·(1 − 4/6) ≈
    // 66.7.
    const double cic = 100.0 * double(p) / double(p - 1) * (1.0 - double(vItems) / double(vTotal));
    test->cic = cic;
    // The consistency can reach 100 % but not pass it; the bound keeps a rounding error
    // out of the square root.
    test->errorRatio = 100.0 * std::sqrt(std::max(0.0, 1.0 - cic / 100.0));
    // The standard error is the error ratio times the score sd, and stays n/a without an sd.
    if (test->sd)
        test->standardError = *test->errorRatio * *test->sd / 100.0;
}

TestStats analyseTest(const QList<const AttemptResult *> &attempts)
{
    TestStats test;
    // analyseAttempts only makes groups holding at least one attempt, so first() is always there.
    test.edition = attempts.first()->edition;
    test.exam = attempts.first()->exam;
    test.attempts = int(attempts.size());

    QList<double> scores;
    QMap<QuestionKey, Pairs> pairs;
    QMap<QuestionKey, QuestionStats> questions;
    QHash<QuestionKey, QDateTime> seenAt;
    for (const AttemptResult *a : attempts) {
        const int raw = rawScore(*a);
        if (!a->items.isEmpty())
            scores.append(100.0 * raw / double(a->items.size()));
        for (const ResultItem &item : a->items) {
            const QuestionKey key{item.sourceExam, item.question};
            const int mark = item.right() ? 1 : 0;
            // raw − mark is the score on the rest of the test, the X the discrimination correlates
            // against.
            pairs[key].add(mark, raw - mark);
            QuestionStats &q = questions[key];
            q.sourceExam = item.sourceExam;
            q.question = item.question;
            // What the newest attempt knew of the question names it.
            const auto seen = seenAt.constFind(key);
            // The <= lets a later attempt with an equal end time take over. Empty text or answer
            // texts never wipe earlier ones.
            if (seen == seenAt.cend() || *seen <= a->endedUtc) {
                seenAt.insert(key, a->endedUtc);
                q.objective = item.objective;
                q.correct = item.correct;
                q.answers = item.answers;
                if (!item.text.isEmpty())
                    q.text = item.text;
                if (!item.answerTexts.isEmpty())
                    q.answerTexts = item.answerTexts;
            }
            // A count for every answer, also one ticked beyond those the question says it has.
            int highest = 0;
            for (int n : answerNumbers(item.chosen | item.correct))
                highest = n;
            // The loop keeps the last number answerNumbers yields. The count list grows to cover a
            // keyed or ticked answer beyond the stated number.
            const int answers = std::max(item.answers, highest);
            if (q.chosen.size() < answers)
                q.chosen.resize(answers);
            if (item.chosen == 0)
                ++q.blank;
            for (int n : answerNumbers(item.chosen))
                ++q.chosen[n - 1];
        }
    }
    scoreFigures(&test, scores);
    consistencyFigures(&test, attempts);

    QMap<QString, ObjectiveStats> objectives;
    for (auto it = questions.begin(); it != questions.end(); ++it) {
        // Every question key also has an entry in pairs, filled in the same loop.
        questionFigures(&it.value(), pairs.value(it.key()));
        ObjectiveStats &o = objectives[it->objective];
        o.objective = it->objective;
        ++o.questions;
        if (it->flagged())
            ++o.flagged;
        // QMap order puts the questions by source exam, then question.
        test.questions.append(*it);
    }
    for (const AttemptResult *a : attempts) {
        for (const ResultItem &item : a->items) {
            // Responses count under the objective the newest attempt gave the question, even for
            // attempts that named another.
            ObjectiveStats &o = objectives[questions.value({item.sourceExam, item.question}).objective];
            ++o.responses;
            if (item.right())
                ++o.right;
        }
    }
    for (ObjectiveStats o : std::as_const(objectives)) {
        o.facility = percentOf(o.right, o.responses);
        test.objectives.append(o);
    }
    std::sort(test.objectives.begin(), test.objectives.end(), [](const ObjectiveStats &a, const ObjectiveStats &b) {
        // Questions without an objective last.
        if (a.objective.isEmpty() != b.objective.isEmpty())
            return b.objective.isEmpty();
        return objectiveKeyLess(a.objective, b.objective);
    });
    return test;
}

} // namespace

NeedsChecking needsChecking(const Figure &discrimination)
{
    if (!discrimination)
        return NeedsChecking::Unknown;
    // Example: exactly 30 is not below CheckBelow but is below FineFrom, so Unlikely.
    if (*discrimination < 0)
        return NeedsChecking::VeryLikely;
    if (*discrimination < CheckBelow)
        return NeedsChecking::Likely;
    if (*discrimination < FineFrom)
        return NeedsChecking::Unlikely;
    return NeedsChecking::VeryUnlikely;
}

QString needsCheckingText(NeedsChecking check)
{
    switch (check) {
    case NeedsChecking::VeryLikely:
        return QStringLiteral("Very likely");
    case NeedsChecking::Likely:
        return QStringLiteral("Likely");
    case NeedsChecking::Unlikely:
        return QStringLiteral("Unlikely");
    case NeedsChecking::VeryUnlikely:
        return QStringLiteral("Very unlikely");
    case NeedsChecking::Unknown:
        break;
    }
    return QStringLiteral("n/a");
}

int TestStats::flaggedCount() const
{
    return int(std::count_if(questions.cbegin(), questions.cend(), [](const QuestionStats &q) { return q.flagged(); }));
}

ItemAnalysis analyseAttempts(const QList<AttemptResult> &attempts)
{
    ItemAnalysis analysis;
    QSet<QString> seen;
    QMap<QPair<QString, int>, QList<const AttemptResult *>> tests;
    for (const AttemptResult &a : attempts) {
        // The first attempt with a UUID is kept; each later one is only counted as a duplicate.
        if (seen.contains(a.uuid)) {
            ++analysis.duplicates;
            continue;
        }
        seen.insert(a.uuid);
        ++analysis.attempts;
        // The QMap key orders tests by edition, then exam.
        tests[{a.edition, a.exam}].append(&a);
    }
    for (const QList<const AttemptResult *> &test : std::as_const(tests))
        analysis.tests.append(analyseTest(test));
    return analysis;
}

} // namespace vextor
