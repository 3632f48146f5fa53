#include "platform/Backups.h"

#include "base/Error.h"
#include "platform/Fd.h"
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
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

const QString kMarkerSuffix = QStringLiteral(".writing");

// How many names a copy tries when others took the one of its millisecond.
constexpr int kNameTries = 100;

qint64 copiesBudget() {
    return 2 * system().largestFile();
}

[[noreturn]] void cannotKeep(const QString& file, int err, const QString& where) {
    if (err == ENOSPC || err == EDQUOT)
        throw Error(Message::NoRoomForCopy, {file, backupFolder()});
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

// Which copies stay, once the write they guard has succeeded: the newest, as
// it holds the bytes from just before that write, whatever its size; older
// ones while they are among the newest kCopiesKept and all of them from the
// newest take no more than copiesBudget(). One that a marker still names stays
// too: a write in place cut short needs it.
void prune(const QString& file) {
    const QStringList copies = copiesOf(file);
    qint64 bytes = 0;
    for (qsizetype i = copies.size() - 1, kept = 0; i >= 0; --i) {
        struct stat st {};
        const QByteArray native = nativePath(copies[i]);
        if (::stat(native.constData(), &st) != 0)
            continue;
        bytes += st.st_size;
        ++kept;
        if (kept == 1 || (kept <= kCopiesKept && bytes <= copiesBudget()))
            continue;
        if (!pathExists(copies[i] + kMarkerSuffix))
            ::unlink(native.constData());
    }
}

} // namespace

QString backupFolder() {
    return userDataFolder() + QStringLiteral("/Backups");
}

namespace {

// The bytes a new copy would hold: `fill` writes them into it (0 or the
// errno), `sameIn` tells whether an open copy of their size holds them already.
struct Source {
    qint64 size;
    std::function<int(int fd)> fill;
    std::function<bool(int fd)> sameIn;
};

// Whether two open files hold the same first `size` bytes, a block at a time.
bool sameBytes(int a, int b, qint64 size) {
    constexpr qint64 kStep = qint64(1) << 20;
    QByteArray x(qsizetype(std::min(size, kStep)), Qt::Uninitialized),
        y(x.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const qint64 n = std::min(kStep, size - at);
        if (!readBytesAt(a, at, n, x.data()) || !readBytesAt(b, at, n, y.data()) ||
            std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// The newest copy of the file when it holds these bytes already, else "".
QString newestHolding(const QString& file, const Source& source) {
    const QStringList copies = copiesOf(file);
    if (copies.isEmpty())
        return QString();
    Fd fd(::open(nativePath(copies.last()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_size != source.size)
        return QString();
    return source.sameIn(fd.get()) ? copies.last() : QString();
}

// Gives the whole temporary file the copy's name, unless that name is taken
// (EEXIST): by rename where the file system can refuse a taken name, else by
// a second link; the temporary name is gone then. false with errno.
bool nameCopy(QByteArray& temporary, const QByteArray& name) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(),
                    RENAME_NOREPLACE) == 0) {
        temporary.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(temporary.constData(), name.constData()) == 0) {
        ::unlink(temporary.constData());
        temporary.clear();
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    // Neither: a plain rename, once the name is seen free.
    struct stat st;
    if (::lstat(name.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (::rename(temporary.constData(), name.constData()) != 0)
        return false;
    temporary.clear();
    return true;
}

// The newest copy of the file; its path. Throws when it cannot be kept.
QString keepFilled(const QString& file, const Source& source) {
    const QString folder = backupFolder();
    if (const int err = makeFolder())
        cannotKeep(file, err, folder);
    if (QString same = newestHolding(file, source); !same.isEmpty())
        return same; // failed saves of one text keep no row of copies of it
    const QString prefix = folder + QLatin1Char('/') + prefixOf(file);
    removeStaleCopyTemporaries(file);
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    const QString base = prefix + stamp;
    // The copy is named only once it holds every byte: a killed writer leaves
    // no torn copy that looks whole. It is unnamed until then where the file
    // system can (O_TMPFILE), else under a temporary name of ours.
    QByteArray temporary;
    int raw = system().openUnnamedFile(nativePath(folder), O_RDWR, 0600);
    if (raw < 0) {
        std::optional<TemporaryFile> made = makeTemporaryBeside(nativePath(prefix));
        if (!made)
            cannotKeep(file, errno, folder);
        raw = made->fd;
        temporary = made->name;
    }
    Fd fd(raw);
    int err = source.fill(fd.get());
    if (err == 0 && ::fsync(fd.get()) != 0)
        err = errno;
    for (int n = 0; err == 0 && n < kNameTries; ++n) {
        const QString copy = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        const QByteArray name = nativePath(copy);
        if (temporary.isEmpty() ? linkUnnamedFile(fd.get(), name) : nameCopy(temporary, name))
            return copy;
        err = errno == EEXIST ? 0 : errno; // else two copies in one millisecond
    }
    if (!temporary.isEmpty())
        ::unlink(temporary.constData());
    cannotKeep(file, err != 0 ? err : EEXIST, folder);
}

} // namespace

QString keepCopy(const QString& file, QByteArrayView bytes) {
    return keepFilled(file, {bytes.size(), [bytes](int fd) { return writeAllBytes(fd, bytes); },
                             [bytes](int copy) {
                                 QByteArray held(bytes.size(), Qt::Uninitialized);
                                 return readBytesAt(copy, 0, held.size(), held.data()) &&
                                        held == bytes;
                             }});
}

QString keepCopy(const QString& file, int fd, qint64 size) {
    return keepFilled(file, {size,
                             [fd, size](int copy) {
                                 if (::ioctl(copy, FICLONE, fd) == 0)
                                     return 0;
                                 return copyAllBytes(fd, 0, size, copy);
                             },
                             [fd, size](int copy) { return sameBytes(fd, copy, size); }});
}

// They are named as temporaries beside "<folder>/cred.txt.1a2b3c4d.".
void removeStaleCopyTemporaries(const QString& file) {
    removeStaleBeside(backupFolder() + QLatin1Char('/') + prefixOf(file));
}

void pruneCopies(const QString& file) {
    prune(file);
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
