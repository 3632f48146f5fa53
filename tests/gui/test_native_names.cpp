// A folder "bad\xff" holding "f\xfe.txt": names that are not UTF-8. The chooser
// lists and picks them, the store keeps their bytes, and every window that
// opens FilePath (start-up, editor, Add record) reaches that very file.
#include "AddWindowSteps.h"
#include "AppFixture.h"

#include "MainForm_.h"
#include "options_.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"
#include "redactor_.h"
#include "settings/Registry.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <sys/stat.h>

using namespace kvtest;
using kv::platform::fromNativePath;
using kv::platform::nativePath;

namespace {

QString storedPath() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, false);
    return r.readString(QStringLiteral("FilePath"));
}

void doubleClickRow(QListWidget* list, const QString& text) {
    const auto rows = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << text.toStdString();
    const QPoint at = list->visualItemRect(rows.constFirst()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void clickRow(QListWidget* list, const QString& text) {
    const auto rows = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(rows.constFirst()).center());
}

QStringList rowsOf(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class NativeNames : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        folder = nativePath(files.path()) + "/bad\xff";
        file = folder + "/f\xfe.txt";
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        writeRaw(file, "[Mail]\r\nalice=1\r\n");
        cred = files.write("creds.txt", "c=1\r\n");
    }

    QByteArray folder, file;
};

// The chooser lists the folder and the file, and OK stores the file's bytes.
TEST_F(NativeNames, TheChooserListsPicksAndStoresThem) {
    startWithPath(cred);
    ASSERT_TRUE(
        inWindowOpenedBy(frm_options, frm_options->btn_cencel, Qt::Key_F, Qt::ControlModifier, [&] {
            frm_options->dir->setDirectory(files.path());
            doubleClickRow(frm_options->dir, fromNativePath("bad\xff"));
            EXPECT_EQ(frm_options->dir->directory(), fromNativePath(folder));
            EXPECT_EQ(rowsOf(frm_options->fille), QStringList{fromNativePath("f\xfe.txt")});
            frm_options->filter->setCurrentIndex(1); // *.txt
            EXPECT_EQ(rowsOf(frm_options->fille), QStringList{fromNativePath("f\xfe.txt")});
            clickRow(frm_options->fille, fromNativePath("f\xfe.txt"));
            QTest::mouseClick(frm_options->btn_close, Qt::LeftButton);
        }));
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "alice|1"}));
    EXPECT_EQ(nativePath(storedPath()), file);
    // In the hive as the bytes themselves, between quotes.
    EXPECT_TRUE(readRaw(nativePath(kv::platform::hivePath())).contains("=\"" + file + "\"\r\n"));
}

// Stored as bytes, opened as bytes: start-up, the editor and Add record all
// reach the file, and the chooser shows it selected at its first opening.
TEST_F(NativeNames, EveryWindowOpensTheStoredFile) {
    startWithPath(fromNativePath(file));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "alice|1"}));

    ASSERT_TRUE(
        inWindowOpenedBy(frm_options, frm_options->btn_cencel, Qt::Key_F, Qt::ControlModifier, [&] {
            EXPECT_EQ(frm_options->fille->GetFilePath(), fromNativePath(file));
            EXPECT_EQ(nativePath(frm_options->lb_autoload->text()), QByteArray("f\xfe.txt"));
        }));

    ASSERT_TRUE(inAddWindow([] {
        typeRecord(QStringLiteral("Mail"), QStringLiteral("bob"), QStringLiteral("2"));
        QTest::mouseClick(frm_add->btn_close, Qt::LeftButton);
    }));
    EXPECT_EQ(readRaw(file), QByteArray("[Mail]\r\nalice=1\r\nbob=2\r\n"));

    ASSERT_TRUE(inWindowOpenedBy(
        frm_redactor, frm_redactor->btn_cencel, Qt::Key_R, Qt::ControlModifier, [] {
            EXPECT_EQ(frm_redactor->mm_red->toPlainText(), "[Mail]\nalice=1\nbob=2\n");
            QPlainTextEdit* box = frm_redactor->mm_red;
            box->setFocus();
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(box, "c=3");
            QTest::mouseClick(frm_redactor->btn_close, Qt::LeftButton);
        }));
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_EQ(readRaw(file), QByteArray("[Mail]\r\nalice=1\r\nbob=2\r\nc=3"));
    EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "alice|1", "bob|2", "c|3"}));
    // No other file was made beside it.
    EXPECT_EQ(kv::platform::folderEntries(fromNativePath(folder), kv::platform::EntryKind::Files),
              QStringList{fromNativePath("f\xfe.txt")});
}
