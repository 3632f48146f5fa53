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
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kv::platform::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

    // A later start, as another process runs it: it blocks until answered, so
    // it runs on its own thread while this one answers.
    static bool laterStart(const QString& key) {
        auto later =
            std::async(std::launch::async, [key] { return SingleInstance(key).handOver(); });
        QElapsedTimer t;
        t.start();
        while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               t.elapsed() < 20000)
            QCoreApplication::processEvents();
        return later.get();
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

} // namespace
