// vextor-results --xapi --out FILE [--account NAME] [--home-page URL] DATABASE
//
// Writes every attempt of a candidate's database file as xAPI statements, one JSON array,
// for a seat without a network: the file goes to a learning record store on a USB stick.
// The statements of an attempt always have the same IDs, so a store that is sent the same
// file twice stores nothing twice. Attempts recorded before attempts had UUIDs get theirs
// now, in the file where it can be written (the same ones either way).
//
// The candidate is an account: NAME (by default the login name) on the system at URL (by
// default the program's site). No e-mail address and no typed name leaves the seat.
#include "results.h"
#include "toolmessages.h"
#include "xapi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

namespace vextor {

namespace {

const QString Program = QStringLiteral("vextor-results");
const QString DefaultHomePage = QStringLiteral("https://www.norvexa.example");

int fail(const QString &message)
{
    return tool::fail(Program, message);
}

QString loginName()
{
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("candidate");
}

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a candidate's attempts as xAPI statements."));
    parser.addHelpOption();
    const QCommandLineOption xapi(QStringLiteral("xapi"), QStringLiteral("Write xAPI 1.0.3 statements (a JSON array)."));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file to write."), QStringLiteral("FILE"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("The candidate's account name (default: the login name)."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption homePage(QStringLiteral("home-page"),
                                      QStringLiteral("The system the account is on (default: %1).").arg(DefaultHomePage),
                                      QStringLiteral("URL"));
    parser.addOptions({xapi, out, account, homePage});
    parser.addPositionalArgument(QStringLiteral("DATABASE"), QStringLiteral("The candidate's database file."));
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp();
    if (!parser.isSet(xapi) || !parser.isSet(out) || parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("usage: vextor-results --xapi --out FILE [--account NAME] [--home-page URL] DATABASE"));

    xapi::Actor actor{parser.isSet(homePage) ? parser.value(homePage) : DefaultHomePage,
                      parser.isSet(account) ? parser.value(account) : loginName()};
    const QUrl home(actor.homePage, QUrl::StrictMode);
    if (!home.isValid() || home.isRelative() || home.host().isEmpty()
        || (home.scheme() != QStringLiteral("https") && home.scheme() != QStringLiteral("http")))
        return fail(QStringLiteral("--home-page must be an absolute http or https URL: %1").arg(actor.homePage));
    if (actor.name.trimmed().isEmpty())
        return fail(QStringLiteral("--account must not be empty"));

    const QFileInfo database(parser.positionalArguments().first());
    if (!database.isFile())
        return fail(QStringLiteral("no such file: %1").arg(database.filePath()));
    store::Location where{database.absolutePath(), database.fileName()};
    // Where the file cannot be written, the UUIDs are derived alike on every read.
    int given = 0;
    where.readOnly = !database.isWritable() || store::assignAttemptUuids(where, &given).isError();
    QList<AttemptResult> attempts;
    if (const store::DatabaseError error = store::readAttemptResults(where, &attempts); error.isError())
        return fail(error.message());

    QJsonArray statements;
    for (const AttemptResult &attempt : std::as_const(attempts)) {
        for (const QJsonValue &statement : xapi::attemptStatements(attempt, actor))
            statements.append(statement);
    }
    QSaveFile file(parser.value(out));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(statements).toJson(QJsonDocument::Indented)) < 0
        || !file.commit())
        return fail(QStringLiteral("%1: %2").arg(parser.value(out), file.errorString()));
    return 0;
}

} // namespace

} // namespace vextor

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vextor-results"));
    return vextor::run(QCoreApplication::arguments());
}
