// The settings file under faults: another process holding its lock, a file
// that is no registry file at all, and a CodePage that names no known page.
#include "core/CredentialFile.h"
#include "core/ProfileWriter.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "platform/RegistryHive.h"
#include "platform/System.h"
#include "settings/Registry.h"

#include "ListReads.h"
#include "MachineRootTest.h"
#include "TestMachine.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <chrono>
#include <functional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::platform::RegistryHive;
using kv::platform::RegValue;
using kvtest::errorOf;
using kvtest::readBytes;
using kvtest::writeBytes;
namespace platform = kv::platform;
namespace settings = kv::settings;

namespace {

const QString kKey = QStringLiteral("Software\\Korvalind");
// A small valid hive. The lock tests compare the file with these exact bytes to show that nothing
// was written.
const QByteArray kHive = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                         "\"Lang\"=\"ru\"\r\n";

// The added zero is part of the stored data, so text("/x") is three bytes long.
RegValue text(const QByteArray& s) {
    return RegValue{platform::REG_SZ, s + '\0'};
}

// Another process that holds the lock on a file until it is let go or killed.
class LockHolder {
public:
    // Returns once the child has reported through the pipe that it holds the lock, so a test can
    // start its writer at once without a race. The child keeps the lock for holdMs and then exits,
    // which releases it; the default of a minute outlasts the waits in these tests.
    explicit LockHolder(const QString& path, int holdMs = 60000) {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        const QByteArray native = QFile::encodeName(path);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The lock file may not exist yet, since the tests write the hive directly, so the
            // child creates it.
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0600);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            [[maybe_unused]] const ssize_t n = ::write(ready[1], locked ? "y" : "n", 1);
            ::usleep(useconds_t(holdMs) * 1000);
            ::_exit(0);
        }
        char c = 'n';
        // Blocks until the child has tried to take the lock and sent its one-byte answer.
        const bool heard = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
        if (!heard || c != 'y')
            throw std::runtime_error("the other process could not lock " + path.toStdString());
    }
    ~LockHolder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    void waitUntilGone() { ::waitpid(pid_, nullptr, 0); }

private:
    pid_t pid_ = -1;
};

class SettingsFaults : public kvtest::MachineRootTest {
protected:
    // The lock wait is set process-wide by some tests, so it is reset here, before the base class
    // clears up, and does not leak into the next test.
    void TearDown() override {
        kvtest::setLockWait(0);
        MachineRootTest::TearDown();
    }
    static QString hive() { return platform::hivePath(); }
    // The expected text is built on each call because the hive's path depends on the current
    // machine root.
    static QString busy() {
        return "The settings file " + hive() +
               " is being written by another program. Nothing was written; try again.";
    }
};

// ---- the lock

TEST_F(SettingsFaults, AWriterWaitsForTheLockOnlySoLongThenWritesNothing) {
    writeBytes(hive(), kHive);
    kvtest::setLockWait(300);
    // The lock is taken on a separate file beside the hive, so the hive itself stays free to be
    // read.
    LockHolder other(hive() + QStringLiteral(".lock"));
    // Four different ways into a write. All must end in the same exception text, including the
    // direct hive call, which reports a lock timeout by throwing and not by returning false.
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"write a value", [] { settings::writeAutoLoadPath(QStringLiteral("/x")); }},
        {"create a key",
         [] {
             settings::Registry reg;
             reg.createKey(QStringLiteral("Software\\Other"));
         }},
        {"open with creating", [] { settings::Registry().openKey(QStringLiteral("A\\B"), true); }},
        {"delete through the hive",
         [] { RegistryHive(hive()).deleteValue(kKey, QStringLiteral("Lang")); }},
    };
    for (const auto& [label, write] : writers) {
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(errorOf(write), busy()) << label;
        const auto waited = std::chrono::steady_clock::now() - began;
        // The lower bound shows that the writer really waited, and the upper one that it used the
        // 300 ms set above and not the default of 5000.
        EXPECT_GE(waited, std::chrono::milliseconds(300)) << label;
        EXPECT_LT(waited, std::chrono::seconds(3)) << label;
        EXPECT_EQ(readBytes(hive()), kHive) << label;
    }
    // Reading needs no lock: the store goes on answering.
    settings::Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString(QStringLiteral("Lang")), QStringLiteral("ru"));
}

