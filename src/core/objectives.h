#pragma once

#include <QList>
#include <QString>

// Results by objective: the share of questions answered right per domain and per
// objective of the blueprint, weakest first. Plain arithmetic on counts the store reads.

namespace vextor {

// Questions of one objective: how many were asked and how many answered right. An empty
// objective stands for questions that name none.
struct ObjectiveCount
{
    QString objective;
    int asked = 0;
    int right = 0;
};

// One objective of the blueprint.
struct BlueprintEntry
{
    QString objective;  // "N.M"
    int domain = 0;
    QString title;
    QString domainTitle;  // empty where the file does not name its domains
};

// Below this share, in per cent, a domain or an objective is weak.
inline constexpr int WeakPercent = 70;

struct Result
{
    QString key;        // "2" for a domain, "2.1" for an objective, empty: no objective
    int domain = 0;     // 0: not known
    QString title;      // from the blueprint; empty when it does not have the objective or domain
    int asked = 0;
    int right = 0;

    double share() const { return asked > 0 ? double(right) / double(asked) : 0.0; }
    // Compared in whole numbers: 7 of 10 is 70 %, not weak.
    bool weak() const { return asked > 0 && qint64(right) * 100 < qint64(WeakPercent) * asked; }
};

struct ResultsByObjective
{
    QList<Result> domains;     // weakest first
    QList<Result> objectives;  // weakest first
    int asked = 0;
    int right = 0;
};

// Sums `counts` by objective and by domain. The domain of an objective is the blueprint's;
// an objective the blueprint does not have belongs to the domain its key starts with
// ("3.2": 3). A domain's title is the first one the blueprint gives it. Questions without
// an objective count in neither list, only in the totals.
// Ties of share go to the larger number asked, then to the key in blueprint order.
ResultsByObjective resultsByObjective(const QList<ObjectiveCount> &counts, const QList<BlueprintEntry> &blueprint);

// "2.10" after "2.9": keys compared number by number.
bool objectiveKeyLess(const QString &a, const QString &b);

// A share as the windows show it, in whole per cent rounded to the nearest, halves up:
// "67 %" for 2 of 3. Whether a share is weak is told from the exact share (Result::weak()),
// so 139 of 200 reads "70 %" and is still marked below 70 %.
QString shareText(int right, int asked);

} // namespace vextor
