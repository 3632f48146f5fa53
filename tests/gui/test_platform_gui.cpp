// Clipboard, notification area, window functions and the program's pictures.
#include "platform/gui/Clipboard.h"
#include "platform/gui/NotifyArea.h"
#include "platform/gui/WindowFunctions.h"
#include "toolkit/Geometry.h"
#include "toolkit/ImageList.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QStyleOption>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The sample text holds "=" and a space, so a clipboard that trimmed or split it would fail here.
TEST(Clipboard, PutsPlainTextMarkedSecret) {
    kv::platform::setClipboardText(QStringLiteral("pa=ss word"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), "pa=ss word");
    // KDE's clipboard history looks for this format with the value "secret" and leaves the entry
    // out; with plain text alone the password would stay in the history.
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_EQ(kv::platform::clipboardText(), "pa=ss word");
}

// The test puts "kept" there itself, so it does not depend on what an earlier test left. A null
// QString must neither clear nor replace it.
TEST(Clipboard, AnEmptyTextKeepsWhatTheClipboardHeld) {
    kv::platform::setClipboardText(QStringLiteral("kept"));
    kv::platform::setClipboardText(QString());
    EXPECT_EQ(kv::platform::clipboardText(), "kept");
}

TEST(NotifyArea, AddFailsWithoutATrayAndDeleteIsHarmless) {
    QWidget owner;
    kv::platform::NotifyIconData data;
    data.hWnd = &owner;
    data.uID = 1;
    data.uFlags = kv::platform::NIF_MESSAGE | kv::platform::NIF_ICON | kv::platform::NIF_TIP;
    data.szTip = QStringLiteral("Korvalind");
    // The expected result is asked of the system, so the test holds both on a desktop with a tray
    // and on a session without one.
    EXPECT_EQ(kv::platform::shellNotifyIcon(kv::platform::NIM_ADD, data),
              QSystemTrayIcon::isSystemTrayAvailable());
    // With a tray the icon was added above, so deleting it must succeed; without one either result
    // is accepted.
    EXPECT_TRUE(kv::platform::shellNotifyIcon(kv::platform::NIM_DELETE, data) ||
                !QSystemTrayIcon::isSystemTrayAvailable());
    // By now no icon is left in either case, so a repeated delete reports false.
    EXPECT_FALSE(kv::platform::shellNotifyIcon(kv::platform::NIM_DELETE, data));
    EXPECT_FALSE(kv::platform::notifyIconShown());
}

// Off X11 the taskbar style and the foreground request change nothing a user
// would see: the window keeps its frame kind, place, size and state.
TEST(WindowFunctions, OffX11TheTaskbarStyleAndForegroundChangeNothingVisible) {
    QWidget w;
    w.setGeometry(40, 50, 200, 100);
    // Taken before the taskbar call, so that a change it made to the Qt flags would show in the
    // comparison below.
    const Qt::WindowFlags flags = w.windowFlags();
    kv::platform::setNoTaskbarButton(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kv::platform::setForegroundWindow(&w);
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowFlags(), flags);
    EXPECT_EQ(w.geometry(), QRect(40, 50, 200, 100));
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    kv::platform::setForegroundWindow(nullptr); // no window: nothing happens
}

// A main window with a menu bar and a central widget, held at a fixed size: minimum and maximum
// are equal, so a resize has to move both limits.
class FixedMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.setCentralWidget(new QWidget);
        window.setFixedSize(224, 246);
    }
    // Uses the size hint because the bar has no laid-out height until the window is shown, and
    // some tests measure before that.
    int barHeight() const { return window.menuBar()->sizeHint().height(); }
    QMainWindow window;
};

TEST_F(FixedMainWindow, ClientAreaLeavesOutTheMenuBar) {
    // The fixed 246 covers the menu bar too; with a bar of 22, for example, the client height
    // would be 224.
    EXPECT_EQ(kv::ui::clientSize(&window), QSize(224, 246 - barHeight()));
    kv::ui::setClientHeight(&window, 20);
    EXPECT_EQ(window.minimumHeight(), 20 + barHeight());
    EXPECT_EQ(window.maximumHeight(), 20 + barHeight());
    EXPECT_EQ(kv::ui::clientSize(&window).height(), 20);
    kv::ui::setClientSize(&window, 300, 100);
    EXPECT_EQ(kv::ui::clientSize(&window), QSize(300, 100));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

// Sets the height while the window is hidden, then checks it against the real layout: the central
// widget must get all 246 pixels, so the bar height reckoned beforehand has to match the one
// drawn.
TEST_F(FixedMainWindow, ClientAreaIsTheSameOnceShown) {
    kv::ui::setClientHeight(&window, 246);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(kv::ui::clientSize(&window), QSize(224, 246));
    EXPECT_EQ(window.centralWidget()->height(), 246);
}

TEST_F(FixedMainWindow, OuterSizeAndPlaceIncludeTheFrame) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Measured only once the window is exposed, since the frame is not known earlier. It may be
    // zero where windows have no decoration.
    const QSize frame = window.frameGeometry().size() - window.size();
    kv::ui::setOuterWidth(&window, 250);
    kv::ui::setOuterHeight(&window, 280);
    EXPECT_EQ(kv::ui::outerSize(&window), QSize(250, 280));
    // The outer size includes the frame: a frame of 2 by 30, for example, would leave 248 by 250
    // for the window itself.
    EXPECT_EQ(window.size(), QSize(250, 280) - frame);
    kv::ui::moveOuter(&window, 40, 30);
    EXPECT_EQ(kv::ui::outerLeft(&window), 40);
    EXPECT_EQ(kv::ui::outerTop(&window), 30);
    // Moves one edge only; the top must stay at 30 from the move before.
    kv::ui::setLeft(&window, 70);
    EXPECT_EQ(kv::ui::outerLeft(&window), 70);
    EXPECT_EQ(kv::ui::outerTop(&window), 30);
    EXPECT_EQ(kv::ui::primaryScreenWidth(), QGuiApplication::primaryScreen()->geometry().width());
}

