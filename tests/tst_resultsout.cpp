// Results leaving the seat: every attempt with a UUID that the launcher's carry-over keeps,
// the attempts as xAPI 1.0.3 statements (checked against the xAPI 1.0.3 rules
// that a file can show) in the program and in vextor-results, and the history's export as
// CSV files read back as a spreadsheet reads them.

#include "examdriver.h"
#include "historyexport.h"
#include "historywindow.h"
#include "scoresheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "attempts.h"
#include "csv.h"
#include "results.h"
#include "schema.h"
#include "xapi.h"

using namespace vextor;

namespace {

const QString sourceDir = QStringLiteral(VEXTOR_SOURCE_DIR);
const xapi::Actor actor{QStringLiteral("https://lms.school.example"), QStringLiteral("ann.lee")};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The attempts of the item-analysis fixture, in a database of their own.
void loadFixture(TestDatabase &db)
{
    QString error;
    if (!store::runScript(db.db(), QString::fromUtf8(readFile(sourceDir + QStringLiteral("/tests/data/stats/attempts.sql"))),
                          &error))
        qFatal("fixture: %s", qPrintable(error));
}

QList<AttemptResult> attemptsOf(const store::Location &where)
{
    QList<AttemptResult> attempts;
    const store::DatabaseError error = store::readAttemptResults(where, &attempts);
    if (error.isError())
        qFatal("%s", qPrintable(error.message()));
    return attempts;
}

// The rules of xAPI 1.0.3 that one statement shows on its own, as a record store checks
// them; the reasons it breaks them, none when it keeps them.
class StatementRules
{
public:
    // Clears the list first so one StatementRules object can check many statements in turn, then
    // walks the statement top-down: its own properties, actor, verb, object, result, context and
    // timestamp. Each broken rule adds one message and checking goes on, so a bad statement
    // reports every fault at once.
    QStringList check(const QJsonObject &s)
    {
        m_errors.clear();
        allowed(s, {"id", "actor", "verb", "object", "result", "context", "timestamp", "stored", "authority", "version",
                    "attachments"},
                QStringLiteral("statement"));
        uuid(s.value(QStringLiteral("id")), QStringLiteral("id"));

        // A missing actor, verb, object, result or context becomes an empty object here, so its
        // later checks fail with messages instead of stopping the check.
        const QJsonObject actor = s.value(QStringLiteral("actor")).toObject();
        require(actor.value(QStringLiteral("objectType")).toString() == QStringLiteral("Agent"), QStringLiteral("actor is an Agent"));
        // The actor must be named by its account alone, so any of the three other identifier
        // properties counts as a broken rule.
        for (const char *ifi : {"mbox", "mbox_sha1sum", "openid"})
            require(!actor.contains(QLatin1String(ifi)), QStringLiteral("actor has no %1").arg(QLatin1String(ifi)));
        const QJsonObject account = actor.value(QStringLiteral("account")).toObject();
        iri(account.value(QStringLiteral("homePage")), QStringLiteral("account homePage"));
        require(!account.value(QStringLiteral("name")).toString().isEmpty(), QStringLiteral("account name"));

        const QJsonObject verb = s.value(QStringLiteral("verb")).toObject();
        iri(verb.value(QStringLiteral("id")), QStringLiteral("verb id"));
        languageMap(verb.value(QStringLiteral("display")), QStringLiteral("verb display"));

        const QJsonObject object = s.value(QStringLiteral("object")).toObject();
        require(object.value(QStringLiteral("objectType")).toString() == QStringLiteral("Activity"), QStringLiteral("object is an Activity"));
        activity(object, QStringLiteral("object"));

        const QJsonObject result = s.value(QStringLiteral("result")).toObject();
        allowed(result, {"score", "success", "completion", "response", "duration", "extensions"}, QStringLiteral("result"));
        if (result.contains(QStringLiteral("score"))) {
            const QJsonObject score = result.value(QStringLiteral("score")).toObject();
            const double raw = score.value(QStringLiteral("raw")).toDouble();
            const double min = score.value(QStringLiteral("min")).toDouble();
            const double max = score.value(QStringLiteral("max")).toDouble();
            const double scaled = score.value(QStringLiteral("scaled")).toDouble();
            require(min < max && min <= raw && raw <= max, QStringLiteral("score min <= raw <= max"));
            require(scaled >= -1 && scaled <= 1, QStringLiteral("scaled score in -1..1"));
        }
        // Accepts forms such as PT3600S or PT1H2.5S and a bare P. Only the seconds part may carry
        // a fraction.
        if (result.contains(QStringLiteral("duration")))
            require(QRegularExpression(QStringLiteral("^P(?:\\d+Y)?(?:\\d+M)?(?:\\d+D)?(?:T(?:\\d+H)?(?:\\d+M)?(?:\\d+(?:\\.\\d+)?S)?)?$"))
                        .match(result.value(QStringLiteral("duration")).toString())
                        .hasMatch(),
                    QStringLiteral("ISO 8601 duration"));
        for (const char *flag : {"success", "completion"})
            require(!result.contains(QLatin1String(flag)) || result.value(QLatin1String(flag)).isBool(),
                    QStringLiteral("%1 is a boolean").arg(QLatin1String(flag)));
        const QJsonObject definition = object.value(QStringLiteral("definition")).toObject();
        // The response is checked against the choices only when the object is an interaction.
        // SkipEmptyParts makes an empty response, a blank answer, produce no ids and so pass.
        if (definition.contains(QStringLiteral("interactionType")) && result.contains(QStringLiteral("response"))) {
            QSet<QString> ids;
            for (const QJsonValue &choice : definition.value(QStringLiteral("choices")).toArray())
                ids.insert(choice.toObject().value(QStringLiteral("id")).toString());
            const QString response = result.value(QStringLiteral("response")).toString();
            for (const QString &id : response.split(QStringLiteral("[,]"), Qt::SkipEmptyParts))
                require(ids.contains(id), QStringLiteral("response %1 names a choice").arg(response));
        }

        const QJsonObject context = s.value(QStringLiteral("context")).toObject();
        allowed(context, {"registration", "instructor", "team", "contextActivities", "revision", "platform", "language",
                          "statement", "extensions"},
                QStringLiteral("context"));
        uuid(context.value(QStringLiteral("registration")), QStringLiteral("registration"));
        const QJsonObject activities = context.value(QStringLiteral("contextActivities")).toObject();
        allowed(activities, {"parent", "grouping", "category", "other"}, QStringLiteral("contextActivities"));
        // Each of parent, grouping, category and other must be an array of activities, and each
        // activity goes through the same id, type and language-map checks as the object.
        for (const QJsonValue &list : activities) {
            require(list.isArray(), QStringLiteral("context activities are arrays"));
            for (const QJsonValue &a : list.toArray())
                activity(a.toObject(), QStringLiteral("context activity"));
        }
        const QJsonObject extensions = context.value(QStringLiteral("extensions")).toObject();
        for (auto it = extensions.begin(); it != extensions.end(); ++it)
            iri(QJsonValue(it.key()), QStringLiteral("extension key"));
        // The timestamp must parse as ISO 8601 with milliseconds and end in Z. A time with a
        // +01:00 offset may parse but still fails the UTC rule.
        require(QDateTime::fromString(s.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs).isValid()
                    && s.value(QStringLiteral("timestamp")).toString().endsWith(QLatin1Char('Z')),
                QStringLiteral("timestamp in UTC"));
        return m_errors;
    }

private:
    // Records a rule's text only when it fails, so the returned list holds only broken rules.
    void require(bool ok, const QString &rule)
    {
        if (!ok)
            m_errors.append(rule);
    }
    // Any key of the object that is not in names is reported by name; an empty object always
    // passes.
    void allowed(const QJsonObject &o, std::initializer_list<const char *> names, const QString &what)
    {
        QSet<QString> known;
        for (const char *n : names)
            known.insert(QLatin1String(n));
        for (auto it = o.begin(); it != o.end(); ++it)
            require(known.contains(it.key()), QStringLiteral("%1 has no property %2").arg(what, it.key()));
    }
    // The lowercase 8-4-4-4-12 form with a version digit 1 to 5 and a variant digit 8, 9, a or b.
    // Uppercase hex or missing braces-free dashes fail.
    void uuid(const QJsonValue &v, const QString &what)
    {
        static const QRegularExpression pattern(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        require(pattern.match(v.toString()).hasMatch(), QStringLiteral("%1 is a UUID: %2").arg(what, v.toString()));
    }
    // An IRI here must be a JSON string that QUrl accepts in strict mode, is absolute, has a host
    // and has no space. A mailto: value has no host and fails.
    void iri(const QJsonValue &v, const QString &what)
    {
        const QUrl url(v.toString(), QUrl::StrictMode);
        require(v.isString() && url.isValid() && !url.isRelative() && !url.host().isEmpty() && !v.toString().contains(QLatin1Char(' ')),
                QStringLiteral("%1 is an absolute IRI: %2").arg(what, v.toString()));
    }
    // A language map must be a non-empty object whose keys look like language tags (two or three
    // letters, then dash-separated parts) and whose values are strings.
    void languageMap(const QJsonValue &v, const QString &what)
    {
        static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$"));
        require(v.isObject() && !v.toObject().isEmpty(), QStringLiteral("%1 is a language map").arg(what));
        const QJsonObject map = v.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            require(tag.match(it.key()).hasMatch() && it.value().isString(), QStringLiteral("%1 language tag %2").arg(what, it.key()));
    }
    // Checks one activity's id, optional type and its name and description maps. A definition with
    // interactionType must be a choice interaction whose pattern entries name only the listed
    // choices.
    void activity(const QJsonObject &a, const QString &what)
    {
        iri(a.value(QStringLiteral("id")), what + QStringLiteral(" id"));
        const QJsonObject definition = a.value(QStringLiteral("definition")).toObject();
        if (definition.contains(QStringLiteral("type")))
            iri(definition.value(QStringLiteral("type")), what + QStringLiteral(" type"));
        for (const char *map : {"name", "description"}) {
            if (definition.contains(QLatin1String(map)))
                languageMap(definition.value(QLatin1String(map)), what + QLatin1Char(' ') + QLatin1String(map));
        }
        if (!definition.contains(QStringLiteral("interactionType")))
            return;
        require(definition.value(QStringLiteral("interactionType")).toString() == QStringLiteral("choice"),
                QStringLiteral("a choice interaction"));
        const QJsonArray pattern = definition.value(QStringLiteral("correctResponsesPattern")).toArray();
        // The pattern must have at least one entry, and the first must be a string; choice ids
        // must be non-empty and unique.
        require(!pattern.isEmpty() && pattern.first().isString(), QStringLiteral("correct responses pattern"));
        QSet<QString> ids;
        for (const QJsonValue &choice : definition.value(QStringLiteral("choices")).toArray()) {
            const QString id = choice.toObject().value(QStringLiteral("id")).toString();
            require(!id.isEmpty() && !ids.contains(id), QStringLiteral("choice ids unique"));
            ids.insert(id);
        }
        for (const QJsonValue &p : pattern) {
            // Unlike the response check, empty parts are kept, so an empty pattern string yields
            // one empty id and fails because no choice id may be empty.
            for (const QString &id : p.toString().split(QStringLiteral("[,]")))
                require(ids.contains(id), QStringLiteral("pattern names a choice"));
        }
    }

    // The broken rules of the statement being checked, reset by each check call.
    QStringList m_errors;
};

// A CSV file read as RFC 4180 says and a spreadsheet does: quoted fields may hold commas,
// doubled quotes and line ends.
QList<QStringList> readCsv(const QByteArray &bytes)
{
    // A leading byte order mark is dropped so the first header cell reads as written.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes a doubled quote gives one quote character, a single quote ends the
        // quoting, and everything else, commas and line ends included, belongs to the field.
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last row without a closing CR LF is still kept, while a file ending in CR LF adds no empty
    // row. For example, "a,b\r\n1,2\r\n" gives two rows of two fields.
    if (!field.isEmpty() || !row.isEmpty())
        rows.append(row << field);
    return rows;
}

} // namespace

class TestResultsOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyAttemptHasItsUuid();
    void statementsFollowTheRules();
    void statementsReadBack();
    void resultsTool();
    void csvCells_data();
    void csvCells();
    void historyExport();
};

