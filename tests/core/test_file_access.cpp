/*
 * Runs the file reads and writes of kv::platform on real files and checks three things: the bytes,
 * the permission bits and the exact error text. An access that may fail goes through errorOf,
 * which turns the thrown error into its text and gives an empty string on success. The state of
 * the disk is then read with the kvtest helpers, so that a write is not judged by a read under
 * test. The simulated write failure and the descriptor limit outlast the call that sets them, so
 * they have to be put back before other tests run. The tests on a small tmpfs are skipped where it
 * cannot be mounted.
 */
#include "platform/FileAccess.h"

#include "TestFiles.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kv::platform;
using kvtest::entriesOf;
using kvtest::errorOf;
using kvtest::fileMode;
using kvtest::readBytes;
using kvtest::writeBytes;

namespace {

// Google Test builds a new fixture for each test, so a test may change or replace old.txt without
// another one seeing it.
class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes Google Test skip the test body, so no test runs without its
        // scratch folder.
        ASSERT_TRUE(dir.isValid());
        writeBytes(path("old.txt"), "old\r\ncontent\r\n");
        // The folder and the pipe are names that exist but cannot be read as files; kBadPaths
        // counts on both.
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600);
    }
    // Runs even when an assertion ended the test early, so a simulated failure does not reach the
    // next test. -1 turns it off.
    void TearDown() override { kvtest::failWritesAfter(-1); }

    QString path(const QString& name) const { return dir.file(name); }

    kvtest::TempDir dir;
};

// Each way a path can be wrong, with the runtime's text for it.
struct BadPath {
    const char* what;
    const char* name; // relative to the scratch folder; "" for an empty path
    // What readTextFile reports. The whole read has one message for all rows and does not use
    // this.
    const char* text;
};

// The first two rows both fail with ENOENT, yet their texts differ: the errno alone does not
// decide the text, it also matters whether the folder exists.
const BadPath kBadPaths[] = {
    {"missing file", "missing.txt", "File not found"},
    {"missing folder", "nowhere/missing.txt", "Invalid filename"},
    {"a file used as a folder", "old.txt/inner.txt", "Invalid filename"},
    {"a folder as the file", "folder", "File access denied"},
    {"a pipe, which would block the read for good", "pipe", "File access denied"},
    {"a device, which would be read without end", "/dev/zero", "File access denied"},
    {"empty path", "", "Invalid filename"},
};

QString scratchPath(const kvtest::TempDir& dir, const char* name) {
    if (*name == '/')
        return QString::fromUtf8(name);
    // An empty name has to stay an empty path; joined to the scratch folder it would test
    // something else.
    return *name ? dir.file(QString::fromUtf8(name)) : QString();
}

TEST_F(FileAccessTest, TextReadReportsTheRuntimeTextForEachBadPath) {
    for (const BadPath& c : kBadPaths) {
        const QString p = scratchPath(dir, c.name);
        EXPECT_EQ(errorOf([&] { readTextFile(p); }), c.text) << c.what;
    }
}

TEST_F(FileAccessTest, WholeReadReportsCannotOpenWithThePathForEachBadPath) {
    for (const BadPath& c : kBadPaths) {
        const QString p = scratchPath(dir, c.name);
        // The cause is not told apart here: the path follows the same words in each row, and for
        // the empty path nothing follows.
        EXPECT_EQ(errorOf([&] { readWholeFile(p); }), "Cannot open file " + p) << c.what;
    }
}

// Every failing access throws the same error, which says what was done, to
// which path, and the errno; the text follows from those.
TEST_F(FileAccessTest, AFailureCarriesTheOperationThePathAndTheErrno) {
    struct Case {
        const char* what;
        std::function<void()> access;
        FileOp op;
        QString path;
        int err;
    };
    const QString missing = path("missing.txt");
    const QString inMissingFolder = path("nowhere/new.txt");
    // The lambdas run in the loop below, not here. They capture by reference, which holds because
    // the paths they use live until the test ends.
    const std::vector<Case> cases = {
        {"whole read", [&] { readWholeFile(missing); }, FileOp::Open, missing, ENOENT},
        {"text read", [&] { readTextFile(missing); }, FileOp::Text, missing, ENOENT},
        {"blocks", [&] { openWholeFile(missing); }, FileOp::Open, missing, ENOENT},
        {"append", [&] { appendToFile(missing, "x"); }, FileOp::Text, missing, ENOENT},
        {"replace", [&] { replaceFile(inMissingFolder, "x"); }, FileOp::Create, inMissingFolder,
         ENOENT},
        {"whole write", [&] { writeWholeFile(path("folder"), "x"); }, FileOp::Create,
         path("folder"), EISDIR},
    };
    for (const Case& c : cases) {
        try {
            c.access();
            // Reached when the access throws nothing. An exception of another type passes the
            // handler below and Google Test reports it as a failure.
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const FileError& e) {
            EXPECT_EQ(int(e.op()), int(c.op)) << c.what;
            EXPECT_EQ(e.path(), c.path) << c.what;
            EXPECT_EQ(e.errorNumber(), c.err) << c.what;
            // An error built anew from the same three parts must give the same text, so the text
            // can depend on nothing else that the access knew.
            EXPECT_EQ(e.text(), FileError(c.op, c.err, c.path).text()) << c.what;
        }
    }
}

