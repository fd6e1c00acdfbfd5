/*
 * Reads a whole zip package from memory into a map of entry name to content, using libzip. Each
 * entry is checked before it is unpacked: its name through nameProblem(), then links, encryption
 * and repeats. The byte limit is checked twice, once against the size the entry declares and once
 * against the bytes actually inflated, counted across all entries. The first refused or damaged
 * entry ends the read with a message. Entries already inserted stay in the map.
 */
#include "archive.h"
#include "interchange.h"

#include <QRegularExpression>

#include <memory>

#include <sys/stat.h>
#include <zip.h>

namespace vextor {

namespace interchange {

namespace {

// Why an entry name is refused; empty when it is fine.
QString nameProblem(const QString &name)
{
    // C0 control characters and DEL.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    // A drive letter such as "C:".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("a backslash in an entry name");
    if (control.match(name).hasMatch())
        return QStringLiteral("a control character in an entry name");
    if (name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return QStringLiteral("an absolute path");
    QStringList steps = name.split(QLatin1Char('/'));
    // A trailing slash marks a folder. Dropping its last empty step lets "a/b/" pass, while "a//b"
    // is still refused.
    if (name.endsWith(QLatin1Char('/')))
        steps.removeLast();
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String(".."))
            return QStringLiteral("a \"..\" step");
        if (step.isEmpty() || step == QLatin1String("."))
            return QStringLiteral("an empty or \".\" step");
    }
    return QString();
}

// On archives written on Unix, the upper 16 bits of the external attributes hold the file mode,
// whose type bits tell a symbolic link.
bool isSymbolicLink(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(zip, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
           && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

bool looksLikeZip(const QByteArray &data)
{
    // The local file header signature, or the end-of-central-directory signature that an empty
    // archive starts with.
    return data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06");
}

bool readArchive(const QByteArray &data, Archive *archive, QString *error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    // freep is 0, so the source does not own `data`. The buffer must outlive the zip handle, which
    // it does because the handle is discarded before this function returns.
    zip_source_t *source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &zipError);
    zip_t *opened = source ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
    if (!opened) {
        *error = QStringLiteral("the zip file is damaged (%1)").arg(QString::fromUtf8(zip_error_strerror(&zipError)));
        // When opening fails, the source is still the caller's to free.
        if (source)
            zip_source_free(source);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    // zip_discard closes the archive without writing anything back.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(opened, zip_discard);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // A negative count is libzip's error value and is reported the same way as too many entries.
    if (count < 0 || count > MaxArchiveEntries) {
        *error = QStringLiteral("more than %1 entries in the package").arg(MaxArchiveEntries);
        return false;
    }
    qint64 unpacked = 0;
    // Sets the message and returns false, so it can be used as `return tooLarge();`.
    const auto tooLarge = [&] {
        *error = QStringLiteral("the package unpacks to more than %1 MiB").arg(MaxUnpackedBytes / (1024 * 1024));
        return false;
    };
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) || !stat.name) {
            *error = QStringLiteral("entry %1 of the package cannot be read").arg(index + 1);
            return false;
        }
        const QString name = QString::fromUtf8(stat.name);
        const QString problem = nameProblem(name);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("the entry \"%1\" is refused: %2").arg(name, problem);
            return false;
        }
        if (isSymbolicLink(zip.get(), index)) {
            *error = QStringLiteral("the entry \"%1\" is refused: a symbolic link").arg(name);
            return false;
        }
        // Folders pass the name and link checks above but are not stored.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            *error = QStringLiteral("the entry \"%1\" is encrypted").arg(name);
            return false;
        }
        // A declared size that would pass the total limit is refused before inflating. The
        // subtraction cannot go below zero, because `unpacked` never stays above MaxUnpackedBytes.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxUnpackedBytes - unpacked))
            return tooLarge();
        // A name already in `archive` is a repeat. This includes names that were in the map before
        // the call.
        if (archive->contains(name)) {
            *error = QStringLiteral("the entry \"%1\" is in the package twice").arg(name);
            return false;
        }
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip.get(), index, 0), zip_fclose);
        if (!file) {
            *error = QStringLiteral("the entry \"%1\" cannot be unpacked: %2")
                         .arg(name, QString::fromUtf8(zip_strerror(zip.get())));
            return false;
        }
        QByteArray content;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
            if (read < 0) {
                *error = QStringLiteral("the entry \"%1\" is damaged: %2")
                             .arg(name, QString::fromUtf8(zip_file_strerror(file.get())));
                return false;
            }
            if (read == 0)
                break;
            // The bytes actually inflated are counted, so a false declared size cannot get past
            // the limit.
            unpacked += read;
            if (unpacked > MaxUnpackedBytes)
                return tooLarge();
            content.append(buffer, qsizetype(read));
        }
        archive->insert(name, content);
    }
    return true;
}

} // namespace interchange

} // namespace vextor
