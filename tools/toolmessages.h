#pragma once

// How the command-line tools stop on a failure: each message on a line of standard error,
// exit code 1.

#include <QStringList>
#include <QTextStream>

namespace vextor {

namespace tool {

inline int fail(const QStringList &messages)
{
    QTextStream err(stderr);
    for (const QString &message : messages)
        err << message << Qt::endl;
    return 1;
}

// One message, after the tool's name.
inline int fail(const QString &program, const QString &message)
{
    return fail(QStringList{program + QStringLiteral(": ") + message});
}

} // namespace tool

} // namespace vextor
