// What other programs do to the program's files while it runs: another
// process rewrites the credential file (in place, or by a rename as sync tools
// and editors do) and the list follows; another process holds the settings'
// lock and a settings write gives up with a clear message.
#include "AppFixture.h"
#include "ScriptedPrompts.h"
#include "TestMachine.h"

#include "MainForm_.h"
#include "core/PasswordRecord.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileWatch.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace kvtest;

namespace {

// A second process runs the shell command; $F is the file.
void otherProgram(const QString& file, const QString& command) {
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("F"), file);
    sh.setProcessEnvironment(env);
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(sh.waitForFinished(10000));
    ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
}

const QString kInPlace = QStringLiteral("printf \"$1\" > \"$F\"");
const QString kByRename = QStringLiteral("printf \"$1\" > \"$F.new\" && mv \"$F.new\" \"$F\"");

// The shell command with its text: $1 in the commands above.
QString with(const QString& command, const char* text) {
    return QStringLiteral("set -- '%1'; ").arg(QString::fromLatin1(text)) + command;
}

int currentRow() {
    return frm_main->str_vernat->currentRow();
}

} // namespace

class OutsideChanges : public AppFixture {
protected:
    void TearDown() override {
        kvtest::setLockWait(0);
        kvtest::setLargestFile(0);
        kvtest::holdFileReads(false);
        AppFixture::TearDown();
    }
    bool listShows(const QStringList& rows) {
        return QTest::qWaitFor([&] { return listRows() == rows; });
    }
};

struct Writer {
    const char* name;
    QString command;
};

class ListFollows : public OutsideChanges, public ::testing::WithParamInterface<Writer> {};

// Twice each way, and one way after the other: a file replaced by a rename is
// watched in its turn.
TEST_P(ListFollows, ChangesThatAnotherProgramMakes) {
    startWithFile("a=1\r\nb=2\r\n");
    clickCell(1, 1);
    ASSERT_EQ(kv::platform::clipboardText(), QStringLiteral("2"));
    kv::platform::setClipboardText(QStringLiteral("<mine>"));

    otherProgram(cred, with(GetParam().command, "a=1\\r\\nb=2\\r\\nc=3\\r\\n"));
    EXPECT_TRUE(listShows({"a|1", "b|2", "c|3"}));
    otherProgram(cred, with(GetParam().command, "a=1\\r\\nb=22\\r\\nc=3\\r\\nd=4\\r\\n"));
    EXPECT_TRUE(listShows({"a|1", "b|22", "c|3", "d|4"}));
    const QString other = GetParam().command == kInPlace ? kByRename : kInPlace;
    otherProgram(cred, with(other, "x=9\\r\\na=1\\r\\nb=22\\r\\n"));
    EXPECT_TRUE(listShows({"x|9", "a|1", "b|22"}));
    otherProgram(cred, with(GetParam().command, "x=9\\r\\na=1\\r\\nb=23\\r\\n"));
    EXPECT_TRUE(listShows({"x|9", "a|1", "b|23"}));

    // The reload copies nothing: the clipboard holds what the user put there.
    EXPECT_EQ(kv::platform::clipboardText(), QStringLiteral("<mine>"));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(readBytes(cred), "x=9\r\na=1\r\nb=23\r\n"); // the program wrote nothing
}

INSTANTIATE_TEST_SUITE_P(Ways, ListFollows,
                         ::testing::Values(Writer{"InPlace", kInPlace},
                                           Writer{"ByRename", kByRename}),
                         [](const auto& info) { return std::string(info.param.name); });

