/*
 * Builds the xAPI statements for a finished attempt and reads them back into attempts.
 * attemptStatements() emits one "answered" statement per item, then a "completed" and a
 * passed-or-failed statement, all sharing the attempt's UUID as their registration. Each statement
 * ID is derived from that UUID and a part name, so sending the same attempt again gives the same
 * IDs. Exam, question and objective IRIs are built under one base, and the same shapes are matched
 * as patterns when reading. readStatements() accepts a bare array or a page with a "more" link,
 * and attemptsFromStatements() regroups statements by registration into attempts, dropping repeats
 * and attempts that name no exam.
 */
#include "xapi.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace vextor {

namespace xapi {

namespace {

// IRIs of the program's own site: activities and extensions are ours to name.
const QString Base = QStringLiteral("https://www.norvexa.example/xapi/");
// This tag keys every language map and is set as the language of every context.
const QString Language = QStringLiteral("en-US");

// The verbs and activity types from the ADL vocabulary; readers match the verb IDs exactly.
const QString VerbAnswered = QStringLiteral("http://adlnet.gov/expapi/verbs/answered");
const QString VerbCompleted = QStringLiteral("http://adlnet.gov/expapi/verbs/completed");
const QString VerbPassed = QStringLiteral("http://adlnet.gov/expapi/verbs/passed");
const QString VerbFailed = QStringLiteral("http://adlnet.gov/expapi/verbs/failed");
const QString TypeAssessment = QStringLiteral("http://adlnet.gov/expapi/activities/assessment");
const QString TypeInteraction = QStringLiteral("http://adlnet.gov/expapi/activities/cmi.interaction");
const QString TypeObjective = QStringLiteral("http://adlnet.gov/expapi/activities/objective");
// An extension key that carries an item's position, so the order of questions survives the round
// trip.
const QString PositionExtension = Base + QStringLiteral("extensions/position");
// The xAPI separator between choice IDs in a response or a correct-response pattern.
const QString ResponseSeparator = QStringLiteral("[,]");

QJsonObject languageMap(const QString &text)
{
    return {{Language, text}};
}

QJsonObject verb(const QString &id, const QString &display)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("display"), languageMap(display)}};
}

QJsonObject activity(const QString &id, const QJsonObject &definition)
{
    return {{QStringLiteral("objectType"), QStringLiteral("Activity")},
            {QStringLiteral("id"), id},
            {QStringLiteral("definition"), definition}};
}

// Typed as an assessment, this activity is the object of the completed and outcome statements and
// the first grouping of each answered one.
QJsonObject examActivity(const AttemptResult &attempt)
{
    return activity(examIri(attempt.edition, attempt.exam),
                    {{QStringLiteral("type"), TypeAssessment},
                     {QStringLiteral("name"), languageMap(QStringLiteral("Exam #%1").arg(attempt.exam))}});
}

// Answers as choice IDs: bits 0 and 2 give "1[,]3"; none gives "".
QString response(int bits)
{
    QStringList ids;
    for (int n : answerNumbers(bits))
        ids.append(QString::number(n));
    // Selected answers are joined in ascending order, matching the choice IDs "1" to "6" that
    // answeredStatement() writes.
    return ids.join(ResponseSeparator);
}

// The reverse; -1 where `text` names anything but answers 1 to 6, each once.
int responseBits(const QString &text)
{
    // An empty response is the empty selection, 0 bits, which is what response(0) writes.
    if (text.isEmpty())
        return 0;
    int bits = 0;
    for (const QString &id : text.split(ResponseSeparator)) {
        bool ok = false;
        const int n = id.toInt(&ok);
        // Each part must be the plain decimal form of 1 to 6 and appear once, so "01" and "+1"
        // fail the text comparison. For example, "1[,]3" gives 5, while "1[,]1" gives -1.
        if (!ok || n < 1 || n > 6 || id != QString::number(n) || (bits & (1 << (n - 1))))
            return -1;
        bits |= 1 << (n - 1);
    }
    return bits;
}

