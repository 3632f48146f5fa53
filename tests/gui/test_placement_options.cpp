// The main window's placement options: always on top, remember position and the
// button bar, each switched through its menu shortcut on the real window.
#include "AppFixture.h"
#include "ScriptedPrompts.h"
#include "TestMachine.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "platform/MachineRoot.h"
#include "settings/Registry.h"
#include "toolkit/Geometry.h"
#include "toolkit/ImageList.h"
#include "toolkit/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <optional>

using kvtest::AppFixture;

namespace {

// What a person sees of a menu picture.
QImage picture(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}
bool showsPicture(QAction* item, int index) {
    return !item->icon().isNull() && picture(item->icon()) == picture(kv::ui::imageListIcon(index));
}

int outerHeight() {
    return kv::ui::outerSize(frm_main).height();
}

bool onTopRequested() {
    return frm_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
bool onTopNative() {
    return frm_main->windowHandle() &&
           frm_main->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// A boolean as the store holds it now; nullopt when it cannot be read.
std::optional<bool> stored(const QString& name) {
    kv::settings::Registry r;
    if (!r.openKey(kv::settings::kProgramKey, false) || !r.valueExists(name))
        return std::nullopt;
    return r.readBool(name);
}

} // namespace

class PlacementOptions : public AppFixture {
public:
    // Presses a shortcut of the main window as a person would: on the active window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods) {
        activateMain();
        ASSERT_EQ(QApplication::activeWindow(), frm_main);
        QTest::keyClick(frm_main, key, mods);
        QApplication::processEvents();
    }
    void pressButtons() { press(Qt::Key_B, Qt::ControlModifier); }
    void pressOnTop() { press(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier); }
    void pressRemember() { press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier); }

protected:
    // Changing the stay-on-top flag hides and shows the window; offscreen keeps
    // it as the focus window meanwhile, so activating it alone changes nothing.
    // Another window takes the focus first.
    static void activateMain() {
        if (QApplication::activeWindow() == frm_main)
            return;
        QWidget other;
        other.show();
        other.activateWindow();
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 1000);
        frm_main->activateWindow();
        (void)QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; });
    }

    // The hive turns into a folder: it can be neither read nor replaced.
    void breakTheStore() {
        saved_ = kvtest::readBytes(kv::platform::hivePath());
        QFile::remove(kv::platform::hivePath());
        QDir().mkpath(kv::platform::hivePath());
    }
    void repairTheStore() {
        QDir().rmdir(kv::platform::hivePath());
        kvtest::writeBytes(kv::platform::hivePath(), saved_);
    }

private:
    QByteArray saved_;
};

TEST_F(PlacementOptions, FirstRunMarksOnlyAlwaysOnTopAndShowsThePlainB) {
    start();
    EXPECT_TRUE(frm_main->N18->isChecked());
    EXPECT_FALSE(frm_main->N11->isChecked());
    EXPECT_FALSE(frm_main->N21->isChecked());
    EXPECT_TRUE(showsPicture(frm_main->N21, 9));
    EXPECT_TRUE(onTopRequested());
    EXPECT_TRUE(onTopNative());
}

// Each click moves the height by exactly 28 and swaps the picture; two restore.
TEST_F(PlacementOptions, ButtonsGrowsAndShrinksByTwentyEightAndSwapsThePicture) {
    seedFirstRunSettings();
    start();
    const int designed = outerHeight();
    const int clientDesigned = kv::ui::clientSize(frm_main).height();

    pressButtons();
    EXPECT_TRUE(frm_main->N21->isChecked());
    EXPECT_EQ(outerHeight(), designed + 28);
    EXPECT_EQ(kv::ui::clientSize(frm_main).height(), clientDesigned + 28);
    EXPECT_TRUE(showsPicture(frm_main->N21, 10));
    EXPECT_FALSE(showsPicture(frm_main->N21, 9));
    EXPECT_EQ(stored("Buttons"), true);
    // The bar shows in the strip below the list.
    EXPECT_EQ(frm_main->SpeedButton5->geometry().top(), clientDesigned + 28 - 25);
    EXPECT_GE(frm_main->SpeedButton5->geometry().top(), frm_main->str_vernat->geometry().bottom());

    pressButtons();
    EXPECT_FALSE(frm_main->N21->isChecked());
    EXPECT_EQ(outerHeight(), designed);
    EXPECT_TRUE(showsPicture(frm_main->N21, 9));
    EXPECT_EQ(stored("Buttons"), false);

    for (int i = 0; i < 4; ++i)
        pressButtons();
    EXPECT_EQ(outerHeight(), designed);
    EXPECT_TRUE(shownErrors().isEmpty());
}

