#include "platform/Backups.h"

#include "base/Error.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"
#include "platform/System.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

const QString kMarkerSuffix = QStringLiteral(".writing");

[[noreturn]] void cannotKeep(const QString& file, int err, const QString& where) {
    throw Error(Message::CopyNotKept, {file, backupFolder(), runtimeErrorText(err, where)});
}

// The folder and the missing ones above it are made owner only; one that an
// earlier run left open to others is closed.
int makeFolder() {
    const QString folder = backupFolder();
    QStringList missing;
    for (QString dir = folder; !isFolder(dir); dir = QFileInfo(dir).path()) {
        if (dir.isEmpty() || dir == QFileInfo(dir).path())
            break;
        missing.prepend(dir);
    }
    for (const QString& dir : missing)
        if (::mkdir(nativePath(dir).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    const QByteArray native = nativePath(folder);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return errno;
    return 0;
}

// "cred.txt.1a2b3c4d.": what every copy of this file begins with.
QString prefixOf(const QString& file) {
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QFileInfo(absolute).fileName() + QLatin1Char('.') +
           QString::fromLatin1(digest.first(8)) + QLatin1Char('.');
}

// Fills a new copy: 0 or the errno.
using Fill = std::function<int(int fd)>;

// A new owner-only file filled so, flushed to the disk; 0 or the errno.
int writeNewFile(const QByteArray& path, const Fill& fill, int* fdOut = nullptr) {
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int err = fill(fd);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (err != 0 || !fdOut) {
        if (::close(fd) != 0 && err == 0)
            err = errno;
    } else {
        *fdOut = fd;
    }
    if (err != 0)
        ::unlink(path.constData());
    return err;
}

// Only the newest copies stay; one that a marker still names is kept too.
void prune(const QString& file) {
    const QStringList copies = copiesOf(file);
    for (qsizetype i = 0; i + kCopiesKept < copies.size(); ++i)
        if (!pathExists(copies[i] + kMarkerSuffix))
            ::unlink(nativePath(copies[i]).constData());
}

} // namespace

QString backupFolder() {
    return userDataFolder() + QStringLiteral("/Backups");
}

namespace {

// The newest copy of the file, filled so; its path. Throws when it cannot be kept.
QString keepFilled(const QString& file, const Fill& fill) {
    if (const int err = makeFolder())
        cannotKeep(file, err, backupFolder());
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    const QString base = backupFolder() + QLatin1Char('/') + prefixOf(file) + stamp;
    // The copy is named only once it holds every byte: a killed writer leaves
    // no torn copy that looks whole.
    const int unnamed =
        ::open(nativePath(backupFolder()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        int err = fill(unnamed);
        if (err == 0 && ::fsync(unnamed) != 0)
            err = errno;
        for (int n = 0; err == 0; ++n) {
            const QString copy = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
            if (linkUnnamedFile(unnamed, nativePath(copy))) {
                ::close(unnamed);
                prune(file);
                return copy;
            }
            if (errno != EEXIST) // else two copies in one millisecond
                err = errno;
        }
        ::close(unnamed);
        cannotKeep(file, err, backupFolder());
    }
    for (int n = 0;; ++n) {
        const QString copy = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        const int err = writeNewFile(nativePath(copy), fill);
        if (err == EEXIST)
            continue;
        if (err != 0)
            cannotKeep(file, err, copy);
        prune(file);
        return copy;
    }
}

} // namespace

QString keepCopy(const QString& file, QByteArrayView bytes) {
    return keepFilled(file, [bytes](int fd) { return writeAllBytes(fd, bytes); });
}

QString keepCopy(const QString& file, int fd, qint64 size) {
    return keepFilled(file, [fd, size](int copy) {
        if (::ioctl(copy, FICLONE, fd) == 0)
            return 0;
        return copyAllBytes(fd, 0, size, copy);
    });
}

QStringList copiesOf(const QString& file) {
    const QString prefix = prefixOf(file);
    QStringList names = QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf(
        [&](const QString& n) { return !n.startsWith(prefix) || n.endsWith(kMarkerSuffix); });
    std::sort(names.begin(), names.end());
    for (QString& n : names)
        n = backupFolder() + QLatin1Char('/') + n;
    return names;
}

// The marker holds the two paths, each ended by a zero byte (no name holds one).
// It stays locked while the write runs, so that a start meanwhile leaves it.
InPlaceMarker::InPlaceMarker(const QString& file, const QString& copy)
    : path_(nativePath(copy + kMarkerSuffix)) {
    const QByteArray text = file.toUtf8() + '\0' + copy.toUtf8() + '\0';
    if (const int err = writeNewFile(
            path_, [&text](int fd) { return writeAllBytes(fd, text); }, &fd_))
        cannotKeep(file, err, copy + kMarkerSuffix);
    ::flock(fd_, LOCK_EX);
    // The marker's name in its folder must be on the disk before the write begins.
    const int dir =
        ::open(nativePath(backupFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

InPlaceMarker::~InPlaceMarker() {
    ::unlink(path_.constData());
    ::close(fd_);
}

QList<CutShortWrite> takeCutShortWrites() {
    QList<CutShortWrite> found;
    const QDir folder(backupFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*") + kMarkerSuffix},
                                                QDir::Files | QDir::Hidden, QDir::Name)) {
        const QByteArray path = nativePath(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // a write that is still running
            ::close(fd);
            continue;
        }
        char buf[8192];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        const QList<QByteArray> parts = QByteArray(buf, n > 0 ? n : 0).split('\0');
        if (parts.size() >= 2)
            found.append({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1])});
        ::unlink(path.constData());
        ::close(fd);
    }
    return found;
}

} // namespace kv::platform
