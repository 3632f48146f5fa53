#include "platform/MachineRoot.h"

#include <QDir>
#include <QStandardPaths>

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

QString hivePath() {
    return machineRoot() + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
}

QString windowsDirectory() {
    QString dir = machineRoot() + QStringLiteral("/Windows");
    QDir().mkpath(dir);
    return dir.left(kWindowsDirBuffer);
}

} // namespace kv::platform
