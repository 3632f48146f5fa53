// The clear-clipboard option: a copied cell leaves the clipboard after the wait
// and when the program ends, unless something else was copied since.
#include "AppFixture.h"
#include "ScriptedPrompts.h"
#include "TestMachine.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "captions.h"
#include "platform/System.h"
#include "platform/gui/Clipboard.h"
#include "settings/Registry.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <optional>

using kvtest::AppFixture;

namespace {

QString clipboard() {
    return kv::platform::clipboardText();
}

std::optional<bool> storedOption() {
    kv::settings::Registry r;
    if (!r.openKey(kv::settings::kProgramKey, false) ||
        !r.valueExists(kv::settings::kClearClipboard))
        return std::nullopt;
    return r.readBool(kv::settings::kClearClipboard);
}

} // namespace

class ClearClipboard : public AppFixture {
protected:
    // The wait runs on the test's clock: the checks move its time themselves.
    void SetUp() override {
        AppFixture::SetUp();
        kvtest::useTestClock(true);
        kv::platform::setClipboardText(QStringLiteral("before"));
    }
    void TearDown() override {
        AppFixture::TearDown();
        kvtest::useTestClock(false);
    }
    // A store of an earlier run with the option as given (nullopt: no value),
    // the wait shortened unless the program's own wait is asked for.
    void startWithOption(std::optional<bool> on) {
        cred =
            files.write(QStringLiteral("creds.txt"), "[Mail]\r\nalice=s3cret\r\nbob=hunter2\r\n");
        seedFirstRunSettings();
        setString(QStringLiteral("FilePath"), cred);
        if (on)
            setInteger(kv::settings::kClearClipboard, *on ? 1 : 0);
        start();
    }
    static void pressOption() {
        QTest::keyClick(frm_main, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
        QApplication::processEvents();
    }
    // The whole wait passes.
    static void waitPastTheDelay() { kvtest::moveClock(kv::platform::kClipboardWaitMs); }
};

TEST_F(ClearClipboard, FirstRunLeavesTheValueOutAndTheOptionOff) {
    start();
    EXPECT_FALSE(frm_main->N26->isChecked());
    EXPECT_FALSE(hiveText().contains(QStringLiteral("ClearClipboard"), Qt::CaseInsensitive));
    closeMain();
    EXPECT_FALSE(storedOption().has_value()); // nor does the close routine write it
}

TEST_F(ClearClipboard, TheMenuItemSwitchesAndStoresTheOption) {
    startWithOption(std::nullopt);
    EXPECT_FALSE(frm_main->N26->isChecked());
    pressOption();
    EXPECT_TRUE(frm_main->N26->isChecked());
    EXPECT_EQ(storedOption(), true);
    pressOption();
    EXPECT_FALSE(frm_main->N26->isChecked());
    EXPECT_EQ(storedOption(), false);
}

TEST_F(ClearClipboard, AStoredValueSetsTheCheckMark) {
    startWithOption(true);
    EXPECT_TRUE(frm_main->N26->isChecked());
}

// The cell leaves 30 s after the copy, not a moment before.
TEST_F(ClearClipboard, TheWaitIsThirtySeconds) {
    startWithOption(true);
    clickCell(1, 1);
    EXPECT_TRUE(frm_main->clipboardWipe.armed());
    EXPECT_EQ(frm_main->clipboardWipe.remainingMs(), 30000);
    kvtest::moveClock(29999);
    EXPECT_EQ(clipboard(), QStringLiteral("s3cret"));
    kvtest::moveClock(1);
    EXPECT_EQ(clipboard(), QString());
    EXPECT_FALSE(frm_main->clipboardWipe.armed());
}

TEST_F(ClearClipboard, OnACopiedCellLeavesAfterTheWait) {
    startWithOption(true);
    clickCell(1, 1);
    EXPECT_EQ(clipboard(), QStringLiteral("s3cret"));
    waitPastTheDelay();
    EXPECT_EQ(clipboard(), QString());
}

TEST_F(ClearClipboard, AnotherCopyStartsTheWaitAgainForTheNewText) {
    startWithOption(true);
    clickCell(1, 1);
    kvtest::moveClock(20000);
    clickCell(1, 2);
    kvtest::moveClock(20000); // the first text's wait has passed: the new text stays
    EXPECT_EQ(clipboard(), QStringLiteral("hunter2"));
    kvtest::moveClock(10000);
    EXPECT_EQ(clipboard(), QString());
}

TEST_F(ClearClipboard, WhatWasCopiedElsewhereIsKept) {
    startWithOption(true);
    clickCell(1, 1);
    kv::platform::setClipboardText(QStringLiteral("from another program"));
    waitPastTheDelay();
    EXPECT_EQ(clipboard(), QStringLiteral("from another program"));
    closeMain();
    EXPECT_EQ(clipboard(), QStringLiteral("from another program"));
}

TEST_F(ClearClipboard, OffTheClipboardKeepsTheCell) {
    startWithOption(std::nullopt);
    clickCell(1, 1);
    waitPastTheDelay();
    EXPECT_EQ(clipboard(), QStringLiteral("s3cret"));
    closeMain();
    EXPECT_EQ(clipboard(), QStringLiteral("s3cret"));
}

TEST_F(ClearClipboard, TurnedOffBeforeTheWaitEndsTheCellStays) {
    startWithOption(true);
    clickCell(1, 1);
    pressOption();
    waitPastTheDelay();
    EXPECT_EQ(clipboard(), QStringLiteral("s3cret"));
}

TEST_F(ClearClipboard, TheProgramsEndTakesTheCellOff) {
    startWithOption(true);
    clickCell(0, 2);
    EXPECT_EQ(clipboard(), QStringLiteral("bob"));
    closeMain();
    EXPECT_TRUE(ended());
    EXPECT_EQ(clipboard(), QString());
}

TEST_F(ClearClipboard, TheCaptionFollowsTheLanguage) {
    startWithOption(std::nullopt);
    EXPECT_EQ(frm_main->N26->text(), QStringLiteral("Очищать буфер обмена"));
    QTest::keyClick(frm_main, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(frm_main->N26->text(), QStringLiteral("Clear clipboard"));
    QTest::keyClick(frm_main, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(frm_main->N26->text(), QStringLiteral("Очищать буфер обмена"));
}

// A value of the wrong type, edited into the store by hand, is reported as the
// store reports any value, and only after the creation routine's own steps:
// the window still stays on top, stands at its remembered place, takes the
// locked height and can hide behind the tray icon; the option stays off.
TEST_F(ClearClipboard, AValueOfTheWrongTypeCutsNoStepOfTheStart) {
    const struct {
        const char* stored;
        bool lock;
        const char* error;
    } cases[] = {
        {"yes", false, "Invalid data type for 'ClearClipboard'"}, // four bytes, as a dword has
        {"always", false, "Failed to get data for 'ClearClipboard'"},
        {"yes", true, "Invalid data type for 'ClearClipboard'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.lock ? ", locked" : ""));
        kvtest::prompts::clearShown();
        seedFirstRunSettings();
        setInteger("Position", 1);
        setInteger("PosX", 300);
        setInteger("PosY", 120);
        setInteger("Lock", c.lock ? 1 : 0);
        setString(kv::settings::kClearClipboard, QString::fromUtf8(c.stored));
        create();
        if (c.lock) {
            EXPECT_EQ(kv::ui::clientSize(frm_main).height(), 20);
        }
        start();
        EXPECT_EQ(shownErrors(), QStringList{QString::fromUtf8(c.error)});
        EXPECT_TRUE(frm_main->N18->isChecked());
        EXPECT_TRUE(frm_main->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(kv::ui::outerLeft(frm_main), 300);
        EXPECT_EQ(kv::ui::outerTop(frm_main), 120);
        EXPECT_TRUE(frm_main->N11->isChecked());
        EXPECT_EQ(frm_main->IconData.hWnd, frm_main);
        EXPECT_TRUE(frm_main->IconData.callback);
        EXPECT_FALSE(frm_main->IconData.hIcon.isNull());
        EXPECT_FALSE(frm_main->N26->isChecked());
        EXPECT_EQ(frm_main->str_vernat->isVisible(), !c.lock);
        kv::destroyWindowSet();
    }
}
