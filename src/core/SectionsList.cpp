#include "core/SectionsList.h"

#include "core/CredentialFile.h"
#include "platform/FileAccess.h"

namespace kv {

QString sectionsListPath(const QString& windowsDir) {
    return windowsDir + QStringLiteral("/sections.ini");
}

// The same split as the list's whole-file load.
QStringList readSectionsList(const QString& path) {
    return splitWholeText(platform::readWholeFile(path));
}

} // namespace kv
