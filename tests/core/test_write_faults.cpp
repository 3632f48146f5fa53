// Every writer of the program against every fault a disk or the file system
// can put in its way: a failed write keeps the old bytes, says what went wrong
// and never reports success. Cases as a plain user run in a child process that
// takes a throwaway uid (tests run as root, which no mode would stop).
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "settings/Registry.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kvtest::asUser;
using kvtest::entriesOf;
using kvtest::errorOf;
using kvtest::readBytes;
using kvtest::writeBytes;

namespace {

constexpr uid_t kPlainUser = 54321; // nobody on the machine has these ids
constexpr uid_t kOtherUser = 54322;

enum class Writer { Hive, Record, Editor, SectionsAppend, New };

const char* nameOf(Writer w) {
    switch (w) {
    case Writer::Hive:
        return "hive";
    case Writer::Record:
        return "record write";
    case Writer::Editor:
        return "editor OK";
    case Writer::SectionsAppend:
        return "sections append";
    case Writer::New:
        return "New";
    }
    return "";
}

QString fileNameFor(Writer w) {
    return w == Writer::Hive ? QStringLiteral("HKEY_LOCAL_MACHINE.reg")
                             : QStringLiteral("cred.txt");
}

// Old contents a page long, so that even a short append needs room the full
// disk does not have.
QByteArray oldBytesFor(Writer w) {
    QByteArray bytes =
        w == Writer::Hive
            ? QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                         "\"Lang\"=\"ru\"\r\n")
            : QByteArray("[mail]\r\nbob=old\r\n");
    const QByteArray pad = w == Writer::Hive ? ";" : "#";
    while (bytes.size() < 4096)
        bytes += pad + QByteArray(qMin<qsizetype>(60, 4096 - bytes.size() - 3), 'x') + "\r\n";
    return bytes.first(4096);
}

// The writer as its window calls it; the text it would show, "" on success.
// The copies of old bytes go to the data folder.
QString runWriter(Writer w, const QString& folder, const QString& data) {
    const QString file = folder + QLatin1Char('/') + fileNameFor(w);
    kv::platform::setMachineRoot(data);
    return errorOf([&] {
        switch (w) {
        case Writer::Hive: {
            kv::platform::setMachineRoot(folder);
            kv::settings::Registry reg;
            reg.openKey(kv::settings::kProgramKey, false);
            reg.writeString(QStringLiteral("Lang"), QStringLiteral("en"));
            break;
        }
        case Writer::Record:
            kv::writePrivateProfileString("mail", "bob", "new", file);
            break;
        case Writer::Editor:
            kv::platform::writeWholeFile(file, "[mail]\r\nbob=edited\r\n");
            break;
        case Writer::SectionsAppend:
            kv::platform::appendToFile(file, "Work\r\n");
            break;
        case Writer::New:
            kv::platform::emptyCredentialFile(file);
            break;
        }
    });
}

// The text a writer shows when it cannot write at all.
QString refusal(Writer w, const QString& file) {
    switch (w) {
    case Writer::Hive:
        return QStringLiteral("Failed to set data for 'Lang'");
    case Writer::Record:
        return "Unable to write to " + file;
    case Writer::Editor:
        return "Cannot create file " + file;
    case Writer::SectionsAppend:
    case Writer::New:
        return QStringLiteral("File access denied");
    }
    return QString();
}

