/*
 * Sums per-objective counts of questions asked and answered right into per-domain and
 * per-objective results. A domain and a title come from the blueprint, or failing that from the
 * first number of the objective's key. Both lists are then sorted weakest first, with ties broken
 * by the number asked and then by key order. objectiveKeyLess() provides that key order, and
 * shareText() formats a rounded percentage for display.
 */
#include "objectives.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace vextor {

// Parts are compared as numbers when both parse as integers, and otherwise as text: "2.9" against
// "2.10" compares 9 with 10 and is true. When every shared part is equal, the shorter key comes
// first, so "2" comes before "2.1".
bool objectiveKeyLess(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMin(left.size(), right.size()); ++i) {
        bool leftNumber = false;
        bool rightNumber = false;
        const int l = left.at(i).toInt(&leftNumber);
        const int r = right.at(i).toInt(&rightNumber);
        if (leftNumber && rightNumber && l != r)
            return l < r;
        if (!(leftNumber && rightNumber) && left.at(i) != right.at(i))
            return left.at(i) < right.at(i);
    }
    return left.size() < right.size();
}

namespace {

// "3.2" gives 3. A first part that is not a number, or is 0 or less, gives 0, which stands for an
// unknown domain.
int domainOfKey(const QString &objective)
{
    bool ok = false;
    const int domain = objective.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && domain > 0 ? domain : 0;
}

void sortWeakestFirst(QList<Result> &results)
{
    // A stable sort keeps the insertion order for entries that are equal on every criterion.
    std::stable_sort(results.begin(), results.end(), [](const Result &a, const Result &b) {
        // Compared as exact fractions, so that equal shares tie whatever the counts.
        const qint64 left = qint64(a.right) * b.asked;
        const qint64 right = qint64(b.right) * a.asked;
        if (left != right)
            return left < right;
        if (a.asked != b.asked)
            return a.asked > b.asked;
        return objectiveKeyLess(a.key, b.key);
    });
}

} // namespace

ResultsByObjective resultsByObjective(const QList<ObjectiveCount> &counts, const QList<BlueprintEntry> &blueprint)
{
    // A later blueprint row for the same objective replaces an earlier one; a domain keeps the
    // first non-empty title it is given.
    QHash<QString, BlueprintEntry> entries;
    QHash<int, QString> domainTitles;
    for (const BlueprintEntry &entry : blueprint) {
        entries.insert(entry.objective, entry);
        if (!domainTitles.contains(entry.domain) && !entry.domainTitle.isEmpty())
            domainTitles.insert(entry.domain, entry.domainTitle);
    }

    ResultsByObjective results;
    QHash<QString, int> objectiveAt;
    QHash<int, int> domainAt;
    for (const ObjectiveCount &count : counts) {
        // Counts with nothing asked are skipped entirely, even from the totals.
        if (count.asked <= 0)
            continue;
        results.asked += count.asked;
        results.right += count.right;
        // Questions with no objective reach the totals but neither list.
        if (count.objective.isEmpty())
            continue;
        const auto entry = entries.constFind(count.objective);
        const int domain = entry != entries.cend() ? entry->domain : domainOfKey(count.objective);

        // objectiveAt maps a key to its index in the list, so several counts for one objective add
        // into one Result.
        auto objective = objectiveAt.constFind(count.objective);
        if (objective == objectiveAt.cend()) {
            objective = objectiveAt.insert(count.objective, int(results.objectives.size()));
            results.objectives.append({count.objective, domain,
                                       entry != entries.cend() ? entry->title : QString(), 0, 0});
        }
        results.objectives[*objective].asked += count.asked;
        results.objectives[*objective].right += count.right;

        // An objective whose domain is unknown stays in the objective list but adds to no domain.
        if (domain == 0)
            continue;
        auto at = domainAt.constFind(domain);
        if (at == domainAt.cend()) {
            at = domainAt.insert(domain, int(results.domains.size()));
            results.domains.append({QString::number(domain), domain, domainTitles.value(domain), 0, 0});
        }
        results.domains[*at].asked += count.asked;
        results.domains[*at].right += count.right;
    }
    sortWeakestFirst(results.domains);
    sortWeakestFirst(results.objectives);
    return results;
}

QString shareText(int right, int asked)
{
    // The expression is the rounded value of 100 × right ÷ asked, with halves rounded up. 2 of 3
    // gives (400 + 3) ÷ 6 = 67, and 139 of 200 gives 28000 ÷ 400 = 70. When nothing was asked, the
    // result is "0 %".
    return QStringLiteral("%1 %").arg(asked > 0 ? (qint64(right) * 200 + asked) / (2 * qint64(asked)) : 0);
}

} // namespace vextor