TEST(ImageList, HasTwelvePicturesOfSixteenPixels) {
    for (int i = 0; i < kv::ui::kImageCount; ++i) {
        const QIcon icon = kv::ui::imageListIcon(i);
        ASSERT_FALSE(icon.isNull()) << i;
        const QImage img = icon.pixmap(16, 16).toImage();
        EXPECT_EQ(img.size(), QSize(16, 16)) << i;
        EXPECT_TRUE(img.hasAlphaChannel()) << i; // a transparent background
    }
    // An index just past the end or below zero gives a null icon. The loop above needs a picture
    // at every index below kImageCount, so the count cannot exceed twelve.
    EXPECT_TRUE(kv::ui::imageListIcon(12).isNull());
    EXPECT_TRUE(kv::ui::imageListIcon(-1).isNull());
}

TEST(ImageList, ExitButtonHasItsOwnGreyPicture) {
    const QIcon icon = kv::ui::exitButtonIcon();
    const QImage normal = icon.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage grey = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    ASSERT_FALSE(grey.isNull());
    // Equal red, green and blue make a grey. The centre pixel stands for the picture, and it must
    // also differ from the normal one, so the plain picture cannot pass as the disabled one.
    const QColor centre = grey.pixelColor(8, 8);
    EXPECT_EQ(centre.red(), centre.green());
    EXPECT_EQ(centre.green(), centre.blue());
    EXPECT_NE(normal.pixelColor(8, 8), centre);
}

// On a screen of twice the density a picture is drawn at 32 pixels, not the
// 16-pixel one blown up.
TEST(ImageList, PicturesStaySharpAtTwiceTheDensity) {
    for (int i = 0; i < kv::ui::kImageCount; ++i) {
        const QIcon icon = kv::ui::imageListIcon(i);
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << i;
        // Scaling without smoothing turns each pixel into a block of two by two, which is what an
        // enlarged small picture would look like.
        const QImage blownUp = icon.pixmap(QSize(16, 16), 1.0).toImage().scaled(32, 32);
        // Images of different formats can compare as unequal whatever they show, so both are
        // brought to one format first; otherwise the check could pass for the wrong reason.
        EXPECT_NE(sharp.toImage().convertToFormat(blownUp.format()), blownUp) << i;
    }
    const QIcon exit = kv::ui::exitButtonIcon();
    EXPECT_EQ(exit.pixmap(QSize(16, 16), 2.0, QIcon::Disabled).size(), QSize(32, 32));
}

TEST(ImageList, ApplicationIconComesInEveryThemeSize) {
    const QIcon icon = kv::ui::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    // At twice the density 32 becomes 64, one of the sizes listed above.
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
}

// The window icon travels to the X server with every window (its sizes are
// read there, by the real-session check of the window): the same drawing as
// the application icon.
TEST(ImageList, WindowIconIsTheApplicationsDrawing) {
    EXPECT_EQ(kv::ui::windowIcon().pixmap(32).toImage(),
              kv::ui::applicationIcon().pixmap(32).toImage());
}

// A menu bar's button for menus that do not fit is read from the style only
// when it is drawn; drawn, it is the style's own picture, either way round.
TEST(ProgramStyle, DrawsTheMenuOverflowButtonAsTheSystemStyleDoes) {
    // The cast gives null unless the application runs under a proxy style, and the base style
    // below can only be reached through one.
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    for (auto which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon ours = style->standardIcon(which, &option);
            // Asks the wrapped style directly, past the proxy, with the same option, so both
            // answers are for the same direction.
            const QIcon system = style->baseStyle()->standardIcon(which, &option);
            // QIcon has no comparison of its own, so the drawn pixels are compared.
            EXPECT_EQ(ours.pixmap(16).toImage(), system.pixmap(16).toImage())
                << which << " " << direction;
        }
    }
}

} // namespace
