#include "platform/gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
constexpr int kAnswerMs = 2000;   // a running copy answers at once; this is for a busy one
constexpr int kStartingMs = 5000; // the copy that holds the lock may still be starting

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
bool sameUser(qintptr descriptor) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return descriptor >= 0 &&
           ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QString dir = privateFolder();
    if (dir.isEmpty())
        return;
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    path_ = dir + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::handOver() {
    if (path_.isEmpty()) {
        std::fputs("Korvalind: no private runtime folder; a second start opens a second window\n",
                   stderr);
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
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(kAnswerMs) || !sameUser(socket.socketDescriptor()))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    return socket.readLine() == kShown;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path_); // the socket of a copy that died
    if (!server_->listen(path_)) {
        std::fprintf(stderr, "Korvalind: cannot listen for a second start: %s\n",
                     qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const bool show = socket->readLine() == kShow;
            if (show) {
                socket->write(kShown);
                socket->flush();
            }
            socket->disconnectFromServer();
            if (show)
                emit showRequested();
        });
    }
}

} // namespace kv::platform