TEST_F(PlacementOptions, ButtonsOnAtStartOffByTheShortcut) {
    seedFirstRunSettings();
    setInteger("Buttons", 1);
    create();
    const int designed = outerHeight();
    start();
    EXPECT_TRUE(showsPicture(frm_main->N21, 10));
    pressButtons();
    EXPECT_EQ(outerHeight(), designed);
    EXPECT_TRUE(showsPicture(frm_main->N21, 9));
    EXPECT_EQ(stored("Buttons"), false);
}

// Always on top changes the window at once, in place and shown.
TEST_F(PlacementOptions, AlwaysOnTopFlipsTheStyleAtOnceInPlace) {
    seedFirstRunSettings();
    start();
    ASSERT_TRUE(moveMainTo(60, 50));
    const QSize size = kv::ui::outerSize(frm_main);

    for (bool expected : {false, true, false}) {
        SCOPED_TRACE(expected);
        pressOnTop();
        EXPECT_EQ(frm_main->N18->isChecked(), expected);
        EXPECT_EQ(onTopRequested(), expected);
        EXPECT_EQ(onTopNative(), expected);
        EXPECT_TRUE(frm_main->isVisible());
        EXPECT_EQ(kv::ui::outerLeft(frm_main), 60);
        EXPECT_EQ(kv::ui::outerTop(frm_main), 50);
        EXPECT_EQ(kv::ui::outerSize(frm_main), size);
        EXPECT_EQ(stored("fsStayOnTop"), expected);
    }
    // The other options are left alone.
    EXPECT_EQ(stored("Position"), false);
    EXPECT_EQ(stored("Buttons"), false);
    EXPECT_TRUE(shownErrors().isEmpty());
}

TEST_F(PlacementOptions, AlwaysOnTopOffIsKeptByTheNextStart) {
    seedFirstRunSettings();
    setInteger("fsStayOnTop", 0);
    start();
    EXPECT_FALSE(onTopRequested());
    EXPECT_FALSE(frm_main->N18->isChecked());
    pressOnTop();
    EXPECT_TRUE(onTopRequested());
    EXPECT_TRUE(onTopNative());
    EXPECT_EQ(stored("fsStayOnTop"), true);
}

// Remember position stores the value and nothing else moves.
TEST_F(PlacementOptions, RememberPositionStoresPositionOnly) {
    seedFirstRunSettings();
    start();
    const QString before = hiveText();
    const QPoint at = frm_main->pos();
    const int height = outerHeight();

    pressRemember();
    EXPECT_TRUE(frm_main->N11->isChecked());
    EXPECT_EQ(stored("Position"), true);
    QString expected = before;
    expected.replace(QStringLiteral("\"Position\"=dword:00000000"),
                     QStringLiteral("\"Position\"=dword:00000001"));
    EXPECT_EQ(hiveText(), expected);
    EXPECT_EQ(frm_main->pos(), at);
    EXPECT_EQ(outerHeight(), height);
    EXPECT_FALSE(hiveText().contains(QStringLiteral("PosX")));

    pressRemember();
    EXPECT_FALSE(frm_main->N11->isChecked());
    EXPECT_EQ(hiveText(), before);
}

// With remember position on, the next start opens where the window was closed;
// with it off, at the top right corner.
TEST_F(PlacementOptions, TheNextStartUsesTheEdgesOnlyWhenRemembered) {
    seedFirstRunSettings();
    start();
    pressRemember();
    kv::ui::moveOuter(frm_main, 33, 44);
    QApplication::processEvents();
    closeMain();
    ASSERT_TRUE(ended());
    kv::destroyWindowSet();

    start();
    EXPECT_TRUE(frm_main->N11->isChecked());
    EXPECT_EQ(kv::ui::outerLeft(frm_main), 33);
    EXPECT_EQ(kv::ui::outerTop(frm_main), 44);
    pressRemember();
    closeMain();
    kv::destroyWindowSet();

    start();
    EXPECT_FALSE(frm_main->N11->isChecked());
    EXPECT_EQ(kv::ui::outerLeft(frm_main),
              kv::ui::primaryScreenWidth() - kv::ui::outerSize(frm_main).width());
    EXPECT_EQ(kv::ui::outerTop(frm_main), 0);
}

TEST_F(PlacementOptions, EdgesOffEveryScreenAreUsedAsTheyAre) {
    seedFirstRunSettings();
    setInteger("Position", 1);
    setInteger("PosX", -5000);
    setInteger("PosY", 9000);
    start();
    EXPECT_EQ(kv::ui::outerLeft(frm_main), -5000);
    EXPECT_EQ(kv::ui::outerTop(frm_main), 9000);
    EXPECT_TRUE(shownErrors().isEmpty());
}

