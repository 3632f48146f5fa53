/*
 * Gives each object its own folder under the system's temporary path, and reads or writes whole
 * files in one call.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvtest {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    // Creates missing parent folders, so a name such as "a/b.txt" works.
    QDir().mkpath(QFileInfo(p).absolutePath());
    writeBytes(p, bytes);
    return p;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace kvtest