TEST_F(SettingsFaults, TheDefaultWaitIsFiveSeconds) {
    EXPECT_EQ(platform::system().lockWaitMs(), 5000);
}

TEST_F(SettingsFaults, AWaitingWriterGoesOnOnceTheOtherLetsGo) {
    writeBytes(hive(), kHive);
    // This holder lets go by itself after 300 ms, well inside the default wait, so the write below
    // must succeed without an error.
    LockHolder other(hive() + QStringLiteral(".lock"), 300);
    settings::writeAutoLoadPath(QStringLiteral("/x")); // waits for the other process
    other.waitUntilGone();
    EXPECT_EQ(RegistryHive(hive()).readValue(kKey, QStringLiteral("FilePath")), text("/x"));
    // Lang was in the file before the wait, so the write must add its value to the existing
    // content and not start a new file.
    EXPECT_EQ(RegistryHive(hive()).readValue(kKey, QStringLiteral("Lang")), text("ru"));
}

// ---- a file that is no registry file

struct Damaged {
    const char* label;
    QByteArray bytes;
};

class DamagedHive : public SettingsFaults, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedHive, IsKeptBesideUnderADatedNameAndNeverWrittenInto) {
    const QByteArray bytes = GetParam().bytes;
    // The mode is set explicitly because the kept file is later checked for the same 0600.
    writeBytes(hive(), bytes, 0600);
    // A write refuses it: nothing is appended to the garbage.
    EXPECT_FALSE(RegistryHive(hive()).createKey(kKey));
    // Damage surfaces as a failed value write, with a different text from the one for a busy lock.
    EXPECT_EQ(errorOf([] { settings::writeAutoLoadPath(QStringLiteral("/x")); }),
              QStringLiteral("Failed to set data for 'FilePath'"));
    EXPECT_EQ(readBytes(hive()), bytes);

