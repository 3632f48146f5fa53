#pragma once
// The HKEY_LOCAL_MACHINE hive as one REGEDIT4 text file. No cache: every call
// reads the file; a write takes an advisory lock (flock on "<hive>.lock"),
// reads, changes and replaces the file atomically. Key paths (relative to
// HKEY_LOCAL_MACHINE, a leading backslash allowed) and value names match
// without regard to case. A key exists when its header or a subkey's header is
// in the file. Lines it does not understand are kept byte for byte; a file
// that is no registry file at all (no editor's first line, no key) is never
// written into. A file the Windows registry editor exported in UTF-16 (Version
// 5.00) is read and written back in UTF-16. A writer waits a few seconds at
// most for the lock, then throws kv::Error with a clear text and writes nothing.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

namespace kv::platform {

enum RegType : quint32 {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

struct RegValue {
    quint32 type = REG_NONE;
    QByteArray data; // as the registry holds it; texts with their terminating zero

    bool operator==(const RegValue&) const = default;
};

// A REG_DWORD's data: the number's four bytes, least significant first.
inline QByteArray dwordData(quint32 n) {
    QByteArray data(4, Qt::Uninitialized);
    qToLittleEndian(n, data.data());
    return data;
}
// The number held in up to four such bytes (missing high bytes are zero).
inline quint32 dwordNumber(QByteArrayView data) {
    char bytes[4] = {};
    if (!data.isEmpty())
        std::memcpy(bytes, data.data(), size_t(std::min<qsizetype>(data.size(), 4)));
    return qFromLittleEndian<quint32>(bytes);
}

enum class HiveDamage {
    NoHive,   // no registry file at all
    TooLarge, // far larger than any hive
    CutShort, // a whole hive up to a point, as a crash or a full disk leaves it
};

struct SetAside {
    HiveDamage damage;
    QString keptAs;
};

class RegistryHive {
public:
    explicit RegistryHive(QString file);

    const QString& file() const { return file_; }

    bool keyExists(const QString& keyPath) const;
    // Creates the key (its header block goes at the end of the file, the keys
    // above it are implied); true at once when it exists; false when the
    // path names no key or the file cannot be written.
    bool createKey(const QString& keyPath);
    // Nothing when the key or the value is missing, or its line cannot be read.
    std::optional<RegValue> readValue(const QString& keyPath, const QString& name) const;
    // False when the key does not exist or the file cannot be written.
    bool writeValue(const QString& keyPath, const QString& name, const RegValue& value);
    // True when the value was there and is gone now.
    bool deleteValue(const QString& keyPath, const QString& name);
    // A file that is no registry file at all, or one far too large for a
    // hive, is renamed beside itself under a dated name, so that a fresh hive
    // can start. One cut short is kept under such a name as it is, and the
    // hive keeps its whole part. Gives what was found and that name.
    std::optional<SetAside> setAsideIfDamaged();

private:
    QString file_;
};

} // namespace kv::platform
