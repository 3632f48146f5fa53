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
#include "platform/MachineRoot.h"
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

namespace {

QStringList questionsShown() {
    QStringList out;
    for (const kv::ui::ShownBox& b : kvtest::prompts::shown())
        if (b.kind == kv::ui::BoxKind::Question)
            out << b.text;
    return out;
}

// What another program does to the credential file while the editor is open.
struct OutsideChange {
    const char* name;
    std::function<void(const QString& path)> change;
    QByteArray theirs; // what the file holds after it (empty: not there)
};

const QByteArray kTheirs = "[mail]\r\nbob=old-secret\r\ncarol=synced\r\n";

std::vector<OutsideChange> outsideChanges() {
    return {
        {"rewritten in place", [](const QString& p) { writeBytes(p, kTheirs, 0600); }, kTheirs},
        {"replaced by a rename",
         [](const QString& p) {
             writeBytes(p + ".sync", kTheirs, 0600);
             ASSERT_EQ(::rename(QFile::encodeName(p + ".sync"), QFile::encodeName(p)), 0);
         },
         kTheirs},
        {"removed", [](const QString& p) { QFile::remove(p); }, QByteArray()},
    };
}

} // namespace

// OK over a file that another program changed since the editor read it asks
// first. Keep editing leaves both texts as they are (the box's and the
// file's), and a later OK asks again; Replace writes the box's text and
// keeps the other program's bytes among the copies.
TEST_F(NothingLost, EditorOkAsksBeforeReplacingAChangeMadeMeanwhile) {
    for (const OutsideChange& c : outsideChanges()) {
        SCOPED_TRACE(c.name);
        startWithFile(kOld);
        kvtest::prompts::clearShown();
        ASSERT_TRUE(inWindowOpenedBy(
            frm_redactor, frm_redactor->btn_cencel, Qt::Key_R, Qt::ControlModifier, [&] {
                QTest::keyClick(frm_redactor->mm_red, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(frm_redactor->mm_red, "dave=mine");
                c.change(cred);
                for (int i = 0; i < 2; ++i) {
                    kvtest::prompts::queueAnswer(1); // keep editing
                    click(frm_redactor->btn_close);
                    EXPECT_TRUE(frm_redactor->isVisible());
                    EXPECT_EQ(readBytes(cred), c.theirs);
                }
                kvtest::prompts::queueAnswer(0); // replace
                click(frm_redactor->btn_close);
                EXPECT_FALSE(frm_redactor->isVisible());
            }));
        EXPECT_EQ(questionsShown().size(), 3);
        EXPECT_EQ(credBytes(), kOld + "dave=mine");
        if (!c.theirs.isEmpty()) {
            EXPECT_TRUE(copiesHeld(cred).contains(QString::fromUtf8(c.theirs)));
        }
        EXPECT_EQ(shownErrors(), QStringList());
        kv::destroyWindowSet();
    }
}

// Unchanged bytes are no change, whoever wrote them: nothing is asked.
TEST_F(NothingLost, EditorOkOverTheSameBytesWrittenAgainAsksNothing) {
    startWithFile(kOld);
    ASSERT_TRUE(inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                 Qt::ControlModifier, [&] {
                                     QTest::keyClicks(frm_redactor->mm_red, "x");
                                     writeBytes(cred, kOld, 0600);
                                     click(frm_redactor->btn_close);
                                 }));
    EXPECT_EQ(questionsShown(), QStringList());
    EXPECT_EQ(credBytes(), "x" + kOld);
}

// The question and its answers speak the interface language; Replace is not
// the default answer.
TEST_F(NothingLost, TheQuestionOfAChangeMeanwhileSpeaksTheInterfaceLanguage) {
    const struct {
        const char* lang;
        QString text;
        QStringList answers;
    } cases[] = {
        {"en",
         "The file %1 was changed by another program while it was open here.\n\nReplace it with "
         "the text shown here? What it holds now is kept as a copy in %2.",
         {"Replace", "Keep editing"}},
        {"ru",
         "Файл %1 изменён другой программой, пока был открыт здесь.\n\nЗаменить его показанным "
         "здесь текстом? То, что в нём сейчас, сохранится копией в %2.",
         {"Заменить", "Продолжить правку"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        cred = files.write("creds.txt", kOld);
        seedFirstRunSettings();
        setString("FilePath", cred);
        setString("Lang", c.lang);
        start();
        kvtest::prompts::clearShown();
        ASSERT_TRUE(inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                     Qt::ControlModifier, [&] {
                                         writeBytes(cred, kTheirs, 0600);
                                         click(frm_redactor->btn_close);
                                     }));
        ASSERT_EQ(kvtest::prompts::shown().size(), 1);
        const kv::ui::ShownBox& box = kvtest::prompts::shown()[0];
        EXPECT_EQ(box.kind, kv::ui::BoxKind::Question);
        EXPECT_EQ(box.text, c.text.arg(cred, kv::platform::backupFolder()));
        EXPECT_EQ(box.answers, c.answers);
        EXPECT_EQ(box.owner, QStringLiteral("frm_redactor"));
        EXPECT_EQ(credBytes(), kTheirs);
        kv::destroyWindowSet();
    }
}

// A settings file cut short in its last line: said at one start, the list
// still opens the file it names, and the next start says nothing.
TEST_F(NothingLost, ASettingsFileCutShortIsSaidOnceAndWhatItHeldStays) {
    cred = files.write("creds.txt", kOld);
    seedFirstRunSettings();
    setString("FilePath", cred);
    deleteValue("Position");
    QFile hive(kv::platform::hivePath());
    ASSERT_TRUE(hive.open(QIODevice::Append));
    hive.write("\"Position\"=dwo");
    hive.close();
    start();
    ASSERT_EQ(shownErrors().size(), 1) << shownErrors().join('|').toStdString();
    EXPECT_TRUE(
        shownErrors()[0].startsWith("Файл настроек " + kv::platform::hivePath() + " оборван."))
        << shownErrors()[0].toStdString();
    EXPECT_EQ(listRows(), (QStringList{"|[mail]", "bob|old-secret"}));
    kv::destroyWindowSet();
    kvtest::prompts::clearShown();
    start();
    EXPECT_EQ(shownErrors(), QStringList());
    EXPECT_EQ(listRows(), (QStringList{"|[mail]", "bob|old-secret"}));
}