// Each exam is ended on its exam form and the score sheet is closed, which records one attempt per
// exam.
void TestResultsOut::everyAttemptHasItsUuid()
{
    // Two exams recorded at their score sheets: each a UUID of its own.
    ExamRun run(false);
    for (int exam : {1, 2}) {
        run.startExam(exam);
        run.click(names::Form211, controls::cmdEndExam);
        run.click(names::Form3, controls::CmdExit);
    }
    const QList<AttemptResult> recorded = attemptsOf(run.db.location());
    QCOMPARE(recorded.size(), 2);
    // Version 4 UUIDs: the third group starts with 4 and the fourth with 8, 9, a or b.
    static const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(v4.match(recorded.at(0).uuid).hasMatch(), qPrintable(recorded.at(0).uuid));
    QVERIFY(recorded.at(0).uuid != recorded.at(1).uuid);

    // A file from before attempts had UUIDs: one derived on every read, stored when asked.
    TestDatabase old(QStringLiteral("old.mdb"));
    // A bank in the older layout: tblAttempt has no uuid column and tblAttemptItem has no source
    // exam column, with one attempt of one item.
    old.exec(QStringLiteral("CREATE TABLE tblAttempt (id INTEGER PRIMARY KEY, exam INTEGER NOT NULL, edition TEXT NOT NULL,"
                            " candidate TEXT NOT NULL, started_utc TEXT NOT NULL, ended_utc TEXT NOT NULL, ended_by TEXT NOT"
                            " NULL, seconds_used INTEGER NOT NULL, questions INTEGER NOT NULL, wrong INTEGER NOT NULL,"
                            " score INTEGER NOT NULL, passed INTEGER NOT NULL)"));
    old.exec(QStringLiteral("CREATE TABLE tblAttemptItem (attempt INTEGER NOT NULL, seq INTEGER NOT NULL, question INTEGER"
                            " NOT NULL, chosen INTEGER NOT NULL, correct INTEGER NOT NULL, objective TEXT)"));
    old.exec(QStringLiteral("INSERT INTO tblAttempt VALUES (1, 1, 'full', 'Bo', '2025-01-02T03:04:05.000Z',"
                            " '2025-01-02T04:04:05.000Z', 'end', 3600, 1, 0, 1000, 1)"));
    old.exec(QStringLiteral("INSERT INTO tblAttemptItem VALUES (1, 1, 7, 1, 1, '1.1')"));
    // Read-only so the read cannot store anything; the UUID is worked out from the row on every
    // read and must match legacyAttemptUuid of the row's edition, exam, start time and candidate.
    store::Location oldReadOnly = old.location();
    oldReadOnly.readOnly = true;
    const QString derived = attemptsOf(oldReadOnly).first().uuid;
    QCOMPARE(derived, legacyAttemptUuid(QStringLiteral("full"), 1, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                        QStringLiteral("Bo")));
    // The old item table has no source exam column, so each item takes the exam of its attempt, 1
    // here.
    QCOMPARE(attemptsOf(oldReadOnly).first().items.first().sourceExam, 1);

    // The carry-over into a newer bank keeps each attempt's UUID, the derived one too, and
    // copies nothing twice.
    for (int round = 0; round < 2; ++round) {
        int copied = -1;
        QVERIFY(!store::carryOverAttempts(old.location(), run.db.location(), &copied).isError());
        QCOMPARE(copied, round == 0 ? 1 : 0);
    }
    TestDatabase newer(QStringLiteral("newer.mdb"));
    int copied = 0;
    // The run's bank now holds its two recorded attempts plus the carried one, so all three move
    // on and all three UUIDs survive, the derived one included.
    QVERIFY(!store::carryOverAttempts(run.db.location(), newer.location(), &copied).isError());
    QCOMPARE(copied, 3);
    QSet<QString> uuids;
    for (const AttemptResult &a : attemptsOf(newer.location()))
        uuids.insert(a.uuid);
    QCOMPARE(uuids, (QSet<QString>{recorded.at(0).uuid, recorded.at(1).uuid, derived}));

    int given = 0;
    // Storing the UUIDs writes the same derived value that reads produced; a second call finds
    // nothing left to assign.
    QVERIFY(!store::assignAttemptUuids(old.location(), &given).isError());
    QCOMPARE(given, 1);
    QCOMPARE(old.scalar(QStringLiteral("SELECT uuid FROM tblAttempt")).toString(), derived);
    QVERIFY(!store::assignAttemptUuids(old.location(), &given).isError());
    QCOMPARE(given, 0);
}

