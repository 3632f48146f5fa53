// Writers killed with SIGKILL in the middle of a large write, in a second
// process: the file holds its old text or its new one, or else the start after
// it says where the old bytes are kept, and they are there; no temporary file
// of ours outlives the next start, and every copy kept holds a whole file.
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"

#include "TestFiles.h"
#include "TestMachine.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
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
constexpr int kRounds = 20;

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

// The writers of the table: the record write (by rename, or in place where
// the folder cannot be written), the editor's OK and New, and the editor's OK
// and New where the file system has no unnamed files.
enum class Writer { Record, Editor, New, EditorNoTmpfile, NewNoTmpfile };

bool withoutUnnamedFiles(Writer w) {
    return w == Writer::EditorNoTmpfile || w == Writer::NewNoTmpfile;
}

QString write(Writer w, const QString& file) {
    return errorOf([&] {
        switch (w) {
        case Writer::Record:
            kv::writePrivateProfileString("mail", "carol", "new", file);
            break;
        case Writer::Editor:
        case Writer::EditorNoTmpfile:
            kv::platform::writeWholeFile(file, editedFile());
            break;
        case Writer::New:
        case Writer::NewNoTmpfile:
            kv::platform::emptyCredentialFile(file);
            break;
        }
    });
}

QByteArray newBytes(Writer w) {
    switch (w) {
    case Writer::Record:
        return withNewRecord();
    case Writer::Editor:
    case Writer::EditorNoTmpfile:
        return editedFile();
    case Writer::New:
    case Writer::NewNoTmpfile:
        break;
    }
    return QByteArray();
}

std::string nameOf(Writer w) {
    const char* names[] = {"RecordWrite", "EditorOk", "New", "EditorOkWithoutOTmpfile",
                           "NewWithoutOTmpfile"};
    return names[int(w)];
}

// One row of the table printed at the end of a test.
struct Tally {
    int old = 0, now = 0, tornTold = 0, torn = 0; // the file after the kill
    int told = 0; // writes cut short that the next start tells, with a whole copy
    int leftBeforeStart = 0, stray = 0; // temporary names of ours
    int copies = 0, tornCopies = 0;
    void print(const std::string& row) const {
        std::cout << "| " << row << " | " << kRounds << " | " << old << " / " << now << " / "
                  << tornTold << " | " << told << " | " << torn << " | " << leftBeforeStart << " | "
                  << stray << " | " << copies << " | " << tornCopies << " |" << std::endl;
    }
};

class KilledWrite : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid() && data_.isValid());
        file_ = folder_.file(QStringLiteral("cred.txt"));
        kv::platform::setMachineRoot(data_.path());
        kvtest::withoutUnnamedFiles(withoutUnnamedFiles(GetParam()));
    }
    void TearDown() override {
        kvtest::withoutUnnamedFiles(false);
        kv::platform::setMachineRoot(QString());
    }

    // How long one whole write takes here, to spread the kills over it.
    std::chrono::microseconds timeOfOneWrite() {
        writeBytes(file_, bigFile(), 0600);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(write(GetParam(), file_), QString());
        return std::chrono::microseconds(t.nsecsElapsed() / 1000);
    }

    // What a kill left, counted, and the start after it: the file old, new,
    // or torn and told with the copy of its old bytes; temporary names of ours
    // before and after that start; and every copy whole.
    void tallyAfterKill(Tally& t, int round) {
        const QString copies = kv::platform::backupFolder();
        const QByteArray now = readBytes(file_);
        const auto others = [&] {
            return int(entriesOf(folder_.path()).size()) - 1 + int(entriesOf(copies).size()) -
                   int(kv::platform::copiesOf(file_).size());
        };
        const QList<kv::platform::CutShortWrite> told = kv::platform::takeCutShortWrites();
        t.leftBeforeStart += others();
        kv::platform::removeStaleTemporaries(file_); // as the next start does
        const int stray = others();
        t.stray += stray;
        EXPECT_EQ(stray, 0) << "round " << round << ": "
                            << entriesOf(folder_.path()).join(' ').toStdString() << " / "
                            << entriesOf(copies).join(' ').toStdString();
        const bool toldWhole =
            told.size() == 1 && told[0].file == file_ && readBytes(told[0].copy) == bigFile();
        EXPECT_TRUE(told.isEmpty() || toldWhole) << "round " << round;
        t.told += toldWhole ? 1 : 0;
        if (now == bigFile()) {
            ++t.old;
        } else if (now == newBytes(GetParam())) {
            ++t.now;
        } else if (toldWhole) {
            ++t.tornTold;
        } else {
            ++t.torn;
            ADD_FAILURE() << "round " << round << ": " << now.size()
                          << " bytes, neither old nor new, and nothing told";
        }
        EXPECT_TRUE(kv::platform::takeCutShortWrites().isEmpty()) << "told once";
        for (const QString& copy : kv::platform::copiesOf(file_)) {
            ++t.copies;
            if (readBytes(copy) != bigFile()) {
                ++t.tornCopies;
                ADD_FAILURE() << "round " << round << ": a torn copy " << copy.toStdString();
            }
        }
    }

    kvtest::TempDir folder_, data_;
    QString file_;
};

// The table it prints: | writer | kills | the file old / new / torn and told | writes told
// at the next start | torn, not told | temporary names before the next start | after it |
// copies | torn copies |
TEST_P(KilledWrite, AReplaceLeavesTheOldOrTheNewFileNoTemporaryFileAndWholeCopies) {
    const auto whole = timeOfOneWrite();
    const Writer w = GetParam();
    Tally tally;
    for (int round = 0; round < kRounds; ++round) {
        writeBytes(file_, bigFile(), 0600);
        {
            SecondProcess writer(0, [&] { return write(w, file_); });
            std::this_thread::sleep_for(whole * round / kRounds);
            writer.kill();
        }
        tallyAfterKill(tally, round);
    }
    tally.print(nameOf(w));
    RecordProperty("temporary names left by a kill before the next start", tally.leftBeforeStart);
}

// Where the folder cannot be written, the record write and the editor's OK go
// in place: a copy of the old bytes is kept first, and a marker names it while
// the write runs.
TEST_P(KilledWrite, AWriteInPlaceCutShortIsToldWithTheCopyOfTheOldBytes) {
    const Writer w = GetParam();
    if (w != Writer::Record && w != Writer::Editor)
        GTEST_SKIP() << "New empties its file in place whatever the folder";
    if (::geteuid() != 0)
        GTEST_SKIP() << "a plain user in a folder not theirs needs root to set up";
    const QByteArray folder = QFile::encodeName(folder_.path());
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(data_.path()).constData(), kPlainUser, kPlainUser), 0);
    const QString data = data_.path();
    Tally tally;
    for (int round = 0; round < kRounds; ++round) {
        writeBytes(file_, bigFile(), 0600);
        ASSERT_EQ(::chown(QFile::encodeName(file_).constData(), kPlainUser, kPlainUser), 0);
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
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 3 / 2));
            writer.kill();
        }
        tallyAfterKill(tally, round);
    }
    tally.print(nameOf(w) + " in place");
    EXPECT_GT(tally.told, 0) << "no kill fell inside a write";
    RecordProperty("writes cut short", tally.told);
}

INSTANTIATE_TEST_SUITE_P(Writers, KilledWrite,
                         ::testing::Values(Writer::Record, Writer::Editor, Writer::New,
                                           Writer::EditorNoTmpfile, Writer::NewNoTmpfile),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                             return nameOf(info.param);
                         });

} // namespace
