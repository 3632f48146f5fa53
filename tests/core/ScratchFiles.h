#pragma once
// Small helpers for tests that work on real files: raw reads and writes that
// bypass the code under test, file modes, and tiny tmpfs mounts that can be
// filled up or made read-only (tests run as root, so chmod alone stops nothing).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/Error.h"

#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>

namespace kv::test {

// The text of the kv::Error that the call throws, or "" when it throws none.
template <class Call> QString errorOf(Call&& call) {
    try {
        call();
    } catch (const kv::Error& e) {
        return e.text();
    }
    return QString();
}

inline void putBytes(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot prepare " + path.toStdString());
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

inline QByteArray getBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

inline mode_t fileMode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Names in a folder, so a test can show that no temporary file was left behind.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// A tmpfs of a few kilobytes mounted on a fresh folder; mounted() is false where
// mounting is not allowed, and the test skips then.
class TinyTmpfs {
public:
    explicit TinyTmpfs(const char* size = "size=16k") {
        if (dir_.isValid())
            mounted_ = ::mount("tmpfs", native().constData(), "tmpfs", 0, size) == 0;
    }
    ~TinyTmpfs() {
        if (mounted_)
            ::umount2(native().constData(), MNT_DETACH);
    }
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool makeReadOnly() {
        return ::mount("tmpfs", native().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
               0;
    }

private:
    QByteArray native() const { return QFile::encodeName(dir_.path()); }

    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace kv::test
