// The main window and its notification-area icon: minimising, the icon's
// messages and the icon's menu. Offscreen has no notification area, so adding
// the icon fails there; the window must then stay reachable.
#include "AppFixture.h"
#include "ScriptedPrompts.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "add_.h"
#include "platform/MachineRoot.h"
#include "platform/gui/NotifyArea.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

using kvtest::AppFixture;

class Tray : public AppFixture {
protected:
    // Runs steps on the tray menu once it pops up, while TrayNotify waits in it.
    static void whenTrayMenuOpen(std::function<void(QMenu*)> steps) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, steps = std::move(steps)] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu || ++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
                if (menu)
                    steps(menu);
            }
        });
        timer->start(5);
    }
    static void clickItem(QMenu* menu, QAction* item) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    static QStringList visibleItems(const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            if (a->isVisible())
                out << a->objectName();
        return out;
    }
};

// Without a notification area minimising leaves the window shown, not
// minimised and in place, also after always-on-top was switched.
TEST_F(Tray, MinimisingWithoutANotificationAreaKeepsTheWindowShown) {
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"plain", [] {}},
        {"afterAlwaysOnTopSwitched", [] { frm_main->N18->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seedFirstRunSettings();
        start();
        c.before();
        QApplication::processEvents();
        const QPoint at = frm_main->pos();
        frm_main->setWindowState(frm_main->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !(frm_main->windowState() & Qt::WindowMinimized); }));
        QApplication::processEvents();
        EXPECT_TRUE(frm_main->isVisible());
        EXPECT_EQ(frm_main->pos(), at);
        EXPECT_FALSE(kv::platform::notifyIconShown());
        EXPECT_TRUE(shownErrors().isEmpty());
        kv::destroyWindowSet();
    }
}

// A creation routine stopped by a settings error still fills the tray record
// (and gives the window its taskbar style), so a minimise afterwards can hide
// the window only behind an icon that is shown; here, with no notification
// area, the window stays shown.
TEST_F(Tray, ASettingsErrorAtCreationStillFillsTheRecord) {
    const struct {
        const char* name;
        std::function<void()> seed;
        const char* error;
    } cases[] = {
        {"positionWithoutPosY", [this] { seedFirstRunSettings(), setInteger("Position", 1); },
         "Failed to get data for 'PosY'"},
        {"positionWithoutPosX",
         [this] { seedFirstRunSettings(), setInteger("Position", 1), setInteger("PosY", 5); },
         "Failed to get data for 'PosX'"},
        {"noStayOnTop", [this] { seedFirstRunSettings(), deleteValue("fsStayOnTop"); },
         "Failed to get data for 'fsStayOnTop'"},
        {"positionAsText", [this] { seedFirstRunSettings(), setString("Position", "yes"); },
         "Invalid data type for 'Position'"},
        {"noLock", [this] { seedFirstRunSettings(), deleteValue("Lock"); },
         "Failed to get data for 'Lock'"},
        {"firstRunStoreNotWritable", [] { QDir().mkpath(kv::platform::hivePath()); },
         "Failed to create key Software\\Korvalind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(machine.path()).removeRecursively();
        QDir().mkpath(machine.path());
        kvtest::prompts::clearShown();
        c.seed();
        start();
        EXPECT_EQ(shownErrors().value(0), QString::fromUtf8(c.error));
        const auto& r = frm_main->IconData;
        EXPECT_EQ(r.hWnd, frm_main);
        EXPECT_EQ(r.uFlags,
                  kv::platform::NIF_MESSAGE | kv::platform::NIF_ICON | kv::platform::NIF_TIP);
        EXPECT_FALSE(r.hIcon.isNull());
        EXPECT_EQ(r.szTip, QStringLiteral("Korvalind"));
        EXPECT_TRUE(r.callback);

        frm_main->setWindowState(frm_main->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !(frm_main->windowState() & Qt::WindowMinimized); }));
        QApplication::processEvents();
        EXPECT_TRUE(frm_main->isVisible() || kv::platform::notifyIconShown());
        kv::destroyWindowSet();
    }
}

