#pragma once
// The HKEY_LOCAL_MACHINE hive as one REGEDIT4 text file. No cache: every call
// reads the file; a write takes an advisory lock, reads, changes and replaces
// the file atomically. Key paths (relative to HKEY_LOCAL_MACHINE) and value
// names match without regard to case. Lines it does not understand are kept.
#include <QByteArray>
#include <QString>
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
};

class RegistryHive {
public:
    explicit RegistryHive(QString file);

    bool keyExists(const QString& keyPath) const;
    // Creates the key and the keys above it; false when the file cannot be written.
    bool createKey(const QString& keyPath);
    std::optional<RegValue> readValue(const QString& keyPath, const QString& name) const;
    // False when the key does not exist or the file cannot be written.
    bool writeValue(const QString& keyPath, const QString& name, const RegValue& value);
    bool deleteValue(const QString& keyPath, const QString& name);

private:
    QString file_;
};

} // namespace kv::platform
