/*
 * Takes a snapshot of the program's options through one handle, and writes single options back
 * through handles of their own. A failed read stays in its own field until get() throws it again,
 * so one bad value leaves the rest usable. Later writes don't change a snapshot already taken.
 */
#include "settings/Options.h"

#include "settings/Registry.h"

namespace kv::settings {

Options Options::read() {
    Registry reg;
    Options o;
    // The other reads use the key opened here, so this comes first. Without the key, texts come
    // back empty and numbers hold an error.
    o.keyFound = Read<bool>::of([&] { return reg.openKey(kProgramKey, false); });
    o.filePath = Read<QString>::of([&] { return reg.readString(kFilePath); });
    o.filePathStored = Read<bool>::of([&] { return reg.valueExists(kFilePath); });
    o.stayOnTop = Read<bool>::of([&] { return reg.readBool(kStayOnTop); });
    o.lang = Read<QString>::of([&] { return reg.readString(kLang); });
    o.position = Read<bool>::of([&] { return reg.readBool(kPosition); });
    o.posX = Read<qint32>::of([&] { return reg.readInteger(kPosX); });
    o.posY = Read<qint32>::of([&] { return reg.readInteger(kPosY); });
    o.buttons = Read<bool>::of([&] { return reg.readBool(kButtons); });
    o.lock = Read<bool>::of([&] { return reg.readBool(kLock); });
    // Added later than the others: every store from before it lacks it.
    o.clearClipboard = Read<bool>::of(
        [&] { return reg.valueExists(kClearClipboard) && reg.readBool(kClearClipboard); });
    return o;
}

bool Options::namesNoFile() const {
    try {
        return !keyFound.get() || !filePathStored.get() || filePath.get().isEmpty();
    } catch (const std::exception&) {
        // A FilePath stored as a number, for example, throws in filePath.get() and ends here.
        return false;
    }
}

namespace {
void writeBoolValue(const QString& name, bool value, bool canCreate) {
    Registry reg;
    reg.openKey(kProgramKey, canCreate);
    // Throws when openKey failed, as no key is open then; its result needs no check.
    reg.writeBool(name, value);
}
} // namespace

void writeOption(const QString& name, bool value) {
    writeBoolValue(name, value, true);
}

void writeLockOption(bool on) {
    // Without the program's key this throws, so the mark never creates one.
    writeBoolValue(kLock, on, false);
}

void writeLang(const QString& lang) {
    Registry reg;
    reg.openKey(kProgramKey, true);
    reg.writeString(kLang, lang);
}

void writeEdges(qint32 left, qint32 top) {
    Registry reg;
    reg.openKey(kProgramKey, true);
    reg.writeInteger(kPosX, left);
    reg.writeInteger(kPosY, top);
}

void writeFirstRun() {
    Registry reg;
    writeFirstRunValues(reg);
}

} // namespace kv::settings
