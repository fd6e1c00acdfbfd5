// Runs the benchmark programs side by side and writes the report in Markdown.
//
//   bench-run --bin DIR --folder DIR --out FILE [--display :N] [--rounds N] [--exams N]
//             [--reps N] [--sizes 1000,10000,100000] [--attempts 1000,10000] [--notes FILE]
//             [--schema FILE] [--builder-sizes 10000,100000] [--builder-templated 2000,10000]
//             [--builder-runs N] [--only builder]
//
// --bin: the folder with Vextor and the bench-* programs; --folder: a copy of the shipped
// folder of the full edition, which the runs may write to; --display: an X server with a
// window manager for the runs under X (without it those runs are left out); --notes: a
// Markdown file appended to the report as it is; --schema: data/schema.sql, for the bank
// builder's runs (without it they are left out). --only builder measures the bank builder
// alone and puts its section, and its rows of the targets, into the report FILE as it
// stands.
//
// Start-up: Vextor and the baseline are started in turns (baseline first in one round,
// Vextor first in the next), each told the launch time; each prints the nanoseconds to
// its first idle moment after the main window was exposed, and quits. Peak memory is the
// child's maximum resident set as the kernel reports it at its end (wait4).

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>

#include "syntheticbank.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment: launch copies it into each child's, minus the entries that the
// child's own list replaces.
extern char **environ;