void TestResultsOut::statementsFollowTheRules()
{
    TestDatabase db;
    loadFixture(db);
    const QList<AttemptResult> attempts = attemptsOf(db.location());
    StatementRules rules;
    QSet<QString> ids;
    int statements = 0;
    for (const AttemptResult &attempt : attempts) {
        // Each attempt gives one statement per item plus two more; the last is the outcome
        // statement.
        const QJsonArray all = xapi::attemptStatements(attempt, actor);
        QCOMPARE(all.size(), attempt.items.size() + 2);
        // The same attempt gives the same statements, IDs included.
        QCOMPARE(xapi::attemptStatements(attempt, actor), all);
        for (const QJsonValue &value : all) {
            const QJsonObject s = value.toObject();
            const QStringList broken = rules.check(s);
            // On failure the message lists the broken rules followed by the statement as indented
            // JSON.
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral("; ")) + QLatin1Char('\n')
                                                  + QString::fromUtf8(QJsonDocument(s).toJson())));
            ids.insert(s.value(QStringLiteral("id")).toString());
            ++statements;
        }
        const QJsonObject outcome = all.last().toObject();
        // The outcome's verb follows attempt.passed, and its scaled score is the stored score over
        // 1000, so 850 gives 0.85.
        QCOMPARE(outcome.value(QStringLiteral("verb")).toObject().value(QStringLiteral("id")).toString(),
                 attempt.passed ? QStringLiteral("http://adlnet.gov/expapi/verbs/passed")
                                : QStringLiteral("http://adlnet.gov/expapi/verbs/failed"));
        QCOMPARE(outcome.value(QStringLiteral("result")).toObject().value(QStringLiteral("score")).toObject().value(
                     QStringLiteral("scaled")).toDouble(),
                 attempt.score / 1000.0);
    }
    // Every statement id across all attempts is distinct, so a store that dedupes by id would keep
    // them all.
    QCOMPARE(ids.size(), statements);

    // A question of the pool: five choices, the key the fifth.
    const AttemptResult &mock = attempts.at(13);
    QCOMPARE(mock.exam, 5);
    const QJsonObject pooled = xapi::answeredStatement(mock, mock.items.at(1), actor);
    const QJsonObject definition = pooled.value(QStringLiteral("object")).toObject().value(QStringLiteral("definition")).toObject();
    QCOMPARE(definition.value(QStringLiteral("choices")).toArray().size(), 5);
    QCOMPARE(definition.value(QStringLiteral("correctResponsesPattern")).toArray().first().toString(), QStringLiteral("5"));
    // The grouping holds two activities, the second being the objective's IRI made by
    // xapi::objectiveIri.
    const QJsonArray grouping = pooled.value(QStringLiteral("context")).toObject().value(QStringLiteral("contextActivities"))
                                    .toObject().value(QStringLiteral("grouping")).toArray();
    QCOMPARE(grouping.size(), 2);
    QCOMPARE(grouping.at(1).toObject().value(QStringLiteral("id")).toString(), xapi::objectiveIri(QStringLiteral("1.2")));
    // A two-key question's pattern and a blank answer's response.
    const AttemptResult &first = attempts.first();
    for (const ResultItem &item : first.items) {
        const QJsonObject s = xapi::answeredStatement(first, item, actor);
        const QString pattern = s.value(QStringLiteral("object")).toObject().value(QStringLiteral("definition")).toObject()
                                    .value(QStringLiteral("correctResponsesPattern")).toArray().first().toString();
        if (item.question == 4)
            QCOMPARE(pattern, QStringLiteral("2[,]4"));
        if (item.question == 3)
            QCOMPARE(s.value(QStringLiteral("result")).toObject().value(QStringLiteral("response")).toString(), QString());
    }
}

