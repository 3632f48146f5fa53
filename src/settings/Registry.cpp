#include "settings/Registry.h"

#include "base/Error.h"
#include "base/Languages.h"
#include "platform/CodePage.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"

namespace kv::settings {

using platform::RegValue;

namespace {

// A fresh look at the hive for every operation: the machine root may change
// between handles (tests), and nothing is cached.
platform::RegistryHive hive() {
    return platform::RegistryHive(platform::hivePath());
}

// A text that is not UTF-8 came from the Windows registry editor, in the ANSI
// page; but a file name on this disk that is not UTF-8 (the chooser stores
// such a name as its bytes) keeps its bytes while that file is there.
QString textOf(QByteArrayView bytes) {
    const QString asBytes = platform::decode(bytes);
    if (platform::isValidUtf8(bytes) || platform::pathExists(asBytes))
        return asBytes;
    return platform::decodeSetting(bytes);
}

// Paths are always taken from the root; a leading backslash says so explicitly.
QString fromRoot(const QString& key) {
    return key.startsWith(QLatin1Char('\\')) ? key.mid(1) : key;
}

} // namespace

Registry::Registry() = default;

Registry::~Registry() {
    closeKey();
}

bool Registry::openKey(const QString& key, bool canCreate) {
    const QString path = fromRoot(key);
    platform::RegistryHive h = hive();
    if (!(canCreate ? h.createKey(path) : h.keyExists(path)))
        return false;
    current_ = path;
    open_ = true;
    return true;
}

void Registry::createKey(const QString& key) {
    if (!hive().createKey(fromRoot(key)))
        throw Error("Failed to create key %s", key);
}

void Registry::closeKey() {
    open_ = false;
    current_.clear();
}

std::optional<RegValue> Registry::currentValue(const QString& name) const {
    if (!open_)
        return std::nullopt;
    return hive().readValue(current_, name);
}

QString Registry::readString(const QString& name) const {
    const auto v = currentValue(name);
    if (!v || v->data.isEmpty())
        return QString();
    if (v->type != platform::REG_SZ && v->type != platform::REG_EXPAND_SZ)
        throw Error("Invalid data type for '%s'", name);
    const qsizetype end = v->data.indexOf('\0');
    return textOf(QByteArrayView(v->data).first(end < 0 ? v->data.size() : end));
}

qint32 Registry::readInteger(const QString& name) const {
    // The size is checked before the type, as the registry call fails first
    // on a value that does not fit the 4-byte buffer. A value of no bytes
    // holds no number: read as 0 it would switch the lock off unseen.
    const auto v = currentValue(name);
    if (!v || v->data.isEmpty() || v->data.size() > 4)
        throw Error("Failed to get data for '%s'", name);
    if (v->type != platform::REG_DWORD)
        throw Error("Invalid data type for '%s'", name);
    return qint32(platform::dwordNumber(v->data));
}

bool Registry::readBool(const QString& name) const {
    return readInteger(name) != 0;
}

void Registry::put(const QString& name, const RegValue& value) {
    if (!open_ || !hive().writeValue(current_, name, value))
        throw Error("Failed to set data for '%s'", name);
}

void Registry::writeString(const QString& name, const QString& value) {
    put(name, RegValue{platform::REG_SZ, platform::encode(value) + '\0'});
}

void Registry::writeInteger(const QString& name, qint32 value) {
    put(name, RegValue{platform::REG_DWORD, platform::dwordData(quint32(value))});
}

void Registry::writeBool(const QString& name, bool value) {
    writeInteger(name, value ? 1 : 0);
}

bool Registry::valueExists(const QString& name) const {
    return currentValue(name).has_value();
}

bool Registry::deleteValue(const QString& name) {
    return open_ && hive().deleteValue(current_, name);
}

QString readAutoLoadPath() {
    Registry reg;
    reg.openKey(kProgramKey, false);
    return reg.readString(kFilePath);
}

void writeAutoLoadPath(const QString& path) {
    Registry reg;
    reg.openKey(kProgramKey, true);
    reg.writeString(kFilePath, path);
}

namespace {

// The first run's values, in the order it writes them; with `missingOnly`
// those that are there stay as they are.
void writeFirstRunValues(Registry& reg, bool missingOnly) {
    const auto put = [&](const QString& name, auto write) {
        if (!missingOnly || !reg.valueExists(name))
            write(name);
    };
    // The first run has always spelled it this way; a later write of kFilePath
    // replaces the same value.
    put(QStringLiteral("Filepath"), [&](const QString& n) { reg.writeString(n, QString()); });
    put(kStayOnTop, [&](const QString& n) { reg.writeBool(n, true); });
    put(kPosition, [&](const QString& n) { reg.writeBool(n, false); });
    put(kButtons, [&](const QString& n) { reg.writeBool(n, false); });
    put(kLock, [&](const QString& n) { reg.writeBool(n, false); });
    put(kLang, [&](const QString& n) { reg.writeString(n, storedValue(kFirstLanguage)); });
}

Message noticeOf(platform::HiveDamage damage) {
    switch (damage) {
    case platform::HiveDamage::NoHive:
        break;
    case platform::HiveDamage::TooLarge:
        return Message::SettingsTooLarge;
    case platform::HiveDamage::CutShort:
        return Message::SettingsCutShort;
    }
    return Message::SettingsDamaged;
}

} // namespace

std::optional<Error> setAsideDamagedStore() {
    platform::RegistryHive h = hive();
    const auto kept = h.setAsideIfDamaged();
    if (!kept)
        return std::nullopt;
    // What the cut took of the program's values starts as on the first run,
    // or every start would stop at the first of them.
    if (kept->damage == platform::HiveDamage::CutShort) {
        Registry reg;
        if (reg.openKey(kProgramKey, false))
            writeFirstRunValues(reg, true);
    }
    return Error(noticeOf(kept->damage), {h.file(), kept->keptAs});
}

void writeFirstRunValues(Registry& reg) {
    reg.createKey(kProgramKey);
    reg.openKey(kProgramKey, true);
    writeFirstRunValues(reg, false);
}

} // namespace kv::settings
