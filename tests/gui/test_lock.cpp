// The start-up lock: the locked layout, the live check of the password box and the unlock.
#include "AppFixture.h"
#include "ScriptedPrompts.h"

#include "MainForm_.h"
#include "core/PasswordRecord.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"
#include "toolkit/ImageList.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using kvtest::AppFixture;

namespace {

bool showsPicture(QAction* item, int index) {
    return item->icon().pixmap(16).toImage() == kv::ui::imageListIcon(index).pixmap(16).toImage();
}

bool menusShown() {
    return frm_main->N1->menuAction()->isVisible() && frm_main->N16->menuAction()->isVisible() &&
           frm_main->N10->menuAction()->isVisible();
}

} // namespace

class Lock : public AppFixture {
protected:
    // An earlier run with protection on, the credential file and a password stored.
    void startLocked(const char* lang = "en", bool buttons = false,
                     const QString& password = QStringLiteral("s3cret")) {
        cred = files.write("creds.txt", "a=1\r\n\r\nb=2\r\n");
        seedFirstRunSettings();
        setString("FilePath", cred);
        setString("Lang", lang);
        setInteger("Lock", 1);
        setInteger("Buttons", buttons ? 1 : 0);
        if (!password.isEmpty())
            kv::storePassword(password);
        start();
    }
    // Typing, then waiting for the live check's answer to the last text.
    static void type(const QString& text) {
        QTest::keyClicks(frm_main->ed_passw, text);
        settle();
    }
    static void press(Qt::Key key) {
        QTest::keyClick(frm_main->ed_passw, key);
        settle();
    }
    static void settle() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !frm_main->passwordCheckPending(); }));
    }
};

TEST_F(Lock, StartShowsOnlyThePasswordLine) {
    startLocked();
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password"));
    EXPECT_TRUE(frm_main->ed_passw->isVisible());
    EXPECT_TRUE(frm_main->btn_okpassw->isVisible());
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), frm_main->ed_passw);
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    EXPECT_FALSE(menusShown());
    EXPECT_FALSE(frm_main->SpeedButton1->isVisible());
    EXPECT_FALSE(frm_main->N4->isVisible());
    EXPECT_TRUE(frm_main->N23->isChecked());
    EXPECT_EQ(frm_main->lb_passw->text(), QStringLiteral("Password ->>"));
}

// A menu bar with no visible menu disappears and its height goes to the client
// area: the box and OK stand whole at client top 8, and the window keeps the
// outer height of a 20-pixel client area below the menu bar.
TEST_F(Lock, TheEmptyMenuBarGivesItsHeightToTheBoxAndOk) {
    startLocked();
    const int lockedOuter = kv::ui::outerSize(frm_main).height();
    EXPECT_FALSE(frm_main->MainMenu->isVisible());
    const QRect client = frm_main->client->geometry();
    EXPECT_EQ(client.top(), 0);
    EXPECT_EQ(client.height(), frm_main->height());
    EXPECT_EQ(kv::ui::clientSize(frm_main), client.size());
    for (QWidget* w : std::initializer_list<QWidget*>{frm_main->ed_passw, frm_main->btn_okpassw}) {
        EXPECT_EQ(w->geometry().top(), 8) << w->objectName().toStdString();
        EXPECT_EQ(w->height(), 21) << w->objectName().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), client.size()).contains(w->geometry()))
            << w->objectName().toStdString() << " is cut by the client area";
    }

    type("s3cret");
    QTest::mouseClick(frm_main->btn_okpassw, Qt::LeftButton);
    ASSERT_TRUE(frm_main->MainMenu->isVisible());
    const int bar = frm_main->MainMenu->height();
    EXPECT_GT(bar, 10);
    const int frame = kv::ui::outerSize(frm_main).height() - frm_main->height();
    EXPECT_EQ(lockedOuter, frame + bar + 20);
    EXPECT_EQ(frm_main->client->geometry().top(), bar);
}