void TestResultsOut::statementsReadBack()
{
    TestDatabase db;
    loadFixture(db);
    const QList<AttemptResult> attempts = attemptsOf(db.location());
    QJsonArray all;
    for (const AttemptResult &attempt : attempts) {
        for (const QJsonValue &s : xapi::attemptStatements(attempt, actor))
            all.append(s);
    }
    // Another program's statement and the same statements again change nothing.
    QJsonObject foreign = all.first().toObject();
    foreign.insert(QStringLiteral("id"), QStringLiteral("9d3f3c2e-8c1a-4f7e-9b1d-2f6e0c4a5b7d"));
    foreign.insert(QStringLiteral("object"), QJsonObject{{QStringLiteral("id"), QStringLiteral("https://other.example/q/1")}});
    all.append(foreign);
    // The first five statements are appended again; these repeats must neither count as skipped
    // nor add attempts.
    for (qsizetype i = 0; i < 5; ++i)
        all.append(all.at(i));

    // Attempts come back in the order of their first statements, so index i matches the attempt
    // read from the database.
    const xapi::ReadBack back = xapi::attemptsFromStatements(all);
    QCOMPARE(back.skipped, 1);
    QCOMPARE(back.attempts.size(), attempts.size());
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        const AttemptResult &was = attempts.at(i);
        const AttemptResult &is = back.attempts.at(i);
        QCOMPARE(is.uuid, was.uuid);
        QCOMPARE(is.edition, was.edition);
        QCOMPARE(is.exam, was.exam);
        QCOMPARE(is.score, was.score);
        QCOMPARE(is.passed, was.passed);
        QCOMPARE(is.secondsUsed, was.secondsUsed);
        QCOMPARE(is.endedUtc, was.endedUtc);
        QCOMPARE(is.items.size(), was.items.size());
        for (qsizetype n = 0; n < was.items.size(); ++n) {
            const ResultItem &a = was.items.at(n);
            const ResultItem &b = is.items.at(n);
            QCOMPARE(b.seq, a.seq);
            QCOMPARE(b.sourceExam, a.sourceExam);
            QCOMPARE(b.question, a.question);
            QCOMPARE(b.chosen, a.chosen);
            QCOMPARE(b.correct, a.correct);
            QCOMPARE(b.objective, a.objective);
            QCOMPARE(b.answers, a.answers);
            QCOMPARE(b.text, a.text);
        }
    }
    QJsonArray page;
    QString more;
    QString error;
    // A page in the form a record store returns: a statements array and a more link, which is
    // handed back as given.
    QVERIFY(xapi::readStatements(R"({"statements": [], "more": "/xAPI/statements?page=2"})", &page, &more, &error));
    QCOMPARE(more, QStringLiteral("/xAPI/statements?page=2"));
    // An object without a statements array and JSON that does not parse are both refused.
    QVERIFY(!xapi::readStatements("{\"no\": 1}", &page, &more, &error));
    QVERIFY(!xapi::readStatements("[1,", &page, &more, &error));
}