void chown(const QString& path, uid_t uid) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, uid), 0);
}
void chmod(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

enum class Fault {
    FullDisk,
    ReadOnlyFile,
    ReadOnlyFolder,
    FolderInPlaceOfTheFile,
    AnotherUsersFile,
    PlainUserInAFolderNotTheirs,
};

struct Cell {
    Fault fault;
    Writer writer;
};

std::string cellName(const ::testing::TestParamInfo<Cell>& info) {
    static const char* faults[] = {"FullDisk",         "ReadOnlyFile",
                                   "ReadOnlyFolder",   "FolderInPlaceOfTheFile",
                                   "AnotherUsersFile", "PlainUserInAFolderNotTheirs"};
    std::string w = nameOf(info.param.writer);
    std::string out = faults[int(info.param.fault)];
    out += '_';
    for (char c : w)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

class WriteFault : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the faults need root to set up (CI runs as root)";
        ASSERT_TRUE(disk_.mounted()) << "cannot mount a tmpfs as root";
        // A folder a plain user can walk through, below the disk.
        chmod(disk_.path(), 0755);
        folder_ = disk_.file(QStringLiteral("f"));
        ASSERT_TRUE(QDir().mkdir(folder_));
        file_ = folder_ + QLatin1Char('/') + fileNameFor(GetParam().writer);
        old_ = oldBytesFor(GetParam().writer);
        // The plain user's own data folder, off the small disk.
        ASSERT_TRUE(data_.isValid());
        chown(data_.path(), kPlainUser);
    }
    void TearDown() override { kv::platform::setMachineRoot(QString()); }

    // Puts the old file in place, and the hive's lock beside it.
    void putOld(mode_t mode = 0644) {
        writeBytes(file_, old_, mode);
        if (GetParam().writer == Writer::Hive)
            writeBytes(file_ + QStringLiteral(".lock"), QByteArray(), 0666);
    }

    QString run() { return runWriter(GetParam().writer, folder_, data_.path()); }
    QString runAsPlainUser() {
        const Writer w = GetParam().writer;
        const QString folder = folder_, data = data_.path();
        return asUser(kPlainUser, [w, folder, data] { return runWriter(w, folder, data); });
    }
    // The copies of the file's old bytes that the writer kept.
    QList<QByteArray> copies() const {
        kv::platform::setMachineRoot(data_.path());
        QList<QByteArray> out;
        for (const QString& copy : kv::platform::copiesOf(file_))
            out << readBytes(copy);
        return out;
    }

    kvtest::TinyTmpfs disk_{"size=64k"};
    kvtest::TempDir data_;
    QString folder_, file_;
    QByteArray old_;
};

