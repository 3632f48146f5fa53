// Nothing lost by a slip: New and the editor's OK keep the old bytes in a copy
// first (and write nothing when they cannot), files too large are refused from
// their size, special files are refused by name, a group that cannot be kept
// is no reason to write in place, and stale temporary files of ours go.
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"

#include "TestFiles.h"
#include "TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using kvtest::entriesOf;
using kvtest::errorOf;
using kvtest::fileMode;
using kvtest::readBytes;
using kvtest::writeBytes;
namespace platform = kv::platform;

namespace {

// Differs from the default text of run(), so that an editor OK with that default counts as a
// change and makes a copy.
const QByteArray kOld = "[mail]\r\nbob=old-secret\r\n";

class DestructiveWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid() && data.isValid());
        platform::setMachineRoot(data.path());
        cred = files.file(QStringLiteral("cred.txt"));
    }
    void TearDown() override {
        platform::setMachineRoot(QString());
        kvtest::setLargestFile(0);
        kvtest::failWritesAfter(-1);
        kvtest::withoutUnnamedFiles(false);
    }

    // The content of each copy in the order copiesOf gives, which the tests take as oldest first:
    // the newest is the last.
    QList<QByteArray> copies(const QString& file) const {
        QList<QByteArray> out;
        for (const QString& c : platform::copiesOf(file))
            out << readBytes(c);
        return out;
    }

    kvtest::TempDir files, data;
    QString cred;
};

// The two actions that throw away the whole old text, and so must copy it first.
enum class Slip { New, EditorOk };

// Gives the error message, or an empty string when the write went through. The text counts only
// for EditorOk; New ignores it.
QString run(Slip s, const QString& file, const QByteArray& text = "[mail]\r\nbob=edited\r\n") {
    return errorOf([&] {
        if (s == Slip::New)
            platform::emptyCredentialFile(file);
        else
            platform::writeWholeFile(file, text);
    });
}

TEST_F(DestructiveWrite, NewAndEditorOkKeepTheOldBytesInAnOwnerOnlyCopyNamedByFileAndTime) {
    for (Slip s : {Slip::New, Slip::EditorOk}) {
        writeBytes(cred, kOld + QByteArray::number(int(s)), 0644);
        const qsizetype before = platform::copiesOf(cred).size();
        ASSERT_EQ(run(s, cred), QString());
        EXPECT_NE(readBytes(cred), kOld);
        const QStringList now = platform::copiesOf(cred);
        ASSERT_EQ(now.size(), before + 1);
        EXPECT_EQ(readBytes(now.last()), kOld + QByteArray::number(int(s)))
            << "the old bytes are found again";
        EXPECT_EQ(fileMode(now.last()), 0600u);
        EXPECT_EQ(fileMode(platform::backupFolder()), 0700u);
        EXPECT_EQ(platform::backupFolder(), data.path() + "/Backups");
        const QString name = QFileInfo(now.last()).fileName();
        EXPECT_TRUE(QRegularExpression(R"(^cred\.txt\.[0-9a-f]{8}\.\d{8}T\d{6}\.\d{3}Z(-\d+)?$)")
                        .match(name)
                        .hasMatch())
            << name.toStdString();
    }
}

// The old bytes go to the copy without being read whole, and the editor's
// text is told from them a block at a time: one byte changed at the end of a
// few megabytes still counts as a change.
TEST_F(DestructiveWrite, CopiesOfLargeFilesHoldEveryByte) {
    QByteArray large;
    for (int i = 0; large.size() < (3 << 20); ++i)
        large += "login" + QByteArray::number(i) + "=password\r\n";
    QByteArray lastChanged = large;
    lastChanged.back() = 'x';
    const struct {
        Slip slip;
        QByteArray text;
        bool copied;
    } cases[] = {
        {Slip::New, {}, true},
        {Slip::EditorOk, "short\r\n", true},
        {Slip::EditorOk, lastChanged, true},
        {Slip::EditorOk, large, false},
    };
    for (const auto& c : cases) {
        QDir(platform::backupFolder()).removeRecursively(); // each case its own first copy
        writeBytes(cred, large, 0600);
        const qsizetype before = platform::copiesOf(cred).size();
        ASSERT_EQ(run(c.slip, cred, c.text), QString());
        const QStringList now = platform::copiesOf(cred);
        ASSERT_EQ(now.size(), before + (c.copied ? 1 : 0)) << c.text.size();
        if (c.copied) {
            EXPECT_EQ(readBytes(now.last()), large) << c.text.size();
        }
    }
}

