// Nothing lost by a slip, a crash or a huge file, met the way a user meets it:
// New on the open file and the editor's OK leave the old bytes in the backup
// folder, a copy that cannot be kept stops the write with a message in the
// interface language, the start after a write in place that a crash cut short
// says where the old bytes are, a huge file is refused at once, and New and
// Add section refuse a name that stands for a device.
#include "AddWindowSteps.h"

#include "ScriptedPrompts.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "redactor_.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Prompts.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace kvtest;

namespace {

const QByteArray kOld = "[mail]\r\nbob=old-secret\r\n";

QString storedPath() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, false);
    return r.readString(QStringLiteral("FilePath"));
}

QStringList copiesHeld(const QString& file) {
    QStringList out;
    for (const QString& c : kv::platform::copiesOf(file))
        out << QString::fromUtf8(readBytes(c));
    return out;
}

} // namespace

class NothingLost : public AppFixture {};

TEST_F(NothingLost, NewOnTheOpenFileLeavesItsOldBytesInTheBackupFolder) {
    startWithFile(kOld);
    kvtest::dialogs::queueAnswer(cred);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(), QStringList());
    EXPECT_EQ(credBytes(), QByteArray());
    EXPECT_EQ(kv::platform::backupFolder(), machine.path() + "/Backups");
    EXPECT_EQ(copiesHeld(cred), QStringList{QString::fromUtf8(kOld)});
}

TEST_F(NothingLost, EditorOkLeavesTheOldBytesInTheBackupFolder) {
    startWithFile(kOld);
    ASSERT_TRUE(inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                 Qt::ControlModifier, [] {
                                     frm_redactor->mm_red->selectAll();
                                     QTest::keyClicks(frm_redactor->mm_red, "bob=new");
                                     click(frm_redactor->btn_close);
                                 }));
    EXPECT_EQ(credBytes(), QByteArray("bob=new"));
    EXPECT_EQ(copiesHeld(cred), QStringList{QString::fromUtf8(kOld)});
}

TEST_F(NothingLost, ACopyThatCannotBeKeptStopsNewAndSaysWhyInTheInterfaceLanguage) {
    // A plain file where the backup folder should be.
    writeBytes(machine.file(QStringLiteral("Backups")), QByteArray());
    startWithFile(kOld);
    const QString folder = machine.path() + "/Backups";
    kvtest::dialogs::queueAnswer(cred);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(), QStringList{"Не удалось сохранить копию " + cred + " в " + folder +
                                         ": Invalid filename. Ничего не записано."});
    frm_main->English1->trigger();
    kvtest::prompts::clearShown();
    kvtest::dialogs::queueAnswer(cred);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(), QStringList{"A copy of " + cred + " could not be kept in " + folder +
                                         ": Invalid filename. Nothing was written."});
    EXPECT_EQ(credBytes(), kOld);
    EXPECT_EQ(listRows(), (QStringList{"|[mail]", "bob|old-secret"}));
}

// The marker of a write in place is left by a writer that was killed in a
// second process, as a crash leaves it.
TEST_F(NothingLost, TheStartAfterACutShortWriteInPlaceSaysWhereTheOldBytesAre) {
    cred = files.write(QStringLiteral("creds.txt"), "[mail]\r\nbob=ha");
    const QString file = cred, root = machine.path();
    {
        SecondProcess writer(0, [&] {
            kv::platform::setMachineRoot(root);
            const QString kept = kv::platform::keepCopy(file, kOld);
            kv::platform::InPlaceMarker marker(file, kept);
            ::raise(SIGKILL);
            return QString();
        });
        EXPECT_EQ(writer.result(), "(killed)");
    }
    ASSERT_EQ(kv::platform::copiesOf(cred).size(), 1);
    const QString copy = kv::platform::copiesOf(cred).first();
    startWithPath(cred);
    EXPECT_TRUE(shownTexts().contains("Запись в файл " + cred +
                                      " была прервана. Прежнее содержимое файла сохранено в " +
                                      copy + "."))
        << shownTexts().join('\n').toStdString();
    EXPECT_EQ(readBytes(copy), kOld);
    EXPECT_TRUE(kv::platform::takeCutShortWrites().isEmpty()) << "told once";
}

TEST_F(NothingLost, AHugeSparseFileIsRefusedAtOnceAtStartAndByOpen) {
    const QString huge = files.file(QStringLiteral("huge.txt"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const QString tooLarge = "Файл " + huge +
                             " больше 128 МБ — больше, чем читает эта программа. Ничего не "
                             "прочитано и не записано.";
    startWithPath(huge);
    EXPECT_EQ(shownTexts(),
              (QStringList{"Невозможно загрузить указанный файл! Проверьте путь и имя файла!",
                           tooLarge}));
    const QString small = files.write(QStringLiteral("small.txt"), kOld);
    kvtest::dialogs::queueAnswer(small);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    kvtest::prompts::clearShown();
    kvtest::dialogs::queueAnswer(huge);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(), QStringList{tooLarge});
    EXPECT_EQ(listRows(), (QStringList{"|[mail]", "bob|old-secret"}));
    EXPECT_EQ(storedPath(), small);
}

TEST_F(NothingLost, NewAndAddSectionRefuseANameThatStandsForADevice) {
    startWithFile(kOld);
    const QString zero = files.file(QStringLiteral("zero.txt"));
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    kvtest::dialogs::queueAnswer(zero);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(),
              QStringList{zero + " — не файл, а устройство, канал или сокет. Ничего не записано."});
    EXPECT_EQ(storedPath(), cred);

    kvtest::prompts::clearShown();
    ASSERT_TRUE(inAddWindow([] {
        QFile::remove(sectionsFile());
        ASSERT_EQ(::symlink("/dev/full", QFile::encodeName(sectionsFile()).constData()), 0);
        ASSERT_TRUE(inAddSectionWindow([] {
            QTest::keyClicks(frm_addsec->ed_addsec, "Work");
            click(frm_addsec->btn_addclose);
            EXPECT_TRUE(frm_addsec->isVisible()); // the name is still there to try again
        }));
    }));
    EXPECT_EQ(shownErrors(),
              QStringList{sectionsFile() + " — не файл, а устройство, канал или сокет. Ничего "
                                           "не записано."});
}
