/*
 * Everything needed to talk to a learning record store except sending the requests. Settings come
 * from an administrator's INI file and are merged field by field with the candidate's own. An
 * endpoint is checked before use: https, or plain http only to a loopback host. Requests to the
 * statements resource carry Basic authentication and a redirect policy that the caller enforces
 * with sameOrigin(). classify() maps a reply's HTTP status to an Answer, and describe() turns a
 * reply that was not stored into a message, reusing classify() so the two agree. The functions
 * share no state, and the secret passes through only as an argument to request().
 */
#include "lrsclient.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

namespace vextor {

namespace lrs {

namespace {

// Relative to each configuration folder; both the search and the fallback join it with
// QDir::filePath.
const QString ConfigFile = QStringLiteral("vextor/lrs.conf");

// The system-wide configuration folders, without the user's own (the first of the list).
QStringList systemConfigFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // removeAll drops the writable folder wherever it appears in the list, so a file in the user's
    // own folder is never taken for the administrator's.
    folders.removeAll(own);
    return folders;
}

bool isLoopbackHost(const QString &host)
{
    // The name "localhost" is matched as text because QHostAddress parses only numeric addresses;
    // any other name gives a null address and counts as not loopback.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString systemSettingsFile()
{
    const QStringList folders = systemConfigFolders();
    // Folders are tried in QStandardPaths' order, and the first existing file wins, so an earlier
    // folder shadows later ones.
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(ConfigFile);
        if (QFileInfo::exists(path))
            return path;
    }
    // With no file anywhere, this returns the path in the first folder, or under /etc/xdg when the
    // list is empty, so there is always a place to point an administrator to.
    return QDir(folders.value(0, QStringLiteral("/etc/xdg"))).filePath(ConfigFile);
}

Settings systemSettings()
{
    const QString path = systemSettingsFile();
    // A missing file gives default Settings with every field empty, so isConfigured() is false and
    // merged() keeps the candidate's values.
    if (!QFileInfo::exists(path))
        return {};
    // Only endpoint, key and account are read from the [lrs] group; a missing key reads as an
    // empty string.
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("lrs"));
    return {file.value(QStringLiteral("endpoint")).toString().trimmed(),
            file.value(QStringLiteral("key")).toString().trimmed(),
            file.value(QStringLiteral("account")).toString().trimmed()};
}

Settings merged(const Settings &own, const Settings &system)
{
    auto pick = [](const QString &a, const QString &b) { return a.trimmed().isEmpty() ? b : a.trimmed(); };
    return {pick(own.endpoint, system.endpoint), pick(own.key, system.key), pick(own.account, system.account)};
}

QString secretName(const Settings &settings)
{
    return QStringLiteral("%1@%2").arg(settings.key.trimmed(), settings.endpoint.trimmed());
}

QString loginName()
{
    // USER, then LOGNAME, then USERNAME; the first non-empty value after trimming wins.
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("candidate");
}

xapi::Actor actor(const Settings &settings)
{
    const QUrl url(settings.endpoint.trimmed());
    QUrl home;
    home.setScheme(url.scheme());
    home.setHost(url.host());
    home.setPort(url.port());
    home.setPath(QStringLiteral("/"));
    const QString account = settings.account.trimmed();
    // An empty account falls back to the login name, so the actor always has a name.
    return {home.toString(), account.isEmpty() ? loginName() : account};
}

QString endpointProblem(const QString &endpoint)
{
    const QString text = endpoint.trimmed();
    if (text.isEmpty())
        return QStringLiteral("No endpoint is set.");
    // Strict parsing makes malformed text invalid instead of letting QUrl repair it. Any URL that
    // lacks a scheme or a host is refused.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return QStringLiteral("The endpoint \"%1\" is not an absolute web address.").arg(text);
    // Credentials inside the URL would bypass the Key and Secret fields and the keyring.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("The endpoint may not hold a user name or password: they go in Key and Secret.");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("The endpoint may not end in a query (?) or a fragment (#).");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return {};
        return QStringLiteral("The endpoint must start with https://: results and the secret would cross the "
                              "network unencrypted. Plain http:// is allowed only for localhost.");
    }
    // Any other scheme, such as ftp, ends here.
    return QStringLiteral("The endpoint must be an https:// address.");
}

bool isPlainLocalHttp(const QString &endpoint)
{
    // Parsed leniently, checking only the scheme and host with the same loopback test as
    // endpointProblem(), so every http endpoint that check accepts gets the warning.
    const QUrl url(endpoint.trimmed());
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && isLoopbackHost(url.host());
}