// A credential file named through a link to another folder: a replace
// happens in that folder, and is followed too.
TEST_F(OutsideChanges, ALinkedFileIsFollowedWhenItsTargetIsReplaced) {
    const QString target = files.write(QStringLiteral("elsewhere/real.txt"), "a=1\r\n");
    const QString link = files.file(QStringLiteral("creds.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    startWithPath(link);
    ASSERT_EQ(listRows(), QStringList{"a|1"});
    otherProgram(target, with(kByRename, "b=2\r\n"));
    EXPECT_TRUE(listShows({"b|2"}));
    otherProgram(target, with(kInPlace, "c=3\r\n"));
    EXPECT_TRUE(listShows({"c|3"}));
}

// The current row stays on its line while the file still holds it, else on
// its row, else on the last row.
TEST_F(OutsideChanges, TheCurrentRowStaysOnItsLineWhereItCan) {
    startWithFile("a=1\r\nb=2\r\nc=3\r\n");
    clickCell(0, 1); // b
    otherProgram(cred, with(kByRename, "new=0\\r\\na=1\\r\\nb=2\\r\\nc=3\\r\\n"));
    ASSERT_TRUE(listShows({"new|0", "a|1", "b|2", "c|3"}));
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(frm_main->str_vernat->currentCol(), 0);

    otherProgram(cred, with(kInPlace, "new=0\\r\\na=1\\r\\nz=26\\r\\nc=3\\r\\n"));
    ASSERT_TRUE(listShows({"new|0", "a|1", "z|26", "c|3"}));
    EXPECT_EQ(currentRow(), 2); // b is gone: the row stays

    otherProgram(cred, with(kInPlace, "only=1\\r\\n"));
    ASSERT_TRUE(listShows({"only|1"}));
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(kv::platform::clipboardText(), QStringLiteral("b")); // the click's copy, no other
}

// A file gone for a moment (a sync tool deletes, then writes it again) leaves
// the list as it was, without a word; the new file is followed.
TEST_F(OutsideChanges, AFileGoneForAMomentLeavesTheListAndIsFollowedWhenBack) {
    startWithFile("a=1\r\n");
    otherProgram(cred, QStringLiteral("rm \"$F\""));
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    EXPECT_EQ(listRows(), QStringList{"a|1"});
    otherProgram(cred, with(kInPlace, "b=2\\r\\n"));
    EXPECT_TRUE(listShows({"b|2"}));
    EXPECT_TRUE(shownTexts().isEmpty());
}

// Files made, renamed and removed beside the credential file, ten times a
// second, hold nothing back: the list follows the file itself.
TEST_F(OutsideChanges, ABusyFolderHoldsNothingBack) {
    startWithFile("a=1\r\n");
    QProcess busy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("D"), files.path());
    busy.setProcessEnvironment(env);
    busy.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("i=0; while [ $i -lt 100 ]; do echo x > "
                                                     "\"$D/.part\"; mv \"$D/.part\" "
                                                     "\"$D/other$i.txt\"; i=$((i+1)); "
                                                     "sleep 0.05; done")});
    ASSERT_TRUE(busy.waitForStarted());
    QTest::qWait(200);
    otherProgram(cred, with(kInPlace, "a=new\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listRows() == QStringList{"a|new"}; }, 2000))
        << "still held back while the folder is busy";
    EXPECT_EQ(busy.state(), QProcess::Running) << "the folder was quiet again before";
    busy.kill();
    busy.waitForFinished();
}

// The auto-load file is missing at start: once another program makes it, the
// list shows it.
TEST_F(OutsideChanges, AFileMissingAtStartIsShownOnceItIsMade) {
    startWithPath(files.file(QStringLiteral("later.txt")));
    ASSERT_EQ(shownTexts().size(), 1);                   // the start's own message
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs); // the watch's first look is over
    otherProgram(files.file(QStringLiteral("later.txt")), with(kByRename, "a=1\r\nb=2\r\n"));
    EXPECT_TRUE(listShows({"a|1", "b|2"}));
    otherProgram(files.file(QStringLiteral("later.txt")), with(kInPlace, "c=3\r\n"));
    EXPECT_TRUE(listShows({"c|3"}));
    EXPECT_EQ(shownTexts().size(), 1);
}

// The same through a link to a file not made yet in another folder.
TEST_F(OutsideChanges, ALinkToAFileNotMadeYetIsShownOnceTheFileIsMade) {
    QDir().mkpath(files.file(QStringLiteral("real")));
    const QString target = files.file(QStringLiteral("real/later.txt"));
    ASSERT_TRUE(QFile::link(target, files.file(QStringLiteral("link.txt"))));
    startWithPath(files.file(QStringLiteral("link.txt")));
    ASSERT_EQ(shownTexts().size(), 1); // the start's own message
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    otherProgram(target, with(kByRename, "a=1\r\n"));
    EXPECT_TRUE(listShows({"a|1"}));
}

// A folder in the file's place, or a file over the size ceiling: said once,
// and the list keeps none of the old rows; a file again is shown again.
TEST_F(OutsideChanges, AFileThatCannotBeShownAnyMoreIsSaidOnceAndLeavesNoRows) {
    startWithFile("a=secret\r\n");
    otherProgram(cred, QStringLiteral("rm \"$F\" && mkdir \"$F\""));
    EXPECT_TRUE(listShows({"|"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts().size() == 1; }));
    EXPECT_EQ(shownTexts().last(),
              cred + " больше не файл: на его месте папка или устройство. Список ничего из него "
                     "не показывает, пока это снова не станет файлом.");
    otherProgram(cred, QStringLiteral("rmdir \"$F\" && mkdir \"$F\""));
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    EXPECT_EQ(shownTexts().size(), 1) << "said once";

    otherProgram(cred, QStringLiteral("rmdir \"$F\"; ") + with(kInPlace, "b=2\r\n"));
    EXPECT_TRUE(listShows({"b|2"}));
    kvtest::setLargestFile(16);
    otherProgram(cred, with(kInPlace, "b=2\r\nc=0123456789\r\n"));
    EXPECT_TRUE(listShows({"|"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts().size() == 2; }));
    EXPECT_TRUE(shownTexts().last().startsWith("Файл " + cred + " больше 128 МБ"))
        << shownTexts().last().toStdString();
    otherProgram(cred, with(kInPlace, "b=2\r\nc=01234567890\r\n"));
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    EXPECT_EQ(shownTexts().size(), 2) << "said once";
    kvtest::setLargestFile(0);
    otherProgram(cred, with(kInPlace, "d=4\r\n"));
    EXPECT_TRUE(listShows({"d|4"}));
    EXPECT_EQ(shownTexts().size(), 2);
}

