#include "platform/FileAccess.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

std::atomic<qint64> g_failAfter{-1};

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
    const QByteArray native = QFile::encodeName(path);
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
    const QFileInfo folder(QFileInfo(path).absolutePath());
    return folder.isDir();
}

[[noreturn]] void throwRuntime(int err, const QString& path) {
    throw Error(runtimeErrorText(err, path));
}

// Reads everything from fd; the size hint saves reallocations for regular files.
// Returns 0 or the errno of the failing read.
int readAll(int fd, QByteArray& out) {
    struct stat st;
    qsizetype capacity = 64 * 1024;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = qsizetype(st.st_size) + 1; // one more byte shows the end at once
    out.resize(capacity);
    qsizetype used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(out.size() * 2);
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

// Writes the bytes into the save file, honouring the test seam.
bool writeInto(QSaveFile& out, QByteArrayView bytes) {
    const qint64 failAfter = g_failAfter.load();
    if (failAfter >= 0 && failAfter < bytes.size()) {
        out.write(bytes.data(), failAfter);
        out.cancelWriting();
        return false;
    }
    return bytes.isEmpty() || out.write(bytes.data(), bytes.size()) == bytes.size();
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
        return Error::fill("I/O error %d", QString::number(err));
    }
}

QByteArray readWholeFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    QByteArray bytes;
    if (!fd.valid() || !isRegularFile(fd.get()) || readAll(fd.get(), bytes) != 0)
        throw Error("Cannot open file %s", path);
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

void createEmptyFile(const QString& path, FileMode mode) {
    // Non-blocking, so that the name of a pipe fails instead of waiting for a reader.
    Fd fd(openPath(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK,
                   mode == FileMode::OwnerOnly ? 0600 : 0666));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (const int err = fd.close())
        throwRuntime(err, path);
}

void appendToFile(const QString& path, QByteArrayView bytes) {
    Fd fd(openPath(path, O_WRONLY | O_APPEND));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (const int err = writeAll(fd.get(), bytes))
        throwRuntime(err, path);
    if (const int err = fd.close())
        throwRuntime(err, path);
}

void writeWholeFile(const QString& path, QByteArrayView bytes) {
    bool openFailed = false;
    if (replaceFileAtomically(path, bytes, &openFailed))
        return;
    if (openFailed)
        throw Error("Cannot create file %s", path);
    throw Error(QStringLiteral("Stream write error"));
}

bool replaceFileAtomically(const QString& path, QByteArrayView bytes, bool* openFailed) {
    if (openFailed)
        *openFailed = false;
    const QFileInfo target(path);
    // QSaveFile would write into a folder's place or follow an empty name; refuse both.
    if (path.isEmpty() || target.isDir()) {
        if (openFailed)
            *openFailed = true;
        return false;
    }
    const bool isNew = !target.exists();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (openFailed)
            *openFailed = true;
        return false;
    }
    // QSaveFile keeps an existing file's mode; a new file is for its owner only.
    if (isNew && ::fchmod(out.handle(), 0600) != 0) {
        out.cancelWriting();
        return false;
    }
    if (!writeInto(out, bytes))
        return false; // the destructor removes the temporary file
    return out.commit();
}

void failWritesAfterForTests(qint64 bytes) {
    g_failAfter.store(bytes);
}

} // namespace kv::platform
