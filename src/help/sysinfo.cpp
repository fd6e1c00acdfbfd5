/*
 * Finds the system-information tool by reading two registry-style values through a KeyStore.
 * GetKeyValue opens a key, reads one value into a fixed buffer, and turns a string or DWORD into
 * text. It closes the key on every path after a successful open. toolPath tries the value that
 * names the program first, then falls back to a folder plus a file name. On Windows,
 * makeSystemKeyStore returns a store over the registry's ANSI calls. Elsewhere it returns
 * ProgramLookupKeyStore, which answers only the first value, with a program found on the search
 * path.
 */
#include "sysinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#ifdef Q_OS_WIN
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace vextor {

bool GetKeyValue(KeyStore &keys, quint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal)
{
    // A value longer than 1024 bytes makes queryValue return something other than NoError, and the
    // read fails.
    constexpr quint32 capacity = 1024;
    quintptr hKey = 0;
    bool opened = false;
    // Closes the key only once openKey has succeeded, so a failed open never closes a handle it
    // did not get.
    const auto failure = [&] {
        KeyVal.clear();
        if (opened)
            keys.closeKey(hKey);
        return false;
    };

    if (keys.openKey(KeyRoot, KeyName.toLocal8Bit(), sysinfo::ReadAccess, &hKey) != sysinfo::NoError)
        return failure();
    opened = true;

    QByteArray buffer(capacity, '\0');
    quint32 size = capacity;
    quint32 type = 0;
    if (keys.queryValue(hKey, SubKeyRef.toLocal8Bit(), &type, &buffer, &size) != sysinfo::NoError)
        return failure();
    // An empty value has no last byte to look at; a size beyond the buffer is a store
    // that broke its word, and nothing past the buffer is ever read.
    if (size == 0 || size > quint32(buffer.size()))
        return failure();
    // Example: a 12-byte string stored with its NUL has size 13; left(13) keeps all 13 bytes, and
    // the chop removes the NUL.
    QByteArray kept = buffer.left(int(size));
    if (kept.endsWith('\0'))
        kept.chop(1);

    switch (type) {
    case KeyStore::String:
        KeyVal = QString::fromLocal8Bit(kept);
        break;
    case KeyStore::DWord: {
        // Stored least significant byte first; the trim above may have taken a zero top byte.
        QString text = QStringLiteral("&h");
        for (auto byte = kept.crbegin(); byte != kept.crend(); ++byte)
            text += QStringLiteral("%1").arg(uchar(*byte), 2, 16, QLatin1Char('0')).toUpper();
        KeyVal = text;
        break;
    }
    // KeyVal keeps whatever it held before, and the call still reports success.
    default:
        break;
    }
    keys.closeKey(hKey);
    return true;
}

namespace sysinfo {

QString toolPath(KeyStore &keys)
{
    QString value;
    // A successful read is returned as it was read, with no check that the file exists; only the
    // folder route checks for the file.
    if (GetKeyValue(keys, LocalMachine, QString::fromLatin1(ToolKey), QString::fromLatin1(ToolValue), value))
        return value;
    // An empty folder value would join to a bare file name, so it is refused.
    if (!GetKeyValue(keys, LocalMachine, QString::fromLatin1(FolderKey), QString::fromLatin1(FolderValue), value)
        || value.isEmpty())
        return {};
    const QString file = QDir(value).filePath(QString::fromLatin1(ToolFileName));
    // Example: on Windows, the folder C:/Tools gives C:\Tools\MSINFO32.EXE when that file exists,
    // and an empty text when it does not.
    return QFileInfo::exists(file) ? QDir::toNativeSeparators(file) : QString();
}

ProgramLookupKeyStore::ProgramLookupKeyStore(QStringList programs, QStringList searchPaths)
    : m_programs(std::move(programs))
    , m_searchPaths(std::move(searchPaths))
{
}

QStringList ProgramLookupKeyStore::defaultPrograms()
{
    return {QStringLiteral("hardinfo2"),           QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"),         QStringLiteral("gnome-system-monitor"),
            QStringLiteral("mate-system-monitor"), QStringLiteral("xfce4-taskmanager")};
}

long ProgramLookupKeyStore::openKey(quint32 root, const QByteArray &keyName, quint32, quintptr *key)
{
    // Key names compare without regard to case, as in the registry.
    if (root != LocalMachine || keyName.compare(ToolKey, Qt::CaseInsensitive) != 0)
        return FileNotFound;
    *key = ToolKeyHandle;
    // queryValue accepts only this same handle, so a value can be read only through a key this
    // store opened.
    return NoError;
}

long ProgramLookupKeyStore::queryValue(quintptr key, const QByteArray &valueName, quint32 *type, QByteArray *data,
                                       quint32 *size)
{
    if (key != ToolKeyHandle || valueName.compare(ToolValue, Qt::CaseInsensitive) != 0)
        return FileNotFound;
    QString program;
    // The first program found wins, in list order; with the defaults, hardinfo2 is tried before
    // hardinfo.
    for (const QString &name : m_programs) {
        program = QStandardPaths::findExecutable(name, m_searchPaths);
        if (!program.isEmpty())
            break;
    }
    if (program.isEmpty())
        return FileNotFound;
    // A string value as the registry keeps it: with its closing NUL.
    const QByteArray bytes = program.toLocal8Bit() + '\0';
    const quint32 needed = quint32(bytes.size());
    *type = String;
    // A path too long for the caller's buffer reports the size it needs and writes nothing.
    if (needed > *size) {
        *size = needed;
        return MoreData;
    }
    // Overwrites the front of the caller's buffer and leaves any bytes after the path as they
    // were; GetKeyValue reads only the first size bytes.
    data->replace(0, bytes.size(), bytes);
    *size = needed;
    return NoError;
}

long ProgramLookupKeyStore::closeKey(quintptr)
{
    // This store holds nothing open, so closing always succeeds.
    return NoError;
}

} // namespace sysinfo

#ifdef Q_OS_WIN

namespace {

// The registry itself, in its ANSI calls.
class RegistryKeyStore : public KeyStore
{
public:
    long openKey(quint32 root, const QByteArray &keyName, quint32 access, quintptr *key) override
    {
        // Predefined roots are sign-extended 32-bit values.
        const HKEY rootKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
        HKEY opened = nullptr;
        const LONG result = RegOpenKeyExA(rootKey, keyName.constData(), 0, access, &opened);
        *key = reinterpret_cast<quintptr>(opened);
        return result;
    }

    long queryValue(quintptr key, const QByteArray &valueName, quint32 *type, QByteArray *data,
                    quint32 *size) override
    {
        // Grows the buffer to the size the caller offers, so the registry call never writes past
        // its end.
        if (quint32(data->size()) < *size)
            data->resize(int(*size));
        DWORD valueType = 0;
        DWORD valueSize = *size;
        const LONG result = RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName.constData(), nullptr, &valueType,
                                             reinterpret_cast<LPBYTE>(data->data()), &valueSize);
        *type = valueType;
        *size = valueSize;
        return result;
    }

    long closeKey(quintptr key) override { return RegCloseKey(reinterpret_cast<HKEY>(key)); }
};

} // namespace

// On Windows, the lookup reads the registry itself.
std::unique_ptr<KeyStore> makeSystemKeyStore()
{
    return std::make_unique<RegistryKeyStore>();
}

#else

// On other platforms, the lookup searches for a known system-information program instead.
std::unique_ptr<KeyStore> makeSystemKeyStore()
{
    return std::make_unique<sysinfo::ProgramLookupKeyStore>();
}

#endif

} // namespace vextor
