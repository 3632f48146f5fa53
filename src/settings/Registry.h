#pragma once
// A settings store handle, the counterpart of TRegistry: root HKEY_LOCAL_MACHINE,
// at most one current key, every operation straight to the hive file.
// Errors are kv::Error with the store's texts:
//   "Failed to create key %s", "Failed to get data for '%s'",
//   "Invalid data type for '%s'", "Failed to set data for '%s'".
#include "platform/RegistryHive.h"
#include "settings/Names.h"

#include "base/Error.h"

#include <QString>
#include <optional>

namespace kv::settings {

class Registry {
public:
    Registry();  // root HKEY_LOCAL_MACHINE, no current key
    ~Registry(); // release: closes the current key
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // True when the key is open; with canCreate missing keys on the path are
    // created. On failure nothing changes and nothing is reported.
    bool openKey(const QString& key, bool canCreate);
    // Creates the key and keeps the current key as it was; throws on failure.
    void createKey(const QString& key);
    void closeKey();
    bool hasCurrentKey() const { return open_; }
    QString currentPath() const { return current_; }

    QString readString(const QString& name) const;
    qint32 readInteger(const QString& name) const;
    bool readBool(const QString& name) const;
    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, qint32 value);
    void writeBool(const QString& name, bool value);
    bool valueExists(const QString& name) const;
    bool deleteValue(const QString& name);

private:
    std::optional<platform::RegValue> currentValue(const QString& name) const;
    void put(const QString& name, const platform::RegValue& value);

    bool open_ = false;
    QString current_; // path of the current key relative to the root ("" is the root)
};

// The auto-load path FilePath, each call through a fresh handle: read with the
// program's key opened without creating it (empty when the key or value is
// missing), written with the key created when needed.
QString readAutoLoadPath();
void writeAutoLoadPath(const QString& path);

// A settings file that is no registry file at all (garbage, a cut first line)
// or far too large for one is renamed beside itself under a dated name, so
// that the first run starts afresh without writing into it. One cut short
// is kept so as it is, and read as far as it is whole: the program's values
// the cut took get their first-run values. Gives the notice that says where
// the file went.
std::optional<Error> setAsideDamagedStore();

// The first run: creates the program's key, opens it on `reg` and writes the
// first-run values in their order. Throws the store's error when it cannot.
void writeFirstRunValues(Registry& reg);

} // namespace kv::settings
