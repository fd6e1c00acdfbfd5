#pragma once

#include <QString>
#include <QVariant>

class QImage;
class QImageReader;

// Reading the exhibit images the question database names (diagram1): the program's
// viewer and the bank builder read them under the same rules.

namespace vextor {

// Exhibit images are decoded within this many megabytes.
inline constexpr int ExhibitAllocationLimitMb = 128;

// True when a diagram1 value names an exhibit: neither null nor empty.
bool hasExhibit(const QVariant &diagram1);

// The file a diagram1 value names: relative to the folder of the database file.
QString exhibitFile(const QString &databaseFolder, const QString &diagram1);

// What the header of an image says, read before anything is decoded.
enum class ExhibitHeader {
    Readable,    // an image in a format Qt reads, decoding within the allocation limit
    NotAnImage,  // in no format Qt reads
    Unreadable,  // the header cannot be read (reader.errorString() says why)
    TooLarge,    // decoding it would take more than the limit (reader.size() is its size)
};

// Checks the header of the image `reader` is set on, decoding nothing, and sets the
// allocation limit for the reading that follows. readExhibit() reads under these rules,
// and so does the bank builder.
ExhibitHeader checkExhibitHeader(QImageReader &reader);

// Reads the image file at `path` into `image` (may be null: only checks that it loads).
// The header is checked before anything is decoded. False when the file is missing,
// unreadable, not an image or too large to decode within the allocation limit; `reason`
// then says which.
bool readExhibit(const QString &path, QImage *image, QString *reason);

// The message box text for an exhibit that cannot be shown.
QString exhibitFailureMessage(const QString &diagram1, const QString &reason);

} // namespace vextor