// The typed master password does not stay in the hidden box after the unlock.
TEST_F(Lock, TheUnlockEmptiesThePasswordBox) {
    startLocked();
    type("s3cret");
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    ASSERT_TRUE(frm_main->str_vernat->isVisible());
    EXPECT_TRUE(frm_main->ed_passw->text().isEmpty());
    EXPECT_FALSE(frm_main->ed_passw->isUndoAvailable());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
}

TEST_F(Lock, RussianCaptionWhenStoredSo) {
    startLocked("ru");
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Введите пароль"));
    EXPECT_EQ(frm_main->lb_passw->text(), QStringLiteral("Пароль ->>"));
}

TEST_F(Lock, OkFollowsTheTypedText) {
    startLocked();
    type("s3cre");
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    type("t");
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());
    type("x");
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    press(Qt::Key_Backspace);
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());
    press(Qt::Key_Backspace);
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password")); // still locked
}

TEST_F(Lock, EnterUnlocksOnlyWhileOkIsEnabled) {
    startLocked();
    type("wrong");
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    frm_main->ed_passw->clear();
    type("s3cret");
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    EXPECT_TRUE(frm_main->str_vernat->isVisible());
    EXPECT_TRUE(menusShown());
    EXPECT_FALSE(frm_main->ed_passw->isVisible());
    EXPECT_FALSE(frm_main->btn_okpassw->isVisible());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
    // The list shows the file as loaded at start-up, without another reload.
    EXPECT_EQ(listRows(), (QStringList{"a|1", "b|2"}));
}

struct UnlockHeights {
    const char* name;
    bool buttons;
};

class LockUnlock : public Lock, public ::testing::WithParamInterface<UnlockHeights> {};

TEST_P(LockUnlock, UsesItsOwnHeights) {
    startLocked("en", GetParam().buttons);
    const int lockedOuter = kv::ui::outerSize(frm_main).height();
    type("s3cret");
    QTest::mouseClick(frm_main->btn_okpassw, Qt::LeftButton);
    EXPECT_EQ(frm_main->N21->isChecked(), GetParam().buttons);
    EXPECT_TRUE(frm_main->N23->isChecked());
    if (GetParam().buttons) {
        EXPECT_EQ(kv::ui::outerSize(frm_main).height(), lockedOuter + 258);
        EXPECT_TRUE(showsPicture(frm_main->N21, 10));
        EXPECT_TRUE(frm_main->SpeedButton5->isVisible());
    } else {
        EXPECT_EQ(kv::ui::clientSize(frm_main).height(), 248);
        EXPECT_TRUE(showsPicture(frm_main->N21, 9));
    }
}

INSTANTIATE_TEST_SUITE_P(Bar, LockUnlock,
                         ::testing::Values(UnlockHeights{"ButtonsOn", true},
                                           UnlockHeights{"ButtonsOff", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While locked no command of the hidden menus can be reached by its shortcut.
TEST_F(Lock, ShortcutsDoNothingUntilTheUnlock) {
    startLocked();
    const QString hive = hiveText();
    const int height = kv::ui::outerSize(frm_main).height();
    bool modalSeen = false;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } shortcuts[] = {
        {Qt::Key_O, Qt::ControlModifier},
        {Qt::Key_N, Qt::ControlModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_R, Qt::ControlModifier},
        {Qt::Key_X, Qt::AltModifier},
        {Qt::Key_F, Qt::ControlModifier},
        {Qt::Key_B, Qt::ControlModifier},
        {Qt::Key_O, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_M, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_L, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_R, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier},
    };
    whenModal([&] { // any window opened by a shortcut is noted and closed
        modalSeen = true;
        QApplication::activeModalWidget()->hide();
    });
    for (const auto& s : shortcuts) {
        QTest::keyClick(frm_main, s.key, s.mods);
        QApplication::processEvents();
    }
    stopPendingPollers();
    EXPECT_FALSE(modalSeen);
    EXPECT_EQ(kvtest::dialogs::executedCount(), 0);
    EXPECT_FALSE(ended());
    EXPECT_EQ(hiveText(), hive);
    EXPECT_EQ(kv::ui::outerSize(frm_main).height(), height);
    EXPECT_TRUE(frm_main->N20->isChecked() || frm_main->English1->isChecked());

    frm_main->ed_passw->clear();
    type("s3cret");
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    kvtest::dialogs::queueAnswer(std::nullopt);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(kvtest::dialogs::executedCount(), 1); // works after the unlock
}

// The keys of the hidden menus' shortcuts reach the password box, which has the
// focus: those held with Alt (Alt+X, Ctrl+Alt+S, any Alt+letter) type nothing
// into it, so the password typed next is the password alone.
TEST_F(Lock, AltLettersTypeNothingInThePasswordBox) {
    startLocked();
    QLineEdit* box = frm_main->ed_passw;
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ControlModifier,
          Qt::AltModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::MetaModifier)}) {
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
            QTest::keyClick(box, Qt::Key(key), mods);
        QTest::keyClick(box, Qt::Key_1, mods);
    }
    settle();
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(ended());
    type("s3cret");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(frm_main->str_vernat->isVisible());
}

