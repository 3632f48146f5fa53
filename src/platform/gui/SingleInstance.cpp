#include "platform/gui/SingleInstance.h"

#include "platform/Fd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

// The two copies talk over a plain AF_UNIX stream socket: the later start asks
// with one line, the running copy answers with one line and hangs up.

namespace kv::platform {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
constexpr int kAnswerMs = 2000;   // a running copy answers at once; this is for a busy one
constexpr int kStartingMs = 5000; // the copy that holds the lock may still be starting
constexpr int kSilentMs = 5000;   // a caller that says nothing this long is dropped
constexpr int kLongestLine = 64;  // more than any question, without its line end
constexpr int kRetryAcceptMs = 1000;

// A folder only this user can enter: below the session's runtime folder, or
// in the temporary folder when there is none. Empty when it cannot be made
// private (someone else's folder, or a link, in its place).
QString privateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString dir = runtime.isEmpty()
                            ? QDir::tempPath() + QStringLiteral("/korvalind-%1").arg(::geteuid())
                            : runtime + QStringLiteral("/korvalind");
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return dir;
}

// The other end of a local socket runs as this user.
bool sameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

// The socket's address; false when the path does not fit in one.
bool addressOf(const QByteArray& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    return true;
}

bool sendAll(int fd, const char* text, int flags) {
    for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::send(fd, text, left, flags | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        left -= size_t(n);
    }
    return true;
}

// The first line in the bytes, with its line end; empty while there is none.
QByteArray firstLine(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? QByteArray() : bytes.left(end + 1);
}

// One later start on the line: it gets its answer, or is dropped when it says
// nothing sensible in time. It never holds up the window.
class Caller : public QObject {
public:
    Caller(int fd, SingleInstance* owner)
        : QObject(owner), owner_(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Caller::read);
        QTimer::singleShot(kSilentMs, this, &Caller::hangUp);
    }

private:
    void read() {
        char buf[kLongestLine];
        for (;;) {
            const ssize_t n = ::recv(fd_.get(), buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest of the line is still on its way
            if (n <= 0)
                return hangUp();
            said_.append(buf, n);
            const QByteArray line = firstLine(said_);
            if (!line.isEmpty())
                return answer(line == kShow);
            if (said_.size() > kLongestLine)
                return hangUp();
        }
    }

    void answer(bool show) {
        if (show)
            sendAll(fd_.get(), kShown, MSG_DONTWAIT);
        hangUp();
        if (show)
            emit owner_->showRequested();
    }

    void hangUp() {
        notifier_.setEnabled(false);
        fd_.reset();
        deleteLater();
    }

    SingleInstance* owner_;
    Fd fd_;
    QSocketNotifier notifier_;
    QByteArray said_;
};

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QString dir = privateFolder();
    if (dir.isEmpty()) {
        unusable_ = "Korvalind: no private runtime folder; a second start opens a second window\n";
        return;
    }
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString path = dir + QStringLiteral("/instance-") + QString::fromLatin1(hash);
    // Both copies see the same name, so both know at once, and neither waits.
    sockaddr_un addr;
    if (!addressOf(QFile::encodeName(path), addr)) {
        unusable_ = "Korvalind: the runtime folder's name is too long for a socket; a second start "
                    "opens a second window\n";
        return;
    }
    path_ = path;
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    // The socket goes before the lock, so it is never the next copy's socket
    // that is taken away.
    stopListening();
    lock_.reset();
}

bool SingleInstance::handOver() {
    if (unusable_) {
        std::fputs(unusable_, stderr);
        return false;
    }
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0); // only an owner that has died leaves a stale lock
    QElapsedTimer waited;
    waited.start();
    while (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError || waited.elapsed() > kStartingMs) {
            // A copy that holds the lock and never answers must not keep the
            // user from the program.
            std::fputs("Korvalind: the running copy does not answer; starting another\n", stderr);
            lock_.reset();
            return false;
        }
        if (askRunningCopy()) {
            lock_.reset();
            return true;
        }
        QThread::msleep(100);
    }
    listen();
    return false;
}

bool SingleInstance::askRunningCopy() const {
    sockaddr_un addr;
    if (!addressOf(QFile::encodeName(path_), addr))
        return false;
    const Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return false;
    // Each step waits at most this long, the connection too while the running
    // copy's queue is full.
    const timeval wait{kAnswerMs / 1000, (kAnswerMs % 1000) * 1000};
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0 ||
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0)
        return false;
    int rc;
    do
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 || !sameUser(fd.get()) || !sendAll(fd.get(), kShow, 0))
        return false;
    QByteArray heard;
    char buf[kLongestLine];
    while (firstLine(heard).isEmpty() && heard.size() <= kLongestLine) {
        const ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // hung up, or no answer in time
        heard.append(buf, n);
    }
    return firstLine(heard) == kShown;
}

void SingleInstance::listen() {
    const QByteArray path = QFile::encodeName(path_);
    sockaddr_un addr;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // Whatever is in the socket's place was left by a copy that died: this
    // one holds the lock. The mode is set before anyone may connect.
    const bool ok = addressOf(path, addr) && fd.get() >= 0 &&
                    (::unlink(path.constData()) == 0 || errno == ENOENT) &&
                    ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::chmod(path.constData(), 0700) == 0 && ::listen(fd.get(), 50) == 0;
    if (!ok) {
        std::fprintf(stderr, "Korvalind: cannot listen for a second start: %s\n",
                     std::strerror(errno));
        return;
    }
    listener_ = fd.release();
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptAll);
}

void SingleInstance::acceptAll() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (sameUser(fd))
                new Caller(fd, this);
            else
                ::close(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: the caller waits in the queue;
            // look again in a while instead of spinning.
            notifier_->setEnabled(false);
            QTimer::singleShot(kRetryAcceptMs, notifier_, [n = notifier_] { n->setEnabled(true); });
        }
        return;
    }
}

void SingleInstance::stopListening() {
    if (listener_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(listener_);
    listener_ = -1;
    ::unlink(QFile::encodeName(path_).constData());
}

} // namespace kv::platform