    const auto notice = settings::setAsideDamagedStore();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->args().size(), 2);
    // The second argument of the notice is the path of the kept file; the later checks take it
    // from there because the name contains the date.
    const QString kept = notice->args()[1];
    EXPECT_EQ(notice->text(), "The settings file " + hive() +
                                  " could not be read: it is not a registry file. It was kept as " +
                                  kept + ", and the program starts as on its first run.");
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(hive()).absolutePath());
    EXPECT_TRUE(QFileInfo(kept).fileName().contains(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"))))
        << kept.toStdString();
    EXPECT_EQ(readBytes(kept), bytes);
    EXPECT_EQ(kvtest::fileMode(kept), 0600u);
    // The damaged file is moved, not copied, which leaves the path free for a fresh hive.
    EXPECT_FALSE(QFileInfo::exists(hive()));

    // Then the first run starts afresh, and a second look finds nothing to set aside.
    settings::Registry reg;
    settings::writeFirstRunValues(reg);
    EXPECT_TRUE(readBytes(hive()).startsWith("REGEDIT4\r\n"));
    // After the first run the store is a valid hive, so a repeated call finds nothing to do and
    // the kept file stays as it was.
    EXPECT_FALSE(settings::setAsideDamagedStore());
    EXPECT_EQ(readBytes(kept), bytes);
}

// None of these has the complete REGEDIT4 word or a key header. REGEDIT shows that the word cut by
// one character already counts as damage.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedHive,
    ::testing::Values(Damaged{"Garbage", QByteArray("\x13\x9a\x00\xffPK\x03\x04 zip?\n\x01", 16)},
                      Damaged{"Text", "hello world\nthis is no registry\n"},
                      Damaged{"CutHeader", "REGED"}, Damaged{"CutInTheHeaderLine", "REGEDIT"},
                      Damaged{"Zeros", QByteArray(4096, '\0')}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- a file cut short, as a crash or a full disk leaves it

QByteArray utf16le(const QByteArray& latin1) {
    const QString text = QString::fromLatin1(latin1);
    return QByteArray("\xff\xfe", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct CutShort {
    const char* label;
    QByteArray bytes;
    QByteArray whole; // what the hive starts with afterwards
    QByteArray gone;  // what the cut line would leave on a write, were it kept
};

class CutShortHive : public SettingsFaults, public ::testing::WithParamInterface<CutShort> {};

// Said once: the file as it was is kept beside, the hive keeps what was whole,
// and the program's values the cut took get their first-run values, so that
// no start stops at them again.
TEST_P(CutShortHive, IsKeptAsItWasAndReadAsFarAsItIsWhole) {
    const CutShort& c = GetParam();
    writeBytes(hive(), c.bytes, 0600);
    const auto notice = settings::setAsideDamagedStore();
    ASSERT_TRUE(notice);
    ASSERT_EQ(notice->args().size(), 2);
    const QString kept = notice->args()[1];
    EXPECT_EQ(notice->text(), "The settings file " + hive() +
                                  " was cut short. The settings it held whole are kept, those it "
                                  "lost start as on the first run; the file as it was is kept as " +
                                  kept + ".");
    EXPECT_EQ(readBytes(kept), c.bytes);
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(hive()).absolutePath());
    EXPECT_TRUE(readBytes(hive()).startsWith(c.whole)) << readBytes(hive()).toStdString();
    EXPECT_EQ(kvtest::fileMode(hive()), 0600u);

    settings::Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString(QStringLiteral("Lang")), QStringLiteral("ru")); // kept as it was
    EXPECT_FALSE(reg.readBool(QStringLiteral("Position")));
    EXPECT_TRUE(reg.readBool(QStringLiteral("fsStayOnTop")));
    EXPECT_FALSE(reg.readBool(QStringLiteral("Lock")));
    EXPECT_EQ(reg.readString(QStringLiteral("FilePath")), QStringLiteral("/creds.txt"));
    // Writes go on as into any hive, and the cut line is not carried along.
    reg.writeInteger(QStringLiteral("PosX"), 7);
    EXPECT_EQ(reg.readInteger(QStringLiteral("PosX")), 7);
    if (!c.gone.isEmpty()) {
        EXPECT_FALSE(readBytes(hive()).contains(c.gone)) << readBytes(hive()).toStdString();
    }
    EXPECT_FALSE(settings::setAsideDamagedStore());
    EXPECT_EQ(readBytes(kept), c.bytes);
}

const QByteArray kWhole = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\r\n"
                          "\"FilePath\"=\"/creds.txt\"\r\n\"Lang\"=\"ru\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, CutShortHive,
    ::testing::Values(CutShort{"InAValue", kWhole + "\"Position\"=dwo", kWhole, "=dwo\r"},
                      CutShort{"InAName", kWhole + "\"Posi", kWhole, "\"Posi\r"},
                      CutShort{"InAHeader", kWhole + "\r\n[HKEY_LOCAL_MACHINE\\Software\\Micro",
                               kWhole, "Micro"},
                      CutShort{"Utf16OfAnOddLength", utf16le(kWhole) + 'x', utf16le(kWhole), {}},
                      CutShort{"Utf16InAValue", utf16le(kWhole + "\"Position\"=dw") + 'o',
                               utf16le(kWhole), utf16le("=dw\r").mid(2)}),
    [](const auto& info) { return std::string(info.param.label); });

// A file far larger than any hive (here 65 MB, of which little is written)
// is no settings file: kept beside, and the first run starts afresh.
TEST_F(SettingsFaults, AFileFarTooLargeIsKeptBesideAndTheFirstRunStarts) {
    writeBytes(hive(), kHive, 0600);
    constexpr qint64 kSize = qint64(65) * 1024 * 1024;
    ASSERT_EQ(::truncate(QFile::encodeName(hive()).constData(), kSize), 0);
    const auto notice = settings::setAsideDamagedStore();
    ASSERT_TRUE(notice);
    const QString kept = notice->args().value(1);
    EXPECT_EQ(notice->text(), "The settings file " + hive() +
                                  " is larger than 64 MB, far more than any settings take: it is "
                                  "not a settings file of this program. It was kept as " +
                                  kept + ", and the program starts as on its first run.");
    EXPECT_EQ(QFileInfo(kept).size(), kSize);
    EXPECT_FALSE(QFileInfo::exists(hive()));
    settings::Registry reg;
    settings::writeFirstRunValues(reg);
    EXPECT_TRUE(reg.openKey(kKey, false));
    EXPECT_FALSE(settings::setAsideDamagedStore());
}

TEST_F(SettingsFaults, TwoDamagedFilesInOneSecondBothStay) {
    writeBytes(hive(), "junk one");
    const auto first = settings::setAsideDamagedStore();
    writeBytes(hive(), "junk two");
    const auto second = settings::setAsideDamagedStore();
    ASSERT_TRUE(first && second);
    // The two calls can fall in the same second, so a name made from the time alone could repeat
    // and the second file would overwrite the first.
    EXPECT_NE(first->args()[1], second->args()[1]);
    EXPECT_EQ(readBytes(first->args()[1]), "junk one");
    EXPECT_EQ(readBytes(second->args()[1]), "junk two");
}

// Anything that a registry editor wrote, or that holds a key the store can
// read, is no damage: it is read as far as it goes and kept on every write.
class NotDamaged : public SettingsFaults, public ::testing::WithParamInterface<Damaged> {};

TEST_P(NotDamaged, StaysWhereItIs) {
    writeBytes(hive(), GetParam().bytes);
    EXPECT_FALSE(settings::setAsideDamagedStore());
    EXPECT_EQ(readBytes(hive()), GetParam().bytes);
    // The listing includes hidden files and must hold just the hive, so neither a kept copy nor a
    // lock file may appear when nothing is wrong.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.reg")}));
}

// Either a known header or a readable key is enough. The header may differ in case and have blanks
// around it, the newer editor's files are known by their opening in UTF-8 or UTF-16, and
// KeyWithoutHeader passes through its key alone. An empty or blank file is no damage either.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotDamaged,
    ::testing::Values(
        Damaged{"Empty", ""}, Damaged{"Blanks", "\r\n  \n\t\n"}, Damaged{"HeaderOnly", "REGEDIT4"},
        Damaged{"HeaderAndGarbage", "REGEDIT4\r\n\x01\x02zz\r\n"},
        Damaged{"HeaderWithBlanks", "  regedit4 \r\n"},
        Damaged{"NewerEditorInUtf8", "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n"},
        Damaged{"NewerEditorInUtf16", QByteArray("\xff\xfeW\0i\0n\0", 8)},
        Damaged{"KeyWithoutHeader",
                "junk\n[HKEY_LOCAL_MACHINE\\Software\\Korvalind]\n\"Lang\"=\"en\"\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- CodePage

TEST_F(SettingsFaults, AnUnknownCodePageIsNamedInAnError) {
    kvtest::setSystemCodeset("UTF-8");
    const auto systemBack = qScopeGuard([] { kvtest::setSystemCodeset(""); });
    const QString cred = dir_.file(QStringLiteral("cred.txt"));
    const QByteArray old = kvtest::kFile1251;
    writeBytes(cred, old);
    settings::Registry reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    reg.writeString(QStringLiteral("CodePage"), QStringLiteral("no-such-page"));
    const QString unknown =
        QStringLiteral("The settings value CodePage names the code page \"no-such-page\", which "
                       "is not known here. Name a known one, such as windows-1251, or remove the "
                       "value.");
    EXPECT_EQ(errorOf([&] { kvtest::loadWhole(cred); }), unknown);
    EXPECT_EQ(errorOf([&] { kv::writePrivateProfileString("mail", "bob", "pw", cred); }), unknown);
    EXPECT_EQ(readBytes(cred), old);
    // A file in UTF-8 needs no legacy page: it reads as before. (A plain-ASCII
    // one takes its writing page from CodePage, so it meets the error too.)
    writeBytes(cred, "\xd0\xb1\xd0\xbe\xd0\xb1=pw\r\n");
    EXPECT_EQ(kvtest::loadWhole(cred), QStringList{QStringLiteral(u"боб=pw")});

    writeBytes(cred, old);
    reg.writeInteger(QStringLiteral("CodePage"), 1251);
    EXPECT_EQ(errorOf([&] { kvtest::loadWhole(cred); }),
              QStringLiteral("Invalid data type for 'CodePage'"));
    reg.writeString(QStringLiteral("CodePage"), QString());
    EXPECT_EQ(kvtest::loadWhole(cred).size(), 2); // empty: windows-1251, as when it is missing
}

} // namespace