void TestResultsOut::resultsTool()
{
    TestDatabase db;
    loadFixture(db);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("results.json"));
    // The tool gets the same account name and home page as actor, so its statements can be
    // compared with those built in the tests above.
    const QStringList arguments = {QStringLiteral("--xapi"), QStringLiteral("--out"), file, QStringLiteral("--account"),
                                   actor.name, QStringLiteral("--home-page"), actor.homePage, db.path()};
    ProgramRun run = runProgram(QStringLiteral(VEXTOR_RESULTS), arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QByteArray first = readFile(file);
    const QJsonArray statements = QJsonDocument::fromJson(first).array();
    // The fixture's attempts together give 124 statements, each of which must pass every rule.
    QCOMPARE(statements.size(), 124);
    StatementRules rules;
    for (const QJsonValue &s : statements)
        QVERIFY(rules.check(s.toObject()).isEmpty());
    QCOMPARE(statements.first().toObject().value(QStringLiteral("actor")).toObject().value(QStringLiteral("account")).toObject()
                 .value(QStringLiteral("name")).toString(),
             actor.name);
    // The attempt without a UUID has one stored now, the one its statements carry; a second
    // run writes the same file.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM tblAttempt WHERE uuid IS NULL")).toInt(), 0);
    run = runProgram(QStringLiteral(VEXTOR_RESULTS), arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(file), first);

    // Three wrong calls: a home page that is not an absolute IRI with a host, no --xapi, and a
    // database file that does not exist. Each must exit with 1, with an error prefixed by the
    // tool's name, and leave the earlier file untouched.
    for (const QStringList &wrong : {QStringList{QStringLiteral("--xapi"), QStringLiteral("--out"), file, QStringLiteral("--home-page"),
                                                 QStringLiteral("mailto:ann@school.example"), db.path()},
                                     QStringList{QStringLiteral("--out"), file, db.path()},
                                     QStringList{QStringLiteral("--xapi"), QStringLiteral("--out"), file,
                                                 out.filePath(QStringLiteral("missing.mdb"))}}) {
        run = runProgram(QStringLiteral(VEXTOR_RESULTS), wrong);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.errors.startsWith(QStringLiteral("vextor-results: ")));
    }
    QCOMPARE(readFile(file), first);
}

