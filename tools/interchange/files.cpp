// Pictures and files an input refers to: what they are, and where they may be read from.
#include "interchange.h"
#include "svgsanitizer.h"
#include "xmltree.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

namespace vextor {

namespace interchange {

namespace {

// The header of a PNG, JPEG or GIF picture, under the builder's rules, which are the
// program's for its exhibits.
bool checkRaster(const QByteArray &data, const char *format, QString *reason)
{
    // The buffer reads from the bytes in memory so that QImageReader can check the header without
    // a file; the format is the one the matched signature names.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return bank::checkPictureHeader(reader, reason);
}

} // namespace

// Raster pictures are recognised only by their leading bytes, and anything else is tried as SVG.
// On success `type` and `data` are set; otherwise `type` stays empty and `reason` says why, with
// `unsafe` set only for an SVG the sanitizer refused as unsafe or too large.
CheckedPicture checkPicture(const QByteArray &data)
{
    struct Signature
    {
        QByteArrayView magic;
        const char *format;
        const char *type;
    };
    // Each entry pairs the bytes a picture must start with, the reader format its header is
    // checked with, and the type name reported; both GIF entries report "gif".
    static const Signature signatures[] = {
        {"\x89PNG\r\n\x1a\n", "png", "png"},
        {"\xff\xd8\xff", "jpeg", "jpg"},
        {"GIF87a", "gif", "gif"},
        {"GIF89a", "gif", "gif"},
    };
    CheckedPicture result;
    for (const Signature &signature : signatures) {
        if (!data.startsWith(signature.magic))
            continue;
        if (checkRaster(data, signature.format, &result.reason)) {
            result.type = QString::fromLatin1(signature.type);
            result.data = data;
        }
        // The first matching signature decides: a raster picture whose header check fails is not
        // then tried as SVG, and the result keeps only the reason.
        return result;
    }
    const vextor::SanitizedSvg safe = vextor::sanitizeSvg(data);
    // Only these two refusals count as unsafe; any other refusal falls through and is reported
    // below as no picture at all.
    if (safe.refusal == vextor::SanitizedSvg::Refusal::Unsafe || safe.refusal == vextor::SanitizedSvg::Refusal::TooLarge) {
        result.unsafe = true;
        result.reason = QStringLiteral("is an SVG refused as unsafe: it %1").arg(safe.reason)
                        + (safe.line > 0 ? QStringLiteral(" (its line %1)").arg(safe.line) : QString());
        return result;
    }
    XmlNode document;
    XmlError error;
    // The sanitized text is parsed rather than the input, so the root checked belongs to what will
    // be kept; a refused or unparsable SVG gives a null root.
    const XmlNode *root = !safe.refused() && parseXml(safe.svg, &document, &error) ? rootElement(document) : nullptr;
    if (!root || root->name != QLatin1String("svg")) {
        result.reason = QStringLiteral("is not a PNG, JPEG, GIF or SVG picture");
        return result;
    }
    result.type = QStringLiteral("svg");
    // The sanitized bytes replace the input, and each change the sanitizer made is listed with the
    // line it was on.
    result.data = safe.svg;
    for (const vextor::SvgChange &change : safe.changes)
        result.changes.append(QStringLiteral("its line %1: %2").arg(change.line).arg(change.what));
    return result;
}

// checkPicture without the data, the unsafe flag and the changes: an empty result means no
// picture, with `*reason` set; `reason` must not be null.
QString pictureType(const QByteArray &data, QString *reason)
{
    const CheckedPicture picture = checkPicture(data);
    *reason = picture.reason;
    return picture.type;
}

// Refuses, by returning empty, absolute paths, drive letters, backslashes and control characters,
// then resolves "." and ".." steps by text alone. Example: "a/./b/../c" gives "a/c", while
// "a/../../c" gives empty because the second ".." would climb above the start; "." alone also
// gives empty.
QString confinedPath(const QString &path)
{
    static const QRegularExpression refused(QStringLiteral("[\\\\\\x00-\\x1f\\x7f]|^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || refused.match(path).hasMatch())
        return QString();
    QStringList steps;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        if (step.isEmpty() || step == QLatin1String("."))
            continue;
        if (step != QLatin1String("..")) {
            steps.append(step);
            continue;
        }
        if (steps.isEmpty())
            return QString();
        steps.removeLast();
    }
    return steps.join(QLatin1Char('/'));
}

// On any failure `*reason` is set and false returned; `*data` holds the bytes only on success.
bool readInputFile(const QString &path, QByteArray *data, QString *reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("not found");
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("is not a file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot be read: ") + file.errorString();
        return false;
    }
    // The size is checked on what is read, not on what the folder says: a file may grow.
    *data = file.read(MaxInputBytes + 1);
    // Reading one byte beyond the limit is what tells a file over the limit apart from one exactly
    // MaxInputBytes long.
    if (data->size() > MaxInputBytes) {
        data->clear();
        *reason = QStringLiteral("is larger than %1 MiB").arg(MaxInputBytes / (1024 * 1024));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("cannot be read: ") + file.errorString();
        return false;
    }
    return true;
}

FileLookup folderLookup(const QString &folder)
{
    // canonicalPath resolves symbolic links and is empty when the folder does not exist; every
    // lookup then fails as outside the folder.
    const QString root = QDir(folder).canonicalPath();
    return [root](const QString &path, QByteArray *data, QString *reason) {
        const QString relative = confinedPath(path);
        const QString real = relative.isEmpty() || root.isEmpty()
                                 ? QString()
                                 : QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
        // The check is made after canonicalisation, so a link inside the folder that points
        // elsewhere is refused; a path that does not exist gives an empty `real` and is reported
        // as not found instead.
        if (relative.isEmpty() || (!real.isEmpty() && !real.startsWith(root + QLatin1Char('/')))) {
            *reason = QStringLiteral("is outside the input's folder");
            return false;
        }
        if (real.isEmpty()) {
            *reason = QStringLiteral("is not found beside the input");
            return false;
        }
        return readInputFile(real, data, reason);
    };
}

} // namespace interchange

} // namespace vextor