QString plainHttpWarning()
{
    return QStringLiteral("Warning: the endpoint uses plain http on this machine; nothing is encrypted. Use https "
                          "for a record store on another machine.");
}

QUrl statementsUrl(const QString &endpoint)
{
    QUrl url(endpoint.trimmed());
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("statements"));
    return url;
}

bool sameOrigin(const QUrl &url, const QUrl &endpoint)
{
    auto port = [](const QUrl &u) { return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80); };
    return url.scheme().compare(endpoint.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(endpoint.host(), Qt::CaseInsensitive) == 0 && port(url) == port(endpoint);
}

QNetworkRequest request(const QUrl &url, const QString &key, const QString &secret, int timeoutMs)
{
    QNetworkRequest request(url);
    // The xAPI version header goes on every request, including GETs of statements and of later
    // pages.
    request.setRawHeader(xapi::VersionHeader.toLatin1(), xapi::Version.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // Basic credentials are the base64 of the UTF-8 text "key:secret", sent with each request.
    request.setRawHeader(QByteArrayLiteral("Authorization"),
                         QByteArrayLiteral("Basic ") + (key + QLatin1Char(':') + secret).toUtf8().toBase64());
    // The caller allows a redirect only within the endpoint's origin, so the credentials
    // never reach another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The transfer is aborted when no data moves for timeoutMs; describe() reports a status-0
    // reply with a cancel or timeout error as no answer in time.
    request.setTransferTimeout(timeoutMs);
    return request;
}

QByteArray body(const QJsonArray &statements)
{
    // Compact JSON: the whole array on one line with no spacing.
    return QJsonDocument(statements).toJson(QJsonDocument::Compact);
}

Answer classify(int httpStatus, QNetworkReply::NetworkError error)
{
    // The result depends only on the status; the order of the tests decides which Answer a status
    // gets.
    if (httpStatus == 200 || httpStatus == 204)
        return Answer::Stored;
    if (httpStatus == 400 || httpStatus == 409 || httpStatus == 413)
        return Answer::Refused;
    if (httpStatus == 401 || httpStatus == 403)
        return Answer::Unauthorised;
    // Status 0 means no HTTP reply arrived at all, for example a network failure or an aborted
    // transfer, so it is retried like 408, 429 or any 5xx.
    if (httpStatus == 0 || httpStatus == 408 || httpStatus == 429 || httpStatus >= 500)
        return Answer::Unavailable;
    Q_UNUSED(error);
    // Everything else lands here: 1xx, any 3xx (redirects the caller declined), and other 4xx
    // codes such as 404.
    return Answer::Misdirected;
}

QString describe(int httpStatus, QNetworkReply::NetworkError error, const QString &errorText, const QByteArray &body)
{
    // With no HTTP status, only the network error explains the failure, so the body is not read.
    if (httpStatus == 0) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return QStringLiteral("The learning record store did not answer in time.");
        return QStringLiteral("The learning record store could not be reached: %1").arg(errorText);
    }
    QString said;
    // The body is read as a JSON object; a body that is not JSON, or is an array, gives an empty
    // object and adds no text from the store.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (answer.value(QStringLiteral("message")).isString())
        said = answer.value(QStringLiteral("message")).toString();
    else if (answer.value(QStringLiteral("warnings")).isArray())
        said = answer.value(QStringLiteral("warnings")).toArray().first().toString();
    // The store's text is cut to 199 characters plus an ellipsis, at most 200 in all.
    if (said.size() > 200)
        said = said.left(199) + QChar(0x2026);
    QString text;
    switch (classify(httpStatus, error)) {
    case Answer::Unauthorised:
        text = QStringLiteral("The learning record store refused the key and secret (HTTP %1).").arg(httpStatus);
        break;
    case Answer::Refused:
        text = QStringLiteral("The learning record store refused the statements (HTTP %1).").arg(httpStatus);
        break;
    case Answer::Unavailable:
        text = QStringLiteral("The learning record store is not available (HTTP %1).").arg(httpStatus);
        break;
    default:
        // A 3xx here is a redirect the caller did not follow; every other status gets the
        // wrong-endpoint text.
        text = httpStatus >= 300 && httpStatus < 400
            ? QStringLiteral("The learning record store sent the results elsewhere (HTTP %1); not followed.").arg(httpStatus)
            : QStringLiteral("The endpoint did not answer as a learning record store (HTTP %1).").arg(httpStatus);
        break;
    }
    // The store's own words are appended only when it gave any: "… (HTTP 400). It said: …".
    return said.isEmpty() ? text : QStringLiteral("%1 It said: %2").arg(text, said);
}

} // namespace lrs

} // namespace vextor
