// The program's own messages that name a file, a character or a code page
// speak the interface language like the windows' texts: a write that waited
// too long for another writer, a character the file's legacy code page lacks,
// and a password library that cannot start. Each is met the way a user meets
// it, first in Russian, then after Ctrl+Alt+E in English.
#include "AddWindowSteps.h"

#include "ScriptedPrompts.h"
#include "TestMachine.h"
#include "captions.h"
#include "core/PasswordRecord.h"
#include "pass_.h"
#include "platform/FileAccess.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Prompts.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace kvtest;

class MessageLanguage : public AppFixture {
protected:
    void TearDown() override {
        kvtest::setLockWait(0);
        kvtest::failPasswordLibrary(false);
        AppFixture::TearDown();
    }

    // The error boxes that one attempt in the Add record window showed.
    static QStringList addRecordErrors(const QString& pass) {
        kvtest::prompts::clearShown();
        EXPECT_TRUE(inAddWindow([&] {
            // QTest types only Latin-1 keys: the letters go in as a paste would.
            frm_add->cmb_section->setEditText(QStringLiteral("Почта"));
            frm_add->ed_name->setText(QStringLiteral("пётр"));
            frm_add->ed_pass->setText(pass);
            click(frm_add->btn_close);
            EXPECT_TRUE(frm_add->isVisible()); // the record is still there to try again
        }));
        QStringList out;
        for (const auto& b : kvtest::prompts::shown())
            if (b.kind == kv::ui::BoxKind::Error)
                out << b.text;
        return out;
    }
};

TEST_F(MessageLanguage, TheProgramsOwnMessagesFollowTheInterfaceLanguage) {
    // A "%s" in the file's name is part of the name, not a place for an argument.
    const QString path = files.write(QStringLiteral("100%s sure.txt"), kFile1251);
    startWithPath(path);
    ASSERT_TRUE(frm_main->N20->isChecked());

    struct Expected {
        QString busy, noSuchCharacter, library;
    };
    const Expected russian{
        "Файл " + path +
            " сейчас записывает другая программа. Ничего не записано; попробуйте ещё раз.",
        u"Символ «中» нельзя записать в этот файл: в его кодовой странице windows-1251 нет "
        u"такого символа. Ничего не записано."_qs,
        u"Не удаётся запустить библиотеку паролей"_qs};
    const Expected english{
        "The file " + path +
            " is being written by another program. Nothing was written; try again.",
        u"The character \"中\" cannot be written into this file: its code page windows-1251 "
        u"has no such character. Nothing was written."_qs,
        u"The password library cannot be started"_qs};

    for (const Expected* want : {&russian, &english}) {
        if (want == &english) {
            frm_main->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
            QTest::keyClick(frm_main, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
            ASSERT_TRUE(frm_main->English1->isChecked());
        }
        SCOPED_TRACE(want == &russian ? "Russian" : "English");
        {
            kvtest::setLockWait(100);
            const OtherWriter other(path);
            EXPECT_EQ(addRecordErrors(QStringLiteral("новый")), QStringList{want->busy});
            kvtest::setLockWait(0);
        }
        EXPECT_EQ(addRecordErrors(u"中"_qs), QStringList{want->noSuchCharacter});
        EXPECT_EQ(readBytes(path), kFile1251); // nothing was written by either

        kvtest::failPasswordLibrary(true);
        kvtest::prompts::clearShown();
        ASSERT_TRUE(inWindowOpenedBy(frm_setpass, frm_setpass->btn_cancel, Qt::Key_S,
                                     Qt::ControlModifier | Qt::AltModifier, [] {
                                         QTest::keyClicks(frm_setpass->ed_pass, "pw");
                                         click(frm_setpass->btn_close);
                                         EXPECT_TRUE(frm_setpass->isVisible());
                                     }));
        kvtest::failPasswordLibrary(false);
        EXPECT_EQ(shownErrors(), QStringList{want->library});
    }
}

// Messages the program does not word itself (the runtime's and the store's
// texts) are shown as they are in either language.
TEST_F(MessageLanguage, OtherTextsAreShownAsTheyAre) {
    const QString gone = files.path() + "/gone/creds.txt";
    startWithFile("[Mail]\r\n");
    for (const char* shortcut : {"ru", "en"}) {
        SCOPED_TRACE(shortcut);
        if (shortcut == std::string("en")) {
            frm_main->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
            QTest::keyClick(frm_main, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
        }
        kvtest::prompts::clearShown();
        kvtest::dialogs::queueAnswer(gone);
        frm_main->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
        QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + gone});
    }
}

// Every message of the program's own is worded in Russian too, naming what the
// English one names (each file, character or page in its place), so that a
// Russian interface shows none of them in English or without what it is about.
TEST(MessageWording, EveryMessageHasItsRussianWithTheSamePlaces) {
    const QStringList args{QStringLiteral("{1}"), QStringLiteral("{2}"), QStringLiteral("{3}")};
    for (int i = 1; *kv::englishWording(kv::Message(i)); ++i) {
        const auto id = kv::Message(i);
        const QString english = kv::messageText(id, args, kv::Language::English);
        const QString russian = kv::messageText(id, args, kv::Language::Russian);
        SCOPED_TRACE(english.toStdString());
        EXPECT_NE(russian, english);
        for (const QString& arg : args)
            EXPECT_EQ(russian.count(arg), english.count(arg)) << arg.toStdString();
        EXPECT_FALSE(russian.contains(QLatin1String("%s")));
    }
}
