/*
 * Builds the history window's one-paragraph note on the learning record store from the outbox
 * counts and the settings, joining its sentences with single spaces.
 */
#include "outboxnote.h"

#include <QLocale>

namespace vextor {

QString outboxNote(const store::OutboxStatus &status, const lrs::Settings &settings)
{
    // Empty only when no store is configured and nothing waits or was refused.
    if (!settings.isConfigured() && status.waiting == 0 && status.refused == 0)
        return {};
    QStringList parts;
    if (status.waiting == 0)
        parts.append(QStringLiteral("Learning record store: every result has been sent."));
    else
        parts.append(QStringLiteral("Learning record store: %1 statements wait to be sent.").arg(status.waiting));
    // For example, with 3 waiting and no endpoint: "…: 3 statements wait to be sent. No endpoint
    // is set (…)."
    if (!settings.isConfigured() && status.waiting > 0)
        parts.append(QStringLiteral("No endpoint is set (Progress, Learning Record Store...)."));
    if (status.refused > 0)
        parts.append(QStringLiteral("%1 were refused by it and are kept here; the last said: %2")
                         .arg(status.refused)
                         .arg(status.lastRefusal));
    // The error's time is stored in UTC and shown in local time.
    if (!status.state.lastError.isEmpty())
        parts.append(QStringLiteral("Last error (%1): %2")
                         .arg(QLocale().toString(status.state.lastErrorUtc.toLocalTime(), QLocale::ShortFormat),
                              status.state.lastError));
    if (settings.isConfigured() && lrs::isPlainLocalHttp(settings.endpoint))
        parts.append(lrs::plainHttpWarning());
    return parts.join(QLatin1Char(' '));
}

} // namespace vextor
