/*
 * Builds the per-exam window names by appending k to a fixed prefix: reviewWindow(2) gives
 * "Form12".
 */
#include "names.h"

namespace vextor {

namespace names {

QString reviewWindow(int k)
{
    return QStringLiteral("Form1%1").arg(k);
}

QString wrongAnswerWindow(int k)
{
    return QStringLiteral("Form4%1").arg(k);
}

} // namespace names

} // namespace vextor
