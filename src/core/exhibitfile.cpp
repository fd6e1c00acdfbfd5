/*
 * Finds and loads the exhibit images a diagram1 value names. exhibitFile joins the value to the
 * database folder, and readExhibit first makes sure the path is an existing file. It then hands a
 * QImageReader to checkExhibitHeader, which sets Qt's process-wide allocation limit and judges the
 * header before anything is decoded. Only a Readable header goes on to decoding, and each failure
 * becomes a reason text that exhibitFailureMessage wraps for a message box.
 */
#include "exhibitfile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace vextor {

bool hasExhibit(const QVariant &diagram1)
{
    return !diagram1.isNull() && !diagram1.toString().isEmpty();
}

QString exhibitFile(const QString &databaseFolder, const QString &diagram1)
{
    // QDir::filePath returns an absolute diagram1 as it is, and puts a relative one under the
    // folder.
    return QDir(databaseFolder).filePath(diagram1);
}

ExhibitHeader checkExhibitHeader(QImageReader &reader)
{
    // A file's header can claim any size; the limit keeps a hostile or broken one from
    // taking the memory of the machine.
    QImageReader::setAllocationLimit(ExhibitAllocationLimitMb);
    // A format no image plugin recognises gives UnsupportedFormatError and so NotAnImage; every
    // other read error is reported as Unreadable.
    if (!reader.canRead())
        return reader.error() == QImageReader::UnsupportedFormatError ? ExhibitHeader::NotAnImage
                                                                       : ExhibitHeader::Unreadable;
    const QSize size = reader.size();
    // A reader that cannot tell the size skips this estimate, though the allocation limit set
    // above still bounds the decode.
    if (size.isValid()) {
        const QImage::Format format = reader.imageFormat();
        // An unknown pixel format counts as 32 bits. qMax counts 1-bit formats as one byte per
        // pixel. The width goes to qint64 before multiplying, so large sizes cannot overflow int.
        // Example: 8000 x 8000 at 32 bits is 256,000,000 bytes, above the 134,217,728 of 128 MiB,
        // so TooLarge.
        const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
        const qint64 bytes = qint64(size.width()) * size.height() * qMax(bits, 8) / 8;
        if (bytes > qint64(ExhibitAllocationLimitMb) * 1024 * 1024)
            return ExhibitHeader::TooLarge;
    }
    return ExhibitHeader::Readable;
}

bool readExhibit(const QString &path, QImage *image, QString *reason)
{
    const QFileInfo info(path);
    // Existence is checked before isFile so that a missing path and a folder each get their own
    // message.
    if (!info.exists()) {
        *reason = QStringLiteral("There is no file %1.").arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("%1 is a folder, not an image file.")
                      .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        return false;
    }
    QImageReader reader(path);
    switch (checkExhibitHeader(reader)) {
    case ExhibitHeader::Readable:
        break;
    case ExhibitHeader::NotAnImage:
        *reason = QStringLiteral("The file is not an image in a format this program can show.");
        return false;
    case ExhibitHeader::Unreadable:
        *reason = QStringLiteral("The file cannot be read: %1.").arg(reader.errorString());
        return false;
    case ExhibitHeader::TooLarge:
        *reason = QStringLiteral("The image is too large to show (%1 x %2 pixels).")
                      .arg(reader.size().width())
                      .arg(reader.size().height());
        return false;
    }
    QImage read;
    if (!reader.read(&read)) {
        *reason = QStringLiteral("The image cannot be read: %1.").arg(reader.errorString());
        return false;
    }
    // With a null image the file is still fully decoded, then dropped, so the check matches a real
    // load.
    if (image)
        *image = std::move(read);
    return true;
}

QString exhibitFailureMessage(const QString &diagram1, const QString &reason)
{
    return QStringLiteral("The exhibit \"%1\" cannot be shown.\n\n%2").arg(diagram1, reason);
}

} // namespace vextor
