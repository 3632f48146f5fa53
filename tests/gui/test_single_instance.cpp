// One running copy for each machine root: a later start finds the first through
// its socket in the user's private runtime folder and asks it for the window.
#include "TestFiles.h"

#include "platform/gui/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::platform::SingleInstance;

namespace {

constexpr uid_t kStranger = 54331; // nobody on the machine has this id

sockaddr_un addressOf(const QString& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(addr.sun_path, native.constData(),
                std::min(size_t(native.size()), sizeof addr.sun_path - 1));
    return addr;
}

// A caller on the socket that bypasses the program's own asking; -1 when it
// cannot connect.
int connectTo(const QString& path) {
    const sockaddr_un addr = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// What the other end (a socket or a pipe) sends until it hangs up, with "<no hang-up>" added when
// it is still on the line after ms.
QByteArray heardUntilHangUp(int fd, int ms) {
    QByteArray heard;
    QElapsedTimer t;
    t.start();
    for (;;) {
        const int left = ms - int(t.elapsed());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return heard + "<no hang-up>";
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return heard;
        heard.append(buf, n);
    }
}

// In a forked child: take the stranger's ids for good, or end.
void becomeStranger(int report) {
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kStranger, kStranger, kStranger) == 0 &&
        ::setresuid(kStranger, kStranger, kStranger) == 0)
        return;
    constexpr char failed[] = "(cannot become the stranger)";
    [[maybe_unused]] const ssize_t n = ::write(report, failed, sizeof failed - 1);
    ::_exit(0);
}

void say(int fd, const char* text) {
    [[maybe_unused]] const ssize_t n = ::write(fd, text, std::strlen(text));
}

void chmod(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

    // Runs the call on its own thread, as another process would, while this
    // one goes on answering.
    template <class Call> static auto whileAnswering(Call call) {
        auto other = std::async(std::launch::async, std::move(call));
        QElapsedTimer t;
        t.start();
        while (other.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               t.elapsed() < 20000)
            QCoreApplication::processEvents();
        return other.get();
    }

    // A later start, as another process runs it: it blocks until answered.
    static bool laterStart(const QString& key) {
        return whileAnswering([key] { return SingleInstance(key).handOver(); });
    }

    QString folder() const { return runtime.path() + QStringLiteral("/korvalind"); }

    kvtest::TempDir runtime;

private:
    QByteArray saved_;
};

TEST_F(SingleInstanceTest, TheFirstStartListensAndALaterOneHandsOver) {
    SingleInstance first(QStringLiteral("/machine/a"));
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    EXPECT_FALSE(first.handOver());
    EXPECT_TRUE(first.listening());
    EXPECT_TRUE(laterStart(QStringLiteral("/machine/a")));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(laterStart(QStringLiteral("/machine/a")));
    EXPECT_EQ(asked.count(), 2);
}

// Tests and packagers run several machine roots side by side.
TEST_F(SingleInstanceTest, AnotherMachineRootRunsItsOwnCopy) {
    SingleInstance first(QStringLiteral("/machine/a"));
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    ASSERT_FALSE(first.handOver());
    SingleInstance other(QStringLiteral("/machine/b"));
    EXPECT_NE(other.socketPath(), first.socketPath());
    EXPECT_FALSE(other.handOver());
    EXPECT_TRUE(other.listening());
    EXPECT_EQ(asked.count(), 0);
}

TEST_F(SingleInstanceTest, OnceTheFirstHasEndedTheNextStartRuns) {
    {
        SingleInstance first(QStringLiteral("/machine/a"));
        ASSERT_FALSE(first.handOver());
    }
    SingleInstance next(QStringLiteral("/machine/a"));
    EXPECT_FALSE(next.handOver());
    EXPECT_TRUE(next.listening());
}

