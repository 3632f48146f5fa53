#include "platform/FileAccess.h"

#include "base/Error.h"
#include "platform/Backups.h"
#include "platform/Fd.h"
#include "platform/LockWait.h"
#include "platform/NativePath.h"
#include "platform/System.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace kv::platform {

namespace {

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

// A device, a pipe or a socket by that name (a link to one too) is refused
// before it is opened: a pipe would wait for a reader, and a device such as
// /dev/null or /dev/full takes the bytes and keeps none. A folder is left to
// the open, which fails with its own text.
void refuseSpecialFile(const QString& path) {
    struct stat st;
    if (!path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode))
        throw NotAFile(path);
}

bool folderOfFileExists(const QString& path) {
    return isFolder(QFileInfo(path).absolutePath());
}

[[noreturn]] void throwRuntime(int err, const QString& path) {
    throw FileError(FileOp::Text, err, path);
}

// The one place a file access's failure is worded.
Error errorFor(FileOp op, int err, const QString& path) {
    switch (op) {
    case FileOp::Open:
        return Error("Cannot open file %s", path);
    case FileOp::Create:
        return Error("Cannot create file %s", path);
    case FileOp::Write:
        return Error(QStringLiteral("Stream write error"));
    case FileOp::Profile:
        return Error("Unable to write to %s", path);
    case FileOp::Text:
        break;
    }
    return Error(runtimeErrorText(err, path));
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

// A regular file's bytes, no more than maxBytes of them: nullopt for a larger
// file, told from its size before anything is read (and again while reading,
// should it grow meanwhile). err: 0 or the errno of a failing fstat or read.
std::optional<QByteArray> readUpTo(int fd, qint64 maxBytes, int& err) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return QByteArray();
    }
    err = 0;
    if (st.st_size > maxBytes)
        return std::nullopt;
    QByteArray bytes;
    err = readAll(fd, bytes, maxBytes);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

// A file's new bytes go through the machine, which may stop part way (a full disk).
int writeNewBytes(int fd, QByteArrayView bytes) {
    return system().writeFileBytes(fd, bytes);
}

// The bytes a replace writes: a whole text, or a splice of the old file.
class NewText {
public:
    explicit NewText(QByteArrayView bytes) : bytes_(bytes) {}
    explicit NewText(const Splice& splice) : splice_(&splice) {}

    // Written where fd stands, through the test seam; 0 or the errno.
    int writeTo(int fd) const {
        if (!splice_)
            return writeNewBytes(fd, bytes_);
        const Splice& s = *splice_;
        qint64 at = 0;
        for (const Splice::Stretch& stretch : s.stretches) {
            if (const int err = system().copyFileBytes(s.fd, at, stretch.from - at, fd))
                return err;
            if (const int err = writeNewBytes(fd, stretch.insert))
                return err;
            at = stretch.to;
        }
        return system().copyFileBytes(s.fd, at, s.size - at, fd);
    }
    // The whole text in memory, for the writers that need it so; nullopt when
    // the old file cannot be read.
    std::optional<QByteArray> whole() const {
        if (!splice_)
            return QByteArray::fromRawData(bytes_.data(), bytes_.size()); // no copy
        QByteArray old(qsizetype(splice_->size), Qt::Uninitialized);
        if (!readBytesAt(splice_->fd, 0, old.size(), old.data()))
            return std::nullopt;
        return old.first(qsizetype(head())) + tail(QByteArrayView(old).sliced(qsizetype(head())));
    }
    // How many bytes at the start stay as they are.
    qint64 head() const {
        if (!splice_)
            return 0;
        return splice_->stretches.empty() ? splice_->size : splice_->stretches.front().from;
    }
    // The new bytes after the head, given the old ones after it.
    QByteArray tail(QByteArrayView oldAfterHead) const {
        if (!splice_)
            return QByteArray::fromRawData(bytes_.data(), bytes_.size()); // no copy
        const Splice& s = *splice_;
        const qint64 head = this->head();
        QByteArray out;
        qsizetype room = qsizetype(s.size - head);
        for (const Splice::Stretch& stretch : s.stretches)
            room += stretch.insert.size() - qsizetype(stretch.to - stretch.from);
        out.reserve(room);
        qint64 at = head;
        for (const Splice::Stretch& stretch : s.stretches) {
            out.append(oldAfterHead.sliced(qsizetype(at - head), qsizetype(stretch.from - at)));
            out.append(stretch.insert);
            at = stretch.to;
        }
        out.append(oldAfterHead.sliced(qsizetype(at - head)));
        return out;
    }

private:
    QByteArrayView bytes_;
    const Splice* splice_ = nullptr;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// As many links as the system follows on one path before it gives up (ELOOP).
constexpr int kMostLinks = 40;
// How often a lock is tried on a name that another writer makes, removes or
// replaces in the meantime, before the write goes on without it.
constexpr int kLockTries = 100;

// The file a name stands for: links are followed to the file they name, so
// that a link stays a link, also a chain of them that ends at a missing file:
// a write creates the file the last one names, as the editor always did. A
// loop of links is left as it is, for the open to refuse.
QString targetOf(const QString& path) {
    QString file = path;
    for (int hops = 0; hops < kMostLinks && isSymLink(file); ++hops) {
        const QString resolved = resolvedPath(file);
        if (!resolved.isEmpty())
            return resolved;
        const QString next = linkTarget(file);
        if (next.isEmpty())
            return file;
        file = next;
    }
    return file;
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

// Our temporary files beside a file: ".cred.txt.korvalind-<pid>-XXXXXX". The
// name says whose they are, and the process id whether their writer still runs.
QByteArray temporaryPrefix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.first(slash + 1) + '.' + target.sliced(slash + 1) + ".korvalind-";
}

QByteArray randomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(6, '\0');
    for (char& c : out)
        c = kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)];
    return out;
}

} // namespace

