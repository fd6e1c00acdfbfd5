#pragma once

// A zip package (a QTI content package) read whole into memory with libzip; nothing is
// unpacked to disk. Refused as unsafe: entry names that are absolute, hold a ".." step, a
// backslash or a control character, symbolic links, encrypted entries, more than
// MaxArchiveEntries entries, and more than MaxUnpackedBytes unpacked in all, counted on
// what is inflated, not on what the package claims.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vextor {

namespace interchange {

using Archive = QMap<QString, QByteArray>;  // entry path -> content; folders are left out

// True when `data` starts as a zip file does.
bool looksLikeZip(const QByteArray &data);

// Reads every entry of the zip `data`. False with `error` for a damaged or refused package.
bool readArchive(const QByteArray &data, Archive *archive, QString *error);

} // namespace interchange

} // namespace vextor