TEST_P(WriteFault, OldBytesKeptAndTheFailureShown) {
    const Writer w = GetParam().writer;
    QString text;
    switch (GetParam().fault) {
    case Fault::FullDisk: {
        putOld();
        // Fill every page that is left.
        QFile filler(disk_.file(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        text = run();
        if (w == Writer::New) {
            EXPECT_EQ(text, QString()); // emptying a file needs no room
            EXPECT_EQ(readBytes(file_), QByteArray());
            EXPECT_EQ(copies(), QList<QByteArray>{old_});
            return;
        }
        const QString expected = w == Writer::Hive     ? refusal(w, file_)
                                 : w == Writer::Record ? refusal(w, file_)
                                 : w == Writer::Editor ? QStringLiteral("Stream write error")
                                                       : QStringLiteral("I/O error 28");
        EXPECT_EQ(text, expected);
        break;
    }
    case Fault::ReadOnlyFile:
        putOld(0444);
        chown(folder_, kPlainUser);
        chown(file_, kPlainUser);
        text = runAsPlainUser();
        EXPECT_EQ(text, refusal(w, file_));
        break;
    case Fault::ReadOnlyFolder:
        putOld();
        ASSERT_TRUE(disk_.makeReadOnly());
        text = run();
        EXPECT_EQ(text, refusal(w, file_));
        break;
    case Fault::FolderInPlaceOfTheFile:
        ASSERT_TRUE(QDir().mkdir(file_));
        old_.clear();
        text = run();
        EXPECT_EQ(text, refusal(w, file_));
        EXPECT_TRUE(QFileInfo(file_).isDir());
        EXPECT_EQ(entriesOf(folder_), QStringList{fileNameFor(w)});
        return;
    case Fault::AnotherUsersFile:
        putOld(0600);
        chown(folder_, kPlainUser);
        chown(file_, kOtherUser);
        text = runAsPlainUser();
        EXPECT_EQ(text, refusal(w, file_));
        break;
    case Fault::PlainUserInAFolderNotTheirs: {
        // The file is theirs to write, the folder is not: written in place,
        // with a copy of the old bytes kept first, and no marker left after.
        putOld(0640);
        chown(file_, kPlainUser);
        if (w == Writer::Hive)
            chown(file_ + QStringLiteral(".lock"), kPlainUser);
        const QStringList before = entriesOf(folder_);
        text = runAsPlainUser();
        EXPECT_EQ(text, QString());
        EXPECT_NE(readBytes(file_), old_);
        // The program's own hive is made owner only on every write.
        EXPECT_EQ(kvtest::fileMode(file_), w == Writer::Hive ? 0600u : 0640u);
        struct stat st {};
        ::stat(QFile::encodeName(file_).constData(), &st);
        EXPECT_EQ(st.st_uid, kPlainUser);
        EXPECT_EQ(entriesOf(folder_), before);
        if (w != Writer::Hive && w != Writer::SectionsAppend) {
            EXPECT_EQ(copies(), QList<QByteArray>{old_});
            EXPECT_EQ(entriesOf(kv::platform::backupFolder()).size(), 1) << "a marker was left";
        }
        return;
    }
    }
    EXPECT_FALSE(text.isEmpty()) << "a failed write was reported as success";
    EXPECT_EQ(readBytes(file_), old_);
    QStringList expectedEntries{fileNameFor(w)};
    if (w == Writer::Hive)
        expectedEntries << fileNameFor(w) + QStringLiteral(".lock");
    EXPECT_EQ(entriesOf(folder_), expectedEntries) << "a temporary file was left";
}

std::vector<Cell> allCells() {
    std::vector<Cell> cells;
    for (Fault f : {Fault::FullDisk, Fault::ReadOnlyFile, Fault::ReadOnlyFolder,
                    Fault::FolderInPlaceOfTheFile, Fault::AnotherUsersFile,
                    Fault::PlainUserInAFolderNotTheirs})
        for (Writer w :
             {Writer::Hive, Writer::Record, Writer::Editor, Writer::SectionsAppend, Writer::New})
            cells.push_back({f, w});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFault, ::testing::ValuesIn(allCells()), cellName);

// An append that the full disk stops halfway is cut back to the old bytes; a
// file that refuses the cut (append-only) keeps the half name, and the error
// says the file could not be put right instead of only that the disk is full.
TEST(HalfAppend, IsCutBackOrTheFileSaysWhy) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the faults need root to set up (CI runs as root)";
    for (const bool appendOnly : {false, true}) {
        SCOPED_TRACE(appendOnly ? "append-only file" : "plain file");
        kvtest::TinyTmpfs disk("size=64k");
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs as root";
        const QString file = disk.file(QStringLiteral("sections.ini"));
        // A page with room for a part of the name only.
        const QByteArray old = "Mail\r\n" + QByteArray(4000, '#') + "\r\n";
        writeBytes(file, old);
        QFile filler(disk.file(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        int flags = 0;
        ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        if (appendOnly)
            flags |= FS_APPEND_FL;
        ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);

        const QString text =
            errorOf([&] { kv::platform::appendToFile(file, QByteArray(300, 'n') + "\r\n"); });
        const QByteArray after = readBytes(file);
        if (appendOnly) {
            flags &= ~FS_APPEND_FL;
            ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
        }
        ::close(fd);
        if (appendOnly) {
            EXPECT_GT(after.size(), old.size()) << "the disk took no part of the name";
            EXPECT_EQ(text, QStringLiteral("File access denied"));
        } else {
            EXPECT_EQ(after, old);
            EXPECT_EQ(text, QStringLiteral("I/O error 28"));
        }
    }
}

} // namespace