std::optional<TemporaryFile> makeTemporaryBeside(const QByteArray& target) {
    QByteArray name = temporaryPrefix(target) + QByteArray::number(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return TemporaryFile{fd, name};
}

namespace {

// The unnamed file gets its temporary name only once it holds every byte, just
// before the rename: a writer killed before then leaves nothing behind.
bool nameTemporary(int fd, const QByteArray& prefix, QByteArray& named) {
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray name = prefix + randomSuffix();
        if (linkUnnamedFile(fd, name)) {
            named = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Temporary files of a writer of this file that was killed: a process that is
// gone, a file of our own. A file that is not ours by name is never touched.
void removeStaleOf(const QByteArray& target) {
    const QByteArray prefix = temporaryPrefix(target);
    const qsizetype slash = prefix.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? prefix.first(slash) : QByteArray("/");
    const QByteArray start = prefix.sliced(slash + 1);
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(start))
            continue;
        const QByteArrayView rest = name.sliced(start.size());
        const qsizetype dash = rest.indexOf('-');
        bool isNumber = false;
        const long pid = dash > 0 ? rest.first(dash).toLong(&isNumber) : 0;
        if (!isNumber || pid <= 0 || rest.size() - dash - 1 != 6 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer is still running
        const QByteArray path = folder + '/' + name.toByteArray();
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

// A new file beside the target that becomes the target by rename: unnamed
// (O_TMPFILE) where the file system can, else named as above. The old file's
// mode and owner are given to it first; when the owner cannot be kept the
// rename would change it, so the caller writes in place instead. A group that
// cannot be kept is no reason for that: the new file is the user's group's
// then, and gets no rights for it.
enum class Outcome { Done, Failed, InPlace };

Outcome replaceByRename(const QByteArray& target, const struct stat* old, mode_t mode,
                        const NewText& bytes) {
    const QByteArray prefix = temporaryPrefix(target) + QByteArray::number(::getpid()) + '-';
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.first(slash) : QByteArray("/");
    QByteArray named; // the temporary's name, once it has one
    int raw = system().openUnnamedFile(folder, O_WRONLY, 0600);
    if (raw < 0) {
        std::optional<TemporaryFile> made = makeTemporaryBeside(target);
        if (!made)
            return old ? Outcome::InPlace : Outcome::Failed;
        raw = made->fd;
        named = made->name;
    }
    Fd fd(raw);
    auto fail = [&](Outcome o) {
        const int err = errno; // the failure's, for its text
        if (!named.isEmpty())
            ::unlink(named.constData());
        errno = err;
        return o;
    };
    if (old && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
        if (::fchown(fd.get(), old->st_uid, gid_t(-1)) != 0)
            return fail(Outcome::InPlace);
        mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    if (::fchmod(fd.get(), mode) != 0)
        return fail(Outcome::Failed);
    if (bytes.writeTo(fd.get()) != 0 || ::fsync(fd.get()) != 0)
        return fail(Outcome::Failed);
    if (named.isEmpty() && !nameTemporary(fd.get(), prefix, named))
        return fail(Outcome::Failed);
    if (fd.close() != 0)
        return fail(Outcome::Failed);
    if (::rename(named.constData(), target.constData()) != 0)
        return fail(Outcome::Failed);
    return Outcome::Done;
}

// Whether the open file holds these bytes, read a block at a time; err: 0 or
// the errno of a failing read.
bool holdsBytes(int fd, QByteArrayView bytes, int& err) {
    QByteArray block(qsizetype(std::min<qsizetype>(bytes.size(), qsizetype(1) << 20)), '\0');
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n =
            ::pread(fd, block.data(), size_t(std::min(block.size(), bytes.size() - at)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            return false;
        }
        if (std::memcmp(block.constData(), bytes.data() + at, size_t(n)) != 0)
            return false;
        at += n;
    }
    return true;
}

// A copy of the file's bytes before its whole text is replaced: none for an
// empty file or one that keeps its text. The copy's path, or "". The old bytes
// are compared a block at a time and copied by the kernel, never held.
QString copyOfOld(const QString& file, const QByteArray& target, QByteArrayView bytes) {
    Fd fd(::open(target.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int err = fd.valid() ? 0 : errno;
    struct stat st {};
    if (err == 0 && ::fstat(fd.get(), &st) != 0)
        err = errno;
    if (err == 0 && st.st_size > system().largestFile())
        throw FileTooLarge(file);
    const bool same = err == 0 && st.st_size == bytes.size() && holdsBytes(fd.get(), bytes, err);
    if (err != 0)
        throw Error(Message::CopyNotKept, {file, backupFolder(), runtimeErrorText(err, file)});
    if (st.st_size == 0 || same)
        return QString();
    return keepCopy(file, fd.get(), st.st_size);
}

// In place, where the folder cannot be written: room for the longer of the two
// texts is reserved first, and on a failure the old bytes are put back. Only
// the bytes after the unchanged head are read, written and put back. With a
// file to mark (a credential file), its old bytes are kept in a copy first and
// a marker names it while the write runs, so that a crash in the middle can be
// undone from the copy.
bool replaceInPlace(const QString& file, const NewText& text, const QString& markFile,
                    QString copy) {
    const QByteArray target = nativePath(file);
    Fd fd(::open(target.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size > system().largestFile())
        throw FileTooLarge(file);
    const qint64 head = std::min<qint64>(text.head(), st.st_size);
    QByteArray old(qsizetype(st.st_size - head), Qt::Uninitialized);
    if (!readBytesAt(fd.get(), head, old.size(), old.data()))
        return false;
    const QByteArray bytes = text.tail(old);
    std::optional<InPlaceMarker> marker;
    if (!markFile.isEmpty() && st.st_size > 0 && old != bytes) {
        if (copy.isEmpty())
            copy = keepCopy(markFile, fd.get(), st.st_size);
        marker.emplace(markFile, copy);
    }
    const off_t room = off_t(head + std::max(old.size(), bytes.size()));
    const int reserved = room > 0 ? ::posix_fallocate(fd.get(), 0, room) : 0;
    // The old bytes back, whole and cut to their length; when that fails too,
    // the write's failure is still what the caller reports.
    auto restore = [&] {
        if (::lseek(fd.get(), off_t(head), SEEK_SET) == off_t(head) &&
            writeAllBytes(fd.get(), old) == 0 && ::ftruncate(fd.get(), st.st_size) == 0)
            ::fsync(fd.get());
        return false;
    };
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        return restore(); // no room: nothing was written yet
    if (::lseek(fd.get(), off_t(head), SEEK_SET) != off_t(head) ||
        writeNewBytes(fd.get(), bytes) != 0 ||
        ::ftruncate(fd.get(), off_t(head + bytes.size())) != 0 || ::fsync(fd.get()) != 0)
        return restore();
    return fd.close() == 0;
}

} // namespace

bool linkUnnamedFile(int fd, const QByteArray& name) {
    // By the descriptor itself where that is allowed, else through its link in /proc.
    if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

FileError::FileError(FileOp op, int err, const QString& path)
    : Error(errorFor(op, err, path)), op_(op), err_(err), path_(path) {}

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
    const std::optional<QByteArray> bytes = readWholeFileUpTo(path, system().largestFile());
    if (!bytes)
        throw FileTooLarge(path);
    return *bytes;
}

std::optional<QByteArray> readWholeFileUpTo(const QString& path, qint64 maxBytes) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        throw FileError(FileOp::Open, errno, path);
    if (!isRegularFile(fd.get()))
        throw FileError(FileOp::Open, EISDIR, path);
    int err = 0;
    std::optional<QByteArray> bytes = readUpTo(fd.get(), maxBytes, err);
    if (bytes && err != 0)
        throw FileError(FileOp::Open, err, path);
    return bytes;
}

namespace {

constexpr qsizetype kBlock = 1 << 20; // in the cache while it is split

// The length of the whole lines at the start of `bytes`; 0 when none ends in them.
qsizetype wholeLines(QByteArrayView bytes, FileBlocks::Ends ends) {
    const qsizetype lf = bytes.lastIndexOf('\n');
    if (lf >= 0 || ends == FileBlocks::Ends::LfOnly)
        return lf + 1;
    // No LF at all: a CR ends a line, unless it is the last byte read, as an
    // LF may follow it.
    const qsizetype cr = bytes.first(std::max<qsizetype>(0, bytes.size() - 1)).lastIndexOf('\r');
    return cr + 1;
}

} // namespace

FileBlocks::FileBlocks(int fd, qint64 limit, Ends ends, QString path, FileOp op)
    : fd_(fd), limit_(limit), ends_(ends), path_(std::move(path)), op_(op) {}

FileBlocks::FileBlocks(FileBlocks&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), limit_(other.limit_), ends_(other.ends_),
      path_(std::move(other.path_)), op_(other.op_), buf_(std::move(other.buf_)),
      used_(other.used_), given_(other.given_), bufOffset_(other.bufOffset_),
      offset_(other.offset_), eof_(other.eof_) {}

FileBlocks::~FileBlocks() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<QByteArrayView> FileBlocks::next() {
    // What was handed out goes; the start of a line not yet whole moves up.
    if (given_ > 0) {
        std::memmove(buf_.data(), buf_.constData() + given_, size_t(used_ - given_));
        used_ -= given_;
        bufOffset_ += given_;
        given_ = 0;
    }
    for (;;) {
        const qsizetype whole = eof_ ? used_ : wholeLines(QByteArrayView(buf_).first(used_), ends_);
        if (whole > 0) {
            given_ = whole;
            offset_ = bufOffset_;
            return QByteArrayView(buf_).first(whole);
        }
        if (eof_)
            return std::nullopt;
        if (used_ == buf_.size())
            buf_.resize(std::max(kBlock, buf_.size() * 2));
        const ssize_t n =
            system().readFileBytes(fd_, buf_.data() + used_, size_t(buf_.size() - used_));
        if (n < 0) {
            if (errno != EINTR)
                throw FileError(op_, errno, path_);
            continue;
        }
        eof_ = n == 0;
        used_ += n;
        if (bufOffset_ + used_ > limit_)
            throw FileTooLarge(path_);
    }
}

void FileBlocks::rewind() {
    used_ = given_ = 0;
    bufOffset_ = offset_ = 0;
    eof_ = false;
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw FileError(op_, errno, path_);
}

QByteArray FileBlocks::whole() {
    rewind();
    QByteArray out;
    while (const std::optional<QByteArrayView> block = next())
        out += *block;
    return out;
}

FileBlocks openWholeFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        throw FileError(FileOp::Open, errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throw FileError(FileOp::Open, errno, path);
    if (!S_ISREG(st.st_mode))
        throw FileError(FileOp::Open, EISDIR, path);
    if (st.st_size > system().largestFile())
        throw FileTooLarge(path);
    return FileBlocks(fd.release(), system().largestFile(), FileBlocks::Ends::Any, path,
                      FileOp::Open);
}

FileBlocks openTextFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        throwRuntime(errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throwRuntime(errno, path);
    if (!S_ISREG(st.st_mode))
        throwRuntime(EISDIR, path); // a folder or a device: access denied
    if (st.st_size > system().largestFile())
        throw FileTooLarge(path);
    return FileBlocks(fd.release(), system().largestFile(), FileBlocks::Ends::LfOnly, path,
                      FileOp::Text);
}

QByteArray readTextFile(const QString& path) {
    Fd fd(openPath(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (!isRegularFile(fd.get()))
        throwRuntime(EISDIR, path); // a folder or a device: access denied
    int err = 0;
    const std::optional<QByteArray> bytes = readUpTo(fd.get(), system().largestFile(), err);
    if (!bytes)
        throw FileTooLarge(path);
    if (err != 0)
        throwRuntime(err, path);
    return *bytes;
}

TextCodec codecOfFile(const QString& path) {
    QByteArray bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const Error&) {
        return TextCodec::forBytes(QByteArrayView()); // a new file
    }
    // A file in a form of Unicode that cannot be written is refused, not written over.
    return TextCodec::forBytes(bytes, path);
}

namespace {

// Opens the file to be emptied, or creates it; a special file in its place,
// there since the name was checked, is refused after all. With a copy asked
// for, the file is opened for reading too.
Fd openToEmpty(const QString& path, mode_t newMode, bool forCopy) {
    refuseSpecialFile(path);
    // Non-blocking, so that the name of a pipe fails instead of waiting for a reader.
    Fd fd(openPath(path, (forCopy ? O_RDWR : O_WRONLY) | O_CREAT | O_NONBLOCK, newMode));
    if (!fd.valid())
        throwRuntime(errno, path);
    if (!isRegularFile(fd.get()))
        throw NotAFile(path);
    return Fd(fd.release());
}

void cutToNothing(Fd& fd, const QString& path) {
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throwRuntime(errno, path);
    if (st.st_size > 0 && ::ftruncate(fd.get(), 0) != 0)
        throwRuntime(errno, path);
    if (const int err = fd.close())
        throwRuntime(err, path);
}

} // namespace

void createEmptyFile(const QString& path, FileMode mode) {
    Fd fd = openToEmpty(path, newFileMode(mode), false);
    cutToNothing(fd, path);
}

// The bytes the file held are kept in a copy before it is cut: when the copy
// cannot be kept, the file keeps them.
void emptyCredentialFile(const QString& path) {
    refuseSpecialFile(path); // before the lock opens it
    FileLock lock(path, FileLock::Missing::Create);
    Fd fd = openToEmpty(path, newFileMode(FileMode::OwnerOnly), true);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throwRuntime(errno, path);
    if (st.st_size > system().largestFile())
        throw FileTooLarge(path);
    const QString file = targetOf(path);
    if (st.st_size > 0)
        keepCopy(file, fd.get(), st.st_size);
    cutToNothing(fd, path);
    lock.keep();
    if (st.st_size > 0)
        pruneCopies(file);
}

void appendToFile(const QString& path, QByteArrayView bytes) {
    refuseSpecialFile(path);
    FileLock lock(path, FileLock::Missing::Leave);
    Fd fd(openPath(path, O_WRONLY | O_APPEND | O_NONBLOCK));
    if (!fd.valid())
        throwRuntime(errno, path);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        throwRuntime(errno, path);
    if (!S_ISREG(st.st_mode))
        throw NotAFile(path);
    if (int err = writeNewBytes(fd.get(), bytes)) {
        // No half name for the next one to join. A file that cannot be cut
        // back (append-only, say) keeps it, and that is the error shown.
        struct stat now;
        if (::fstat(fd.get(), &now) == 0 && now.st_size != st.st_size &&
            ::ftruncate(fd.get(), st.st_size) != 0)
            err = errno;
        throwRuntime(err, path);
    }
    if (const int err = fd.close())
        throwRuntime(err, path);
}

void writeWholeFile(const QString& path, QByteArrayView bytes) {
    FileLock lock(path, FileLock::Missing::Leave);
    replaceFile(path, bytes, FileMode::OwnerOnly, KeepCopy::Always);
}

namespace {

// A write that succeeded: only then do older copies make room for the one that
// guarded it (see Backups.h).
void succeeded(const QString& file, KeepCopy keep) {
    if (keep != KeepCopy::Never)
        pruneCopies(file);
}

// A failure of the replace: Create until the file is open, Write after.
[[noreturn]] void failReplace(FileOp op, const QString& path, int err = errno) {
    throw FileError(op, err != 0 ? err : EIO, path);
}

void replaceWith(const QString& path, const NewText& text, FileMode mode, KeepCopy keep) {
    if (path.isEmpty())
        failReplace(FileOp::Create, path, ENOENT);
    const QString file = targetOf(path);
    const QByteArray target = nativePath(file);
    const QByteArray folder = nativePath(QFileInfo(file).absolutePath());
    struct stat st;
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            failReplace(FileOp::Create, path);
        if (!folderWritable(folder))
            failReplace(FileOp::Create, path);
        removeStaleOf(target);
        if (replaceByRename(target, nullptr, newFileMode(mode), text) != Outcome::Done)
            failReplace(FileOp::Write, path);
        return;
    }
    // A folder or a device in the file's place, or a file the user may not write.
    if (!S_ISREG(st.st_mode))
        failReplace(FileOp::Create, path, EISDIR);
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        failReplace(FileOp::Create, path);
    removeStaleOf(target);
    mode_t keptMode = st.st_mode & 07777;
    if (mode == FileMode::Private)
        keptMode &= 0700;
    QString copy;
    if (keep == KeepCopy::Always) {
        const std::optional<QByteArray> whole = text.whole();
        if (!whole)
            failReplace(FileOp::Write, path);
        copy = copyOfOld(file, target, *whole);
    }
    if (folderWritable(folder)) {
        switch (replaceByRename(target, &st, keptMode, text)) {
        case Outcome::Done:
            succeeded(file, keep);
            return;
        case Outcome::Failed:
            failReplace(FileOp::Write, path);
        case Outcome::InPlace:
            break;
        }
    }
    if (!replaceInPlace(file, text, keep == KeepCopy::Never ? QString() : file, copy))
        failReplace(FileOp::Write, path);
    if (keptMode != (st.st_mode & 07777))
        ::chmod(target.constData(), keptMode);
    succeeded(file, keep);
}

} // namespace

void replaceFile(const QString& path, QByteArrayView bytes, FileMode mode, KeepCopy keep) {
    replaceWith(path, NewText(bytes), mode, keep);
}

void replaceFile(const QString& path, const Splice& splice, FileMode mode, KeepCopy keep) {
    if (splice.fd >= 0) {
        replaceWith(path, NewText(splice), mode, keep);
        return;
    }
    QByteArray bytes;
    for (const Splice::Stretch& stretch : splice.stretches)
        bytes.append(stretch.insert);
    replaceWith(path, NewText(bytes), mode, keep);
}

// The lock is taken on the file the name leads to, so that a link to a file
// not made yet is locked and created like a plain name. Every try is bounded:
// a name that keeps coming and going under us ends in the write's own failure.
FileLock::FileLock(const QString& path, Missing missing) : native_(nativePath(targetOf(path))) {
    if (path.isEmpty())
        return;
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(system().lockWaitMs());
    for (int tries = 0; tries < kLockTries; ++tries) {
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
                throw Error(Message::FileBusy, {path});
            }
            waitAMomentForALock();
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

void removeStaleTemporaries(const QString& path) {
    if (path.isEmpty())
        return;
    const QString file = targetOf(path);
    removeStaleBeside(file);
    removeStaleCopyTemporaries(file);
}

void removeStaleBeside(const QString& name) {
    removeStaleOf(nativePath(name));
}

} // namespace kv::platform
