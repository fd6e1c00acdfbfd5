#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "attemptresult.h"

// Finished attempts as xAPI 1.0.3 statements, for a learning record store or a file, and
// the same statements read back into attempts for the item analysis. No widgets, no SQL, no
// network: the store gives the attempts, the caller sends or writes the statements.
//
// The statements of one attempt, in this order:
//   - one "answered" per question: the object a choice interaction (the question, its
//     answers as choices "1" to "6", its correct responses pattern), the result's response
//     (the ticked answers, "1[,]3"), success and, where measured, duration;
//   - one "completed": the object the exam, the result's score (raw, min 0, max MaxScore,
//     scaled) and duration (the time used);
//   - one "passed" or "failed", with the same score and success.
// Every statement has the attempt's UUID as context registration, an account actor (home
// page and name; never an e-mail address) and, for "answered", the exam and the question's
// objective in the context's grouping. Statement IDs are UUIDv5 of the attempt's UUID and
// the statement's part, so the same attempt always gives the same IDs and a record store
// that has them already stores nothing twice.
namespace vextor {

namespace xapi {

inline const QString Version = QStringLiteral("1.0.3");
inline const QString VersionHeader = QStringLiteral("X-Experience-API-Version");

// The candidate as the record store knows them: an account on `homePage`.
struct Actor
{
    QString homePage;  // an absolute URL
    QString name;      // the account name there
};

// Every statement of `attempt`, in the order above. `attempt.uuid` must be set.
QJsonArray attemptStatements(const AttemptResult &attempt, const Actor &actor);
QJsonObject answeredStatement(const AttemptResult &attempt, const ResultItem &item, const Actor &actor);
QJsonObject completedStatement(const AttemptResult &attempt, const Actor &actor);
QJsonObject outcomeStatement(const AttemptResult &attempt, const Actor &actor);

// The statement ID of `part` ("answered/<seq>", "completed", "outcome") of the attempt.
QString statementId(const QString &attemptUuid, const QString &part);

// The IRIs the statements use for an exam, a question and an objective.
QString examIri(const QString &edition, int exam);
QString questionIri(const QString &edition, int sourceExam, qint64 question);
QString objectiveIri(const QString &objective);

// Seconds as an ISO 8601 duration ("PT754S"), and back (-1 where it is none).
QString duration(qint64 seconds);
qint64 durationSeconds(const QString &duration);

// The statements of a file or of one page an LRS answers: a JSON array of statements, or a
// statement result object ({"statements": [...], "more": "..."}), whose `more` comes back
// in `more` (empty on the last page). False with `error` where it is neither.
bool readStatements(const QByteArray &json, QJsonArray *statements, QString *more, QString *error);

// Attempts from statements made by attemptStatements(), grouped by registration. Each
// statement ID counts once; statements that are not this program's, or that lack what an
// attempt needs, are passed over and counted in `skipped`.
struct ReadBack
{
    QList<AttemptResult> attempts;  // in the order first met
    int statements = 0;             // statements used
    int skipped = 0;
};
ReadBack attemptsFromStatements(const QJsonArray &statements);

} // namespace xapi

} // namespace vextor