void TestResultsOut::csvCells_data()
{
    // value is what is written, written is csv::cell's text, and read is what readCsv, reading as
    // a spreadsheet does, makes of the cell.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");  // as a spreadsheet shows the cell
    QTest::newRow("plain") << QVariant(QStringLiteral("Ann Lee")) << QStringLiteral("Ann Lee") << QStringLiteral("Ann Lee");
    QTest::newRow("comma") << QVariant(QStringLiteral("Lee, Ann")) << QStringLiteral("\"Lee, Ann\"") << QStringLiteral("Lee, Ann");
    QTest::newRow("quote") << QVariant(QStringLiteral("Ann \"A\" Lee")) << QStringLiteral("\"Ann \"\"A\"\" Lee\"")
                           << QStringLiteral("Ann \"A\" Lee");
    QTest::newRow("line end") << QVariant(QStringLiteral("two\nlines")) << QStringLiteral("\"two\nlines\"")
                              << QStringLiteral("two\nlines");
    // A text cell starting with =, +, -, @ or a tab gets a leading apostrophe and is quoted, so a
    // spreadsheet shows it as text rather than working it out as a formula.
    QTest::newRow("formula =") << QVariant(QStringLiteral("=HYPERLINK(\"http://x.example\")"))
                               << QStringLiteral("\"'=HYPERLINK(\"\"http://x.example\"\")\"")
                               << QStringLiteral("'=HYPERLINK(\"http://x.example\")");
    QTest::newRow("formula +") << QVariant(QStringLiteral("+1+2")) << QStringLiteral("\"'+1+2\"") << QStringLiteral("'+1+2");
    QTest::newRow("formula -") << QVariant(QStringLiteral("-2+3")) << QStringLiteral("\"'-2+3\"") << QStringLiteral("'-2+3");
    QTest::newRow("formula @") << QVariant(QStringLiteral("@SUM(A1)")) << QStringLiteral("\"'@SUM(A1)\"")
                               << QStringLiteral("'@SUM(A1)");
    QTest::newRow("tab first") << QVariant(QStringLiteral("\t=1")) << QStringLiteral("\"'\t=1\"") << QStringLiteral("'\t=1");
    // Only the first character matters: an equals sign inside the text, a negative number given as
    // a number, and a fraction are written unchanged.
    QTest::newRow("equals inside") << QVariant(QStringLiteral("a=b")) << QStringLiteral("a=b") << QStringLiteral("a=b");
    QTest::newRow("negative number") << QVariant(-5) << QStringLiteral("-5") << QStringLiteral("-5");
    QTest::newRow("fraction") << QVariant(12.5) << QStringLiteral("12.5") << QStringLiteral("12.5");
    QTest::newRow("not ASCII") << QVariant(QStringLiteral("Zoë Ørsted")) << QStringLiteral("Zoë Ørsted")
                               << QStringLiteral("Zoë Ørsted");
}

