/*
 * Decides where the machine's folder lies and who may enter it. A process-wide override, set
 * through setMachineRoot, takes precedence over the folder fixed at build time and the user's data
 * location, and the other functions derive their answers from that choice.
 */
#include "platform/MachineRoot.h"

#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {
// The system call answers into a buffer of this many characters.
constexpr qsizetype kWindowsDirBuffer = 255;

QString& overrideRoot() {
    static QString root;
    return root;
}
} // namespace

QString machineRoot() {
    if (!overrideRoot().isEmpty())
        return overrideRoot();
#ifdef KORVALIND_MACHINE_ROOT
    return QStringLiteral(KORVALIND_MACHINE_ROOT);
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korvalind");
#endif
}

void setMachineRoot(const QString& folder) {
    overrideRoot() = folder;
}

QString userDataFolder() {
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korvalind");
}

QString hivePath() {
    return machineRoot() + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
}

QString windowsDirectory() {
    QString dir = machineRoot() + QStringLiteral("/Windows");
    ensureMachineFolder(dir);
    // The folder is created under its full name first; the cut counts QString's UTF-16 units, not
    // bytes.
    return dir.left(kWindowsDirBuffer);
}

FileMode machineFileMode() {
#ifdef KORVALIND_MACHINE_ROOT
    // An override counts as a private root even in a build with a fixed one.
    if (overrideRoot().isEmpty())
        return FileMode::Shared;
#endif
    return FileMode::Private;
}

bool ensureMachineFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    if (machineFileMode() != FileMode::Private)
        return true;
    // The root and the folders below it: owner only.
    const QString root = QDir::cleanPath(machineRoot());
    // Goes up from the folder to the root: /r/Windows, then /r. The added slash keeps a sibling
    // such as /r2 from passing as a folder below /r.
    for (QString dir = QDir::cleanPath(folder);
         dir == root || dir.startsWith(root + QLatin1Char('/')); dir = QFileInfo(dir).path()) {
        const QByteArray native = nativePath(dir);
        struct stat st;
        // Folders of other owners are left alone; in ours the group's and others' bits go, so 0755
        // becomes 0700.
        if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(native.constData(), st.st_mode & 07700);
        if (dir == root)
            break;
    }
    return true;
}

} // namespace kv::platform