// With no record only the empty text verifies: once the box has changed and
// is empty again, OK is enabled and unlocks.
TEST_F(Lock, WithoutARecordTheEmptyTextUnlocks) {
    startLocked("en", false, QString());
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled()); // before the first change
    type("x");
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    press(Qt::Key_Backspace);
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    EXPECT_TRUE(frm_main->str_vernat->isVisible());
}

// The digest test runs beside the GUI thread: each key is in the box at once,
// OK waits for the answer to the latest text, and an answer to an older text
// never shows.
TEST_F(Lock, KeysNeverWaitForTheCheck) {
    startLocked();
    QTest::keyClicks(frm_main->ed_passw, QStringLiteral("s3cret"));
    EXPECT_EQ(frm_main->ed_passw->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(frm_main->ed_passw->displayText(), QStringLiteral("******"));
    EXPECT_TRUE(frm_main->passwordCheckPending());
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    settle();
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());

    // The right text typed over, and a wrong one at once after it.
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Backspace);
    QTest::keyClick(frm_main->ed_passw, Qt::Key_T);
    QTest::keyClick(frm_main->ed_passw, Qt::Key_X);
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    settle();
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());
}

// Enter right after the last key, before the live check answered, verifies
// the text there and then.
TEST_F(Lock, EnterBeforeTheAnswerVerifiesAtOnce) {
    startLocked();
    QTest::keyClicks(frm_main->ed_passw, QStringLiteral("wrong"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    EXPECT_FALSE(frm_main->passwordCheckPending());
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    frm_main->ed_passw->clear();
    QTest::keyClicks(frm_main->ed_passw, QStringLiteral("s3cret"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    EXPECT_TRUE(frm_main->str_vernat->isVisible());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
}

// Every change reads the record afresh: a password stored between two keys is
// the one the next key is checked against.
TEST_F(Lock, EachKeyReadsTheRecordAfresh) {
    startLocked();
    type("new");
    EXPECT_FALSE(frm_main->btn_okpassw->isEnabled());
    kv::storePassword(QStringLiteral("new1"));
    type("1");
    EXPECT_TRUE(frm_main->btn_okpassw->isEnabled());
}

// A failed attempt still applies the language, as every attempt does.
TEST_F(Lock, EveryAttemptAppliesTheLanguage) {
    startLocked();
    frm_main->N7->setText(QStringLiteral("changed"));
    frm_main->btn_okpassw->setEnabled(true); // an attempt with a text that does not verify
    type("wrong");
    frm_main->btn_okpassw->setEnabled(true);
    QTest::mouseClick(frm_main->btn_okpassw, Qt::LeftButton);
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    EXPECT_EQ(frm_main->N7->text(), QStringLiteral("Edit file"));
}