TEST_F(DestructiveWrite, NothingToLoseKeepsNoCopy) {
    writeBytes(cred, QByteArray(), 0600);
    EXPECT_EQ(run(Slip::New, cred), QString());                  // an empty file
    // New on a name that does not exist is no error, and there are no old bytes to copy.
    EXPECT_EQ(run(Slip::New, files.file("new.txt")), QString()); // a new one
    writeBytes(cred, kOld, 0600);
    EXPECT_EQ(run(Slip::EditorOk, cred, kOld), QString()); // the same text again
    EXPECT_TRUE(entriesOf(platform::backupFolder()).isEmpty());
}

TEST_F(DestructiveWrite, TheLastTenCopiesOfEachFileStay) {
    // A file of the same name in another folder is another file.
    const QString other = files.write("sub/cred.txt", "other\r\n");
    // This copy is made before the twelve below. A limit counted over the whole backup folder, not
    // for each file, would drop it as the oldest.
    ASSERT_EQ(run(Slip::EditorOk, other, "other, edited\r\n"), QString());
    // Each round first sets "text i", then overwrites it, so the copy made in round i holds "text
    // i". Twelve rounds make copies 0 to 11; the limit of ten leaves 2 to 11.
    for (int i = 0; i < 12; ++i) {
        writeBytes(cred, "text " + QByteArray::number(i) + "\r\n", 0600);
        ASSERT_EQ(run(Slip::EditorOk, cred), QString());
    }
    QList<QByteArray> expected;
    for (int i = 2; i < 12; ++i)
        expected << "text " + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(copies(cred), expected);
    EXPECT_EQ(copies(other), QList<QByteArray>{"other\r\n"});
}

TEST_F(DestructiveWrite, WhenNoCopyCanBeKeptNothingIsWrittenAndTheMessageSaysWhy) {
    // The data folder below a plain file: no folder can be made there.
    const QString plain = data.write(QStringLiteral("plain"), QByteArray());
    // A folder below a plain file cannot be made even by root, whom missing permissions would not
    // stop.
    platform::setMachineRoot(plain + QStringLiteral("/data"));
    for (Slip s : {Slip::New, Slip::EditorOk}) {
        writeBytes(cred, kOld, 0600);
        EXPECT_EQ(run(s, cred), "A copy of " + cred + " could not be kept in " + plain +
                                    "/data/Backups: Invalid filename. Nothing was written.");
        // The copy comes before the write, so a failed copy has to leave the file as it was, with
        // no temporary file beside it.
        EXPECT_EQ(readBytes(cred), kOld);
        EXPECT_EQ(entriesOf(files.path()), QStringList{"cred.txt"});
    }
}

