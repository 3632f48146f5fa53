#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

namespace {
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}
} // namespace

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    writeBytes(p, bytes);
    return p;
}

OtherWriter::OtherWriter(const QString& path) : fd_(::open(native(path).constData(), O_RDONLY)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + path.toStdString());
}

void OtherWriter::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray readRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray out;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        out.append(chunk, n);
    ::close(fd);
    return out;
}

void writeRaw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot prepare " + path.toStdString());
}

void writeBytes(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot prepare " + path.toStdString());
    f.close();
    ::chmod(native(path).constData(), mode);
}

mode_t fileMode(const QString& path) {
    struct stat st {};
    ::stat(native(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

TinyTmpfs::TinyTmpfs(const char* size) {
    if (dir_.isValid())
        mounted_ = ::mount("tmpfs", native(path()).constData(), "tmpfs", 0, size) == 0;
}

TinyTmpfs::~TinyTmpfs() {
    if (mounted_)
        ::umount2(native(path()).constData(), MNT_DETACH);
}

bool TinyTmpfs::makeReadOnly() {
    return ::mount("tmpfs", native(path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
           0;
}

} // namespace kvtest
