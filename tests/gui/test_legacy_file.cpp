// A credential file saved by the Windows program in code page 1251, through
// the list, the clipboard, the File editor and the Add record window: the real
// letters are shown and copied, and whatever is written stays in that page.
#include "AddWindowSteps.h"

#include "platform/gui/Clipboard.h"
#include "redactor_.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace kvtest;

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