QString timestamp(const QDateTime &time)
{
    // The time is written in UTC as ISO 8601 with milliseconds, the form attemptsFromStatements()
    // parses back.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// What every statement of the attempt carries: its ID, actor, time and registration.
QJsonObject statement(const AttemptResult &attempt, const Actor &actor, const QString &part, const QJsonObject &verb,
                      const QJsonObject &object, const QJsonObject &result, QJsonObject context)
{
    // The context is taken by value, so the registration and language are added to whatever the
    // caller passed.
    context.insert(QStringLiteral("registration"), attempt.uuid);
    context.insert(QStringLiteral("language"), Language);
    // The ID depends only on the attempt's UUID and the part name, so resending an attempt
    // presents each statement under the ID it had before.
    return {{QStringLiteral("id"), statementId(attempt.uuid, part)},
            {QStringLiteral("actor"),
             QJsonObject{{QStringLiteral("objectType"), QStringLiteral("Agent")},
                         {QStringLiteral("account"), QJsonObject{{QStringLiteral("homePage"), actor.homePage},
                                                                 {QStringLiteral("name"), actor.name}}}}},
            {QStringLiteral("verb"), verb},
            {QStringLiteral("object"), object},
            {QStringLiteral("result"), result},
            {QStringLiteral("context"), context},
            {QStringLiteral("timestamp"), timestamp(attempt.endedUtc)}};
}

QJsonObject score(const AttemptResult &attempt)
{
    // A record store refuses a raw score outside min and max.
    const int raw = qBound(0, attempt.score, MaxScore);
    return {{QStringLiteral("raw"), raw},
            {QStringLiteral("min"), 0},
            {QStringLiteral("max"), MaxScore},
            {QStringLiteral("scaled"), double(raw) / MaxScore}};
}

const QRegularExpression &examPattern()
{
    // Each pattern is compiled once. The base is escaped so its dots match only themselves, and an
    // edition must be lowercase letters.
    static const QRegularExpression pattern(QStringLiteral("^%1activities/([a-z]+)/exam/(\\d+)$")
                                                .arg(QRegularExpression::escape(Base)));
    return pattern;
}

const QRegularExpression &questionPattern()
{
    // The captures are the edition, the source exam and the question's ID, in the order
    // questionIri() writes them.
    static const QRegularExpression pattern(QStringLiteral("^%1activities/([a-z]+)/question/(\\d+)/(\\d+)$")
                                                .arg(QRegularExpression::escape(Base)));
    return pattern;
}

const QRegularExpression &objectivePattern()
{
    // The objective may be any text; readAnswered() percent-decodes the capture.
    static const QRegularExpression pattern(QStringLiteral("^%1activities/objective/(.+)$")
                                                .arg(QRegularExpression::escape(Base)));
    return pattern;
}

QString inLanguage(const QJsonValue &map)
{
    const QJsonObject object = map.toObject();
    // The en-US entry is preferred; otherwise the first entry in the object's key order is used,
    // and an empty map gives a null string.
    return object.contains(Language) ? object.value(Language).toString()
                                     : object.isEmpty() ? QString() : object.begin()->toString();
}

// Reads one "answered" statement into `item`, with the exam its grouping names.
bool readAnswered(const QJsonObject &s, ResultItem *item, QString *edition, int *exam)
{
    // The first missing or malformed piece returns false, possibly after some out-parameters have
    // been written.
    const QJsonObject object = s.value(QStringLiteral("object")).toObject();
    const QRegularExpressionMatch question = questionPattern().match(object.value(QStringLiteral("id")).toString());
    if (!question.hasMatch())
        return false;
    *edition = question.captured(1);
    item->sourceExam = question.captured(2).toInt();
    item->question = question.captured(3).toLongLong();
    const QJsonObject definition = object.value(QStringLiteral("definition")).toObject();
    const QJsonArray pattern = definition.value(QStringLiteral("correctResponsesPattern")).toArray();
    const QJsonObject result = s.value(QStringLiteral("result")).toObject();
    const QJsonValue response = result.value(QStringLiteral("response"));
    // The statement must have exactly one correct-response pattern as a string, and a string
    // response.
    if (pattern.size() != 1 || !pattern.first().isString() || !response.isString())
        return false;
    item->correct = responseBits(pattern.first().toString());
    item->chosen = responseBits(response.toString());
    // The correct answer must name at least one choice; an empty response (0) is kept as an
    // unanswered question.
    if (item->correct <= 0 || item->chosen < 0)
        return false;
    item->text = inLanguage(definition.value(QStringLiteral("description")));
    const QJsonArray choices = definition.value(QStringLiteral("choices")).toArray();
    item->answerTexts.clear();
    for (const QJsonValue &choice : choices)
        item->answerTexts.append(inLanguage(choice.toObject().value(QStringLiteral("description"))));
    // The item's answer count is replaced only when choices are listed.
    if (!choices.isEmpty())
        item->answers = int(choices.size());
    // A missing or unreadable duration gives -1; answeredStatement() writes a duration only when
    // seconds is 0 or more, so an absent duration stays absent across the round trip.
    item->seconds = int(durationSeconds(result.value(QStringLiteral("duration")).toString()));

    const QJsonObject context = s.value(QStringLiteral("context")).toObject();
    // A missing position reads as 0.
    item->seq = context.value(QStringLiteral("extensions")).toObject().value(PositionExtension).toInt();
    const QJsonArray grouping =
        context.value(QStringLiteral("contextActivities")).toObject().value(QStringLiteral("grouping")).toArray();
    *exam = 0;
    // An objective IRI sets the item's objective. An exam IRI counts only when its edition matches
    // the question's, and the last matching entry wins; with none, exam stays 0.
    for (const QJsonValue &g : grouping) {
        const QString id = g.toObject().value(QStringLiteral("id")).toString();
        if (const QRegularExpressionMatch m = objectivePattern().match(id); m.hasMatch())
            item->objective = QUrl::fromPercentEncoding(m.captured(1).toLatin1());
        if (const QRegularExpressionMatch m = examPattern().match(id); m.hasMatch() && m.captured(1) == *edition)
            *exam = m.captured(2).toInt();
    }
    return true;
}

} // namespace

