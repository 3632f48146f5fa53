// Writers killed with SIGKILL in the middle of a large write, in a second
// process: the file holds its old text or its new one, or else the start after
// it says where the old bytes are kept, and they are there; no copy of the
// passwords is left beside the file.
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"

#include "TestFiles.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kvtest::entriesOf;
using kvtest::errorOf;
using kvtest::readBytes;
using kvtest::SecondProcess;
using kvtest::writeBytes;

namespace {

constexpr uid_t kPlainUser = 54331;
constexpr int kRounds = 10;

// A credential file of 63 MB: a section and its records.
const QByteArray& bigFile() {
    static const QByteArray bytes = [] {
        QByteArray out("[mail]\r\n");
        out.reserve(63 * 1024 * 1024 + 64);
        for (int i = 0; out.size() < 63 * 1024 * 1024; ++i)
            out += "login" + QByteArray::number(i) + "=password" + QByteArray::number(i) + "\r\n";
        return out;
    }();
    return bytes;
}

// The same records with other passwords: what the editor's OK writes.
const QByteArray& editedFile() {
    static const QByteArray bytes = QByteArray(bigFile()).replace("=password", "=PASSWORD");
    return bytes;
}

// The record write of one new login at the end of the section.
QByteArray withNewRecord() {
    return bigFile() + "carol=new\r\n";
}

enum class Writer { Editor, Record };

QString write(Writer w, const QString& file) {
    return errorOf([&] {
        if (w == Writer::Editor)
            kv::platform::writeWholeFile(file, editedFile());
        else
            kv::writePrivateProfileString("mail", "carol", "new", file);
    });
}

QByteArray newBytes(Writer w) {
    return w == Writer::Editor ? editedFile() : withNewRecord();
}

class KilledWrite : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid() && data_.isValid());
        file_ = folder_.file(QStringLiteral("cred.txt"));
        kv::platform::setMachineRoot(data_.path());
    }
    void TearDown() override { kv::platform::setMachineRoot(QString()); }

    // How long one whole write takes here, to spread the kills over it.
    std::chrono::microseconds timeOfOneWrite() {
        writeBytes(file_, bigFile(), 0600);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(write(GetParam(), file_), QString());
        return std::chrono::microseconds(t.nsecsElapsed() / 1000);
    }

    kvtest::TempDir folder_, data_;
    QString file_;
};

TEST_P(KilledWrite, AReplaceLeavesTheOldOrTheNewFileAndNoCopyBesideIt) {
    const auto whole = timeOfOneWrite();
    const Writer w = GetParam();
    int leftNamed = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeBytes(file_, bigFile(), 0600);
        {
            SecondProcess writer(0, [&] { return write(w, file_); });
            std::this_thread::sleep_for(whole * round / kRounds);
            writer.kill();
        }
        const QByteArray now = readBytes(file_);
        EXPECT_TRUE(now == bigFile() || now == newBytes(w))
            << "round " << round << ": " << now.size() << " bytes, neither old nor new";
        // Unnamed until the rename: a name of ours can be left only between
        // the two, and the next write or start removes it.
        leftNamed += int(entriesOf(folder_.path()).size()) - 1;
        kv::platform::removeStaleTemporaries(file_);
        EXPECT_EQ(entriesOf(folder_.path()), QStringList{"cred.txt"}) << "round " << round;
    }
    RecordProperty("named temporaries left by a kill", leftNamed);
}

// Where the folder cannot be written, the record write goes in place: a copy
// of the old bytes is kept first, and a marker names it while the write runs.
TEST_P(KilledWrite, AWriteInPlaceCutShortIsToldWithTheCopyOfTheOldBytes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plain user in a folder not theirs needs root to set up";
    const Writer w = GetParam();
    const QByteArray folder = QFile::encodeName(folder_.path());
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(data_.path()).constData(), kPlainUser, kPlainUser), 0);
    const QString data = data_.path();
    int cutShort = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeBytes(file_, bigFile(), 0600);
        ASSERT_EQ(::chown(QFile::encodeName(file_).constData(), kPlainUser, kPlainUser), 0);
        const qsizetype copiesBefore = kv::platform::copiesOf(file_).size();
        {
            SecondProcess writer(kPlainUser, [&] {
                kv::platform::setMachineRoot(data);
                return write(w, file_);
            });
            // The kill falls after the copy was kept, as the bytes are written.
            const QString folderOfCopies = kv::platform::backupFolder();
            for (int i = 0; i < 20000; ++i) {
                const QStringList names = entriesOf(folderOfCopies);
                if (std::any_of(names.begin(), names.end(),
                                [](const QString& n) { return n.endsWith(".writing"); }))
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
            writer.kill();
        }
        EXPECT_EQ(entriesOf(folder_.path()), QStringList{"cred.txt"}) << "written in place";
        const QByteArray now = readBytes(file_);
        const QList<kv::platform::CutShortWrite> told = kv::platform::takeCutShortWrites();
        if (told.isEmpty()) {
            EXPECT_TRUE(now == bigFile() || now == newBytes(w))
                << "round " << round << ": a torn file and nothing told";
            continue;
        }
        ++cutShort;
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].file, file_);
        EXPECT_EQ(readBytes(told[0].copy), bigFile()) << "the old bytes are found again";
        EXPECT_EQ(kv::platform::copiesOf(file_).size(), std::min(copiesBefore + 1, qsizetype(10)));
        EXPECT_TRUE(kv::platform::takeCutShortWrites().isEmpty()) << "told once";
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside a write";
    RecordProperty("writes cut short", cutShort);
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWrite, ::testing::Values(Writer::Editor, Writer::Record),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param == Writer::Editor ? "EditorOk"
                                                                             : "RecordWrite");
                         });

} // namespace
