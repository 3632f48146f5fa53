#include "platform/FileAccess.h"

#include "base/Error.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kv::platform {

namespace {

std::atomic<qint64> g_failAfter{-1};
constexpr int kLockWaitMs = 5000;
std::atomic<int> g_lockWaitMs{kLockWaitMs};

// A descriptor that closes itself; close errors are checked where they matter.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Returns 0 or the errno of close.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int openPath(const QString& path, int flags, mode_t mode = 0) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray native = nativePath(path);
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Only ordinary files are read: a pipe would block the program for good and a
// device would be read without end.
bool isRegularFile(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool folderOfFileExists(const QString& path) {
    return isFolder(QFileInfo(path).absolutePath());
}

[[noreturn]] void throwRuntime(int err, const QString& path) {
    throw Error(runtimeErrorText(err, path));
}

// Reads everything from fd; the size hint saves reallocations for regular files.
// With a limit, at most limit + 1 bytes are read: more than limit means the
// file is larger. Returns 0 or the errno of the failing read.
int readAll(int fd, QByteArray& out, qint64 limit = -1) {
    struct stat st;
    qsizetype capacity = 64 * 1024;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = qsizetype(st.st_size) + 1; // one more byte shows the end at once
    if (limit >= 0)
        capacity = qsizetype(std::min<qint64>(capacity, limit + 1));
    out.resize(capacity);
    qsizetype used = 0;
    for (;;) {
        if (used == out.size()) {
            if (limit >= 0 && used > limit)
                break;
            qint64 grown = qint64(out.size()) * 2;
            if (limit >= 0)
                grown = std::min<qint64>(grown, limit + 1);
            out.resize(qsizetype(grown));
        }
        const ssize_t n = ::read(fd, out.data() + used, size_t(out.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            out.clear();
            return err;
        }
        if (n == 0)
            break;
        used += n;
    }
    out.truncate(used);
    return 0;
}

// Returns 0 or the errno of the failing write.
int writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

// Writes through the test seam: it may stop part way with a full disk's error.
int writeAllAt(int fd, QByteArrayView bytes) {
    const qint64 failAfter = g_failAfter.load();
    if (failAfter >= 0 && failAfter < bytes.size()) {
        writeAll(fd, bytes.first(failAfter));
        return ENOSPC;
    }
    return writeAll(fd, bytes);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a name stands for: a link is followed to the file it names, so that
// the link stays a link.
QString targetOf(const QString& path) {
    if (!isSymLink(path))
        return path;
    const QString resolved = resolvedPath(path);
    return resolved.isEmpty() ? linkTarget(path) : resolved;
}

bool folderWritable(const QByteArray& folder) {
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

mode_t newFileMode(FileMode mode) {
    if (mode == FileMode::Shared) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }
    return 0600;
}

// A temporary file beside the target that becomes the target by rename. The
// old file's mode and owner are given to it first; when the owner cannot be
// kept the rename would change it, so the caller writes in place instead.
enum class Outcome { Done, Failed, InPlace };

Outcome replaceByRename(const QByteArray& target, const struct stat* old, mode_t mode,
                        QByteArrayView bytes) {
    QByteArray tmpl = target + ".XXXXXX";
    const int raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (raw < 0)
        return old ? Outcome::InPlace : Outcome::Failed;
    Fd fd(raw);
    auto fail = [&](Outcome o) {
        ::unlink(tmpl.constData());
        return o;
    };
    if (old && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0)
        return fail(Outcome::InPlace);
    if (::fchmod(fd.get(), mode) != 0)
        return fail(Outcome::Failed);
    if (writeAllAt(fd.get(), bytes) != 0 || ::fsync(fd.get()) != 0 || fd.close() != 0)
        return fail(Outcome::Failed);
    if (::rename(tmpl.constData(), target.constData()) != 0)
        return fail(Outcome::Failed);
    return Outcome::Done;
}

// In place, where the folder cannot be written: room for the longer of the two
// texts is reserved first, and on a failure the old bytes are put back.
bool replaceInPlace(const QByteArray& target, QByteArrayView bytes) {
    Fd fd(::open(target.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    QByteArray old;
    if (!fd.valid() || !isRegularFile(fd.get()) || readAll(fd.get(), old) != 0)
        return false;
    const off_t room = off_t(std::max(old.size(), bytes.size()));
    const int reserved = room > 0 ? ::posix_fallocate(fd.get(), 0, room) : 0;
    auto restore = [&] {
        ::lseek(fd.get(), 0, SEEK_SET);
        writeAll(fd.get(), old);
        ::ftruncate(fd.get(), off_t(old.size()));
        return false;
    };
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        return restore(); // no room: nothing was written yet
    if (::lseek(fd.get(), 0, SEEK_SET) != 0 || writeAllAt(fd.get(), bytes) != 0 ||
        ::ftruncate(fd.get(), off_t(bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        return restore();
    return fd.close() == 0;
}

} // namespace

QString runtimeErrorText(int err, const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("Invalid filename");
    switch (err) {
    case ENOENT:
        return folderOfFileExists(path) ? QStringLiteral("File not found")
                                        : QStringLiteral("Invalid filename");
    case ENOTDIR:
    case ENAMETOOLONG:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return QStringLiteral("File access denied");
    default:
        return Error::fill(QStringLiteral("I/O error %d"), {QString::number(err)});
    }
}

QByteArray readWholeFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    QByteArray bytes;
    if (!fd.valid() || !isRegularFile(fd.get()) || readAll(fd.get(), bytes) != 0)
        throw Error("Cannot open file %s", path);
    return bytes;
}

std::optional<QByteArray> readWholeFileUpTo(const QString& path, qint64 maxBytes) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot open file %s", path);
    if (st.st_size > maxBytes)
        return std::nullopt; // refused from its size: nothing is read
    QByteArray bytes;
    if (readAll(fd.get(), bytes, maxBytes) != 0)
        throw Error("Cannot open file %s", path);
    if (bytes.size() > maxBytes)
        return std::nullopt; // it grew while it was read
    return bytes;
}

QByteArray readTextFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (!isRegularFile(fd.get()))
        throwRuntime(EISDIR, path); // a folder or a device: access denied
    QByteArray bytes;
    if (const int err = readAll(fd.get(), bytes))
        throwRuntime(err, path);
    return bytes;
}

TextCodec codecOfFile(const QString& path) {
    try {
        return TextCodec::forBytes(readWholeFile(path));
    } catch (const Error&) {
        return TextCodec();
    }
}

void createEmptyFile(const QString& path, FileMode mode) {
    // Non-blocking, so that the name of a pipe fails instead of waiting for a reader.
    Fd fd(openPath(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK, newFileMode(mode)));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (const int err = fd.close())
        throwRuntime(err, path);
}

void emptyCredentialFile(const QString& path) {
    FileLock lock(path, FileLock::Missing::Create);
    createEmptyFile(path);
    lock.keep();
}

void appendToFile(const QString& path, QByteArrayView bytes) {
    FileLock lock(path, FileLock::Missing::Leave);
    Fd fd(openPath(path, O_WRONLY | O_APPEND | O_NONBLOCK));
    if (!fd.valid())
        throwRuntime(errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throwRuntime(errno, path);
    if (const int err = writeAllAt(fd.get(), bytes)) {
        if (S_ISREG(st.st_mode))
            ::ftruncate(fd.get(), st.st_size); // no half name for the next one to join
        throwRuntime(err, path);
    }
    if (const int err = fd.close())
        throwRuntime(err, path);
}

void writeWholeFile(const QString& path, QByteArrayView bytes) {
    FileLock lock(path, FileLock::Missing::Leave);
    bool openFailed = false;
    if (replaceFile(path, bytes, FileMode::OwnerOnly, &openFailed))
        return;
    if (openFailed)
        throw Error("Cannot create file %s", path);
    throw Error(QStringLiteral("Stream write error"));
}

bool replaceFile(const QString& path, QByteArrayView bytes, FileMode mode, bool* openFailed) {
    bool ignored = false;
    bool& cannotOpen = openFailed ? *openFailed : ignored;
    cannotOpen = true;
    if (path.isEmpty())
        return false;
    const QString file = targetOf(path);
    const QByteArray target = nativePath(file);
    const QByteArray folder = nativePath(QFileInfo(file).absolutePath());
    struct stat st;
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT || !folderWritable(folder))
            return false;
        cannotOpen = false;
        return replaceByRename(target, nullptr, newFileMode(mode), bytes) == Outcome::Done;
    }
    // A folder or a device in the file's place, or a file the user may not write.
    if (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    cannotOpen = false;
    mode_t keptMode = st.st_mode & 07777;
    if (mode == FileMode::Private)
        keptMode &= 0700;
    if (folderWritable(folder)) {
        switch (replaceByRename(target, &st, keptMode, bytes)) {
        case Outcome::Done:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::InPlace:
            break;
        }
    }
    if (!replaceInPlace(target, bytes))
        return false;
    if (keptMode != (st.st_mode & 07777))
        ::chmod(target.constData(), keptMode);
    return true;
}

FileLock::FileLock(const QString& path, Missing missing) : native_(nativePath(path)) {
    if (path.isEmpty())
        return;
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitMs.load());
    for (;;) {
        int fd = ::open(native_.constData(), flags);
        bool made = false;
        if (fd < 0 && errno == ENOENT && missing == Missing::Create) {
            fd = ::open(native_.constData(), flags | O_CREAT | O_EXCL, 0600);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                continue; // another writer made it just now
        }
        if (fd < 0)
            return; // nothing to lock: the write fails with its own text
        Fd file(fd);
        if (!isRegularFile(fd))
            return; // refused by the write
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                if (made)
                    ::unlink(native_.constData());
                throw Error("The file %s is being written by another program. Nothing was "
                            "written; try again.",
                            path);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The writer before us may have replaced the file: lock the new one.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(native_.constData(), &named) == 0 &&
            sameFile(held, named)) {
            fd_ = file.release();
            created_ = made;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (fd_ < 0)
        return;
    struct stat held, named;
    // Made for the lock by a write that then failed: nothing is left behind.
    if (created_ && !keep_ && ::fstat(fd_, &held) == 0 && held.st_size == 0 &&
        ::stat(native_.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(native_.constData());
    ::close(fd_);
}

void failWritesAfterForTests(qint64 bytes) {
    g_failAfter.store(bytes);
}

void setLockWaitForTests(int ms) {
    g_lockWaitMs.store(ms > 0 ? ms : kLockWaitMs);
}

int lockWaitMs() {
    return g_lockWaitMs.load();
}

} // namespace kv::platform