// An add whose record has no icon shows nothing, so it fails.
TEST_F(Tray, AnAddWithoutAnIconFails) {
    start();
    kv::platform::NotifyIconData empty;
    empty.hWnd = frm_main;
    empty.uID = frm_main->IconData.uID;
    EXPECT_FALSE(kv::platform::shellNotifyIcon(kv::platform::NIM_ADD, empty));
    EXPECT_FALSE(kv::platform::notifyIconShown());
}

// A double-click on the icon shows the hidden window and removes the icon,
// without a second activation (no reload, no growth).
TEST_F(Tray, DoubleClickShowsTheWindowWithoutRunningActivationAgain) {
    startShowingAnEmptyLineWithTheButtonBar();
    const int height = kv::ui::outerSize(frm_main).height();
    frm_main->hide();
    frm_main->TrayNotify(kv::platform::kWmLButtonDblClk);
    QApplication::processEvents();
    EXPECT_TRUE(frm_main->isVisible());
    EXPECT_FALSE(kv::platform::notifyIconShown());
    EXPECT_EQ(listRows(), (QStringList{"a|1", "|", "b|2"}));
    EXPECT_EQ(kv::ui::outerSize(frm_main).height(), height);
}

// The icon's callback in the record reaches the main window, also after
// always-on-top replaced the native window.
TEST_F(Tray, TheRecordsCallbackReachesTheWindowAfterAlwaysOnTop) {
    start();
    frm_main->N18->trigger();
    frm_main->hide();
    ASSERT_TRUE(frm_main->IconData.callback);
    frm_main->IconData.callback(kv::platform::kWmLButtonDblClk);
    EXPECT_TRUE(frm_main->isVisible());
    EXPECT_EQ(frm_main->IconData.hWnd, frm_main);
}

// Every other mouse message over the icon changes nothing and opens no menu.
TEST_F(Tray, OtherMouseMessagesDoNothing) {
    start();
    bool menuOpened = false;
    QObject::connect(frm_main->TrayPopupMenu, &QMenu::aboutToShow, [&] { menuOpened = true; });
    for (bool hidden : {true, false}) {
        frm_main->setVisible(!hidden);
        for (int message : {0, 512, 513, 514, 517, 518, 519, 1024}) {
            SCOPED_TRACE(message);
            frm_main->TrayNotify(message);
            QApplication::processEvents();
            EXPECT_EQ(frm_main->isVisible(), !hidden);
        }
    }
    EXPECT_FALSE(menuOpened);
    EXPECT_TRUE(shownErrors().isEmpty());
}

TEST_F(Tray, ShowItemShowsTheHiddenWindow) {
    start();
    const QPoint at = frm_main->pos();
    frm_main->hide();
    frm_main->MenuItemShow->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(frm_main->isVisible());
    EXPECT_EQ(frm_main->pos(), at);
    EXPECT_FALSE(kv::platform::notifyIconShown());
}

// The exit item ends the program from the hidden window and stores the edges
// the window had when it was hidden.
TEST_F(Tray, ExitItemEndsTheProgramAndStoresTheEdges) {
    start();
    kv::ui::moveOuter(frm_main, 21, 34);
    QApplication::processEvents();
    frm_main->hide();
    frm_main->MenuItemExit->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ended());
    EXPECT_FALSE(frm_main->isVisible());
    EXPECT_FALSE(kv::platform::notifyIconShown());
    kv::settings::Registry r;
    ASSERT_TRUE(r.openKey(kv::settings::kProgramKey, false));
    EXPECT_EQ(r.readInteger("PosX"), 21);
    EXPECT_EQ(r.readInteger("PosY"), 34);
}

