#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "attemptresult.h"

// Tables as CSV files that a spreadsheet opens as they are: UTF-8 with a byte order mark
// (without it a spreadsheet reads the bytes in the desktop's legacy code page), a header
// row, CRLF line ends and RFC 4180 quoting.
namespace vextor {

namespace csv {

// One cell. Numbers (integers and doubles) are written as they are; every other value is
// text: quoted where it holds a comma, a quote or a line end, and, where it starts with
// = + - @ or a tab or carriage return (a spreadsheet would run it as a formula), quoted
// with an apostrophe put before it, which a spreadsheet shows as text.
QString cell(const QVariant &value);

// The whole file: header and rows, each row a line.
QByteArray table(const QStringList &header, const QList<QVariantList> &rows);

// The attempts, one a row, and their items, one a row, keyed by the attempt's UUID.
QByteArray attemptsTable(const QList<AttemptResult> &attempts);
QByteArray itemsTable(const QList<AttemptResult> &attempts);

} // namespace csv

} // namespace vextor
