#include "Tray.h"

#include "captions.h"
#include "platform/gui/NotifyArea.h"
#include "platform/gui/WindowFunctions.h"
#include "toolkit/Guard.h"
#include "toolkit/ImageList.h"
#include "toolkit/ModalInSight.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace kv {

namespace {
constexpr int kTrayIconId = 100;
constexpr int kTrayCallbackMessage = platform::kWmUser;

QAction* named(QAction* item, const char* name) {
    item->setObjectName(QString::fromLatin1(name));
    return item;
}
} // namespace

Tray::Tray(QWidget* window, platform::NotifyIconData& record, std::function<void()> onMinimised)
    : QObject(window), window_(window), onMinimised_(std::move(onMinimised)), record_(record) {
    window->installEventFilter(this);
    menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("TrayPopupMenu"));
    addItem = named(menu->addAction(QString()), "N4");
    showItem = named(menu->addAction(QString()), "MenuItemShow");
    separator = named(menu->addSeparator(), "N5");
    exitItem = named(menu->addAction(QString()), "MenuItemExit");
    for (QAction* item : {addItem, showItem, exitItem})
        item->setText(laidOutText("frm_main", item->objectName().toLatin1().constData()));
    QFont bold = exitItem->font();
    bold.setBold(true);
    exitItem->setFont(bold);
    menu->setDefaultAction(exitItem);
}

bool Tray::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && e->type() == QEvent::WindowStateChange &&
        (window_->windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { ui::guarded(onMinimised_); });
    return QObject::eventFilter(watched, e);
}

void Tray::setUp(std::function<void(int mouseMessage)> onMessage) {
    // Minimising is the way into the tray: where the window manager offers no
    // minimise without a taskbar button, the window keeps one while the
    // notification area is there.
    platform::setNoTaskbarButtonUnlessMinimiseWithheld(window_, platform::notifyAreaAvailable);

    record_.cbSize = platform::kNotifyIconDataSize;
    window_->winId(); // the native window must exist for the record
    record_.hWnd = window_;
    record_.uID = kTrayIconId;
    record_.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
    record_.uCallbackMessage = kTrayCallbackMessage;
    record_.hIcon = ui::applicationIcon();
    record_.szTip = QApplication::applicationName();
    record_.callback = [onMessage = std::move(onMessage)](int message) {
        ui::guarded([&] { onMessage(message); });
    };
    record_.menu = menu;
}

void Tray::hideWindow() {
    // While a modal window is open the iconify is undone, not hidden behind the icon.
    if (!(window_->windowState() & Qt::WindowMinimized) || ui::modalWindowOpen())
        return;
    // Without a notification area the window stays shown: with no taskbar
    // button and no icon it could never be reached again.
    if (!platform::shellNotifyIcon(platform::NIM_ADD, record_)) {
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        return;
    }
    // Hidden as it is, minimised. Restored first, it would be mapped again by
    // the window manager just before the hide: the window would come back for
    // a moment (long on a busy machine) and the hide would race that map.
    window_->hide();
    showItem->setEnabled(true);
}

void Tray::mouseMessage(int message) {
    if (message == platform::kWmLButtonDblClk) {
        showWindow();
    } else if (message == platform::kWmRButtonDown) {
        const QPoint at = platform::cursorPos();
        platform::setForegroundWindow(window_);
        menu->exec(at);
    }
}

void Tray::showWindow() {
    window_->show();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
    removeIcon();
    ui::bringModalWindowForward(); // a modal window left open stays in front
}

void Tray::bringForward() {
    if (window_->isHidden()) {
        showWindow();
        return;
    }
    platform::setForegroundWindow(window_);
    ui::bringModalWindowForward();
}

void Tray::removeIcon() {
    platform::shellNotifyIcon(platform::NIM_DELETE, record_);
}

} // namespace kv
