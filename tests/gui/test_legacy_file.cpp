// A credential file saved by the Windows program in code page 1251, through
// the list, the clipboard, the File editor and the Add record window: the real
// letters are shown and copied, and whatever is written stays in that page.
#include "AddWindowSteps.h"
#include "ScriptedPrompts.h"
#include "WindowsProfile.h"

#include "platform/gui/Clipboard.h"
#include "redactor_.h"
#include "toolkit/FileDialog.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace kvtest;
namespace windows = kvtest::windows;

namespace {

// QTest types only Latin-1 keys: other letters go in as a paste would.
void typeAtEnd(const QString& text) {
    QPlainTextEdit* box = frm_redactor->mm_red;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    box->insertPlainText(text);
}

void enterRecord(const QString& section, const QString& name, const QString& pass) {
    frm_add->cmb_section->setEditText(section);
    frm_add->ed_name->setText(name);
    frm_add->ed_pass->setText(pass);
}

} // namespace

class LegacyCredentialFile : public AppFixture {
protected:
    static bool inEditor(const std::function<void()>& steps) {
        return inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                Qt::ControlModifier, steps);
    }
};

TEST_F(LegacyCredentialFile, TheListShowsAndCopiesTheLetters) {
    startWithFile(kFile1251);
    EXPECT_EQ(listRows(), (QStringList{u"|[Почта]"_qs, u"иван|пароль"_qs}));
    clickCell(1, 1);
    EXPECT_EQ(kv::platform::clipboardText(), u"пароль"_qs);
    clickCell(0, 1);
    EXPECT_EQ(kv::platform::clipboardText(), u"иван"_qs);
}

TEST_F(LegacyCredentialFile, TheEditorShowsTheLettersAndWritesThemBackInTheirPage) {
    startWithFile(kFile1251);
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(frm_redactor->mm_red->toPlainText(), u"[Почта]\nиван=пароль\n"_qs);
        typeAtEnd(u"ёж=№1"_qs);
        click(frm_redactor->btn_close);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), kFile1251 + "\xb8\xe6=\xb9"
                                       "1");
    EXPECT_EQ(listRows().last(), u"ёж|№1"_qs);
}

TEST_F(LegacyCredentialFile, TheEditorRefusesACharacterThePageLacks) {
    startWithFile(kFile1251);
    ASSERT_TRUE(inEditor([] {
        typeAtEnd(u"x=中"_qs);
        click(frm_redactor->btn_close);
        EXPECT_TRUE(frm_redactor->isVisible()); // the text is still there to mend
    }));
    EXPECT_EQ(credBytes(), kFile1251);
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_TRUE(shownErrors()[0].startsWith(u"Символ «中»"_qs)) << shownErrors()[0].toStdString();
}

TEST_F(LegacyCredentialFile, AddRecordWritesInThePageAndRefusesWhatItLacks) {
    startWithFile(kFile1251);
    writeBytes(sectionsFile(), "\xc1\xe0\xed\xea\r\n"); // "Банк"
    ASSERT_TRUE(inAddWindow([] {
        EXPECT_EQ(sectionEntries(), QStringList{u"Банк"_qs});
        enterRecord(u"ПОЧТА"_qs, u"ИВАН"_qs, u"новый"_qs);
        click(frm_add->btn_rec);
        enterRecord(u"Банк"_qs, u"пётр"_qs, u"中"_qs);
        click(frm_add->btn_close);
        EXPECT_TRUE(frm_add->isVisible());
    }));
    // The stored spellings of the section and the login are kept.
    EXPECT_EQ(credBytes(), "[\xcf\xee\xf7\xf2\xe0]\r\n\xe8\xe2\xe0\xed=\xed\xee\xe2\xfb\xe9\r\n");
    EXPECT_TRUE(listRows().contains(u"иван|новый"_qs));
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_TRUE(shownErrors()[0].startsWith(u"Символ «中»"_qs));
}