// A store that cannot be written: the error box names the value, while the
// mark and the window already changed; the stored value keeps its old value.
// (The button bar follows what was stored: see below.)
struct FailedWrite {
    const char* name;
    void (PlacementOptions::*press)();
    const char* value;
    bool storedBefore;
    QAction* (*item)();
    std::function<void(int designedHeight, bool designedOnTop)> windowChanged;
};

class PlacementWriteFails : public PlacementOptions,
                            public ::testing::WithParamInterface<FailedWrite> {};

TEST_P(PlacementWriteFails, ReportsWhileMarkAndWindowHaveChanged) {
    const FailedWrite& c = GetParam();
    seedFirstRunSettings();
    start();
    const bool wasChecked = c.item()->isChecked();
    const int height = outerHeight();
    const bool onTop = onTopRequested();
    breakTheStore();
    kvtest::prompts::clearShown();
    (this->*c.press)();
    EXPECT_EQ(shownErrors(),
              QStringList{QStringLiteral("Failed to set data for '%1'").arg(c.value)});
    EXPECT_EQ(c.item()->isChecked(), !wasChecked);
    c.windowChanged(height, onTop);
    EXPECT_TRUE(frm_main->isVisible());
    repairTheStore();
    EXPECT_EQ(stored(QString::fromLatin1(c.value)), c.storedBefore);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOption, PlacementWriteFails,
    ::testing::Values(FailedWrite{"AlwaysOnTop", &PlacementOptions::pressOnTop, "fsStayOnTop", true,
                                  [] { return frm_main->N18; },
                                  [](int, bool onTop) {
                                      EXPECT_EQ(onTopRequested(), !onTop);
                                      EXPECT_EQ(onTopNative(), !onTop);
                                  }},
                      FailedWrite{"RememberPosition", &PlacementOptions::pressRemember, "Position",
                                  false, [] { return frm_main->N11; },
                                  [](int height, bool onTop) {
                                      EXPECT_EQ(outerHeight(), height);
                                      EXPECT_EQ(onTopRequested(), onTop);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// In the locked layout the options' shortcuts do nothing.
TEST_F(PlacementOptions, LockedLayoutIgnoresTheShortcuts) {
    seedFirstRunSettings();
    setInteger("Lock", 1);
    start();
    const QString before = hiveText();
    const int height = outerHeight();
    pressButtons();
    pressOnTop();
    pressRemember();
    EXPECT_EQ(hiveText(), before);
    EXPECT_EQ(outerHeight(), height);
    EXPECT_FALSE(frm_main->N21->isChecked());
    EXPECT_FALSE(frm_main->N11->isChecked());
}

// The button bar follows what was stored: a store that cannot be written, or
// whose lock another program holds, leaves the mark, the picture and the
// height as they were, after the error box. While the write waits for the
// lock the window goes on painting.
TEST_F(PlacementOptions, TheButtonBarFollowsWhatWasStored) {
    seedFirstRunSettings();
    start();
    const int height = outerHeight();
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        QString error;
    } cases[] = {
        {"unwritable", [this] { breakTheStore(); }, [this] { repairTheStore(); },
         QStringLiteral("Failed to set data for 'Buttons'")},
        {"lock held", [] {}, [] {},
         "Файл настроек " + kv::platform::hivePath() +
             " сейчас записывает другая программа. Ничего не записано; попробуйте ещё раз."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<kvtest::OtherWriter> other;
        if (c.error.startsWith(QStringLiteral("Файл"))) {
            kvtest::setLockWait(400);
            other.emplace(kv::platform::hivePath() + QStringLiteral(".lock"));
        }
        c.spoil();
        kvtest::prompts::clearShown();
        bool pressing = true;
        bool paintedMeanwhile = false;
        QTimer::singleShot(100, frm_main, [&] {
            frm_main->update();
            paintedMeanwhile = pressing;
        });
        pressButtons();
        pressing = false;
        EXPECT_EQ(shownErrors(), QStringList{c.error});
        EXPECT_FALSE(frm_main->N21->isChecked());
        EXPECT_EQ(outerHeight(), height);
        EXPECT_TRUE(showsPicture(frm_main->N21, 9));
        if (other) {
            EXPECT_TRUE(paintedMeanwhile);
        }
        other.reset();
        kvtest::setLockWait(0);
        c.mend();
        EXPECT_EQ(stored("Buttons"), false);
    }
    // With the store free again Ctrl+B works as ever.
    pressButtons();
    EXPECT_TRUE(frm_main->N21->isChecked());
    EXPECT_EQ(outerHeight(), height + 28);
    EXPECT_EQ(stored("Buttons"), true);
}