// Bytes this process has read so far, as the kernel counts them.
qint64 bytesRead() {
    // The rchar line counts the bytes that read calls have returned to this process, whatever the
    // file, including reads of this file itself. For "rchar: 1234", mid(6) cuts the label and
    // trimmed() the space. Gives -1 when there is no such file or line.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The operations that take in the old content. The record write belongs here because it keeps the
// other lines, and New and EditorOk because they copy the old bytes first.
enum class Reader { ListLoad, ListReload, RecordWrite, New, EditorOk };

// Gives the error message of the chosen operation, empty on success; what the two reads return is
// dropped.
QString runReader(Reader r, const QString& file) {
    return errorOf([&] {
        switch (r) {
        case Reader::ListLoad:
            platform::readWholeFile(file);
            break;
        case Reader::ListReload:
            platform::readTextFile(file);
            break;
        case Reader::RecordWrite:
            kv::writePrivateProfileString("mail", "bob", "new", file);
            break;
        case Reader::New:
            platform::emptyCredentialFile(file);
            break;
        case Reader::EditorOk:
            platform::writeWholeFile(file, "[mail]\r\n");
            break;
        }
    });
}

TEST_F(DestructiveWrite, ASparseFileOfThreeGibibytesIsRefusedFromItsSizeWithNothingRead) {
    // The cast comes before the shift: 3 << 30 is 3221225472, more than a 32-bit int holds.
    const qint64 size = qint64(3) << 30;
    {
        QFile f(cred);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size)); // a hole: no block is written
    }
    struct stat before {};
    ::stat(QFile::encodeName(cred).constData(), &before);
    const QString tooLarge = "The file " + cred +
                             " is larger than 128 MB, the most this program reads. Nothing was "
                             "read or written.";
    for (Reader r : {Reader::ListLoad, Reader::ListReload, Reader::RecordWrite, Reader::New,
                     Reader::EditorOk}) {
        // Only the growth of the counter matters. The limit of 1 << 20 bytes leaves room for
        // reading the counter itself and other small reads, yet is far below the file's 3 GiB.
        const qint64 read = bytesRead();
        EXPECT_EQ(runReader(r, cred), tooLarge) << int(r);
        EXPECT_LT(bytesRead() - read, 1 << 20) << int(r) << ": the file was read";
        struct stat after {};
        ::stat(QFile::encodeName(cred).constData(), &after);
        EXPECT_EQ(after.st_size, size);
        // The size would stay the same if zeros were written into the hole; the count of blocks in
        // use would not.
        EXPECT_EQ(after.st_blocks, before.st_blocks) << int(r) << ": the hole was filled";
    }
    // Refused before anything is made: no temporary file beside the file, and no copy in the
    // backup folder.
    EXPECT_EQ(entriesOf(files.path()), QStringList{"cred.txt"});
    EXPECT_TRUE(entriesOf(platform::backupFolder()).isEmpty());
}

TEST_F(DestructiveWrite, TheCeilingItselfIsRead) {
    // Lowers the ceiling so that the edge can be tested with tiny files: 64 bytes are read, 65 are
    // refused. The message still says 128 MB, as its text does not follow this setting.
    kvtest::setLargestFile(64);
    writeBytes(cred, QByteArray(64, 'x'), 0600);
    EXPECT_EQ(platform::readWholeFile(cred).size(), 64);
    writeBytes(cred, QByteArray(65, 'x'), 0600);
    EXPECT_TRUE(runReader(Reader::ListLoad, cred).contains("larger than 128 MB"));
    EXPECT_TRUE(runReader(Reader::ListReload, cred).contains("larger than 128 MB"));
}

// A name that stands for a device, a pipe or a socket.
struct Special {
    const char* what;
    // Makes the special file at the given path, where nothing may exist yet.
    std::function<void(const QString&)> make;
};

// Returns nothing because ASSERT_EQ leaves the function with a plain return. The link is made
// whether or not the target exists.
void makeLink(const QString& at, const char* target) {
    ASSERT_EQ(::symlink(target, QFile::encodeName(at).constData()), 0);
}

