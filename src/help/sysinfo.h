#pragma once

#include "seams.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vextor {

// Finding the system-information tool through two registry values, read over a KeyStore
// (the registry on Windows, a lookup of the platform's own tools elsewhere). No window:
// the About box turns a failure into its message.
namespace sysinfo {

inline constexpr quint32 LocalMachine = 0x80000002;  // HKEY_LOCAL_MACHINE
// Query value, enumerate subkeys, notify, read control: reading needs nothing more, and
// accounts without write rights to the key can still open it.
inline constexpr quint32 ReadAccess = 0x20019;
inline constexpr long NoError = 0;
inline constexpr long FileNotFound = 2;
inline constexpr long MoreData = 234;

inline constexpr char ToolKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char ToolValue[] = "PATH";
inline constexpr char FolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char FolderValue[] = "MSINFO";
inline constexpr char ToolFileName[] = "MSINFO32.EXE";

// The program the two values lead to, with native separators, or an empty text when
// neither does: the "PATH" value names the program itself; failing that, the "MSINFO"
// value names a folder that must hold MSINFO32.EXE.
QString toolPath(KeyStore &keys);

// A KeyStore that stands in for the registry where there is none: the key and value the
// lookup reads first answer the full path of the first of `programs` found in
// `searchPaths` (the PATH when empty); everything else is missing.
class ProgramLookupKeyStore : public KeyStore
{
public:
    explicit ProgramLookupKeyStore(QStringList programs = defaultPrograms(), QStringList searchPaths = {});

    static QStringList defaultPrograms();

    long openKey(quint32 root, const QByteArray &keyName, quint32 access, quintptr *key) override;
    long queryValue(quintptr key, const QByteArray &valueName, quint32 *type, QByteArray *data,
                    quint32 *size) override;
    long closeKey(quintptr key) override;

private:
    static constexpr quintptr ToolKeyHandle = 1;

    QStringList m_programs;
    QStringList m_searchPaths;
};

} // namespace sysinfo

// Reads the value `SubKeyRef` of the key `KeyName` below `KeyRoot` into `KeyVal`. True
// when it was read: a string without its closing NUL; a DWORD as "&h" and its bytes from
// the most to the least significant, two uppercase hex digits each (a leading zero byte
// dropped); any other type leaves KeyVal as it was. False when the key or value is
// missing, the value is empty or larger than 1024 bytes: KeyVal is then empty. The key
// is opened read-only and always closed again.
bool GetKeyValue(KeyStore &keys, quint32 KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                 QString &KeyVal);

// The key store the system-information lookup reads on this platform.
std::unique_ptr<KeyStore> makeSystemKeyStore();

} // namespace vextor
