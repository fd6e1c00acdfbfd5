#!/usr/bin/env python3
"""Item statistics of the attempts in a database, computed another way than vextor-stats.

    itemstats-oracle.py SCHEMA.sql FIXTURE.sql

Loads the schema and the fixture into a database in memory, reads tblAttempt and
tblAttemptItem, and prints the figures as JSON: per exam (edition and exam number) the
score statistics and the internal consistency, per question facility, standard deviation,
discrimination index and discriminative efficiency. A figure that cannot be computed is
null. Python's statistics module does the arithmetic: correlation for the discrimination
index, the adjusted Fisher-Pearson coefficients for skewness and kurtosis, and KR-20 with
p(1 - p) for the internal consistency, where vextor-stats uses covariances, k-statistics
and item variances. The test tst_itemstats compares the two.
"""

import json
import math
import sqlite3
import statistics
import sys


def attempts_of(db):
    """Attempts with their items, each attempt once (by UUID, or by row where it has none)."""
    has_source = any(row[1] == "source_exam" for row in db.execute("PRAGMA table_info(tblAttemptItem)"))
    rows = db.execute("SELECT id, edition, exam, uuid FROM tblAttempt ORDER BY id").fetchall()
    seen = set()
    attempts = []
    for attempt_id, edition, exam, uuid in rows:
        key = uuid or ("row", attempt_id)
        if key in seen:
            continue
        seen.add(key)
        items = []
        source = "source_exam" if has_source else "NULL"
        for seq, question, chosen, correct, src in db.execute(
                "SELECT seq, question, chosen, correct, %s FROM tblAttemptItem WHERE attempt = ? ORDER BY seq"
                % source, (attempt_id,)):
            items.append({"seq": seq, "key": (src if src is not None else exam, question),
                          "mark": 1 if chosen == correct else 0, "chosen": chosen})
        attempts.append({"edition": edition, "exam": exam, "items": items})
    return attempts


def figure(compute):
    try:
        value = compute()
    except (statistics.StatisticsError, ZeroDivisionError, ValueError):
        return None
    return None if value is None or (isinstance(value, float) and math.isnan(value)) else value


def question_stats(attempts, key):
    marks, rests, chosen, blank = [], [], [0] * 6, 0
    for a in attempts:
        total = sum(i["mark"] for i in a["items"])
        for item in a["items"]:
            if item["key"] == key:
                marks.append(item["mark"])
                rests.append(total - item["mark"])
                blank += item["chosen"] == 0
                for n in range(6):
                    chosen[n] += bool(item["chosen"] & (1 << n))
    s = len(marks)
    return {
        "sourceExam": key[0], "question": key[1], "attempts": s,
        "facility": figure(lambda: 100 * statistics.fmean(marks)),
        "sd": figure(lambda: 100 * statistics.stdev(marks)),
        "discrimination": figure(lambda: 100 * statistics.correlation(marks, rests)),
        "efficiency": figure(lambda: 100 * statistics.covariance(marks, rests)
                             / statistics.covariance(sorted(marks), sorted(rests))),
        "chosen": chosen, "blank": blank,
    }


def skewness(xs):
    n = len(xs)
    if n < 3:
        return None
    m = statistics.fmean(xs)
    m2 = statistics.pvariance(xs)
    m3 = sum((x - m) ** 3 for x in xs) / n
    return m3 / m2 ** 1.5 * math.sqrt(n * (n - 1)) / (n - 2)


def kurtosis(xs):
    n = len(xs)
    if n < 4:
        return None
    m = statistics.fmean(xs)
    m2 = statistics.pvariance(xs)
    g2 = sum((x - m) ** 4 for x in xs) / n / m2 ** 2 - 3
    return ((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3))


def item_matrix(attempts):
    """Marks per item: by question where every attempt asked the same ones, else by place."""
    sets = [sorted(i["key"] for i in a["items"]) for a in attempts]
    if all(s == sets[0] for s in sets):
        return [[m for _, m in sorted((i["key"], i["mark"]) for i in a["items"])] for a in attempts], False
    places = len(attempts[0]["items"])
    if any(len(a["items"]) != places for a in attempts):
        return None, True
    return [[i["mark"] for i in sorted(a["items"], key=lambda i: i["seq"])] for a in attempts], True


def kr20(matrix):
    s, p = len(matrix), len(matrix[0])
    if s < 2 or p < 2:
        return None
    totals = [sum(row) for row in matrix]
    spread = statistics.pvariance(totals)
    if spread == 0:
        return None
    pq = 0.0
    for i in range(p):
        share = sum(row[i] for row in matrix) / s
        pq += share * (1 - share)
    return 100 * p / (p - 1) * (1 - pq / spread)


def test_stats(attempts):
    scores = [100 * sum(i["mark"] for i in a["items"]) / len(a["items"]) for a in attempts]
    spread = len(set(scores)) > 1
    matrix, places = item_matrix(attempts)
    cic = kr20(matrix) if matrix else None
    sd = figure(lambda: statistics.stdev(scores))
    er = None if cic is None else 100 * math.sqrt(max(0.0, 1 - cic / 100))
    keys = sorted({i["key"] for a in attempts for i in a["items"]})
    return {
        "edition": attempts[0]["edition"], "exam": attempts[0]["exam"], "attempts": len(attempts),
        "items": len(matrix[0]) if matrix else 0, "itemsArePlaces": places,
        "mean": statistics.fmean(scores), "median": statistics.median(scores), "sd": sd,
        "skewness": skewness(scores) if spread else None,
        "kurtosis": kurtosis(scores) if spread else None,
        "cic": cic, "errorRatio": er,
        "standardError": None if er is None or sd is None else er * sd / 100,
        "questions": [question_stats(attempts, k) for k in keys],
    }


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: itemstats-oracle.py SCHEMA.sql FIXTURE.sql")
    db = sqlite3.connect(":memory:")
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            db.executescript(f.read())
    tests = {}
    for a in attempts_of(db):
        tests.setdefault((a["edition"], a["exam"]), []).append(a)
    json.dump({"tests": [test_stats(tests[k]) for k in sorted(tests)]}, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