// A link reaches a device without mknod, which needs root. Opened for real, /dev/zero would give
// bytes without end, /dev/full would fail each write as a full disk, and /dev/null would swallow
// the text without an error.
const Special kSpecials[] = {
    {"a link to /dev/zero", [](const QString& p) { makeLink(p, "/dev/zero"); }},
    {"a link to /dev/full", [](const QString& p) { makeLink(p, "/dev/full"); }},
    {"a link to /dev/null", [](const QString& p) { makeLink(p, "/dev/null"); }},
    {"a pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
    {"a socket",
     [](const QString& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         // The path has to fit in sun_path, 108 bytes on Linux; qstrncpy cuts a longer one, and
         // the socket would then appear under another name.
         qstrncpy(addr.sun_path, QFile::encodeName(p).constData(), sizeof addr.sun_path);
         // bind makes the name in the file system, and it stays there after the descriptor is
         // closed.
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
     }},
};

TEST_F(DestructiveWrite, NewAndTheSectionsAppendRefuseSpecialFiles) {
    for (const Special& special : kSpecials) {
        const QString path = files.file(QStringLiteral("special"));
        // Every kind is made under the same name, so the one before has to go first. For a link
        // this removes the link, not the device it points to.
        QFile::remove(path);
        special.make(path);
        const QString refused =
            path + " is not a file but a device, a pipe or a socket. Nothing was written.";
        EXPECT_EQ(errorOf([&] { platform::emptyCredentialFile(path); }), refused) << special.what;
        EXPECT_EQ(errorOf([&] { platform::appendToFile(path, "Work\r\n"); }), refused)
            << special.what;
        EXPECT_EQ(errorOf([&] { platform::createEmptyFile(path); }), refused) << special.what;
        // QDir leaves out pipes, sockets and devices unless System is given. The list shows that
        // the refused calls neither removed the special file nor left another one.
        EXPECT_EQ(
            QDir(files.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"special"})
            << special.what;
    }
}

constexpr uid_t kPlainUser = 54341;
constexpr gid_t kOtherGroup = 54349; // a group the plain user is not in

TEST_F(DestructiveWrite, AGroupThatCannotBeKeptIsNoReasonToWriteInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the plain user and the other group need root to set up";
    const QByteArray folder = QFile::encodeName(files.path());
    // The user must own both folders: one to put a new file in place of the old, the other to keep
    // data below it.
    ASSERT_EQ(::chown(folder.constData(), kPlainUser, kPlainUser), 0);
    ASSERT_EQ(::chown(QFile::encodeName(data.path()).constData(), kPlainUser, kPlainUser), 0);
    // The group's read right is the point: 0640 has to end as 0600 once the file falls to another
    // group.
    writeBytes(cred, kOld, 0640);
    // An owner who is not root may give a file only to a group he is in, so a new file made by
    // this user cannot get kOtherGroup.
    ASSERT_EQ(::chown(QFile::encodeName(cred).constData(), kPlainUser, kOtherGroup), 0);
    struct stat before {};
    ::stat(QFile::encodeName(cred).constData(), &before);
    const QString file = cred, root = data.path();
    EXPECT_EQ(kvtest::asUser(kPlainUser,
                             [&] {
                                 platform::setMachineRoot(root);
                                 return errorOf([&] {
                                     kv::writePrivateProfileString("mail", "bob", "new", file);
                                 });
                             }),
              QString());
    struct stat after {};
    ::stat(QFile::encodeName(cred).constData(), &after);
    // A replaced file is a new one with its own inode; the same number would mean that the old
    // file was overwritten.
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_uid, kPlainUser);
    EXPECT_EQ(after.st_gid, kPlainUser);
    // The user's own group is given no rights that were meant for the other one.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(readBytes(cred), "[mail]\r\nbob=new\r\n");
    EXPECT_EQ(entriesOf(files.path()), QStringList{"cred.txt"});
}

// Gives the number of a process that has ended. Without waitpid the child would stay as a zombie
// and its number would still count as in use. It names no process until the kernel hands it out
// again.
pid_t aProcessThatIsGone() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(DestructiveWrite, OurTemporaryFilesThatAKilledWriterLeftGoAtTheNextWrite) {
    writeBytes(cred, kOld, 0600);
    const QByteArray gone = QByteArray::number(aProcessThatIsGone());
    // The parent of the test process stands for a writer that still runs.
    const QByteArray alive = QByteArray::number(::getppid());
    // The pattern is a dot, the file's name, the program's tag with the writer's process number,
    // and six characters. This one matches in full and its writer is gone, so it may be removed.
    const QStringList stale{".cred.txt.korvalind-" + gone + "-a1B2c3"};
    // A writer that still runs, a name that is not quite ours, another file's,
    // and what the user keeps beside the file: all stay.
    QStringList kept{
        ".cred.txt.korvalind-" + alive + "-a1B2c3", ".cred.txt.korvalind-" + gone + "-toolong7",
        ".other.txt.korvalind-" + gone + "-a1B2c3", "cred.txt.backup", "cred.txt.a1B2c3"};
    for (const QString& name : stale + kept)
        writeBytes(files.file(name), kOld, 0600);
    // Our name, but another user's file (tests run as root, who can make one).
    if (::geteuid() == 0) {
        // Name and dead writer match as in stale, so the owner alone is what keeps this file.
        const QString theirs = ".cred.txt.korvalind-" + gone + "-zZ9yY8";
        writeBytes(files.file(theirs), kOld, 0600);
        ASSERT_EQ(
            ::chown(QFile::encodeName(files.file(theirs)).constData(), kPlainUser, kPlainUser), 0);
        kept << theirs;
    }
    ASSERT_EQ(errorOf([&] { kv::writePrivateProfileString("mail", "bob", "new", cred); }),
              QString());
    QStringList expected = kept;
    expected << "cred.txt";
    // Comparing two lists also compares their order, and the names were added in no order.
    expected.sort();
    EXPECT_EQ(entriesOf(files.path()), expected);
    // The start does the same for the file it loads.
    writeBytes(files.file(stale[0]), kOld, 0600);
    // Called on its own, the cleaning needs no write: cred.txt is in the expected list and stays.
    platform::removeStaleTemporaries(cred);
    EXPECT_EQ(entriesOf(files.path()), expected);
}

} // namespace

