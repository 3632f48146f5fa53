#include "core/SectionsList.h"

#include "core/CredentialFile.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"

namespace kv {

QString sectionsListPath(const QString& windowsDir) {
    return windowsDir + QStringLiteral("/sections.ini");
}

// The same split as the list's whole-file load.
QStringList readSectionsList(const QString& path) {
    const QByteArray bytes = platform::readWholeFile(path);
    const platform::TextCodec codec = platform::TextCodec::forBytes(bytes, path);
    return splitWholeText(codec.textBytes(bytes), codec);
}

SectionsList::SectionsList() : SectionsList(platform::windowsDirectory()) {}

SectionsList::SectionsList(const QString& windowsDir) : path_(sectionsListPath(windowsDir)) {}

void SectionsList::createIfMissing() const {
    if (!platform::pathExists(path_))
        platform::createEmptyFile(path_, platform::machineFileMode());
}

std::optional<QStringList> SectionsList::names() const {
    // No value means there is no file, which a caller can tell apart from a list without names.
    if (!platform::pathExists(path_))
        return std::nullopt;
    return readSectionsList(path_);
}

void SectionsList::append(const QString& name) const {
    const platform::TextCodec codec = platform::codecOfFile(path_);
    const QByteArray line = codec.encodeOrThrow(name + QStringLiteral("\r\n"));
    platform::appendToFile(path_, codec.fileBytes(line, false));
}

} // namespace kv