QString statementId(const QString &attemptUuid, const QString &part)
{
    // A name-based (version 5) UUID with the attempt's UUID as the namespace and the part as the
    // name, so the same inputs always give the same ID.
    return QUuid::createUuidV5(QUuid(attemptUuid), part).toString(QUuid::WithoutBraces);
}

QString examIri(const QString &edition, int exam)
{
    return Base + QStringLiteral("activities/%1/exam/%2").arg(edition).arg(exam);
}

QString questionIri(const QString &edition, int sourceExam, qint64 question)
{
    return Base + QStringLiteral("activities/%1/question/%2/%3").arg(edition).arg(sourceExam).arg(question);
}

QString objectiveIri(const QString &objective)
{
    // The objective is percent-encoded so any text fits in the IRI: "2.1" stays as it is.
    // readAnswered() reverses the encoding.
    return Base + QStringLiteral("activities/objective/")
        + QString::fromLatin1(QUrl::toPercentEncoding(objective, QByteArrayLiteral(".")));
}

QString duration(qint64 seconds)
{
    // Seconds only, never split into minutes: 95 gives "PT95S", and a negative value gives "PT0S".
    return QStringLiteral("PT%1S").arg(qMax<qint64>(0, seconds));
}

qint64 durationSeconds(const QString &duration)
{
    // Hours, minutes and seconds are read, and any fraction of a second is dropped: "PT1H2M3.5S"
    // gives 3723. Days, or any other form, give -1.
    static const QRegularExpression pattern(
        QStringLiteral("^PT(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(?:\\.\\d+)?S)?$"));
    const QRegularExpressionMatch m = pattern.match(duration);
    // A bare "PT" matches the all-optional pattern, so it is refused separately.
    if (!m.hasMatch() || duration == QStringLiteral("PT"))
        return -1;
    return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

QJsonObject answeredStatement(const AttemptResult &attempt, const ResultItem &item, const Actor &actor)
{
    QJsonObject definition{{QStringLiteral("type"), TypeInteraction},
                           {QStringLiteral("name"),
                            languageMap(QStringLiteral("Question %1/%2").arg(item.sourceExam).arg(item.question))},
                           {QStringLiteral("interactionType"), QStringLiteral("choice")},
                           {QStringLiteral("correctResponsesPattern"), QJsonArray{response(item.correct)}}};
    if (!item.text.isEmpty())
        definition.insert(QStringLiteral("description"), languageMap(item.text));
    QJsonArray choices;
    // Choice IDs run from "1" to item.answers, the same IDs response() writes; a description is
    // added only for a non-empty answer text.
    for (int n = 1; n <= item.answers; ++n) {
        QJsonObject choice{{QStringLiteral("id"), QString::number(n)}};
        if (!item.answerTexts.value(n - 1).isEmpty())
            choice.insert(QStringLiteral("description"), languageMap(item.answerTexts.at(n - 1)));
        choices.append(choice);
    }
    definition.insert(QStringLiteral("choices"), choices);

    // success records item.right(); the duration is left out when the item's seconds is negative.
    QJsonObject result{{QStringLiteral("response"), response(item.chosen)}, {QStringLiteral("success"), item.right()}};
    if (item.seconds >= 0)
        result.insert(QStringLiteral("duration"), duration(item.seconds));

    // The exam activity is always in the grouping, plus the objective when the item has one;
    // readAnswered() recovers both from here.
    QJsonArray grouping{examActivity(attempt)};
    if (!item.objective.isEmpty())
        grouping.append(activity(objectiveIri(item.objective),
                                 {{QStringLiteral("type"), TypeObjective},
                                  {QStringLiteral("name"), languageMap(QStringLiteral("Objective %1").arg(item.objective))}}));
    const QJsonObject context{
        {QStringLiteral("contextActivities"), QJsonObject{{QStringLiteral("grouping"), grouping}}},
        {QStringLiteral("extensions"), QJsonObject{{PositionExtension, item.seq}}}};
    // The part "answered/<seq>" makes the statement ID unique per position, so two items with the
    // same seq would share one ID.
    return statement(attempt, actor, QStringLiteral("answered/%1").arg(item.seq), verb(VerbAnswered, QStringLiteral("answered")),
                     activity(questionIri(attempt.edition, item.sourceExam, item.question), definition), result,
                     context);
}

QJsonObject completedStatement(const AttemptResult &attempt, const Actor &actor)
{
    const QJsonObject result{{QStringLiteral("score"), score(attempt)},
                             {QStringLiteral("completion"), true},
                             {QStringLiteral("duration"), duration(attempt.secondsUsed)}};
    // The completed statement carries a score and a duration but no success; the outcome statement
    // adds it.
    return statement(attempt, actor, QStringLiteral("completed"), verb(VerbCompleted, QStringLiteral("completed")),
                     examActivity(attempt), result, {});
}

QJsonObject outcomeStatement(const AttemptResult &attempt, const Actor &actor)
{
    const QJsonObject result{{QStringLiteral("score"), score(attempt)},
                             {QStringLiteral("success"), attempt.passed},
                             {QStringLiteral("completion"), true},
                             {QStringLiteral("duration"), duration(attempt.secondsUsed)}};
    // The part name is fixed whichever verb is chosen, so an attempt has one outcome ID whether it
    // passed or failed.
    return statement(attempt, actor, QStringLiteral("outcome"),
                     attempt.passed ? verb(VerbPassed, QStringLiteral("passed")) : verb(VerbFailed, QStringLiteral("failed")),
                     examActivity(attempt), result, {});
}

QJsonArray attemptStatements(const AttemptResult &attempt, const Actor &actor)
{
    QJsonArray statements;
    // Items go in list order, followed by completed and then the outcome.
    for (const ResultItem &item : attempt.items)
        statements.append(answeredStatement(attempt, item, actor));
    statements.append(completedStatement(attempt, actor));
    statements.append(outcomeStatement(attempt, actor));
    return statements;
}

bool readStatements(const QByteArray &json, QJsonArray *statements, QString *more, QString *error)
{
    *statements = {};
    // The outputs are cleared first, so a failure leaves no statements and no "more"; error is
    // written only on failure.
    more->clear();
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON: %1 at byte %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    // A bare array is accepted as it is, with no next page.
    if (document.isArray()) {
        *statements = document.array();
        return true;
    }
    const QJsonObject page = document.object();
    // Otherwise the document must be an object holding a "statements" array; an absent "more"
    // reads as empty.
    if (!page.value(QStringLiteral("statements")).isArray()) {
        *error = QStringLiteral("neither an array of statements nor a statement result");
        return false;
    }
    *statements = page.value(QStringLiteral("statements")).toArray();
    *more = page.value(QStringLiteral("more")).toString();
    return true;
}

ReadBack attemptsFromStatements(const QJsonArray &statements)
{
    ReadBack back;
    // seen holds the IDs of statements already used; a repeated non-empty ID is skipped without
    // being counted at all.
    QSet<QString> seen;
    QHash<QString, qsizetype> byRegistration;
    // The first statement of a registration creates its attempt. The returned reference is used
    // only within one iteration, before a later append can move the list.
    auto attemptFor = [&](const QString &registration) -> AttemptResult & {
        auto at = byRegistration.constFind(registration);
        if (at == byRegistration.cend()) {
            AttemptResult a;
            a.uuid = registration;
            at = byRegistration.insert(registration, back.attempts.size());
            back.attempts.append(a);
        }
        return back.attempts[*at];
    };
    // The first answered statement for a registration and position wins, and later ones are
    // counted as skipped.
    QSet<QString> answered;  // registration and position
    for (const QJsonValue &value : statements) {
        const QJsonObject s = value.toObject();
        const QString id = s.value(QStringLiteral("id")).toString();
        if (!id.isEmpty() && seen.contains(id))
            continue;
        // The registration is lowercased, so the same UUID in either case groups into one attempt.
        const QString registration =
            s.value(QStringLiteral("context")).toObject().value(QStringLiteral("registration")).toString().toLower();
        const QString verbId = s.value(QStringLiteral("verb")).toObject().value(QStringLiteral("id")).toString();
        const QJsonObject result = s.value(QStringLiteral("result")).toObject();
        bool used = false;
        // A statement whose registration is not a UUID cannot be grouped and is skipped.
        if (QUuid(registration).isNull()) {
            ++back.skipped;
            continue;
        }
        if (verbId == VerbAnswered) {
            ResultItem item;
            QString edition;
            int exam = 0;
            // The attempt takes its edition from the latest answered statement, and its exam only
            // from a grouping of that same edition.
            if (readAnswered(s, &item, &edition, &exam)
                && !answered.contains(registration + QLatin1Char('/') + QString::number(item.seq))) {
                answered.insert(registration + QLatin1Char('/') + QString::number(item.seq));
                AttemptResult &a = attemptFor(registration);
                a.edition = edition;
                if (exam)
                    a.exam = exam;
                a.items.append(item);
                used = true;
            }
        } else if (verbId == VerbCompleted || verbId == VerbPassed || verbId == VerbFailed) {
            const QRegularExpressionMatch m =
                examPattern().match(s.value(QStringLiteral("object")).toObject().value(QStringLiteral("id")).toString());
            // Completed, passed and failed statements all set the exam, score, duration and times;
            // the later statement's values replace the earlier ones.
            if (m.hasMatch()) {
                AttemptResult &a = attemptFor(registration);
                a.edition = m.captured(1);
                a.exam = m.captured(2).toInt();
                a.score = result.value(QStringLiteral("score")).toObject().value(QStringLiteral("raw")).toInt();
                a.secondsUsed = qMax<qint64>(0, durationSeconds(result.value(QStringLiteral("duration")).toString()));
                a.endedUtc = QDateTime::fromString(s.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs).toUTC();
                // The start is the end time minus the seconds used: an end of 10:30:00 with 1800
                // seconds gives 10:00:00.
                a.startedUtc = a.endedUtc.addSecs(-a.secondsUsed);
                // A completed statement leaves passed as it was, so the result is the same
                // whichever order completed and outcome arrive in.
                if (verbId != VerbCompleted)
                    a.passed = verbId == VerbPassed;
                used = true;
            }
        }
        if (used) {
            seen.insert(id);
            ++back.statements;
        } else {
            ++back.skipped;
        }
    }
    // An attempt whose exam no statement names cannot be placed in a test.
    for (qsizetype i = back.attempts.size() - 1; i >= 0; --i) {
        AttemptResult &a = back.attempts[i];
        if (a.exam == 0) {
            // Answered statements of a dropped attempt move from the used count to the skipped
            // count.
            back.skipped += int(a.items.size());
            back.statements -= int(a.items.size());
            back.attempts.removeAt(i);
            continue;
        }
        // Items are put into question order; positions are unique within an attempt because of the
        // answered set.
        std::sort(a.items.begin(), a.items.end(), [](const ResultItem &x, const ResultItem &y) { return x.seq < y.seq; });
    }
    return back;
}

} // namespace xapi

} // namespace vextor