TEST_F(LegacyCredentialFile, AddSectionAppendsInTheListsPage) {
    startWithFile(kFile1251);
    writeBytes(sectionsFile(), "\xc1\xe0\xed\xea\r\n"); // "Банк"
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] {
            frm_addsec->ed_addsec->setText(u"Работа"_qs);
            click(frm_addsec->btn_addclose);
        }));
        EXPECT_EQ(sectionEntries(), (QStringList{u"Банк"_qs, u"Работа"_qs}));
    }));
    EXPECT_EQ(readBytes(sectionsFile()), "\xc1\xe0\xed\xea\r\n\xd0\xe0\xe1\xee\xf2\xe0\r\n");
}

// "Иван=пароль" as this program wrote it, in UTF-8, before the Windows program
// added its lines in windows-1251.
const QByteArray kUtf8Record = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd=\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe"
                               "\xd0\xbb\xd1\x8c\r\n";
const QByteArray kRecord1251 = "\xc8\xe2\xe0\xed=\xef\xe0\xf0\xee\xeb\xfc\r\n";

TEST_F(LegacyCredentialFile, AMixedFileShowsEveryRecordAndIsSavedInTheLegacyPage) {
    startWithFile(kUtf8Record + kFile1251);
    const QStringList rows{u"Иван|пароль"_qs, u"|[Почта]"_qs, u"иван|пароль"_qs};
    EXPECT_EQ(listRows(), rows);
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(frm_redactor->mm_red->toPlainText(), u"Иван=пароль\n[Почта]\nиван=пароль\n"_qs);
        typeAtEnd(u"ёж=1"_qs);
        click(frm_redactor->btn_close);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    // Every line in the page now, so that the Windows program reads it all.
    EXPECT_EQ(credBytes(), kRecord1251 + kFile1251 + "\xb8\xe6=1");
    EXPECT_EQ(listRows(), rows + QStringList{u"ёж|1"_qs});
}

// A UTF-8 byte-order mark cannot be written in the page: the save leaves it out.
TEST_F(LegacyCredentialFile, AMarkBeforeAMixedFileIsLeftOutOfTheEditorsText) {
    startWithFile("\xef\xbb\xbf" + kUtf8Record + kFile1251);
    EXPECT_EQ(listRows().first(), u"Иван|пароль"_qs);
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(frm_redactor->mm_red->toPlainText(), u"Иван=пароль\n[Почта]\nиван=пароль\n"_qs);
        typeAtEnd(u"x"_qs);
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(credBytes(), kRecord1251 + kFile1251 + "x");
}