void TestResultsOut::csvCells()
{
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    QFETCH(QString, read);
    // The cell on its own, then inside a whole table written by csv::table, which must start with
    // a byte order mark and a CR LF-ended header.
    QCOMPARE(csv::cell(value), written);
    const QByteArray file = csv::table({QStringLiteral("a"), QStringLiteral("b")}, {{value, 1}});
    QVERIFY(file.startsWith("\xEF\xBB\xBF" "a,b\r\n"));
    // Header plus one data row; the cell must read back as a spreadsheet shows it, next to the
    // plain 1.
    const QList<QStringList> rows = readCsv(file);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), (QStringList{read, QStringLiteral("1")}));
}

void TestResultsOut::historyExport()
{
    ExamRun run(false);
    // A candidate name shaped like a formula, so the export must write it with the leading
    // apostrophe.
    const QString name = QStringLiteral("=HYPERLINK(\"http://evil.example\",\"Zoë\")");
    run.startExam(1, name);
    // Only the first of the four answer slots is set; the attempt records 69 questions, 68 wrong
    // and a score of 14.
    run.answer({1, 0, 0, 0});
    run.click(names::Form211, controls::cmdEndExam);
    run.click(names::Form3, controls::CmdExit);
    run.windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuProgressHistory"))->trigger();
    QVERIFY(run.control<QAbstractButton>(names::frmHistory, controls::cmdExport)->isEnabled());

    // Cancel writes nothing and says nothing.
    run.click(names::frmHistory, controls::cmdExport);
    QCOMPARE(run.t().dialogs().saveTitles, QStringList{QStringLiteral("Export")});
    QVERIFY(run.t().dialogs().messages.isEmpty());

    QTemporaryDir out;
    // A path without an extension yields two files: the given name plus .csv for the attempt, and
    // the name plus " items.csv" for its answers.
    run.t().dialogs().saveAnswers = {out.filePath(QStringLiteral("my history"))};
    run.click(names::frmHistory, controls::cmdExport);
    const QString attemptsFile = out.filePath(QStringLiteral("my history.csv"));
    const QString itemsFile = out.filePath(QStringLiteral("my history items.csv"));
    QCOMPARE(run.t().dialogs().messages.size(), 1);
    QCOMPARE(run.t().dialogs().messages.last().text,
             QStringLiteral("The attempt was written to \"%1\", its answers to \"%2\".")
                 .arg(QDir::toNativeSeparators(attemptsFile), QDir::toNativeSeparators(itemsFile)));

    // A header row plus the one attempt; fields are looked up by header name, so column order does
    // not matter to the test.
    const QList<QStringList> attempts = readCsv(readFile(attemptsFile));
    QCOMPARE(attempts.size(), 2);
    QCOMPARE(attempts.at(0).first(), QStringLiteral("attempt"));
    const QStringList row = attempts.at(1);
    QCOMPARE(row.size(), attempts.at(0).size());
    QCOMPARE(row.at(attempts.at(0).indexOf(QStringLiteral("candidate"))), QLatin1Char('\'') + name);
    QCOMPARE(row.at(attempts.at(0).indexOf(QStringLiteral("questions"))), QStringLiteral("69"));
    QCOMPARE(row.at(attempts.at(0).indexOf(QStringLiteral("wrong"))), QStringLiteral("68"));
    QCOMPARE(row.at(attempts.at(0).indexOf(QStringLiteral("score"))), QStringLiteral("14"));
    const QList<QStringList> items = readCsv(readFile(itemsFile));
    // A header plus one row per question, 69, each starting with the attempt's first field so the
    // two files can be joined.
    QCOMPARE(items.size(), 70);
    for (qsizetype i = 1; i < items.size(); ++i)
        QCOMPARE(items.at(i).first(), row.first());
    QCOMPARE(items.at(1).at(items.at(0).indexOf(QStringLiteral("key"))), QStringLiteral("1"));

    // A folder that cannot be written: told, and nothing claims success.
    run.t().dialogs().saveAnswers = {out.filePath(QStringLiteral("missing/history.csv"))};
    run.click(names::frmHistory, controls::cmdExport);
    QCOMPARE(run.t().dialogs().messages.size(), 2);
    QVERIFY(run.t().dialogs().messages.last().text.startsWith(QStringLiteral("The history could not be exported.")));
    QCOMPARE(run.t().dialogs().messages.last().icon, QMessageBox::Warning);
}

QTEST_MAIN(TestResultsOut)
#include "tst_resultsout.moc"