namespace vextor {

namespace {

// Reads the system-wide monotonic clock. The parent uses it for wall time. The child reads it
// again just before execve to stamp its launch time, so both stamps share one time base that
// wall-clock changes cannot move.
long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The outcome of one child process. A failed pipe or fork returns this untouched: ok false,
// exitCode -1 and every figure NAN.
struct Run
{
    // True only when the child exits normally with status 0 and, for a probed run, its output
    // holds an idle-ns line.
    bool ok = false;
    double idleMs = NAN;  // launch to the first idle moment; NAN when the program has no probe
    double wallMs = NAN;  // launch to exit
    double rssMiB = NAN;  // peak resident set
    double cpuMs = NAN;   // user and system time
    int exitCode = -1;    // -1: killed or crashed
    // Standard output and standard error together, because both go into one pipe.
    QString output;
};

// Starts `argv` in `folder` with `env` added to the environment and waits for it (at most
// `timeoutSeconds`). With `probe`, the child is told its launch time.
Run launch(const QStringList &argv, const QString &folder, const QStringList &env, bool probe,
           int timeoutSeconds = 120)
{
    // Everything the child needs is built here: after fork it only writes digits.
    std::vector<std::string> strings;
    // "NAME=" prefixes of the entries in env. Any inherited entry that starts with one of them is
    // dropped, so the value given in env is the only one the child sees.
    std::vector<std::string> names;
    for (const QString &entry : env)
        names.push_back(entry.section(QLatin1Char('='), 0, 0).toStdString() + "=");
    // Any inherited VEXTOR_EXIT_WHEN_IDLE is also dropped. An unprobed child then never inherits a
    // probe, and a probed child gets exactly one.
    for (char **e = environ; *e; ++e) {
        const bool replaced = std::any_of(names.begin(), names.end(), [e](const std::string &n) {
            return std::strncmp(*e, n.c_str(), n.size()) == 0;
        }) || std::strncmp(*e, "VEXTOR_EXIT_WHEN_IDLE=", 22) == 0;
        if (!replaced)
            strings.emplace_back(*e);
    }
    // The caller's entries go after the inherited ones, and the probe entry goes last of all,
    // which the probeDigits pointer relies on.
    for (const QString &entry : env)
        strings.push_back(entry.toStdString());
    // Placeholder of twenty zeros, one more digit than the largest long long has. The child
    // overwrites these digits in place after fork, so it never has to allocate.
    const std::string probeName = "VEXTOR_EXIT_WHEN_IDLE=";
    if (probe)
        strings.push_back(probeName + std::string(20, '0'));
    // Pointers into the strings' buffers. Nothing is pushed onto strings after this, so the
    // buffers cannot move and the pointers stay valid.
    std::vector<char *> envp;
    for (std::string &s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // Points just past the '=' of the probe entry, which is the last string. The child writes its
    // launch time here.
    char *probeDigits = probe ? envp[strings.size() - 1] + probeName.size() : nullptr;

    std::vector<std::string> args;
    for (const QString &a : argv)
        args.push_back(a.toStdString());
    std::vector<char *> argp;
    for (std::string &a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    // Converted before fork, like everything else the child reads.
    const std::string dir = folder.toStdString();

    // One pipe carries both output streams, so the parent has only one descriptor to read until
    // end of file.
    int out[2];
    if (pipe(out) != 0)
        return {};
    // Taken before fork, so the wall time includes the fork and the exec.
    const long long started = monotonicNs();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    // The child only redirects its output, changes directory, stamps the time and execs. Exit
    // status 126 means chdir failed and 127 means execve failed.
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Qt's platform notes would drown the progress; they are shown when a run fails.
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // Writes the clock as twenty decimal digits from the right. For example, now = 4051 gives
        // sixteen zeros followed by 4051. The stamp is taken as late as possible, so the parent's
        // setup is not counted.
        if (probeDigits) {
            long long now = monotonicNs();
            for (int i = 19; i >= 0; --i, now /= 10)
                probeDigits[i] = char('0' + now % 10);
        }
        // execve does no PATH search, so argp[0] must be a path to the program.
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child and anything it left
    // holding the pipe have closed it.
    close(out[1]);

    Run run;
    QByteArray output;
    const long long deadline = started + timeoutSeconds * 1000000000LL;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // Milliseconds left until the deadline, clamped at 0. A poll with 0 milliseconds returns
        // at once, so a late child is killed on the next pass.
        const int left = int(std::max(0LL, (deadline - monotonicNs()) / 1000000));
        const int ready = poll(&p, 1, left);
        // Timeout: the child is killed. The loop stops reading, and wait4 below still reaps it,
        // leaving exitCode at -1 because a signal ended it.
        if (ready == 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[4096];
        // A read of 0 is end of file, which covers the POLLHUP that poll reports when the child
        // exits. A read below 0 is an error. Either one ends the collection.
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, int(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Blocks until the child is reaped, restarting on signals. The rusage it fills covers only
    // this child.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallMs = double(monotonicNs() - started) / 1e6;
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. For example, 81920 kB is
    // 80 MiB.
    run.rssMiB = double(usage.ru_maxrss) / 1024.0;
    // User time plus system time in milliseconds. For example, user 1 s 200000 µs and system 0 s
    // 50000 µs give 1000 + 250 = 1250 ms.
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = QString::fromLocal8Bit(output);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (probe) {
        // Reads the number after "idle-ns " up to the end of its line and converts nanoseconds to
        // milliseconds: "idle-ns 412000000" gives 412 ms. If the line is missing, the run counts
        // as failed even with exit status 0.
        const int at = run.output.indexOf(QLatin1String("idle-ns "));
        if (at < 0)
            run.ok = false;
        else
            run.idleMs = run.output.mid(at + 8).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble() / 1e6;
    }
    return run;
}

// Summary of one sample. n counts only the values that are not NAN, and every field stays NAN when
// n is 0.
struct Stats
{
    int n = 0;
    double median = NAN, min = NAN, max = NAN, q1 = NAN, q3 = NAN;
};

// Linear interpolation between neighbouring ranks. The input must be sorted and non-empty. For
// [10, 20, 30, 40]: q = 0.5 gives at = 1.5, so 20 + 10 × 0.5 = 25; q = 0.25 gives at = 0.75, so
// 17.5. With a single value, both indices are 0 and that value is returned.
double quantile(const std::vector<double> &sorted, double q)
{
    const double at = q * double(sorted.size() - 1);
    const size_t below = size_t(std::floor(at));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - double(below));
}

Stats stats(std::vector<double> values)
{
    // NAN entries are dropped first, such as the idle time of a run without a probe, so a few
    // failed runs still leave the rest to summarize.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    Stats s;
    s.n = int(values.size());
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = quantile(values, 0.5);
    s.q1 = quantile(values, 0.25);
    s.q3 = quantile(values, 0.75);
    s.min = values.front();
    s.max = values.back();
    return s;
}

QString number(double v, int decimals)
{
    // NAN prints as a dash. This covers ratios and slopes that had nothing to work from.
    if (std::isnan(v))
        return QStringLiteral("–");
    return QString::number(v, 'f', decimals);
}

// A measured cost in a table cell: median (min–max) of the repetitions, then the CPU time.
QString figureCell(const QMap<QString, double> &f)
{
    // QMap::value returns 0 for an absent key, so a missing aggregate prints as 0.000, not as a
    // dash.
    return number(f.value(QStringLiteral("median")), 3) + QStringLiteral(" (") + number(f.value(QStringLiteral("min")), 3)
        + QStringLiteral("–") + number(f.value(QStringLiteral("max")), 3) + QStringLiteral("); CPU ")
        + number(f.value(QStringLiteral("cpu")), 3);
}

// "12.3 (11.9–13.0)": the median, then the smallest and the largest.
QString spread(const Stats &s, int decimals)
{
    // With no samples there is no median to show.
    if (s.n == 0)
        return QStringLiteral("not measured");
    return QStringLiteral("%1 (%2–%3)").arg(number(s.median, decimals), number(s.min, decimals),
                                             number(s.max, decimals));
}

QString verdict(std::optional<bool> met)
{
    // An empty optional means the target could not be judged, which is kept apart from a miss. A
    // miss is set in bold so it stands out in the Markdown table.
    if (!met)
        return QStringLiteral("not measured");
    return *met ? QStringLiteral("met") : QStringLiteral("**missed**");
}

QString readFile(const QString &path)
{
    QFile file(path);
    // Empty when the file cannot be opened, so the machine table shows an empty cell rather than
    // failing.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Returns the text after the first colon of the first line that starts with key. For example,
// "MemTotal:  16318172 kB" gives "16318172 kB".
QString firstMatch(const QString &text, const QString &key)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key))
            return line.section(QLatin1Char(':'), 1).trimmed();
    }
    return {};
}

QString loadAverage()
{
    // The first three fields of /proc/loadavg: "0.12 0.30 0.25 1/345 6789" gives "0.12 0.30 0.25".
    return readFile(QStringLiteral("/proc/loadavg")).section(QLatin1Char(' '), 0, 2);
}

// Slope of log(y) over log(x) by least squares: 1 is linear growth, 0 none.
double slope(const std::vector<std::pair<double, double>> &points)
{
    // Points with x or y at or below 0 are skipped, because their logarithm is undefined.
    std::vector<std::pair<double, double>> logs;
    for (const auto &[x, y] : points) {
        if (x > 0 && y > 0)
            logs.emplace_back(std::log(x), std::log(y));
    }
    // A slope needs at least two points. With fewer, NAN is returned, and the callers turn that
    // into "not measured".
    if (logs.size() < 2)
        return NAN;
    double mx = 0, my = 0;
    for (const auto &[x, y] : logs) {
        mx += x;
        my += y;
    }
    mx /= double(logs.size());
    my /= double(logs.size());
    double sxy = 0, sxx = 0;
    // Least-squares slope sxy / sxx in log space. For example, (1000, 2 ms) and (10000, 20 ms)
    // give 1, and (1000, 2) and (10000, 2) give 0.
    for (const auto &[x, y] : logs) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
    }
    return sxy / sxx;
}

// Command-line settings. The defaults apply whenever a flag is absent.
struct Options
{
    QString bin, folder, out, display, notes, schema, only;
    int rounds = 20;
    int exams = 5;
    int reps = 5;
    QString sizes = QStringLiteral("1000,10000,100000");
    QString attempts = QStringLiteral("1000,10000");
    QString builderSizes = QStringLiteral("10000,100000");
    QString builderTemplated = QStringLiteral("2000,10000");
    int builderRuns = 3;
};

// One row of the Targets table. An empty met prints as "not measured".
struct Check
{
    QString what;
    std::optional<bool> met;
};

// Progress goes to standard error, one line each.
void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The bank builder on synthetic banks: each bank written once, then built `builderRuns`
// times. Returns the report's section; its targets go to `checks`.
QString builderSection(const Options &o, std::vector<Check> *checks, bool *allRan)
{
    // Load average sampled before the builds, for the section's header text.
    const QString loadAtStart = loadAverage();
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    // The work folder sits beside the shipped copy, on the same disk. It is emptied first so that
    // files from an earlier run cannot affect this one.
    QDir work(QFileInfo(o.folder).absolutePath() + QStringLiteral("/builder-bench"));
    work.removeRecursively();
    work.mkpath(QStringLiteral("."));
    // The samples of one bank, in seconds and MiB. reportLines holds the line count from the last
    // successful build only.
    struct Row
    {
        bool templated;
        int questions;
        std::vector<double> wall, cpu, rss;
        int reportLines = 0;
        bool failed = false;
    };
    std::vector<Row> rows;
    // Distinct banks come before templated ones, and the table keeps that order.
    for (const QString &n : o.builderSizes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows.push_back({false, n.toInt(), {}, {}, {}});
    for (const QString &n : o.builderTemplated.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows.push_back({true, n.toInt(), {}, {}, {}});
    for (Row &row : rows) {
        // For example, "distinct-10000", which names the YAML file and the built file.
        const QString name = QStringLiteral("%1-%2").arg(row.templated ? u"templated" : u"distinct").arg(row.questions);
        say(QStringLiteral("bank builder: %1, %2 runs").arg(name).arg(o.builderRuns));
        QFile bank(work.filePath(name + QStringLiteral(".yaml")));
        if (!bank.open(QIODevice::WriteOnly)
            || bank.write(row.templated ? vextor::templatedBank(row.questions) : vextor::distinctBank(row.questions)) < 0) {
            say(QStringLiteral("  cannot write %1").arg(bank.fileName()));
            row.failed = *allRan = false;
            continue;
        }
        bank.close();
        // Every build writes to the same output path, and that file is removed after each build,
        // so each run starts without a database.
        for (int i = 0; i < o.builderRuns; ++i) {
            const QString output = work.filePath(name + QStringLiteral(".mdb"));
            // No probe is used here: the builder is timed from launch to exit, for at most 900 s.
            const Run run = launch({o.bin + QStringLiteral("/vextor-mkdb"), QStringLiteral("--count"),
                                    QString::number(row.questions), output, o.schema, bank.fileName()},
                                   work.absolutePath(), {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, false, 900);
            // A distinct bank builds; a templated one is refused for its near-repeats.
            if (run.exitCode != (row.templated ? 1 : 0)) {
                // Only the last 2000 characters of the output are shown. A kill at the timeout
                // gives exit code -1, so it also stops this row's runs.
                say(QStringLiteral("  the build ended with %1:\n%2").arg(run.exitCode).arg(run.output.right(2000)));
                row.failed = true;
                *allRan = false;
                break;
            }
            // The builder table is in seconds, while launch measures milliseconds.
            row.wall.push_back(run.wallMs / 1e3);
            row.cpu.push_back(run.cpuMs / 1e3);
            row.rss.push_back(run.rssMiB);
            // The builder's output counted as lines of its report. The count is overwritten by
            // each run.
            row.reportLines = int(run.output.count(QLatin1Char('\n')));
            QFile::remove(output);
        }
        // The bank's YAML file is removed once its runs are done, and the folder itself at the
        // end.
        bank.remove();
    }
    work.removeRecursively();

    QString text;
    QTextStream md(&text);
    md << "## The bank builder\n\n"
       << "`vextor-mkdb --count N` building one synthetic bank of N questions (`bench-mkbank`, "
          "`bench/syntheticbank.h`) into a database file, from its launch to its exit; "
       << o.builderRuns << (o.builderRuns == 1 ? " run" : " runs") << " of each, median (min–max). Distinct: questions of pseudo-words with a word "
          "frequency like that of real text, no two of them near-repeats: the build succeeds. Templated: one "
          "question with different numbers, each a near-repeat of the others: the build is refused, and the "
          "report lists the first near-repeats and counts the rest. CPU: user and system time of the process; "
          "peak memory: its maximum resident set; report: the lines it writes. Growth: slope of log(peak memory) "
          "over log(N) (1 is linear; met when ≤ 1.1). Measured "
       << startedAt.toString(Qt::ISODate) << ", load average " << loadAtStart << " at the start and "
       << loadAverage() << " at the end.\n\n"
       << "| Bank | Build, s | CPU, s | Peak memory, MiB | Report, lines | Target | |\n|---|---|---|---|---|---|---|\n";
    // Median peak memory against N, one series per kind of bank, for the growth slope.
    std::vector<std::pair<double, double>> distinctMemory, templatedMemory;
    for (const Row &row : rows) {
        const Stats wall = stats(row.wall), cpu = stats(row.cpu), rss = stats(row.rss);
        // English grouping: 100000 becomes "100,000".
        const QString size = QLocale(QLocale::English).toString(row.questions);
        std::optional<bool> met;
        QString target = QStringLiteral("–");
        // Only distinct banks of 10,000 and 100,000 questions have a time target: median at most
        // 10 s or 120 s. A check is recorded even when nothing was measured, with an empty
        // verdict.
        if (!row.templated && (row.questions == 10000 || row.questions == 100000)) {
            const double limit = row.questions == 10000 ? 10 : 120;
            target = QStringLiteral("≤ %1 s").arg(limit);
            if (wall.n)
                met = wall.median <= limit;
            checks->push_back({QStringLiteral("Bank builder: %1 distinct questions").arg(size), met});
        }
        // Rows with no successful runs are left out of the slope.
        if (rss.n)
            (row.templated ? templatedMemory : distinctMemory).emplace_back(row.questions, rss.median);
        md << "| " << (row.templated ? "Templated, " : "Distinct, ") << size << " | "
           << (row.failed ? QStringLiteral("failed") : spread(wall, 1)) << " | " << number(cpu.median, 1) << " | "
           << number(rss.median, 0) << " | " << (wall.n ? QString::number(row.reportLines) : QStringLiteral("–"))
           << " | " << target << " | " << (met ? verdict(met) : QString()) << " |\n";
    }
    // One growth row per kind. With fewer than two measured sizes, the slope is NAN and the row
    // reads "not measured".
    for (const auto &[label, points] : {std::pair{QStringLiteral("distinct"), distinctMemory},
                                         std::pair{QStringLiteral("templated"), templatedMemory}}) {
        const double growth = slope(points);
        const std::optional<bool> met = std::isnan(growth) ? std::nullopt : std::optional<bool>(growth <= 1.1);
        md << "| Growth of peak memory, " << label << " | | | " << number(growth, 2) << " | | ≤ 1.1 | "
           << verdict(met) << " |\n";
        checks->push_back({QStringLiteral("Bank builder: peak memory grows no faster than linearly, %1").arg(label), met});
    }
    md << "\n";
    md.flush();
    return text;
}

// `report` with its bank builder section and target rows replaced by `section` and `checks`.
QString spliceBuilder(QString report, const QString &section, const std::vector<Check> &checks)
{
    // The same heading that builderSection writes, so a section written earlier is found again.
    static const QString heading = QStringLiteral("## The bank builder\n");
    // Found before any removal. It is used only when no section was removed, so its position still
    // holds.
    const qsizetype targets = report.indexOf(QStringLiteral("## Targets\n"));
    qsizetype at = report.indexOf(heading);
    // An existing section is cut up to and including the newline before the next "## " heading, so
    // that heading then starts where the new section goes. A section at the end of the report is
    // cut to the end.
    if (at >= 0) {
        const qsizetype end = report.indexOf(QStringLiteral("\n## "), at + heading.size());
        report.remove(at, (end < 0 ? report.size() : end + 1) - at);
    } else {
        // With no section yet, the new one goes just before the Targets heading, or at the end of
        // the report.
        at = targets >= 0 ? targets : report.size();
    }
    report.insert(at, section);
    QStringList lines = report.split(QLatin1Char('\n'));
    // Old builder target rows are dropped wherever they are, so a second splice does not duplicate
    // them.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) { return line.startsWith(QLatin1String("| Bank builder: ")); }),
                lines.end());
    // The header of the Targets table as main writes it. table + 2 skips the header and its
    // separator, and then the table's rows are passed over to reach its end.
    const qsizetype table = lines.indexOf(QStringLiteral("| Target | |"));
    if (table >= 0) {
        qsizetype end = table + 2;
        while (end < lines.size() && lines.at(end).startsWith(QLatin1Char('|')))
            ++end;
        // The new checks are added after the last row of that table. Without the table they are
        // left out.
        for (const Check &c : checks)
            lines.insert(end++, QStringLiteral("| %1 | %2 |").arg(c.what, verdict(c.met)));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

} // namespace vextor

using namespace vextor;

int main(int argc, char *argv[])
{
    Options o;
    // Flags are read in pairs. An unknown flag is skipped along with its value, and a trailing
    // flag without a value is ignored. A number that fails to parse becomes 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString flag = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (flag == QLatin1String("--bin"))
            o.bin = QDir(value).absolutePath();
        else if (flag == QLatin1String("--folder"))
            o.folder = QDir(value).absolutePath();
        else if (flag == QLatin1String("--out"))
            o.out = value;
        else if (flag == QLatin1String("--notes"))
            o.notes = value;
        else if (flag == QLatin1String("--display"))
            o.display = value;
        else if (flag == QLatin1String("--rounds"))
            o.rounds = value.toInt();
        else if (flag == QLatin1String("--exams"))
            o.exams = value.toInt();
        else if (flag == QLatin1String("--reps"))
            o.reps = value.toInt();
        else if (flag == QLatin1String("--sizes"))
            o.sizes = value;
        else if (flag == QLatin1String("--attempts"))
            o.attempts = value;
        else if (flag == QLatin1String("--schema"))
            o.schema = QFileInfo(value).absoluteFilePath();
        else if (flag == QLatin1String("--builder-sizes"))
            o.builderSizes = value;
        else if (flag == QLatin1String("--builder-templated"))
            o.builderTemplated = value;
        else if (flag == QLatin1String("--builder-runs"))
            o.builderRuns = value.toInt();
        else if (flag == QLatin1String("--only"))
            o.only = value;
    }
    // Without these three, nothing can be launched or written.
    if (o.bin.isEmpty() || o.folder.isEmpty() || o.out.isEmpty()) {
        say(QStringLiteral("usage: bench-run --bin DIR --folder DIR --out FILE [--display :N] [--rounds N]"
                           " [--exams N] [--reps N] [--sizes LIST] [--attempts LIST] [--schema FILE]"
                           " [--builder-sizes LIST] [--builder-templated LIST] [--builder-runs N] [--only builder]"));
        return 2;
    }
    if (o.only == QLatin1String("builder")) {
        // The bank builder alone, into the report as it stands.
        bool ran = !o.schema.isEmpty();
        std::vector<Check> checks;
        const QString section = ran ? builderSection(o, &checks, &ran) : QString();
        QFile out(o.out);
        // Splicing needs the earlier report, so --out must already exist and be readable.
        if (section.isEmpty() || !out.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("bench-run --only builder needs --schema and an existing --out"));
            return 2;
        }
        const QString report = spliceBuilder(QString::fromUtf8(out.readAll()), section, checks);
        out.close();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(report.toUtf8()) < 0) {
            say(QStringLiteral("cannot write %1").arg(o.out));
            return 1;
        }
        say(QStringLiteral("wrote %1").arg(o.out));
        // The spliced report is written even when a build failed, and exit status 1 then reports
        // the failure.
        return ran ? 0 : 1;
    }
    const QString loadAtStart = loadAverage();
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    const QString baseline = o.bin + QStringLiteral("/bench-baseline");
    const QString vextor = o.bin + QStringLiteral("/Vextor");
    bool allRan = true;

    // Start-up, per platform: samples of each program, taken in turns.
    struct Platform
    {
        QString name;
        QStringList env;
        std::vector<double> idle[2], rss[2];
        int failures = 0;
    };
    std::vector<Platform> platforms;
    // Offscreen is always measured. X is measured only when a display is given.
    platforms.push_back({QStringLiteral("offscreen"), {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, {}, {}, 0});
    if (!o.display.isEmpty())
        platforms.push_back({QStringLiteral("Xvfb + openbox"),
                             {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + o.display},
                             {},
                             {},
                             0});
    const QStringList programs = {baseline, vextor};
    for (Platform &platform : platforms) {
        say(QStringLiteral("start-up, %1: %2 rounds").arg(platform.name).arg(o.rounds));
        // Two rounds first to fill the file cache; they are not counted.
        for (int round = -2; round < o.rounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                // Even rounds run the baseline first and odd rounds run Vextor first. Two's
                // complement makes -2 & 1 equal 0 and -1 & 1 equal 1, so the warm-up rounds
                // alternate too.
                const int which = (round & 1) ? 1 - k : k;
                const Run run = launch({programs[which]}, o.folder, platform.env, true, 60);
                // Failures are counted in the warm-up rounds as well.
                if (!run.ok) {
                    ++platform.failures;
                    allRan = false;
                    say(QStringLiteral("  %1 did not report its idle moment:\n%2").arg(programs[which], run.output));
                    continue;
                }
                // Warm-up samples are discarded once they have run.
                if (round < 0)
                    continue;
                platform.idle[which].push_back(run.idleMs);
                platform.rss[which].push_back(run.rssMiB);
            }
        }
    }

    // The whole exam, each run beside a run of the baseline.
    say(QStringLiteral("whole exam: %1 runs").arg(o.exams));
    std::vector<double> examRss, examWall, examBaselineRss;
    int examFailures = 0;
    for (int i = 0; i < o.exams; ++i) {
        // Runs without a probe and is timed from launch to exit, for at most 300 s.
        const Run exam = launch({o.bin + QStringLiteral("/bench-wholeexam"), o.folder}, o.folder,
                                {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, false, 300);
        if (exam.ok) {
            examRss.push_back(exam.rssMiB);
            examWall.push_back(exam.wallMs);
        } else {
            ++examFailures;
            allRan = false;
            say(QStringLiteral("  the whole exam failed: %1").arg(exam.output));
        }
        // The baseline is probed, so it quits at its first idle moment and its peak is the
        // start-up peak. A failed baseline run is skipped without being counted.
        const Run base = launch({baseline}, o.folder, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, true, 60);
        if (base.ok)
            examBaselineRss.push_back(base.rssMiB);
    }

    // In-process figures, by Google Benchmark.
    say(QStringLiteral("in-process figures"));
    // The process id keeps the JSON file apart from that of any concurrent bench-run.
    const QString json = QDir::temp().filePath(QStringLiteral("vextor-bench-%1.json").arg(getpid()));
    const Run inprocess =
        launch({o.bin + QStringLiteral("/bench-inprocess"), QStringLiteral("--shipped=") + o.folder,
                QStringLiteral("--sizes=") + o.sizes, QStringLiteral("--attempts=") + o.attempts,
                QStringLiteral("--reps=%1").arg(o.reps),
                QStringLiteral("--benchmark_out=") + json, QStringLiteral("--benchmark_out_format=json")},
               o.folder,
               // The synthetic banks go beside the shipped copy, on the same disk.
               {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("TMPDIR=") + QFileInfo(o.folder).absolutePath()},
               false, 1800);
    // Echoed to standard error so the benchmark's own progress and failures can be seen.
    std::fprintf(stderr, "%s", qPrintable(inprocess.output));
    if (!inprocess.ok)
        allRan = false;
    // name ("ExamStart/1000") -> aggregate ("median", "min", "max") -> milliseconds
    QMap<QString, QMap<QString, double>> figures;
    {
        QFile file(json);
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonArray benchmarks = QJsonDocument::fromJson(file.readAll()).object()[QLatin1String("benchmarks")].toArray();
            for (const QJsonValue &value : benchmarks) {
                const QJsonObject b = value.toObject();
                // Per-repetition rows are skipped. Only the aggregates (median, min, max and the
                // library's others) are kept.
                if (b[QLatin1String("run_type")].toString() != QLatin1String("aggregate"))
                    continue;
                const QString unit = b[QLatin1String("time_unit")].toString();
                // Converts every aggregate to milliseconds. An unknown or missing unit is taken as
                // milliseconds, the unit the cases register.
                const double scale = unit == QLatin1String("ns")   ? 1e-6
                                     : unit == QLatin1String("us") ? 1e-3
                                     : unit == QLatin1String("s")  ? 1e3
                                                                   : 1.0;
                // "ExamStart/1000/min_time:0.050/repeats:5/manual_time": the case and the bank.
                const QString name = b[QLatin1String("run_name")].toString().section(QLatin1Char('/'), 0, 1);
                const QString aggregate = b[QLatin1String("aggregate_name")].toString();
                figures[name][aggregate] = b[QLatin1String("real_time")].toDouble() * scale;
                // The cpu_ms counter is taken from the median row, so each cell's CPU figure is
                // the median of the repetitions' per-iteration means.
                if (aggregate == QLatin1String("median"))
                    figures[name][QStringLiteral("cpu")] = b[QLatin1String("cpu_ms")].toDouble();
            }
            // Removed after reading. If the file never appeared, figures stays empty and every
            // cell reads "not measured".
            file.remove();
        }
    }
    // The bank builder, when the schema is given.
    QString builder;
    std::vector<Check> builderChecks;
    if (!o.schema.isEmpty())
        builder = builderSection(o, &builderChecks, &allRan);
    // Sampled after the builder, the last measurement, so the load at the end covers every run.
    const QString loadAtEnd = loadAverage();

    // The report.
    QString text;
    QTextStream md(&text);
    const QString cpuinfo = readFile(QStringLiteral("/proc/cpuinfo"));
    const QString meminfo = readFile(QStringLiteral("/proc/meminfo"));
    utsname uts{};
    uname(&uts);
    md << "# Performance\n\n"
       << "Written by `./bench.sh`, which installs what it needs, builds a Release tree in `build-release/`, "
          "runs every benchmark and replaces this file. Run it on a quiet machine: other work on the machine "
          "shows in every figure, and most in the spreads.\n\n";
    md << "## Machine\n\n"
       << "| | |\n|---|---|\n"
       << "| Date (UTC) | " << startedAt.toString(Qt::ISODate) << " |\n"
       << "| CPU | " << firstMatch(cpuinfo, QStringLiteral("model name")) << " |\n"
       << "| Cores online | " << sysconf(_SC_NPROCESSORS_ONLN) << " |\n"
       << "| RAM | " << number(firstMatch(meminfo, QStringLiteral("MemTotal")).section(QLatin1Char(' '), 0, 0).toDouble() / 1048576.0, 1)
       << " GiB |\n"
       << "| Kernel | " << uts.sysname << ' ' << uts.release << " |\n"
       << "| System | Debian " << readFile(QStringLiteral("/etc/debian_version")).trimmed() << " |\n"
       << "| Qt | " << qVersion() << " |\n"
       << "| Load average (1, 5, 15 min) at start | " << loadAtStart << " |\n"
       << "| Load average at end | " << loadAtEnd << " |\n\n";

    md << "## Start-up and memory, side by side with a bare Qt program\n\n"
       << "Start-up: from the launch of the process until its main window has been exposed and painted and "
          "the event loop has come round once more (both programs take the same measurement, "
          "`VEXTOR_EXIT_WHEN_IDLE`). The baseline is a bare Qt Widgets program: a maximized main window "
          "with a menu bar. "
       << o.rounds << " runs of each, in turns, after two rounds not counted. Peak memory: maximum resident "
          "set of the process. Figures: median (min–max).\n\n"
       << "| Figure | Vextor | Baseline | Ratio of medians | Target | |\n|---|---|---|---|---|---|\n";
    std::vector<Check> checks;
    for (Platform &p : platforms) {
        // Index 1 is Vextor and index 0 is the baseline.
        const Stats vi = stats(p.idle[1]), bi = stats(p.idle[0]);
        const Stats vr = stats(p.rss[1]), br = stats(p.rss[0]);
        // A side with no samples has a NAN median, so the ratio prints as a dash and the verdict
        // stays unjudged. For example, 390 ms against 300 ms gives 1.30, which meets ≤ 1.3.
        const double ti = vi.median / bi.median, tr = vr.median / br.median;
        const std::optional<bool> mi = vi.n && bi.n ? std::optional<bool>(ti <= 1.3) : std::nullopt;
        const std::optional<bool> mr = vr.n && br.n ? std::optional<bool>(tr <= 1.5) : std::nullopt;
        md << "| Start-up, " << p.name << ", ms | " << spread(vi, 1) << " | " << spread(bi, 1) << " | "
           << number(ti, 2) << "× | ≤ 1.3× | " << verdict(mi) << " |\n";
        md << "| Peak memory at start-up, " << p.name << ", MiB | " << spread(vr, 1) << " | " << spread(br, 1)
           << " | " << number(tr, 2) << "× | ≤ 1.5× | " << verdict(mr) << " |\n";
        checks.push_back({QStringLiteral("Start-up, %1").arg(p.name), mi});
        checks.push_back({QStringLiteral("Peak memory at start-up, %1").arg(p.name), mr});
        if (p.failures)
            md << "| " << p.failures << " start-up runs under " << p.name << " did not report | | | | | |\n";
    }
    {
        // A whole exam's peak is set against the baseline's peak at its idle moment.
        const Stats er = stats(examRss), br = stats(examBaselineRss);
        const double r = er.median / br.median;
        const std::optional<bool> m = er.n && br.n ? std::optional<bool>(r <= 1.5) : std::nullopt;
        md << "| Peak memory over a whole exam (offscreen), MiB | " << spread(er, 1) << " | " << spread(br, 1)
           << " | " << number(r, 2) << "× | ≤ 1.5× | " << verdict(m) << " |\n";
        checks.push_back({QStringLiteral("Peak memory over a whole exam"), m});
        if (examFailures)
            md << "| " << examFailures << " whole-exam runs failed | | | | | |\n";
    }
    md << "\nWhole exam: " << o.exams << " runs of `bench-wholeexam`, which takes exam 1 on the shipped database "
       << "through the real windows offscreen (every question answered, every exhibit opened, the score sheet, "
          "every wrong answer with its exhibit, Exit), painting after every step; it took "
       << spread(stats(examWall), 0) << " ms from launch to exit. It links the test seams (fake dialogs), "
          "which the program itself does not load.\n\n";

    const QStringList sizes = o.sizes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    md << "## Waiting times in the program\n\n"
       << "Measured in one process through the real windows, offscreen, with Google Benchmark: "
       << o.reps << " repetitions of each, each the mean over its iterations; median (min–max) of the "
          "repetitions, in milliseconds. The shipped database has 69 questions in exam 1; a synthetic bank of "
          "N questions is built from `data/schema.sql`, and the exam asks for all N (the edition's exam length "
          "set to N). Growth: slope of log(time) over log(N) across the synthetic banks by least squares "
          "(1 is linear; met when ≤ 1.1), of the wall time and of the CPU time. Each cell ends with the median CPU time of the step: what it "
          "spends beyond that is waiting, mostly for the disk to confirm a write.\n\n"
       << "- Exam start: the notice's OK until the exam window shows its first question (the draw, the "
          "exam-load statement, the view filled in).\n"
       << "- Move: a tick on the current question written to the database, then Next (or Previous).\n"
       << "- Draw: `tblRandom` emptied and refilled with every question, in one transaction.\n"
       << "- Score sheet: the score sheet created after an exam with one question in three wrong: the score "
          "statement, the count, the labels.\n\n";
    md << "| Cost | shipped (69)";
    for (const QString &size : sizes)
        md << " | " << QLocale(QLocale::English).toString(size.toInt());
    md << " | Growth | Target | |\n|";
    // The columns are cost, shipped, one per size, growth, target and verdict: the sizes plus
    // five.
    for (int i = 0; i < sizes.size() + 5; ++i)
        md << "---|";
    md << "\n";
    // The targets of the in-process costs. The names match the cases that bench-inprocess
    // registers.
    const struct
    {
        const char *name;
        const char *label;
        double limitMs;        // 0: no target of its own
        bool everyBank;        // the limit holds on every bank; otherwise only where told
        const char *limitBank; // the bank the limit is set for, when not every bank
        const char *target;
    } costs[] = {
        {"ExamStart", "Exam start", 30, false, "shipped", "< 30 ms on the shipped database"},
        {"MoveNext", "Move: tick + Next", 2, true, "", "< 2 ms"},
        {"MovePrevious", "Move: tick + Previous", 2, true, "", "< 2 ms"},
        {"Draw", "Draw of every question", 1000, false, "100000", "< 1 s for 100,000"},
        {"Scoring", "Score sheet", 0, false, "", "–"},
    };
    for (const auto &c : costs) {
        md << "| " << c.label;
        std::vector<std::pair<double, double>> points, cpuPoints;
        bool met = true, measured = false;
        // Keys such as "ExamStart/1000" match the names written after the case and bank are cut
        // from run_name.
        for (const QString &bank : QStringList{QStringLiteral("shipped")} + sizes) {
            const QString key = QStringLiteral("%1/%2").arg(QLatin1String(c.name), bank);
            const auto f = figures.value(key);
            if (!f.contains(QStringLiteral("median"))) {
                md << " | not measured";
                continue;
            }
            const double median = f.value(QStringLiteral("median"));
            md << " | " << figureCell(f);
            // The shipped bank has no N in the size list, so it stays out of the growth slope.
            if (bank != QLatin1String("shipped")) {
                points.emplace_back(bank.toDouble(), median);
                cpuPoints.emplace_back(bank.toDouble(), f.value(QStringLiteral("cpu")));
            }
            // Each bank that carries the limit has to be under it. Draw carries it only on
            // "100000", so without that size in --sizes its verdict reads "not measured".
            if (c.limitMs > 0 && (c.everyBank || bank == QLatin1String(c.limitBank))) {
                measured = true;
                met = met && median < c.limitMs;
            }
        }
        const double growth = slope(points);
        md << " | " << number(growth, 2) << "; CPU " << number(slope(cpuPoints), 2) << " | " << c.target << " | "
           << (c.limitMs > 0 ? verdict(measured ? std::optional<bool>(met) : std::nullopt) : QString()) << " |\n";
        // Score sheet has no time limit, so it records only its growth check.
        if (c.limitMs > 0)
            checks.push_back({QString::fromLatin1(c.label), measured ? std::optional<bool>(met) : std::nullopt});
        checks.push_back({QStringLiteral("%1 grows no faster than linearly").arg(QLatin1String(c.label)),
                          std::isnan(growth) ? std::nullopt : std::optional<bool>(growth <= 1.1)});
    }

    // The history window, by the number of finished exams in the file.
    {
        const QStringList attempts = o.attempts.split(QLatin1Char(','), Qt::SkipEmptyParts);
        md << "\n## The history window\n\n"
           << "Opening the history window from the Progress menu until it has been drawn: the history read, the "
              "list of attempts, the chart and the results by objective of the newest attempt. On a copy of the "
              "shipped database whose history holds N finished exams of 69 questions each, spread over the three "
              "exams; measured as above. Growth: slope of log(time) over log(N).\n\n"
           << "| Cost";
        for (const QString &count : attempts)
            md << " | " << QLocale(QLocale::English).toString(count.toInt()) << " attempts";
        md << " | Growth | Target | |\n|";
        // The columns are cost, one per count, growth, target and verdict: the counts plus four.
        for (int i = 0; i < attempts.size() + 4; ++i)
            md << "---|";
        md << "\n| History window opens";
        std::vector<std::pair<double, double>> points, cpuPoints;
        std::optional<bool> met;
        for (const QString &count : attempts) {
            const auto f = figures.value(QStringLiteral("HistoryOpen/%1").arg(count));
            if (!f.contains(QStringLiteral("median"))) {
                md << " | not measured";
                continue;
            }
            const double median = f.value(QStringLiteral("median"));
            md << " | " << figureCell(f);
            points.emplace_back(count.toDouble(), median);
            cpuPoints.emplace_back(count.toDouble(), f.value(QStringLiteral("cpu")));
            // The time target applies only at exactly 1000 attempts. If that count is not
            // measured, the verdict stays "not measured".
            if (count.toInt() == 1000)
                met = median < 50;
        }
        const double growth = slope(points);
        md << " | " << number(growth, 2) << "; CPU " << number(slope(cpuPoints), 2)
           << " | < 50 ms with 1,000 attempts | " << verdict(met) << " |\n";
        checks.push_back({QStringLiteral("History window opens with 1,000 attempts"), met});
        checks.push_back({QStringLiteral("History window grows no faster than linearly"),
                          std::isnan(growth) ? std::nullopt : std::optional<bool>(growth <= 1.1)});
    }

    if (!builder.isEmpty())
        md << "\n" << builder.trimmed() << "\n";
    // Builder checks come after the others, just as spliceBuilder later places its own at the
    // table's end.
    checks.insert(checks.end(), builderChecks.begin(), builderChecks.end());
    // spliceBuilder finds this header line to replace builder rows later.
    md << "\n## Targets\n\n| Target | |\n|---|---|\n";
    for (const Check &c : checks)
        md << "| " << c.what << " | " << verdict(c.met) << " |\n";
    if (!allRan)
        md << "\nSome runs failed; their figures are missing above.\n";
    // What the figures led to, written by hand beside the benchmarks.
    if (!o.notes.isEmpty())
        md << "\n" << readFile(o.notes);
    md.flush();

    QFile out(o.out);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(QStringLiteral("cannot write %1").arg(o.out));
        return 1;
    }
    out.write(text.toUtf8());
    say(QStringLiteral("wrote %1").arg(o.out));
    // The report is written even when runs failed, and exit status 1 then reports the failure.
    return allRan ? 0 : 1;
}