// A copy that was killed leaves its socket file behind; it does not block.
TEST_F(SingleInstanceTest, ASocketLeftBehindIsReplaced) {
    SingleInstance next(QStringLiteral("/machine/a"));
    QFile left(next.socketPath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    EXPECT_FALSE(next.handOver());
    EXPECT_TRUE(next.listening());
}

TEST_F(SingleInstanceTest, TheFolderIsTheUsersAlone) {
    ASSERT_EQ(::mkdir(QFile::encodeName(folder()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    SingleInstance first(QStringLiteral("/machine/a"));
    ASSERT_FALSE(first.socketPath().isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(first.socketPath().startsWith(folder() + QLatin1Char('/')));
}

// A link in the folder's place could lead anywhere: no socket is made there.
TEST_F(SingleInstanceTest, ALinkInTheFoldersPlaceIsNotUsed) {
    kvtest::TempDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    SingleInstance first(QStringLiteral("/machine/a"));
    EXPECT_TRUE(first.socketPath().isEmpty());
    EXPECT_FALSE(first.handOver()); // the program still starts
    EXPECT_FALSE(first.listening());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// The socket is the user's alone, whatever the umask, and goes with the copy.
TEST_F(SingleInstanceTest, TheSocketIsTheUsersAloneAndEndsWithTheCopy) {
    QString path;
    {
        SingleInstance first(QStringLiteral("/machine/a"));
        ASSERT_FALSE(first.handOver());
        path = first.socketPath();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A copy that was killed leaves a real socket behind that nobody answers on.
TEST_F(SingleInstanceTest, ADeadCopysSocketIsReplacedAndTheNextStartReachesTheNewOne) {
    SingleInstance next(QStringLiteral("/machine/a"));
    const sockaddr_un addr = addressOf(next.socketPath());
    const int dead = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(dead, 1), 0);
    ::close(dead); // the file stays; connecting to it is refused
    ASSERT_TRUE(QFileInfo::exists(next.socketPath()));

    QSignalSpy asked(&next, &SingleInstance::showRequested);
    EXPECT_FALSE(next.handOver());
    EXPECT_TRUE(next.listening());
    EXPECT_TRUE(laterStart(QStringLiteral("/machine/a")));
    EXPECT_EQ(asked.count(), 1);
}

// Something of the user's own that connects and says nothing sensible is hung
// up on without an answer, and meanwhile a real later start is answered.
TEST_F(SingleInstanceTest, ACallerThatSaysNothingSensibleIsHungUpOnAndHoldsUpNoOne) {
    SingleInstance first(QStringLiteral("/machine/a"));
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    ASSERT_FALSE(first.handOver());
    const struct {
        const char* what;
        QByteArray says;
    } callers[] = {
        {"nothing at all", ""},
        {"another question", "hello\n"},
        {"the question without its line end", "show"},
        {"a line that never ends", QByteArray(200, 'x')},
    };
    int answered = 0;
    for (const auto& caller : callers) {
        SCOPED_TRACE(caller.what);
        const int fd = connectTo(first.socketPath());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, caller.says.constData(), size_t(caller.says.size()), MSG_NOSIGNAL),
                  caller.says.size());
        EXPECT_TRUE(laterStart(QStringLiteral("/machine/a")));
        EXPECT_EQ(asked.count(), ++answered);
        EXPECT_EQ(whileAnswering([fd] { return heardUntilHangUp(fd, 10000); }), QByteArray());
        ::close(fd);
    }
    EXPECT_EQ(asked.count(), answered);
}

// The first copy holds the lock but never answers (stopped, or stuck in a
// long job): the later start gives up and runs on its own.
TEST_F(SingleInstanceTest, AFirstCopyThatNeverAnswersDoesNotKeepTheUserOut) {
    SingleInstance first(QStringLiteral("/machine/a"));
    ASSERT_FALSE(first.handOver());
    // This thread runs no events while the later start waits.
    auto later = std::async(std::launch::async, [] {
        SingleInstance copy(QStringLiteral("/machine/a"));
        const bool handed = copy.handOver();
        return std::pair{handed, copy.listening()};
    });
    const auto [handed, listens] = later.get();
    EXPECT_FALSE(handed);
    EXPECT_FALSE(listens); // the first copy keeps its lock and its socket
    EXPECT_TRUE(first.listening());
}

// With the folder and the socket opened up, another user reaches the socket;
// the running copy still tells them nothing and shows nothing.
TEST_F(SingleInstanceTest, AnotherUserOnTheSocketGetsNoAnswer) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to call as another user (CI runs as root)";
    SingleInstance first(QStringLiteral("/machine/a"));
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    ASSERT_FALSE(first.handOver());
    chmod(runtime.path(), 0711);
    chmod(folder(), 0711);
    chmod(first.socketPath(), 0777);
    const sockaddr_un addr = addressOf(first.socketPath());
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        becomeStranger(out[1]);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            say(out[1], "(cannot connect)");
            ::_exit(0);
        }
        say(out[1], "connected:");
        ::send(fd, "show\n", 5, MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        char buf[64];
        ssize_t n = 0;
        while (::poll(&p, 1, 5000) > 0 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            [[maybe_unused]] const ssize_t w = ::write(out[1], buf, size_t(n));
        if (n > 0)
            say(out[1], "<no hang-up>");
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::close(out[1]);
    const QByteArray heard = whileAnswering([fd = out[0]] { return heardUntilHangUp(fd, 15000); });
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(heard, "connected:");
    EXPECT_EQ(asked.count(), 0);
    EXPECT_TRUE(laterStart(QStringLiteral("/machine/a"))); // its own user is still answered
    EXPECT_EQ(asked.count(), 1);
}

// Another user's socket put in the running copy's place answers at once; the
// later start does not take that for the running copy, tells it nothing, and
// in the end runs on its own.
TEST_F(SingleInstanceTest, AnotherUsersSocketInItsPlaceIsNotAsked) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user (CI runs as root)";
    SingleInstance first(QStringLiteral("/machine/a"));
    ASSERT_FALSE(first.handOver());
    kvtest::TempDir open;
    chmod(open.path(), 0777);
    const QString theirs = open.file(QStringLiteral("s"));
    const sockaddr_un addr = addressOf(theirs);
    int ready[2], stop[2], out[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::close(stop[1]);
        ::close(out[0]);
        becomeStranger(out[1]);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(1);
        say(ready[1], "r");
        long calls = 0, heard = 0;
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (::poll(p, 2, 20000) <= 0 || p[1].revents)
                break;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                continue;
            ++calls;
            ::send(c, "shown\n", 6, MSG_NOSIGNAL);
            pollfd q{c, POLLIN, 0};
            char buf[64];
            for (ssize_t n; ::poll(&q, 1, 3000) > 0 && (n = ::recv(c, buf, sizeof buf, 0)) > 0;)
                heard += n;
            ::close(c);
        }
        [[maybe_unused]] ssize_t n = ::write(out[1], &calls, sizeof calls);
        n = ::write(out[1], &heard, sizeof heard);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    ::close(ready[1]);
    ::close(stop[0]);
    ::close(out[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << heardUntilHangUp(out[0], 1000).constData();
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(),
                       QFile::encodeName(first.socketPath()).constData()),
              0);

    EXPECT_FALSE(laterStart(QStringLiteral("/machine/a")));

    ::close(stop[1]);
    long calls = -1, heard = -1;
    ASSERT_EQ(::read(out[0], &calls, sizeof calls), ssize_t(sizeof calls));
    ASSERT_EQ(::read(out[0], &heard, sizeof heard), ssize_t(sizeof heard));
    ::close(ready[0]);
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_GT(calls, 0); // it was reached, so the check is what kept it out
    EXPECT_EQ(heard, 0);
}

// A socket's name has room for about a hundred bytes; a deeper runtime folder
// gets no socket, and neither start waits for one.
TEST_F(SingleInstanceTest, ARuntimeFolderTooDeepForASocketStartsAtOnce) {
    const QString deep = runtime.path() + QLatin1Char('/') + QString(120, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    SingleInstance first(QStringLiteral("/machine/a"));
    EXPECT_TRUE(first.socketPath().isEmpty());
    EXPECT_FALSE(first.handOver()); // the program still starts
    EXPECT_FALSE(first.listening());
    // No lock is held that a later start would wait on.
    EXPECT_EQ(kvtest::entriesOf(deep + QStringLiteral("/korvalind")), QStringList());
    EXPECT_FALSE(SingleInstance(QStringLiteral("/machine/a")).handOver());
}

} // namespace