TEST_F(FileAccessTest, ReadsReturnEveryByteUnchanged) {
    // The length is given because the second byte is zero and would end the string there. The 13
    // bytes also hold a line end, the old DOS end-of-text mark 0x1a and two bytes that are not
    // valid UTF-8, so a text read that stops early or converts would show.
    QByteArray bytes("a\0b\r\n\x1a\xff\xfe tail", 13);
    // 7 and 256 share no factor, so the low byte of i * 7 takes all 256 values before it repeats:
    // 0, 7, ... 252, then 3 at i = 37. The length of 200013 bytes makes a read that stops after a
    // first block show as well.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 7));
    writeBytes(path("bin"), bytes);
    EXPECT_EQ(readWholeFile(path("bin")), bytes);
    EXPECT_EQ(readTextFile(path("bin")), bytes);
}

TEST_F(FileAccessTest, EmptyFileReadsAsNoBytes) {
    writeBytes(path("empty"), {});
    EXPECT_TRUE(readWholeFile(path("empty")).isEmpty());
    EXPECT_TRUE(readTextFile(path("empty")).isEmpty());
}

TEST(RuntimeErrorText, MapsErrnoToTheRuntimeTexts) {
    kvtest::TempDir dir;
    const QString file = dir.file("f.txt");
    // ENOENT is left out, since its text depends on the folder. An errno without a text of its own
    // gives "I/O error" and its number, as with 5 and 28.
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {EISDIR, "File access denied"},
        {ENAMETOOLONG, "Invalid filename"},
        {ENOTDIR, "Invalid filename"},
        {EIO, "I/O error 5"},
        {ENOSPC, "I/O error 28"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runtimeErrorText(c.err, file), c.text) << c.err;
}

TEST(RuntimeErrorText, OverlongNameIsInvalid) {
    // 5000 characters exceed the 255 bytes Linux file systems commonly allow for a name, so the
    // error comes from a real open.
    const QString name = QDir::tempPath() + "/" + QString(5000, u'x');
    EXPECT_EQ(errorOf([&] { readTextFile(name); }), "Invalid filename");
}

TEST_F(FileAccessTest, NoFreeHandleIsTooManyOpenFiles) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> held;
    // The same failure once while descriptors are free: a sanitizer's type
    // check (UBSan's vptr) needs a pipe the first time it meets a type.
    EXPECT_NE(errorOf([&] { readTextFile(path("missing.txt")); }), QString());
    rlimit low = saved;
    // Just the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Takes descriptors until open fails, which leaves none for the read below.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        held.push_back(fd);
    // The text is kept and compared after the descriptors are free again, so that reporting a
    // mismatch does not itself run out of them.
    const QString text = errorOf([&] { readTextFile(path("old.txt")); });
    for (int fd : held)
        ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(text, "Too many open files");
}

TEST_F(FileAccessTest, CreateEmptyMakesAnOwnerOnlyFile) {
    createEmptyFile(path("new.txt"));
    EXPECT_TRUE(readBytes(path("new.txt")).isEmpty());
    EXPECT_EQ(fileMode(path("new.txt")), 0600u);
}

TEST_F(FileAccessTest, CreateEmptyCutsAnExistingFileAndKeepsItsMode) {
    writeBytes(path("shared.txt"), "something", 0644);
    // Owner-only rights are for a new file; one that exists is emptied and keeps 0644.
    createEmptyFile(path("shared.txt"));
    EXPECT_TRUE(readBytes(path("shared.txt")).isEmpty());
    EXPECT_EQ(fileMode(path("shared.txt")), 0644u);
}

TEST_F(FileAccessTest, CreateEmptyReportsBadPaths) {
    // A missing file in an existing folder is no bad path here, as it would be created.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"nowhere/new.txt", "Invalid filename"},
        {"folder", "File access denied"},
        {"", "Invalid filename"},
    };
    for (const auto& c : cases) {
        const QString p = scratchPath(dir, c.name);
        EXPECT_EQ(errorOf([&] { createEmptyFile(p); }), c.text) << c.name;
    }
}

TEST_F(FileAccessTest, AppendAddsAtTheEnd) {
    appendToFile(path("old.txt"), "more\r\n");
    EXPECT_EQ(readBytes(path("old.txt")), "old\r\ncontent\r\nmore\r\n");
}