// A right press pops the menu up at the cursor; its add item opens the Add
// record window while the main window stays hidden.
TEST_F(Tray, RightPressMenuAddsARecordWhileTheWindowStaysHidden) {
    start();
    frm_main->hide();
    QCursor::setPos(300, 200);
    QPoint menuAt;
    QStringList items;
    bool addShown = false;
    bool mainHiddenMeanwhile = false;
    whenTrayMenuOpen([&](QMenu* menu) {
        menuAt = menu->pos();
        items = visibleItems(menu);
        whenModal([&] {
            addShown = QApplication::activeModalWidget() == frm_add;
            mainHiddenMeanwhile = !frm_main->isVisible();
            QTest::mouseClick(frm_add->btn_cencel, Qt::LeftButton);
        });
        clickItem(menu, frm_main->N4);
    });
    frm_main->TrayNotify(kv::platform::kWmRButtonDown);
    ASSERT_TRUE(QTest::qWaitFor([] { return !frm_add->isVisible(); }));
    EXPECT_EQ(menuAt, QPoint(300, 200));
    EXPECT_EQ(items, (QStringList{"N4", "MenuItemShow", "N5", "MenuItemExit"}));
    EXPECT_TRUE(addShown);
    EXPECT_TRUE(mainHiddenMeanwhile);
    EXPECT_FALSE(frm_main->isVisible());
    EXPECT_FALSE(frm_main->TrayPopupMenu->isVisible());
}

// The other items of the popped-up menu, chosen as a person does.
TEST_F(Tray, RightPressMenuShowAndExit) {
    start();
    frm_main->hide();
    whenTrayMenuOpen([](QMenu* menu) { clickItem(menu, frm_main->MenuItemShow); });
    frm_main->TrayNotify(kv::platform::kWmRButtonDown);
    QApplication::processEvents();
    EXPECT_TRUE(frm_main->isVisible());
    EXPECT_FALSE(ended());

    frm_main->hide();
    whenTrayMenuOpen([](QMenu* menu) { clickItem(menu, frm_main->MenuItemExit); });
    frm_main->TrayNotify(kv::platform::kWmRButtonDown);
    QApplication::processEvents();
    EXPECT_TRUE(ended());
}

// With the locked layout in force the menu offers only show and exit.
TEST_F(Tray, LockedLayoutMenuHasNoAddItem) {
    seedFirstRunSettings();
    setInteger("Lock", 1);
    start();
    frm_main->hide();
    QStringList items;
    whenTrayMenuOpen([&](QMenu* menu) {
        items = visibleItems(menu);
        menu->close();
    });
    frm_main->TrayNotify(kv::platform::kWmRButtonDown);
    EXPECT_EQ(items, (QStringList{"MenuItemShow", "N5", "MenuItemExit"}));
    EXPECT_FALSE(frm_add->isVisible());
}

// The menu's captions follow the language.
TEST_F(Tray, MenuCaptionsFollowTheLanguage) {
    seedFirstRunSettings();
    setString("Lang", "en");
    start();
    EXPECT_EQ(frm_main->N4->text(), QStringLiteral("Add record"));
    EXPECT_EQ(frm_main->MenuItemShow->text(), QStringLiteral("Show program"));
    EXPECT_EQ(frm_main->MenuItemExit->text(), QStringLiteral("Exit"));
    EXPECT_TRUE(frm_main->MenuItemExit->font().bold());
    EXPECT_EQ(frm_main->TrayPopupMenu->defaultAction(), frm_main->MenuItemExit);
}

// What reaches the owner for each report of the tray: on an XEmbed tray the
// double click shows the window and a single click does nothing, as on
// Windows; a StatusNotifierItem host sends Activate for a click and never a
// double click, so there the click shows the window.
TEST(TrayMessages, FollowTheKindOfTray) {
    using kv::platform::mouseMessageFor;
    const struct {
        QSystemTrayIcon::ActivationReason why;
        int xembed;
        int statusNotifier;
    } cases[] = {
        {QSystemTrayIcon::Trigger, 0, kv::platform::kWmLButtonDblClk},
        {QSystemTrayIcon::DoubleClick, kv::platform::kWmLButtonDblClk,
         kv::platform::kWmLButtonDblClk},
        {QSystemTrayIcon::Context, kv::platform::kWmRButtonDown, kv::platform::kWmRButtonDown},
        {QSystemTrayIcon::MiddleClick, 0, 0},
        {QSystemTrayIcon::Unknown, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mouseMessageFor(c.why, false), c.xembed) << int(c.why);
        EXPECT_EQ(mouseMessageFor(c.why, true), c.statusNotifier) << int(c.why);
    }
}
