/*
 * Puts the operating system calls and limits that the program depends on behind one replaceable
 * object. Callers get the current object through system(), and useSystem() swaps it through an
 * atomic pointer, so a swap made on one thread is seen by others. The byte-level members forward
 * to the free functions at the end, which retry interrupted calls and carry on after partial
 * transfers. Two answers, the codeset and the password library's start, are worked out once and
 * then shared by every instance.
 */
#include "platform/System.h"

#include "platform/Countdown.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <langinfo.h>
#include <sodium.h>
#include <unistd.h>

namespace kv::platform {

namespace {
constexpr int kLockWaitMs = 5000;

const System g_real;
// The password check reads it off the GUI thread.
std::atomic<const System*> g_inUse{&g_real};
} // namespace

// Read once, as the system reports it when first asked.
QByteArray System::codeset() const {
    static const QByteArray name = [] {
        const char* cs = nl_langinfo(CODESET);
        return cs ? QByteArray(cs) : QByteArray();
    }();
    return name;
}

int System::writeFileBytes(int fd, QByteArrayView bytes) const {
    return writeAllBytes(fd, bytes);
}

ssize_t System::readFileBytes(int fd, char* to, size_t most) const {
    return ::read(fd, to, most);
}

int System::copyFileBytes(int in, qint64 at, qint64 length, int out) const {
    return copyAllBytes(in, at, length, out);
}

// The file gets no name in the folder, so it vanishes when its last descriptor closes unless it is
// linked first. The result is -1 with errno set on failure.
int System::openUnnamedFile(const QByteArray& folder, int flags, mode_t mode) const {
    return ::open(folder.constData(), O_TMPFILE | flags | O_CLOEXEC, mode);
}

int System::lockWaitMs() const {
    return kLockWaitMs;
}

qint64 System::largestFile() const {
    return kLargestFile;
}

qsizetype System::largestText() const {
    return kLargestText;
}

std::unique_ptr<Countdown> System::countdown() const {
    return realCountdown();
}

int System::clipboardWaitMs() const {
    return kClipboardWaitMs;
}

bool System::passwordLibraryStarts() const {
    // sodium_init() gives 0 on the first start, 1 when already started and -1 on failure, so only
    // a negative result counts as failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const System& system() {
    return *g_inUse.load();
}

// Only the pointer is kept, so the object must outlive its use; null brings back the real system.
void useSystem(const System* machine) {
    g_inUse.store(machine ? machine : &g_real);
}

int writeAllBytes(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qint64 left = bytes.size();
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

// pread leaves the descriptor's own offset alone. Reaching the end of the file before length bytes
// counts as failure, and the buffer may then be partly filled.
bool readBytesAt(int fd, qint64 at, qint64 length, char* to) {
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::pread(fd, to + done, size_t(length - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int copyAllBytes(int in, qint64 at, qint64 length, int out) {
    off_t from = off_t(at);
    constexpr qint64 kStep = qint64(4) << 20;
    while (length > 0) {
        const ssize_t n =
            ::copy_file_range(in, &from, out, nullptr, size_t(std::min(length, kStep)), 0);
        if (n > 0) {
            length -= n;
            // The disk starts on what is copied while the rest is copied: the
            // flush at the end then waits for less.
            ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
            continue;
        }
        if (n == 0)
            return EIO; // the old file got shorter meanwhile
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between these two descriptors, so plain reads
        // and writes take over. from and length already count what was copied: if 4 of 10 MiB are
        // done, this resumes at at + 4 MiB with 6 MiB left.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF)
            return errno;
        QByteArray buf(qsizetype(std::min<qint64>(length, 1 << 20)), Qt::Uninitialized);
        while (length > 0) {
            const ssize_t got =
                ::pread(in, buf.data(), size_t(std::min<qint64>(length, buf.size())), from);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 ? errno : EIO;
            if (const int err = writeAllBytes(out, QByteArrayView(buf).first(got)))
                return err;
            from += got;
            length -= got;
        }
    }
    return 0;
}

} // namespace kv::platform