TEST_F(FileAccessTest, AppendNeedsAnExistingFile) {
    EXPECT_EQ(errorOf([&] { appendToFile(path("missing.txt"), "x"); }), "File not found");
    // Append differs from the other writers in not creating the file, and a refused append must
    // not leave an empty one behind.
    EXPECT_FALSE(QFile::exists(path("missing.txt")));
    EXPECT_EQ(errorOf([&] { appendToFile(path("nowhere/x.txt"), "x"); }), "Invalid filename");
    EXPECT_EQ(errorOf([&] { appendToFile(path("folder"), "x"); }), "File access denied");
    EXPECT_EQ(errorOf([&] { appendToFile(QString(), "x"); }), "Invalid filename");
}

TEST_F(FileAccessTest, WholeWriteCreatesAnOwnerOnlyFile) {
    writeWholeFile(path("new.txt"), "a\r\nb");
    EXPECT_EQ(readBytes(path("new.txt")), "a\r\nb");
    EXPECT_EQ(fileMode(path("new.txt")), 0600u);
}

TEST_F(FileAccessTest, WholeWriteReplacesAndKeepsTheMode) {
    // The old text is longer than the new, so a leftover tail would show, and 0640 differs from
    // the 0600 of a new file, so a mode that was not carried over would show too.
    writeBytes(path("shared.txt"), "a much longer old content than the new one", 0640);
    writeWholeFile(path("shared.txt"), "short");
    EXPECT_EQ(readBytes(path("shared.txt")), "short");
    EXPECT_EQ(fileMode(path("shared.txt")), 0640u);
    writeWholeFile(path("shared.txt"), "");
    EXPECT_TRUE(readBytes(path("shared.txt")).isEmpty());
}

TEST_F(FileAccessTest, WholeWriteThatCannotOpenSaysCannotCreate) {
    for (const char* name : {"nowhere/new.txt", "folder", ""}) {
        const QString p = scratchPath(dir, name);
        EXPECT_EQ(errorOf([&] { writeWholeFile(p, "x"); }), "Cannot create file " + p) << name;
    }
    // The failed write must not have put a file in the folder's place.
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
}

TEST_F(FileAccessTest, WholeWriteFailingPartWayKeepsTheOldFile) {
    const QByteArray old = readBytes(path("old.txt"));
    // The listing includes hidden names, so a temporary file left beside old.txt makes it differ.
    const QStringList before = entriesOf(dir.path());
    // The new text has 13 bytes, so the write breaks before the first byte, after one and after
    // five, and does not complete in any round.
    for (qint64 after : {0, 1, 5}) {
        kvtest::failWritesAfter(after);
        EXPECT_EQ(errorOf([&] { writeWholeFile(path("old.txt"), "new text here"); }),
                  "Stream write error");
        EXPECT_EQ(readBytes(path("old.txt")), old);
        EXPECT_EQ(entriesOf(dir.path()), before) << "a temporary file was left";
    }
    // Needed before the same write is tried again, which shows that the failures left nothing in
    // its way.
    kvtest::failWritesAfter(-1);
    writeWholeFile(path("old.txt"), "new text here");
    EXPECT_EQ(readBytes(path("old.txt")), "new text here");
}

TEST_F(FileAccessTest, WholeWriteFailingPartWayCreatesNoNewFile) {
    kvtest::failWritesAfter(2);
    EXPECT_EQ(errorOf([&] { writeWholeFile(path("new.txt"), "abcdef"); }), "Stream write error");
    EXPECT_FALSE(QFile::exists(path("new.txt")));
}

TEST(FileAccessOnTinyDisk, FullDiskKeepsTheOldFile) {
    kvtest::TinyTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString file = disk.file("cred.txt");
    const QByteArray old(3000, 'o');
    writeBytes(file, old);
    // More than the small disk can take beside the old file, so the write fails for real and must
    // end like a simulated failure: same message, old bytes kept, no temporary left.
    const QByteArray big(64 * 1024, 'n');
    EXPECT_EQ(errorOf([&] { writeWholeFile(file, big); }), "Stream write error");
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(entriesOf(disk.path()), QStringList{"cred.txt"});
}

TEST(FileAccessOnTinyDisk, ReadOnlyFolderRefusesEveryWrite) {
    kvtest::TinyTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString file = disk.file("cred.txt");
    writeBytes(file, "kept");
    // The file has to be written before this. A read-only mount also stops root, whom permission
    // bits on the folder would not.
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "cannot remount read-only";
    // The whole write hides the cause behind its own message, while the other writers below report
    // the text that EROFS maps to.
    EXPECT_EQ(errorOf([&] { writeWholeFile(file, "x"); }), "Cannot create file " + file);
    EXPECT_EQ(errorOf([&] { createEmptyFile(file); }), "File access denied");
    EXPECT_EQ(errorOf([&] { createEmptyFile(disk.file("new.txt")); }), "File access denied");
    EXPECT_EQ(errorOf([&] { appendToFile(file, "x"); }), "File access denied");
    EXPECT_EQ(readBytes(file), "kept");
    EXPECT_EQ(readTextFile(file), "kept");
}

} // namespace
