// Names that are not UTF-8: a folder "bad\xff" holding "f\xfe.txt". They are
// listed, tested and opened as the same bytes; a write goes into that very
// file and makes no other one.
#include "core/ProfileWriter.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv::platform;

namespace {

const QByteArray kFolderBytes("bad\xff");
const QByteArray kFileBytes("f\xfe.txt");

// Bytes in, bytes out: the test makes and reads its files past the code under test.
void makeFolder(const QByteArray& path) {
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
}
QList<QByteArray> rawEntries(const QByteArray& folder) {
    QList<QByteArray> names;
    for (const QString& n : folderEntries(fromNativePath(folder), EntryKind::Files))
        names << nativePath(n);
    for (const QString& n : folderEntries(fromNativePath(folder), EntryKind::Folders))
        names << nativePath(n);
    std::sort(names.begin(), names.end());
    return names;
}

class NativePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = nativePath(dir.path());
        folder = root + '/' + kFolderBytes;
        file = folder + '/' + kFileBytes;
        makeFolder(folder);
        kvtest::writeRaw(file, "[Mail]\r\nalice=1\r\n");
        kvtest::writeRaw(folder + "/plain.txt", "p=1\r\n");
        kvtest::writeRaw(folder + "/.hidden", "h=1\r\n");
        makeFolder(folder + "/sub\xc0");
    }

    kvtest::TempDir dir;
    QByteArray root, folder, file;
};

TEST_F(NativePathTest, ANameTravelsAsTheSameBytes) {
    const QString name = fromNativePath(file);
    EXPECT_EQ(nativePath(name), file);
    EXPECT_NE(QFile::encodeName(name), file); // what Qt would have opened instead
}

TEST_F(NativePathTest, FolderEntriesListNamesThatAreNotUtf8) {
    const QString f = fromNativePath(folder);
    QStringList files = folderEntries(f, EntryKind::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{fromNativePath(kFileBytes), "plain.txt"}));
    EXPECT_EQ(folderEntries(f, EntryKind::Folders), QStringList{fromNativePath("sub\xc0")});
    EXPECT_EQ(folderEntries(fromNativePath(root), EntryKind::Folders),
              QStringList{fromNativePath(kFolderBytes)});
    EXPECT_TRUE(folderEntries(fromNativePath(folder + "/missing"), EntryKind::Files).isEmpty());
}

// Links count as what they lead to; a link that leads nowhere, a pipe and a
// link to a pipe are neither a file nor a folder.
TEST_F(NativePathTest, FolderEntriesFollowLinksAndSkipWhatIsNeitherKind) {
    const QByteArray mixed = root + "/mixed";
    makeFolder(mixed);
    kvtest::writeRaw(mixed + "/plain", "x");
    makeFolder(mixed + "/folder");
    ASSERT_EQ(::symlink("plain", (mixed + "/to-file").constData()), 0);
    ASSERT_EQ(::symlink("folder", (mixed + "/to-folder").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (mixed + "/dangling").constData()), 0);
    ASSERT_EQ(::mkfifo((mixed + "/pipe").constData(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", (mixed + "/to-pipe").constData()), 0);
    ASSERT_EQ(::symlink("folder", (mixed + "/.hidden-link").constData()), 0);

    QStringList files = folderEntries(fromNativePath(mixed), EntryKind::Files);
    QStringList folders = folderEntries(fromNativePath(mixed), EntryKind::Folders);
    files.sort();
    folders.sort();
    EXPECT_EQ(files, (QStringList{"plain", "to-file"}));
    EXPECT_EQ(folders, (QStringList{"folder", "to-folder"}));
}

TEST_F(NativePathTest, TestsOfKindSeeTheSameFile) {
    const struct {
        QByteArray path;
        bool file, folder, exists;
    } cases[] = {
        {file, true, false, true},
        {folder, false, true, true},
        {folder + "/f\xfd.txt", false, false, false},
        {folder + "/f?.txt", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString p = fromNativePath(c.path);
        EXPECT_EQ(isFile(p), c.file);
        EXPECT_EQ(isFolder(p), c.folder);
        EXPECT_EQ(pathExists(p), c.exists);
    }
}

// Every reader and writer of a credential file reaches that file and no other.
TEST_F(NativePathTest, ReadsAndWritesReachTheFileItself) {
    const QString p = fromNativePath(file);
    EXPECT_EQ(readWholeFile(p), QByteArray("[Mail]\r\nalice=1\r\n"));
    EXPECT_EQ(readTextFile(p), QByteArray("[Mail]\r\nalice=1\r\n"));

    kv::writePrivateProfileString("Mail", "bob", "2", p);
    EXPECT_EQ(kvtest::readRaw(file), QByteArray("[Mail]\r\nalice=1\r\nbob=2\r\n"));

    writeWholeFile(p, "a=1\r\n");
    EXPECT_EQ(kvtest::readRaw(file), QByteArray("a=1\r\n"));

    appendToFile(p, "b=2\r\n");
    EXPECT_EQ(kvtest::readRaw(file), QByteArray("a=1\r\nb=2\r\n"));

    createEmptyFile(p);
    EXPECT_EQ(kvtest::readRaw(file), QByteArray());
    EXPECT_EQ(rawEntries(folder), (QList<QByteArray>{kFileBytes, "plain.txt", "sub\xc0"}));
}

// A new file under such a name gets exactly that name.
TEST_F(NativePathTest, ANewFileGetsTheNameAsGiven) {
    const QByteArray fresh = folder + "/new\xe9.txt";
    writeWholeFile(fromNativePath(fresh), "n=1\r\n");
    EXPECT_EQ(kvtest::readRaw(fresh), QByteArray("n=1\r\n"));
    EXPECT_EQ(rawEntries(folder),
              (QList<QByteArray>{kFileBytes, "new\xe9.txt", "plain.txt", "sub\xc0"}));
}

// A link whose name or target is not UTF-8 is written through: the link stays.
TEST_F(NativePathTest, ALinkIsWrittenThrough) {
    const QByteArray link = root + "/link\xff";
    ASSERT_EQ(::symlink(file.constData(), link.constData()), 0);
    writeWholeFile(fromNativePath(link), "l=1\r\n");
    EXPECT_EQ(kvtest::readRaw(file), QByteArray("l=1\r\n"));
    struct stat st;
    ASSERT_EQ(::lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

} // namespace
