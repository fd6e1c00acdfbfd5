#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include "xapi.h"

// What the program needs to speak to a learning record store (LRS) the school runs: where
// it is and who the seat is there, whether an endpoint may be used at all, the requests to
// its statements resource, and what an answer means. No widgets and no SQL: the store keeps
// the settings and the outbox, the sender and vextor-stats send the requests.
//
// The secret never appears here but as an argument: it lives in the desktop's keyring and
// in memory while a request is made, never in a file, a log or a message.
namespace vextor {

namespace lrs {

// The settings, as the candidate's database file or an administrator's file keeps them.
struct Settings
{
    QString endpoint;  // the LRS's xAPI base, "https://lrs.example/xapi/"
    QString key;       // the key (user name) of HTTP Basic authentication
    QString account;   // the candidate's account name on the LRS; empty: the login name

    bool isConfigured() const { return !endpoint.trimmed().isEmpty(); }
};

// An administrator's defaults for every candidate of the machine: the first file
// vextor/lrs.conf under the system-wide configuration folders ($XDG_CONFIG_DIRS, /etc/xdg by
// default), with the keys endpoint, key and account in [lrs]. None: empty settings. A secret
// in that file is never read: it belongs in the keyring.
Settings systemSettings();
// Where systemSettings() looked first: the file an administrator would write.
QString systemSettingsFile();

// The candidate's own settings where they give a value, the administrator's elsewhere.
Settings merged(const Settings &own, const Settings &system);

// The name under which the keyring keeps the secret of the key at the endpoint.
QString secretName(const Settings &settings);

// The user's login name, the account name where none is set.
QString loginName();

// The account the statements name: the account name (or the login name) on the home page
// of the endpoint's site.
xapi::Actor actor(const Settings &settings);

// Why `endpoint` may not be used, or empty where it may: it must be an absolute https URL
// with a host, or http on this machine only (localhost, 127.0.0.0/8, ::1), and carry no
// user name, password, query or fragment.
QString endpointProblem(const QString &endpoint);
// Whether `endpoint` is plain http on this machine: allowed, with a warning.
bool isPlainLocalHttp(const QString &endpoint);
// The warning to show for such an endpoint.
QString plainHttpWarning();

// The statements resource of `endpoint`: "<endpoint>/statements", one slash between.
QUrl statementsUrl(const QString &endpoint);

// Whether `url` may receive the credentials given for `endpoint`: same scheme, host and
// port. A redirect or a next page anywhere else is never followed with them.
bool sameOrigin(const QUrl &url, const QUrl &endpoint);

// A request to `url` with the xAPI version header, JSON, HTTP Basic authentication,
// redirects only where sameOrigin() allows (the caller answers QNetworkReply::redirected)
// and a transfer timeout of `timeoutMs`.
QNetworkRequest request(const QUrl &url, const QString &key, const QString &secret, int timeoutMs);

// The body of a POST of `statements`.
QByteArray body(const QJsonArray &statements);

// What an answer to a POST of statements means.
enum class Answer {
    Stored,        // 200 or 204: every statement stored (or stored before, the same)
    Refused,       // 400, 409, 413: something in what was sent; one by one, a statement refused for good
    Unauthorised,  // 401, 403: the key or the secret is wrong; nothing is stored
    Unavailable,   // no answer, a timeout, 408, 429 or 5xx: try again later
    Misdirected,   // any other answer (a wrong endpoint's 404, a redirect not followed)
};
Answer classify(int httpStatus, QNetworkReply::NetworkError error);

// A message for the candidate about an answer that was not Stored: the status, the LRS's
// own message where it gave one (its "message" or first warning), cut short.
QString describe(int httpStatus, QNetworkReply::NetworkError error, const QString &errorText, const QByteArray &body);

} // namespace lrs

} // namespace vextor