TEST_F(LegacyCredentialFile, AddRecordIntoAMixedFileWritesInTheLegacyPage) {
    startWithFile(kUtf8Record + kFile1251);
    ASSERT_TRUE(inAddWindow([] {
        enterRecord(u"Почта"_qs, u"пётр"_qs, u"ключ"_qs);
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(credBytes(), kUtf8Record + kFile1251 + "\xef\xb8\xf2\xf0=\xea\xeb\xfe\xf7\r\n");
    EXPECT_EQ(listRows().last(), u"пётр|ключ"_qs);
    EXPECT_EQ(listRows().first(), u"Иван|пароль"_qs);
}

// A section pasted in UTF-8 from a browser: the record goes under it, and the
// header into the page, so that the Windows program finds that section too.
TEST_F(LegacyCredentialFile, AddRecordUnderAPastedHeaderKeepsOneSectionForBothPrograms) {
    startWithFile(kFile1251 + u"[Банк]\r\n"_qs.toUtf8());
    EXPECT_EQ(listRows().last(), u"|[Банк]"_qs);
    ASSERT_TRUE(inAddWindow([] {
        enterRecord(u"Банк"_qs, u"Анна"_qs, u"ёлка"_qs);
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(credBytes(),
              kFile1251 + "[\xc1\xe0\xed\xea]\r\n\xc0\xed\xed\xe0=\xb8\xeb\xea\xe0\r\n");
    EXPECT_EQ(windows::readValue(credBytes(), u"Банк"_qs, u"Анна"_qs), u"ёлка"_qs);
    EXPECT_EQ(
        windows::sectionCount(windows::writeValue(credBytes(), u"Банк"_qs, "x", "1"), u"Банк"_qs),
        1);
    EXPECT_EQ(listRows().mid(2), (QStringList{u"|[Банк]"_qs, u"Анна|ёлка"_qs}));
}

// A credential file the Windows profile functions keep in UTF-16 LE: the list
// shows it, and every window writes it back in UTF-16 LE with its mark.
const QString kUtf16Text = u"[Почта]\r\nиван=пароль\r\n"_qs;

TEST_F(LegacyCredentialFile, AUtf16FileIsShownAndCopied) {
    startWithFile(windows::utf16File(kUtf16Text + u"中=😀\r\n"_qs));
    EXPECT_EQ(listRows(), (QStringList{u"|[Почта]"_qs, u"иван|пароль"_qs, u"中|😀"_qs}));
    clickCell(1, 2);
    EXPECT_EQ(kv::platform::clipboardText(), u"😀"_qs);
}

TEST_F(LegacyCredentialFile, AddRecordAndAddSectionWriteUtf16) {
    startWithFile(windows::utf16File(kUtf16Text));
    writeBytes(sectionsFile(), windows::utf16File(u"Почта\r\n"_qs));
    ASSERT_TRUE(inAddWindow([] {
        EXPECT_EQ(sectionEntries(), QStringList{u"Почта"_qs});
        ASSERT_TRUE(inAddSectionWindow([] {
            frm_addsec->ed_addsec->setText(u"Банк"_qs);
            click(frm_addsec->btn_addclose);
        }));
        enterRecord(u"Банк"_qs, u"Анна"_qs, u"ёлка中"_qs);
        click(frm_add->btn_rec);
        enterRecord(u"почта"_qs, u"Иван"_qs, u"новый"_qs);
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(readBytes(sectionsFile()), windows::utf16File(u"Почта\r\nБанк\r\n"_qs));
    EXPECT_EQ(credBytes(),
              windows::utf16File(u"[Почта]\r\nиван=новый\r\n[Банк]\r\nАнна=ёлка中\r\n"_qs));
    EXPECT_EQ(windows::readValue(credBytes(), u"Банк"_qs, u"Анна"_qs), u"ёлка中"_qs);
    EXPECT_EQ(listRows().last(), u"Анна|ёлка中"_qs);
}

TEST_F(LegacyCredentialFile, TheEditorsOkKeepsAUtf16File) {
    startWithFile(windows::utf16File(kUtf16Text));
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(frm_redactor->mm_red->toPlainText(), u"[Почта]\nиван=пароль\n"_qs);
        typeAtEnd(u"中=😀"_qs);
        click(frm_redactor->btn_close);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), windows::utf16File(kUtf16Text + u"中=😀"_qs));
    EXPECT_EQ(listRows().last(), u"中|😀"_qs);
}

// UTF-16 BE is refused with a message in the interface's language; the file,
// the list and FilePath stay as they were.
TEST_F(LegacyCredentialFile, AUtf16BigEndianFileIsRefusedWithAMessage) {
    startWithFile(kFile1251);
    const QByteArray be("\xfe\xff\0[\0a\0]", 8);
    const QString other = files.write(QStringLiteral("be.txt"), be);
    kvtest::dialogs::queueAnswer(other);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_EQ(shownErrors()[0], u"Файл "_qs + other +
                                    u" записан в кодировке UTF-16 BE, которую эта программа не "
                                    "читает и не записывает. Файл оставлен как есть."_qs);
    EXPECT_EQ(listRows(), (QStringList{u"|[Почта]"_qs, u"иван|пароль"_qs}));
    EXPECT_EQ(readBytes(other), be);
    ASSERT_TRUE(inAddWindow([] { EXPECT_EQ(frm_add->lb_file->text(), u"creds.txt"_qs); }));
}

// CodePage set once: the files this program makes or finds without a letter in
// them are written in that page; without it, in UTF-8.
class CodePageSetting : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        seedFirstRunSettings();
    }
    static bool inEditor(const std::function<void()>& steps) {
        return inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                Qt::ControlModifier, steps);
    }
    // Each writer on a file with no letter in it: File > New, a line through
    // the editor; File > New again, a record through the Add record window and
    // a section through the Add section window into an empty sections list.
    struct Written {
        QByteArray editor, record, sections;
    };
    Written writeThroughEveryWindow() {
        writeBytes(sectionsFile(), QByteArray());
        start();
        cred = files.file(QStringLiteral("new.txt"));
        Written out;
        kvtest::dialogs::queueAnswer(cred);
        QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(inEditor([] {
            typeAtEnd(u"Я=2"_qs);
            click(frm_redactor->btn_close);
        }));
        EXPECT_EQ(listRows(), QStringList{u"Я|2"_qs});
        out.editor = credBytes();
        kvtest::dialogs::queueAnswer(cred);
        frm_main->SpeedButton1->click(); // New on the button bar
        EXPECT_EQ(credBytes(), QByteArray());
        EXPECT_TRUE(inAddWindow([] {
            enterRecord(u"Банк"_qs, u"ёж"_qs, QStringLiteral("1"));
            click(frm_add->btn_rec);
            EXPECT_TRUE(inAddSectionWindow([] {
                frm_addsec->ed_addsec->setText(u"Работа"_qs);
                click(frm_addsec->btn_addclose);
            }));
        }));
        EXPECT_EQ(listRows(), (QStringList{u"|[Банк]"_qs, u"ёж|1"_qs}));
        out.record = credBytes();
        out.sections = readBytes(sectionsFile());
        return out;
    }
};

TEST_F(CodePageSetting, NamesThePageOfEveryNewFile) {
    setString(QStringLiteral("CodePage"), QStringLiteral("windows-1251"));
    const Written w = writeThroughEveryWindow();
    EXPECT_EQ(w.editor, "\xdf=2");
    EXPECT_EQ(w.record, "[\xc1\xe0\xed\xea]\r\n\xb8\xe6=1\r\n");
    EXPECT_EQ(w.sections, "\xd0\xe0\xe1\xee\xf2\xe0\r\n");
}

TEST_F(CodePageSetting, UnsetNewFilesAreUtf8) {
    const Written w = writeThroughEveryWindow();
    EXPECT_EQ(w.editor, u"Я=2"_qs.toUtf8());
    EXPECT_EQ(w.record, u"[Банк]\r\nёж=1\r\n"_qs.toUtf8());
    EXPECT_EQ(w.sections, u"Работа\r\n"_qs.toUtf8());
}

// An export of the Windows registry editor, in UTF-16, as the settings file: the
// program starts with it, and writes its settings back in UTF-16.
class RegistryEditorExport : public CodePageSetting {};

TEST_F(RegistryEditorExport, ServesAsTheSettingsFile) {
    cred = files.write(QStringLiteral("Пароли.txt"), kFile1251);
    setString(QStringLiteral("FilePath"), cred);
    QString text = QString::fromUtf8(readBytes(kv::platform::hivePath()));
    text.replace(QStringLiteral("REGEDIT4"),
                 QStringLiteral("Windows Registry Editor Version 5.00"));
    const auto utf16 = [](const QString& s) {
        return QByteArray("\xff\xfe", 2) +
               QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    writeBytes(kv::platform::hivePath(), utf16(text));
    start();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(listRows(), (QStringList{u"|[Почта]"_qs, u"иван|пароль"_qs}));

    const QString other = files.write(QStringLiteral("другой.txt"), "a=1\r\n");
    kvtest::dialogs::queueAnswer(other);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(listRows(), QStringList{"a|1"});
    text.replace(cred, other);
    EXPECT_EQ(readBytes(kv::platform::hivePath()), utf16(text));
}
