/*
 * Works on real files through Qt and raw system calls, and runs calls in a forked child that
 * reports back through a pipe. A failed setup step mostly throws std::runtime_error, so a test
 * stops there instead of checking a wrong state. A SecondProcess goes from its constructor, which
 * waits for the child's first byte, to result(), which reads the rest and reaps the child; kill(),
 * endsWithin() and the destructor build on that.
 */
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// An flock lock belongs to the open file, so it lasts as long as fd_ stays open, and a read-only
// descriptor is enough to take it.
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
    // Closed first so that the buffered bytes are out, then chmod sets the exact mode, which the
    // umask would have cut at creation.
    f.close();
    ::chmod(native(path).constData(), mode);
}

mode_t fileMode(const QString& path) {
    // Zeroed, so a failed stat gives mode 0. The mask drops the file type: 0100644 becomes 0644.
    struct stat st {};
    ::stat(native(path).constData(), &st);
    return st.st_mode & 07777;
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

SecondProcess::SecondProcess(uid_t uid, const std::function<QString()>& call) {
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("no pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(out[0]);
        QByteArray text = "(cannot become the plain user)";
        // Groups go first and the user last: once the uid is given up, the process may no longer
        // change its groups.
        const bool become =
            uid == 0 || (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                         ::setresuid(uid, uid, uid) == 0);
        // One byte says the call begins; the rest is its text.
        [[maybe_unused]] ssize_t n = ::write(out[1], "+", 1);
        if (become)
            text = call().toUtf8();
        n = ::write(out[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent's write end is closed by now, so reading out_ meets the end of the pipe when the
    // child is gone.
    out_ = out[0];
    char begun = 0;
    if (pid_ < 0 || ::read(out_, &begun, 1) != 1)
        throw std::runtime_error("the second process did not start");
}

SecondProcess::~SecondProcess() {
    if (pid_ > 0)
        kill();
}

void SecondProcess::kill() {
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
    // Reaps the child and keeps its outcome. A child that had already exited by itself keeps its
    // text, as the signal no longer changes its status.
    result();
}

QString SecondProcess::result() {
    if (pid_ <= 0)
        return result_;
    // The pipe is emptied before waitpid; the other way round, a child with more text than the
    // pipe holds would block in write and never end.
    QByteArray text;
    char buf[512];
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped: later calls return the kept result_, and no signal goes to a pid
    // that may have been reused.
    pid_ = -1;
    result_ = WIFSIGNALED(status) ? QStringLiteral("(killed)") : QString::fromUtf8(text);
    return result_;
}

bool SecondProcess::endsWithin(int ms) {
    pollfd end{out_, POLLIN, 0};
    // The timer starts inside the loop, so even 0 ms gets one poll.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < ms;) {
        if (!t.isValid())
            t.start();
        // The child's text is small: it is read whole by result(); the pipe
        // closing is the end.
        if (::poll(&end, 1, 10) > 0 && (end.revents & POLLHUP) != 0)
            return true;
        // With text waiting, poll returns at once although the child still runs; the sleep keeps
        // this from spinning.
        if (end.revents != 0)
            ::usleep(10000);
    }
    kill();
    return false;
}

QString asUser(uid_t uid, const std::function<QString()>& call) {
    return SecondProcess(uid, call).result();
}

TinyTmpfs::TinyTmpfs(const char* size) {
    if (dir_.isValid())
        mounted_ = ::mount("tmpfs", native(path()).constData(), "tmpfs", 0, size) == 0;
}

TinyTmpfs::~TinyTmpfs() {
    // Runs before dir_ removes its folder, which could not go while something is mounted on it.
    // MNT_DETACH works even with a file still open there.
    if (mounted_)
        ::umount2(native(path()).constData(), MNT_DETACH);
}

bool TinyTmpfs::makeReadOnly() {
    return ::mount("tmpfs", native(path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
           0;
}

} // namespace kvtest
