// vextor-stats [--format text|csv|html] [--out FILE] [--lrs URL [--lrs-key KEY]] SOURCE...
//
// Item analysis of the attempts in every SOURCE: a candidate's database file (opened
// read-only) or a file of xAPI statements as vextor-results writes it (or a page a learning
// record store answers); and with --lrs, the statements a learning record store holds, read
// page by page (URL: its endpoint, as the seats' settings give it). The key comes from
// --lrs-key or VEXTOR_LRS_KEY, the secret from VEXTOR_LRS_SECRET only, never from the
// command line, which other users can see. Attempts are pooled and counted once each, by
// their UUID. The figures and their definitions: docs/item-analysis.md.
//
// text: a report to read in a terminal; csv: one table, a row per exam, objective and
// question (the column level says which); html: one self-contained page with sortable
// tables, the questions that need checking first, and a chart of facility against
// discrimination. A figure that cannot be computed is "n/a".
#include "itemstats.h"
#include "results.h"
#include "csv.h"
#include "toolmessages.h"
#include "xapi.h"

#include "lrsclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTextStream>
#include <QUrlQuery>

#include <algorithm>

namespace vextor {

namespace {

const QString Program = QStringLiteral("vextor-stats");
const QString NotAvailable = QStringLiteral("n/a");

int fail(const QString &message)
{
    return tool::fail(Program, message);
}

// An empty Figure prints as "n/a"; otherwise the value is fixed-point with `decimals` places, so
// 66.666 with the default two gives "66.67".
QString figure(const Figure &value, int decimals = 2)
{
    return value ? QString::number(*value, 'f', decimals) : NotAvailable;
}

// Adds a space and a percent sign only to a present value, so 66.666 gives "66.67 %" while an
// empty Figure stays plain "n/a".
QString percent(const Figure &value)
{
    return value ? figure(value) + QStringLiteral(" %") : NotAvailable;
}

QString testTitle(const TestStats &test)
{
    return QStringLiteral("Exam #%1, %2 edition").arg(test.exam).arg(test.edition);
}

QString questionName(const QuestionStats &q)
{
    // Joins the exam the question came from and its number, as in "12/7"; the HTML table's sort
    // key encodes the same pair.
    return QStringLiteral("%1/%2").arg(q.sourceExam).arg(q.question);
}

// "1*: 6  2: 1  3: 5  4: 0  none: 0": how often each answer was ticked, the key starred.
QString answerCounts(const QuestionStats &q)
{
    // Bit n-1 of q.correct marks answer n as a key. For example, correct = 5 (binary 101) stars
    // answers 1 and 3. The number of answers comes from q.chosen, one count per answer.
    QStringList parts;
    for (int n = 1; n <= q.chosen.size(); ++n)
        parts.append(QStringLiteral("%1%2: %3").arg(n).arg(q.correct & (1 << (n - 1)) ? QStringLiteral("*") : QString()).arg(q.chosen.at(n - 1)));
    parts.append(QStringLiteral("none: %1").arg(q.blank));
    return parts.join(QStringLiteral("  "));
}

// The flagged questions first, the surest first; then the rest in question order.
QList<QuestionStats> flaggedFirst(QList<QuestionStats> questions)
{
    // stable_sort keeps the incoming order among equals, so unflagged questions stay in the order
    // analyseAttempts gave them. Flagged questions are ordered by rising discrimination, and the
    // comparison dereferences the discrimination of both.
    std::stable_sort(questions.begin(), questions.end(), [](const QuestionStats &a, const QuestionStats &b) {
        if (a.flagged() != b.flagged())
            return a.flagged();
        return a.flagged() && *a.discrimination < *b.discrimination;
    });
    return questions;
}

// Collects what every source adds. `sources` counts each file opened and each record store asked.
// `skippedStatements` adds up the statements that the xAPI reader could not turn into attempts.
// Attempts are appended as they are read; duplicates are counted in the analysis, not here.
struct Pool
{
    QList<AttemptResult> attempts;
    int sources = 0;
    int skippedStatements = 0;
};

bool readSource(const QString &path, Pool *pool, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The count rises as soon as the file opens, before its content is known to be usable; a later
    // failure ends the whole run anyway.
    ++pool->sources;
    // peek does not move the read position, so the later readAll still gets the whole file. Only a
    // file starting with the 16-byte SQLite header is read as a database. Anything else is parsed
    // as xAPI JSON.
    if (file.peek(16) == QByteArray("SQLite format 3\0", 16)) {
        // The database is read by its path, not through this QFile, so the handle is closed first.
        file.close();
        const QFileInfo info(path);
        QList<AttemptResult> attempts;
        const store::DatabaseError failure =
            store::readAttemptResults({info.absolutePath(), info.fileName(), true}, &attempts);
        if (failure.isError()) {
            *error = failure.message();
            return false;
        }
        pool->attempts += attempts;
        return true;
    }
    QJsonArray statements;
    QString more;
    if (!xapi::readStatements(file.readAll(), &statements, &more, error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    // Statements that are not attempts of this program are counted as skipped rather than treated
    // as errors. The file is still a successful source.
    const xapi::ReadBack back = xapi::attemptsFromStatements(statements);
    pool->attempts += back.attempts;
    pool->skippedStatements += back.skipped;
    return true;
}

// Every statement the record store at `endpoint` holds, page by page as it hands them out.
// A next page on another host is not asked for: the credentials stay with the endpoint.
bool readRecordStore(const QString &endpoint, const QString &key, const QString &secret, Pool *pool, QString *error)
{
    // An endpoint that lrs::endpointProblem rejects stops everything before any request carries
    // the key and secret.
    if (const QString problem = lrs::endpointProblem(endpoint); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // An endpoint already ending in /statements is used as given. Any other endpoint goes through
    // lrs::statementsUrl.
    QUrl url = endpoint.trimmed().endsWith(QLatin1String("/statements")) ? QUrl(endpoint.trimmed())
                                                                          : lrs::statementsUrl(endpoint);
    // The query-free statements URL is the base that "more" links are resolved against. It is also
    // the origin every redirect and next page is checked against.
    const QUrl origin = url;
    QUrlQuery query;
    // Each request asks for at most 500 statements; the store's "more" link leads to the rest.
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("500"));
    url.setQuery(query);
    ++pool->sources;
    QNetworkAccessManager network;
    QJsonArray all;
    // The loop ends when a page comes back with an empty "more", because that leaves url empty.
    for (int page = 0; !url.isEmpty(); ++page) {
        QNetworkReply *reply = network.get(lrs::request(url, key, secret, 60000));
        // A redirect is followed only when it stays on the endpoint's origin. Otherwise the reply
        // is aborted, so it ends without status 200 and the function reports an error.
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl &to) {
            if (lrs::sameOrigin(to, origin))
                Q_EMIT reply->redirectAllowed();
            else
                reply->abort();
        });
        // A local event loop makes each request synchronous: exec returns only once the reply has
        // finished.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Deletion is deferred, so the reply's attribute, body and error can still be read below.
        // deleteLater keeps the reply from outliving the loop in the QNetworkAccessManager's
        // children.
        reply->deleteLater();
        // A reply that got no HTTP response at all yields 0 here, which lrs::describe then
        // explains from the network error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // The query is removed from the URL in the message, so page tokens do not end up in the
        // error text.
        if (status != 200) {
            *error = QStringLiteral("%1: %2").arg(url.toString(QUrl::RemoveQuery),
                                                  lrs::describe(status, reply->error(), reply->errorString(), body));
            return false;
        }
        QJsonArray statements;
        QString more;
        if (!xapi::readStatements(body, &statements, &more, error)) {
            *error = QStringLiteral("%1: %2").arg(url.toString(QUrl::RemoveQuery), *error);
            return false;
        }
        // Every page's statements are gathered first and turned into attempts once, after the last
        // page.
        for (const QJsonValue &statement : std::as_const(statements))
            all.append(statement);
        url = more.isEmpty() ? QUrl() : origin.resolved(QUrl(more));
        if (!url.isEmpty() && !lrs::sameOrigin(url, origin)) {
            *error = QStringLiteral("%1: the next page is on another host (%2); not asked for with the credentials.")
                         .arg(origin.toString(), url.host());
            return false;
        }
    }
    const xapi::ReadBack back = xapi::attemptsFromStatements(all);
    pool->attempts += back.attempts;
    pool->skippedStatements += back.skipped;
    return true;
}

QString sourcesLine(const ItemAnalysis &analysis, const Pool &pool)
{
    // For example, 12 attempts from 3 sources with 2 repeats gives "12 attempts from 3 sources; 2
    // met more than once, counted once.". The clauses appear only when their counts are above
    // zero.
    QString line = QStringLiteral("%1 attempts from %2 sources").arg(analysis.attempts).arg(pool.sources);
    if (analysis.duplicates > 0)
        line += QStringLiteral("; %1 met more than once, counted once").arg(analysis.duplicates);
    if (pool.skippedStatements > 0)
        line += QStringLiteral("; %1 statements not of this program passed over").arg(pool.skippedStatements);
    return line + QLatin1Char('.');
}

QString textReport(const ItemAnalysis &analysis, const Pool &pool)
{
    QString out;
    QTextStream s(&out);
    s << "Item analysis\n" << sourcesLine(analysis, pool) << "\n";
    for (const TestStats &t : analysis.tests) {
        // Each exam is printed as one block: summary figures, then the question table, then the
        // objectives.
        s << "\n" << testTitle(t) << ": " << t.attempts << " attempts, " << t.questions.size() << " questions\n";
        s << "  Mean " << percent(t.mean) << "   Median " << percent(t.median) << "   SD " << percent(t.sd)
          << "   Skewness " << figure(t.skewness) << "   Kurtosis " << figure(t.kurtosis) << "\n";
        s << "  Internal consistency " << percent(t.cic) << "   Error ratio " << percent(t.errorRatio)
          << "   Standard error " << percent(t.standardError)
          << (t.itemsArePlaces ? "   (items: places, the attempts drew their own questions)" : "") << "\n";
        // The column widths here must match the padding of each row below, or the columns drift
        // apart.
        s << "  " << QStringLiteral("Question").leftJustified(10) << QStringLiteral("Obj.").leftJustified(6)
          << QStringLiteral("Att.").rightJustified(5) << QStringLiteral("F %").rightJustified(8)
          << QStringLiteral("SD %").rightJustified(8) << QStringLiteral("DI %").rightJustified(8)
          << QStringLiteral("DE %").rightJustified(8) << "  " << QStringLiteral("Needs checking").leftJustified(15)
          << "Answers ticked (key *)\n";
        // Flagged questions come first, so the ones to check head each table.
        for (const QuestionStats &q : flaggedFirst(t.questions)) {
            s << "  " << questionName(q).leftJustified(10) << q.objective.leftJustified(6)
              << QString::number(q.attempts).rightJustified(5) << figure(q.facility).rightJustified(8)
              << figure(q.sd).rightJustified(8) << figure(q.discrimination).rightJustified(8)
              << figure(q.efficiency).rightJustified(8) << "  " << needsCheckingText(q.check).leftJustified(15)
              << answerCounts(q) << "\n";
        }
        s << "  By objective:\n";
        for (const ObjectiveStats &o : t.objectives) {
            // Questions without an objective are grouped under an empty name, shown as "none".
            s << "    " << (o.objective.isEmpty() ? QStringLiteral("none") : o.objective).leftJustified(8) << o.questions
              << " questions, " << o.responses << " answers, " << percent(o.facility) << " right, " << o.flagged
              << " need checking\n";
        }
    }
    return out;
}

QByteArray csvReport(const ItemAnalysis &analysis)
{
    // Each row below fills cells by their index in this header, so adding or moving a column means
    // renumbering every row[...] and r[...] assignment.
    const QStringList header = {
        QStringLiteral("level"),          QStringLiteral("edition"),       QStringLiteral("exam"),
        QStringLiteral("source_exam"),    QStringLiteral("question"),      QStringLiteral("objective"),
        QStringLiteral("attempts"),       QStringLiteral("questions"),     QStringLiteral("answers_given"),
        QStringLiteral("facility"),       QStringLiteral("sd"),            QStringLiteral("discrimination"),
        QStringLiteral("efficiency"),     QStringLiteral("needs_checking"), QStringLiteral("key"),
        QStringLiteral("answer_counts"),  QStringLiteral("none_ticked"),   QStringLiteral("mean"),
        QStringLiteral("median"),         QStringLiteral("skewness"),      QStringLiteral("kurtosis"),
        QStringLiteral("cic"),            QStringLiteral("error_ratio"),   QStringLiteral("standard_error"),
        QStringLiteral("flagged"),        QStringLiteral("text")};
    // A missing figure becomes the text "n/a", while a present one stays numeric. Cells a level
    // does not use remain null QVariants.
    auto value = [](const Figure &f) { return f ? QVariant(*f) : QVariant(NotAvailable); };
    QList<QVariantList> rows;
    for (const TestStats &t : analysis.tests) {
        // One exam row precedes its objective rows and its question rows. The level column tells
        // the three kinds apart.
        QVariantList row(header.size());
        row[0] = QStringLiteral("exam");
        row[1] = t.edition;
        row[2] = t.exam;
        row[6] = t.attempts;
        row[7] = int(t.questions.size());
        row[10] = value(t.sd);
        // These seven figures land in columns 17 to 23, mean through standard_error, in header
        // order.
        for (int i = 0; i < 7; ++i)
            row[17 + i] = value(QList<Figure>{t.mean, t.median, t.skewness, t.kurtosis, t.cic, t.errorRatio,
                                              t.standardError}.at(i));
        row[24] = t.flaggedCount();
        rows.append(row);
        for (const ObjectiveStats &o : t.objectives) {
            QVariantList r(header.size());
            r[0] = QStringLiteral("objective");
            r[1] = t.edition;
            r[2] = t.exam;
            r[5] = o.objective;
            r[7] = o.questions;
            r[8] = o.responses;
            r[9] = value(o.facility);
            r[24] = o.flagged;
            rows.append(r);
        }
        // Question rows keep analysis order, not the flagged-first order of the text and HTML
        // reports.
        for (const QuestionStats &q : t.questions) {
            QVariantList r(header.size());
            r[0] = QStringLiteral("question");
            r[1] = t.edition;
            r[2] = t.exam;
            r[3] = q.sourceExam;
            r[4] = q.question;
            r[5] = q.objective;
            r[6] = q.attempts;
            r[9] = value(q.facility);
            r[10] = value(q.sd);
            r[11] = value(q.discrimination);
            r[12] = value(q.efficiency);
            r[13] = needsCheckingText(q.check);
            QStringList key;
            // The key's answer numbers are written space-separated, for example "1 3".
            // answer_counts lists one count per answer in answer order.
            for (int n : answerNumbers(q.correct))
                key.append(QString::number(n));
            r[14] = key.join(QLatin1Char(' '));
            QStringList counts;
            for (int c : q.chosen)
                counts.append(QString::number(c));
            r[15] = counts.join(QLatin1Char(' '));
            r[16] = q.blank;
            r[24] = q.flagged() ? 1 : 0;
            r[25] = q.text;
            rows.append(r);
        }
    }
    return csv::table(header, rows);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// A cell whose sort key is the figure itself; n/a sorts first.
QString figureCell(const Figure &value)
{
    // The sort key is written with twelve significant digits, so sorting uses the full value
    // rather than the two-decimal text shown.
    return QStringLiteral("<td class=\"n\" data-v=\"%1\">%2</td>")
        .arg(value ? QString::number(*value, 'g', 12) : QString(), figure(value));
}

// Facility (across) against discrimination (up), one dot a question, flagged ones red.
QString chart(const TestStats &t)
{
    // The plot area is 450 by 280 pixels inside margins of 50 left, 20 right, 20 top and 40
    // bottom.
    const int w = 520, h = 340, left = 50, right = 20, top = 20, bottom = 40;
    // Facility 0 to 100 maps across the plot width: x(50) = 50 + 450 × 0.5 = 275.
    auto x = [&](double facility) { return left + (w - left - right) * facility / 100.0; };
    // Discrimination runs from 100 at the top down to -100 at the bottom: y(30) = 20 + 280 × 70 /
    // 200 = 118, and y(0) = 160.
    auto y = [&](double di) { return top + (h - top - bottom) * (100.0 - di) / 200.0; };
    QString svg;
    QTextStream s(&svg);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
      << ' ' << h << "\" role=\"img\" aria-label=\"Facility against discrimination, " << esc(testTitle(t)) << "\">";
    s << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << w - left - right << "\" height=\"" << h - top - bottom
      << "\" fill=\"#fafafa\" stroke=\"#888\"/>";
    // Dashed guide lines are drawn at these discrimination values; the line at 30 is drawn red.
    for (int di : {-50, 0, 30, 50}) {
        s << "<line x1=\"" << left << "\" x2=\"" << w - right << "\" y1=\"" << y(di) << "\" y2=\"" << y(di)
          << "\" stroke=\"" << (di == 30 ? "#c00" : "#bbb") << "\" stroke-dasharray=\"4 3\"/>";
        s << "<text x=\"" << left - 6 << "\" y=\"" << y(di) + 4 << "\" text-anchor=\"end\" font-size=\"12\">" << di
          << "</text>";
    }
    for (int f = 0; f <= 100; f += 25)
        s << "<text x=\"" << x(f) << "\" y=\"" << h - bottom + 16 << "\" text-anchor=\"middle\" font-size=\"12\">" << f
          << "</text>";
    s << "<text x=\"" << (left + w - right) / 2 << "\" y=\"" << h - 6
      << "\" text-anchor=\"middle\" font-size=\"12\">Facility index (%)</text>";
    s << "<text x=\"14\" y=\"" << (top + h - bottom) / 2 << "\" text-anchor=\"middle\" font-size=\"12\" transform=\"rotate(-90 14 "
      << (top + h - bottom) / 2 << ")\">Discrimination index (%)</text>";
    for (const QuestionStats &q : t.questions) {
        // A question lacking either figure cannot be placed on the plot and is left out of the
        // chart.
        if (!q.facility || !q.discrimination)
            continue;
        s << "<circle cx=\"" << x(*q.facility) << "\" cy=\"" << y(*q.discrimination) << "\" r=\"5\" fill=\""
          << (q.flagged() ? "#c00" : "#36c") << "\"><title>Question " << questionName(q) << ": facility "
          << figure(q.facility) << " %, discrimination " << figure(q.discrimination) << " %</title></circle>";
    }
    s << "</svg>";
    return svg;
}

QString htmlReport(const ItemAnalysis &analysis, const Pool &pool)
{
    QString out;
    QTextStream s(&out);
    // The Content-Security-Policy allows only the inline style and script, so the page loads
    // nothing from anywhere else.
    s << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "script-src 'unsafe-inline'\">\n<title>Item analysis</title>\n<style>\n"
         "body{font-family:sans-serif;margin:1.5em;color:#222}table{border-collapse:collapse;margin:.5em 0 1.5em}"
         "th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}"
         "td.n{text-align:right}th{background:#eee;cursor:pointer}tr.flag td{background:#fdecea}"
         ".text{white-space:pre-wrap;max-width:40em}.key{font-weight:bold}\n</style>\n</head>\n<body>\n";
    s << "<h1>Item analysis</h1>\n<p>" << esc(sourcesLine(analysis, pool)) << "</p>\n";
    for (const TestStats &t : analysis.tests) {
        s << "<section>\n<h2>" << esc(testTitle(t)) << "</h2>\n";
        s << "<table>\n<tr><th>Attempts</th><td class=\"n\">" << t.attempts << "</td></tr>\n";
        const QList<QPair<QString, Figure>> figures = {
            {QStringLiteral("Mean (%)"), t.mean},
            {QStringLiteral("Median (%)"), t.median},
            {QStringLiteral("Standard deviation (%)"), t.sd},
            {QStringLiteral("Skewness"), t.skewness},
            {QStringLiteral("Kurtosis"), t.kurtosis},
            {QStringLiteral("Coefficient of internal consistency (%)"), t.cic},
            {QStringLiteral("Error ratio (%)"), t.errorRatio},
            {QStringLiteral("Standard error (%)"), t.standardError}};
        for (const auto &[name, value] : figures)
            s << "<tr><th>" << esc(name) << "</th>" << figureCell(value) << "</tr>\n";
        s << "</table>\n";
        if (t.itemsArePlaces)
            s << "<p>The attempts drew their own questions: the internal consistency is over places in the attempt.</p>\n";

        // One ordering serves both the flagged section and the question table.
        const QList<QuestionStats> ordered = flaggedFirst(t.questions);
        s << "<h3>Questions that need checking</h3>\n";
        if (t.flaggedCount() == 0)
            s << "<p>None.</p>\n";
        // Flagged questions sort ahead of the rest, so the first unflagged one ends this section.
        for (const QuestionStats &q : ordered) {
            if (!q.flagged())
                break;
            s << "<div class=\"flagged\"><h4>Question " << esc(questionName(q))
              << (q.objective.isEmpty() ? QString() : QStringLiteral(", objective ") + esc(q.objective)) << ": "
              << esc(needsCheckingText(q.check)) << " (discrimination " << figure(q.discrimination) << " %, facility "
              << figure(q.facility) << " %)</h4>\n";
            s << "<p class=\"text\">" << esc(q.text.isEmpty() ? QStringLiteral("(text not known)") : q.text) << "</p>\n<ol>\n";
            for (int n = 1; n <= q.chosen.size(); ++n) {
                const bool key = q.correct & (1 << (n - 1));
                // QList::value gives an empty string when fewer answer texts than answer counts
                // are known.
                s << "<li" << (key ? " class=\"key\"" : "") << ">" << esc(q.answerTexts.value(n - 1))
                  << (key ? " (key)" : "") << ": ticked " << q.chosen.at(n - 1) << " times</li>\n";
            }
            s << "</ol>\n<p>None ticked: " << q.blank << " times.</p></div>\n";
        }

        s << "<h3>Questions</h3>\n<table class=\"sortable\">\n<thead><tr><th>Question</th><th>Objective</th>"
             "<th>Attempts</th><th>Facility (%)</th><th>SD (%)</th><th>Discrimination (%)</th>"
             "<th>Efficiency (%)</th><th>Needs checking</th><th>Answers ticked (key *)</th><th>Text</th></tr></thead>\n<tbody>\n";
        for (const QuestionStats &q : ordered) {
            // Text longer than 90 characters is cut to 89 characters plus an ellipsis, keeping the
            // cell within 90.
            const QString text = q.text.size() > 90 ? q.text.left(89) + QChar(0x2026) : q.text;
            // The numeric key sorts by source exam, then question: for example, 12/7 becomes
            // 12000007. This stays correct while question numbers stay below a million.
            s << "<tr" << (q.flagged() ? " class=\"flag\"" : "") << "><td data-v=\"" << q.sourceExam * 1000000 + q.question
              << "\">" << esc(questionName(q)) << "</td><td>" << esc(q.objective) << "</td><td class=\"n\">" << q.attempts
              << "</td>" << figureCell(q.facility) << figureCell(q.sd) << figureCell(q.discrimination)
              << figureCell(q.efficiency) << "<td>" << esc(needsCheckingText(q.check)) << "</td><td>"
              << esc(answerCounts(q)) << "</td><td>" << esc(text) << "</td></tr>\n";
        }
        s << "</tbody>\n</table>\n";

        s << "<h3>Facility against discrimination</h3>\n" << chart(t) << "\n";

        s << "<h3>By objective</h3>\n<table class=\"sortable\">\n<thead><tr><th>Objective</th><th>Questions</th>"
             "<th>Answers</th><th>Right (%)</th><th>Need checking</th></tr></thead>\n<tbody>\n";
        for (const ObjectiveStats &o : t.objectives)
            s << "<tr><td>" << esc(o.objective.isEmpty() ? QStringLiteral("none") : o.objective) << "</td><td class=\"n\">"
              << o.questions << "</td><td class=\"n\">" << o.responses << "</td>" << figureCell(o.facility)
              << "<td class=\"n\">" << o.flagged << "</td></tr>\n";
        s << "</tbody>\n</table>\n</section>\n";
    }
    // A click (or Enter) on a column's header sorts by it, again the other way round.
    s << "<script>\n"
         "for (const table of document.querySelectorAll('table.sortable')) {\n"
         "  table.querySelectorAll('th').forEach((th, col) => {\n"
         "    th.tabIndex = 0;\n"
         "    const sort = () => {\n"
         "      const dir = th.dataset.dir === 'asc' ? -1 : 1;\n"
         "      th.dataset.dir = dir > 0 ? 'asc' : 'desc';\n"
         "      const key = r => r.cells[col].dataset.v ?? r.cells[col].textContent;\n"
         "      const rows = Array.from(table.tBodies[0].rows);\n"
         "      rows.sort((a, b) => { const x = key(a), y = key(b), nx = parseFloat(x), ny = parseFloat(y);\n"
         "        return dir * (isNaN(nx) || isNaN(ny) ? x.localeCompare(y) : nx - ny); });\n"
         "      rows.forEach(r => table.tBodies[0].appendChild(r));\n"
         "    };\n"
         "    th.addEventListener('click', sort);\n"
         "    th.addEventListener('keydown', e => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); sort(); } });\n"
         "  });\n"
         "}\n"
         "</script>\n</body>\n</html>\n";
    return out;
}

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Item analysis of pooled attempts."));
    parser.addHelpOption();
    // The format defaults to text, so leaving out --format gives the terminal report.
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("text (default), csv or html."),
                                    QStringLiteral("FORMAT"), QStringLiteral("text"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file to write (default: standard output)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption lrsUrl(QStringLiteral("lrs"),
                                    QStringLiteral("A learning record store's endpoint to read the statements of."),
                                    QStringLiteral("URL"));
    const QCommandLineOption lrsKey(QStringLiteral("lrs-key"),
                                    QStringLiteral("Its key (default: VEXTOR_LRS_KEY); the secret comes from "
                                                   "VEXTOR_LRS_SECRET."),
                                    QStringLiteral("KEY"));
    parser.addOptions({format, out, lrsUrl, lrsKey});
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("Database files and xAPI statement files."),
                                 QStringLiteral("SOURCE..."));
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    const QString kind = parser.value(format);
    if (kind != QStringLiteral("text") && kind != QStringLiteral("csv") && kind != QStringLiteral("html"))
        return fail(QStringLiteral("--format must be text, csv or html, not %1").arg(kind));
    // At least one source file or one --lrs endpoint is needed; either alone is enough.
    if (parser.positionalArguments().isEmpty() && !parser.isSet(lrsUrl))
        return fail(QStringLiteral("usage: vextor-stats [--format text|csv|html] [--out FILE] [--lrs URL [--lrs-key KEY]] "
                                   "SOURCE..."));

    Pool pool;
    // Sources are read in command-line order, and the first failure ends the run before any report
    // is written.
    for (const QString &source : parser.positionalArguments()) {
        QString error;
        if (!readSource(source, &pool, &error))
            return fail(error);
    }
    // --lrs-key wins over VEXTOR_LRS_KEY. The same key and the environment secret go to every
    // --lrs endpoint given.
    const QString key = parser.isSet(lrsKey) ? parser.value(lrsKey) : qEnvironmentVariable("VEXTOR_LRS_KEY");
    // --lrs may be repeated; each endpoint is read after all the files.
    for (const QString &endpoint : parser.values(lrsUrl)) {
        QString error;
        if (!readRecordStore(endpoint, key, qEnvironmentVariable("VEXTOR_LRS_SECRET"), &pool, &error))
            return fail(error);
    }
    // Attempts from files and record stores are pooled here; analyseAttempts counts repeats of a
    // UUID once.
    const ItemAnalysis analysis = analyseAttempts(pool.attempts);
    const QByteArray report = kind == QStringLiteral("csv")    ? csvReport(analysis)
                              : kind == QStringLiteral("html") ? htmlReport(analysis, pool).toUtf8()
                                                               : textReport(analysis, pool).toUtf8();
    // Without --out, the report goes to standard output through a QFile wrapping stdout.
    if (!parser.isSet(out)) {
        QFile stdOut;
        if (!stdOut.open(stdout, QIODevice::WriteOnly) || stdOut.write(report) < 0)
            return fail(QStringLiteral("standard output could not be written"));
        return 0;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing report untouched.
    QSaveFile file(parser.value(out));
    if (!file.open(QIODevice::WriteOnly) || file.write(report) < 0 || !file.commit())
        return fail(QStringLiteral("%1: %2").arg(parser.value(out), file.errorString()));
    return 0;
}

} // namespace

} // namespace vextor

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The application name set here is what QCommandLineParser's help and error output show.
    QCoreApplication::setApplicationName(QStringLiteral("vextor-stats"));
    return vextor::run(QCoreApplication::arguments());
}