// A credential file named by a link to a file not made yet: every writer
// creates the file the link names, as the editor always did, and the link
// stays a link; where no file can be made there, each says so. None spins.
TEST_F(DestructiveWrite, ALinkToAMissingFileIsWrittenThroughByEveryWriter) {
    enum class Writer { Record, New, EditorOk };
    const struct {
        const char* what;
        Writer writer;
        QByteArray bytes;
    } writers[] = {
        {"Add record", Writer::Record, "[mail]\r\nbob=new\r\n"},
        {"New", Writer::New, ""},
        {"editor's OK", Writer::EditorOk, "[mail]\r\nbob=edited\r\n"},
    };
    const auto write = [](Writer w, const QString& file) {
        return errorOf([&] {
            if (w == Writer::Record)
                kv::writePrivateProfileString("mail", "bob", "new", file);
            else if (w == Writer::New)
                platform::emptyCredentialFile(file);
            else
                platform::writeWholeFile(file, "[mail]\r\nbob=edited\r\n");
        });
    };
    for (const auto& w : writers) {
        for (const char* chain : {"one link", "a link to a link"}) {
            SCOPED_TRACE(std::string(w.what) + ", " + chain);
            QDir(files.path()).removeRecursively();
            QDir().mkpath(files.path() + "/real");
            const QString target = files.file("real/cred.txt");
            QFile::remove(cred);
            if (std::string(chain) == "one link") {
                ASSERT_TRUE(QFile::link(target, cred));
            } else {
                ASSERT_TRUE(QFile::link(files.file("real/middle"), cred));
                ASSERT_TRUE(QFile::link("cred.txt", files.file("real/middle")));
            }
            kvtest::SecondProcess writer(0, [&] { return write(w.writer, cred); });
            ASSERT_TRUE(writer.endsWithin(10000)) << "the write did not end";
            EXPECT_EQ(writer.result(), QString());
            EXPECT_TRUE(QFileInfo(cred).isSymLink());
            EXPECT_EQ(readBytes(target), w.bytes);
            EXPECT_EQ(fileMode(target), 0600u);
        }
        // A link into a folder that does not exist: the write's own message.
        QFile::remove(cred);
        ASSERT_TRUE(QFile::link(files.file("gone/cred.txt"), cred));
        kvtest::SecondProcess writer(0, [&] { return write(w.writer, cred); });
        ASSERT_TRUE(writer.endsWithin(10000)) << w.what << ": the write did not end";
        EXPECT_NE(writer.result(), QString()) << w.what;
        EXPECT_FALSE(QFileInfo::exists(files.file("gone"))) << w.what;
    }
}