// A change of the file is read behind the window: while the read is held up,
// keys still move the list's current cell and copy it, and the list shows the
// change once the read is let go.
TEST_F(OutsideChanges, KeysAreNotHeldUpWhileAChangeIsRead) {
    startWithFile("a=1\r\nb=2\r\nc=3\r\n");
    clickCell(1, 0);
    kvtest::holdFileReads(true);
    otherProgram(cred, with(kInPlace, "a=1\r\nb=2\r\nc=3\r\nd=4\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([] { return kvtest::heldReads() > 0; })) << "no read of the change";
    QTest::keyClick(frm_main->str_vernat, Qt::Key_Down);
    EXPECT_EQ(kv::platform::clipboardText(), QStringLiteral("2"));
    EXPECT_GT(kvtest::heldReads(), 0) << "the key waited for the read";
    kvtest::holdFileReads(false);
    EXPECT_TRUE(listShows({"a|1", "b|2", "c|3", "d|4"}));
    EXPECT_EQ(currentRow(), 1);
}

// Locked, the list is hidden: it follows the file all the same, without a
// box, and shows the new records once unlocked.
TEST_F(OutsideChanges, WhileLockedTheListFollowsQuietly) {
    cred = files.write(QStringLiteral("creds.txt"), "a=1\r\n");
    seedFirstRunSettings();
    setString(QStringLiteral("FilePath"), cred);
    setInteger(QStringLiteral("Lock"), 1);
    kv::storePassword(QStringLiteral("pw"));
    start();
    ASSERT_FALSE(frm_main->str_vernat->isVisible());
    otherProgram(cred, with(kByRename, "a=1\\r\\nb=2\\r\\n"));
    EXPECT_TRUE(listShows({"a|1", "b|2"}));
    otherProgram(cred, QStringLiteral("rm \"$F\""));
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Введите пароль"));
}

// The program's own write reloads the list once; the watch does not load the
// file again after it (a second load would move nothing, but costs a read of
// the whole file).
TEST_F(OutsideChanges, TheProgramsOwnWriteIsNotTakenForAnotherProgramsChange) {
    startWithFile("a=1\r\n");
    QSignalSpy changes(frm_main->findChild<kv::platform::FileWatch*>(),
                       &kv::platform::FileWatch::changed);
    kvtest::dialogs::queueAnswer(cred);
    kvtest::prompts::setScripted(true);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier); // New empties it (asked first)
    QTest::qWait(3 * kv::platform::FileWatch::kQuietMs);
    EXPECT_EQ(readBytes(cred), "");
    EXPECT_EQ(changes.size(), 0);
    otherProgram(cred, with(kInPlace, "c=3\\r\\n"));
    EXPECT_TRUE(listShows({"c|3"}));
    EXPECT_EQ(changes.size(), 1);
}

// Another process holds the settings' lock: an option's write gives up after
// its wait with a clear message, in the interface language, and the settings
// file stays as it was.
TEST_F(OutsideChanges, ASettingsWriteGivesUpWhileAnotherProcessHoldsTheLock) {
    seedFirstRunSettings();
    start();
    const QString lock = kv::platform::hivePath() + QStringLiteral(".lock");
    QProcess holder;
    // Holds the lock until its input ends.
    holder.start(QStringLiteral("flock"),
                 {lock, QStringLiteral("-c"), QStringLiteral("echo locked; read -r line")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput(), "locked\n");
    const QByteArray before = readBytes(kv::platform::hivePath());
    kvtest::setLockWait(300);
    QTest::keyClick(frm_main, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(),
              QStringList{"Файл настроек " + kv::platform::hivePath() +
                          " сейчас записывает другая программа. Ничего не записано; попробуйте "
                          "ещё раз."});
    EXPECT_EQ(readBytes(kv::platform::hivePath()), before);
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    kvtest::prompts::clearShown();
    QTest::keyClick(frm_main, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_TRUE(readBytes(kv::platform::hivePath()).contains("\"Position\"=dword:00000001"));
}
