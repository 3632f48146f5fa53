// The credential file's lock: writers in two processes lose nothing, a writer
// waits its turn, and one that cannot get the lock in time writes nothing.
// Also what a replace keeps of the old file: its mode and its owner.
#include "core/ProfileWriter.h"
#include "platform/FileAccess.h"

#include "TestFiles.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv::platform;
using kv::writePrivateProfileString;
using kvtest::errorOf;
using kvtest::fileMode;
using kvtest::readBytes;
using kvtest::writeBytes;

namespace {

// Each test gets a scratch folder of its own, and file is only a path in it until a test writes
// there. TearDown resets the lock wait, which outlives the fixture, so a short one does not reach
// the next test.
class CredentialLock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.file("cred.txt");
    }
    void TearDown() override { kvtest::setLockWait(0); }
    kvtest::TempDir dir;
    QString file;
};

TEST_F(CredentialLock, RecordWritersInTwoProcessesLoseNothing) {
    constexpr int kEach = 200;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        // The child passes its failed writes on as an exit code, since a failed expectation here
        // would not reach the parent. It leaves by _exit, so it runs neither the later tests nor
        // the destructors it got by the fork.
        if (children[w] == 0) {
            int failed = 0;
            for (int k = 0; k < kEach; ++k)
                failed += !errorOf([&] {
                               // Both writers share the sections s0 to s2: k = 4 in writer 1 puts
                               // w1_4 under s1. A write built on stale bytes would drop a key of
                               // the other process.
                               writePrivateProfileString(QStringLiteral("s%1").arg(k % 3),
                                                         QStringLiteral("w%1_%2").arg(w).arg(k),
                                                         "pw", file);
                           }).isEmpty();
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported a failure";
    }
    const QByteArray bytes = readBytes(file);
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < kEach; ++k)
            EXPECT_TRUE(bytes.contains(QStringLiteral("\nw%1_%2=pw\r\n").arg(w).arg(k).toUtf8()))
                << w << " " << k;
    // 200 keys from each writer make 400 lines; with every key looked for above, this count rules
    // out doubled ones.
    EXPECT_EQ(bytes.count("=pw\r\n"), 2 * kEach);
    // Both children may start before s0 exists, yet the section may be added only once.
    EXPECT_EQ(bytes.count("[s0]"), 1);
    EXPECT_EQ(kvtest::entriesOf(dir.path()), QStringList{"cred.txt"});
}

TEST_F(CredentialLock, AWriterThatCannotGetTheLockWritesNothing) {
    const QByteArray old = "[mail]\r\nbob=old\r\n";
    writeBytes(file, old);
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"record write", [&] { writePrivateProfileString("mail", "bob", "new", file); }},
        {"editor OK", [&] { writeWholeFile(file, "other"); }},
        {"New", [&] { emptyCredentialFile(file); }},
        {"append", [&] { appendToFile(file, "x\r\n"); }},
    };
    kvtest::setLockWait(200);
    // Holds the lock to the end of the test, so each of the four writers meets it and gives up
    // after the short wait set above.
    kvtest::OtherWriter other(file);
    for (const auto& writer : writers) {
        EXPECT_EQ(errorOf(writer.second),
                  "The file " + file +
                      " is being written by another program. Nothing was written; try again.")
            << writer.first;
        EXPECT_EQ(readBytes(file), old) << writer.first;
    }
}

TEST_F(CredentialLock, AWaitingWriterGoesOnOnceTheLockIsFree) {
    writeBytes(file, "[mail]\r\n");
    // The pipe orders the two processes: the child sends a byte once it holds the lock, and the
    // parent's read blocks until then. The parent so starts its write while the child still sleeps
    // with the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kvtest::OtherWriter h(file);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        // Released by hand, as _exit runs no destructor of h.
        h.release();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    writePrivateProfileString("mail", "bob", "pw", file); // waits for the other writer
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(readBytes(file), "[mail]\r\nbob=pw\r\n");
}

TEST_F(CredentialLock, AWriteThatFailsLeavesNoFileMadeForTheLock) {
    kvtest::failWritesAfter(2);
    EXPECT_EQ(errorOf([&] { writePrivateProfileString("mail", "bob", "pw", file); }),
              "Unable to write to " + file);
    // This fixture's TearDown resets only the lock wait, so the failing writes are switched off
    // here.
    kvtest::failWritesAfter(-1);
    EXPECT_FALSE(QFile::exists(file));
}

// Tests run as root: a replace keeps a read-only file read-only, and a file of
// another user stays theirs.
TEST_F(CredentialLock, AReplacedFileKeepsItsModeAndOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user (CI runs as root)";
    writeBytes(file, "[mail]\r\nbob=old\r\n", 0444);
    writePrivateProfileString("mail", "bob", "new", file);
    EXPECT_EQ(fileMode(file), 0444u);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 54321, 54321), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    writeWholeFile(file, "edited");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 54321u);
    EXPECT_EQ(st.st_gid, 54321u);
    // st_mode also holds the file type; the mask leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readBytes(file), "edited");
}

TEST_F(CredentialLock, ALinkStaysALinkToTheWrittenFile) {
    const QString real = dir.file("real.txt");
    writeBytes(real, "[mail]\r\n", 0600);
    ASSERT_TRUE(QFile::link(real, file));
    writePrivateProfileString("mail", "bob", "pw", file);
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(readBytes(real), "[mail]\r\nbob=pw\r\n");
}

} // namespace