// On a full disk each editor's OK keeps a copy of the file and then fails:
// the copies from before, the ones that matter, all stay, and the file's
// unchanged bytes are kept once. The next save that succeeds makes room.
TEST_F(DestructiveWrite, FailedSavesLeaveTheRealCopies) {
    QList<QByteArray> real;
    for (int i = 0; i < 10; ++i) {
        real << "text " + QByteArray::number(i) + "\r\n";
        writeBytes(cred, real.last(), 0600);
        ASSERT_EQ(run(Slip::EditorOk, cred), QString());
    }
    ASSERT_EQ(copies(cred), real);
    const QByteArray saved = readBytes(cred);
    kvtest::failWritesAfter(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(run(Slip::EditorOk, cred, "[mail]\r\nbob=try " + QByteArray::number(i) + "\r\n"),
                  "Stream write error");
    kvtest::failWritesAfter(-1);
    EXPECT_EQ(readBytes(cred), saved);
    EXPECT_EQ(copies(cred), real + QList<QByteArray>{saved});
    ASSERT_EQ(run(Slip::EditorOk, cred, "[mail]\r\nbob=at last\r\n"), QString());
    EXPECT_EQ(copies(cred), real.mid(1) + QList<QByteArray>{saved});
}

// The copies of one file keep to a budget: the newest always, then up to ten
// as long as together they take no more than twice the largest file read.
TEST_F(DestructiveWrite, TheCopiesOfOneFileKeepToTheirBudget) {
    kvtest::setLargestFile(1000); // the copies of one file then take 2000 bytes at most
    const struct {
        int size;
        int kept;
    } cases[] = {{100, 10}, {300, 6}, {1000, 2}};
    for (const auto& c : cases) {
        QDir(platform::backupFolder()).removeRecursively();
        QList<QByteArray> saved;
        for (int i = 0; i < 12; ++i) {
            saved << QByteArray::number(i).leftJustified(c.size, '.');
            writeBytes(cred, saved.last(), 0600);
            ASSERT_EQ(run(Slip::EditorOk, cred, "edited\r\n"), QString()) << c.size;
        }
        EXPECT_EQ(copies(cred), saved.mid(12 - c.kept)) << c.size;
    }
}

// Where the file system has no unnamed files (NFS, CIFS, FUSE), copies and
// files are written under a temporary name of ours and renamed once whole;
// one that a killed writer left is removed by the next copy.
TEST_F(DestructiveWrite, WithoutUnnamedFilesEveryCopyIsNamedOnlyOnceWhole) {
    kvtest::withoutUnnamedFiles(true);
    writeBytes(cred, kOld, 0600);
    ASSERT_EQ(run(Slip::EditorOk, cred), QString());
    ASSERT_EQ(copies(cred), QList<QByteArray>{kOld});
    const QString copyName = QFileInfo(platform::copiesOf(cred).first()).fileName();
    // A copy's temporary of a writer that is gone.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString prefix = copyName.first(copyName.lastIndexOf(u'.', copyName.size() - 6) + 1);
    const QString stale = platform::backupFolder() + "/." + prefix + ".korvalind-" +
                          QString::number(gone) + "-AbCdEf";
    writeBytes(stale, "torn", 0600);
    ASSERT_EQ(run(Slip::New, cred), QString());
    EXPECT_EQ(copies(cred), (QList<QByteArray>{kOld, "[mail]\r\nbob=edited\r\n"}));
    EXPECT_EQ(entriesOf(platform::backupFolder()).size(), 2);
    EXPECT_EQ(entriesOf(files.path()), QStringList{"cred.txt"});
    EXPECT_EQ(readBytes(cred), QByteArray());
}

// No room for a copy: the message says the disk is full and where the copies
// are, the file keeps its bytes, and no part of a copy is left behind.
TEST_F(DestructiveWrite, NoRoomForACopySaysTheDiskIsFullAndWhereTheCopiesAre) {
    kvtest::TinyTmpfs disk("size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    platform::setMachineRoot(disk.path());
    const QString folder = disk.path() + "/Backups";
    writeBytes(cred, kOld, 0600);
    ASSERT_EQ(run(Slip::EditorOk, cred), QString()); // one real copy
    QByteArray large;
    while (large.size() < 100 * 1024)
        large += "login=password " + QByteArray::number(large.size()) + "\r\n";
    for (bool unnamed : {true, false}) {
        kvtest::withoutUnnamedFiles(!unnamed);
        for (Slip s : {Slip::EditorOk, Slip::New}) {
            writeBytes(cred, large, 0600);
            EXPECT_EQ(run(s, cred), "The disk is full: a copy of " + cred +
                                        " could not be kept in " + folder +
                                        ", where the older copies are. Nothing was written. Make "
                                        "room on the disk and try again.");
            EXPECT_EQ(readBytes(cred), large);
            EXPECT_EQ(copies(cred), QList<QByteArray>{kOld});
            EXPECT_EQ(entriesOf(folder).size(), 1) << "a part of a copy left";
        }
    }
}
