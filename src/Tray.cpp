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
constexpr int kStepMs = 50;
constexpr int kIconWaitSteps = 200; // 10 s for the tray to take the icon
constexpr int kShowWaitSteps = 100; // 5 s for the window manager to show the window
constexpr int kTrayCheckMs = 1000;  // hidden: how often the tray is looked at

QAction* named(QAction* item, const char* name) {
    item->setObjectName(QString::fromLatin1(name));
    return item;
}
} // namespace

Tray::Tray(QWidget* window, platform::NotifyIconData& record, std::function<void()> onMinimised)
    : QObject(window), window_(window), onMinimised_(std::move(onMinimised)), record_(record) {
    window->installEventFilter(this);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { ui::guarded([this] { step(); }); });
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
    platform::whenNotifyHostGoes(this, [this] {
        if (waiting_ == Wait::TrayGone)
            ui::guarded([this] { showWindow(); });
    });
}

// Asked of the window manager now, not taken from the event: a late
// minimised state of a window that is shown again must not hide it.
void Tray::hideWindow() {
    if (window_->isHidden() || !platform::isIconified(window_) || ui::modalWindowOpen())
        return;
    const bool iconThere = platform::shellNotifyIcon(platform::NIM_MODIFY, record_);
    if (!iconThere && !platform::shellNotifyIcon(platform::NIM_ADD, record_)) {
        // Without a notification area the window comes back: with no
        // taskbar button and no icon it could never be reached again.
        platform::bringBack(window_);
        return;
    }
    showItem->setEnabled(true);
    reIconified_ = false;
    follow(Wait::IconShown);
}

void Tray::follow(Wait what) {
    waiting_ = what;
    steps_ = 0;
    if (what == Wait::Nothing)
        timer_->stop();
    else
        timer_->start(what == Wait::TrayGone ? kTrayCheckMs : kStepMs);
}

void Tray::step() {
    switch (waiting_) {
    case Wait::IconShown:
        if (platform::notifyIconInTray(record_)) {
            // Hidden as it is, minimised. Restored first, it would be mapped
            // again by the window manager just before the hide: the window
            // would come back for a moment and the hide would race that map.
            if (!window_->isHidden())
                window_->hide();
            follow(Wait::TrayGone);
        } else if (!window_->isHidden() && !platform::isIconified(window_)) {
            // Given back unasked (an activation that was on its way as the
            // window was minimised, xfwm4 right after a start or an unlock):
            // minimised again, once; given back a second time, by the user.
            if (reIconified_) {
                removeIcon();
            } else {
                reIconified_ = true;
                platform::iconify(window_);
            }
        } else if (++steps_ >= kIconWaitSteps) {
            removeIcon(); // the tray did not take the icon
            platform::bringBack(window_);
        }
        break;
    case Wait::WindowShown:
        if (platform::isShownNormally(window_)) {
            removeIcon();
        } else if (++steps_ >= kShowWaitSteps) {
            follow(Wait::Nothing); // the icon stays, a way back still
        }
        break;
    case Wait::TrayGone:
        if (!platform::notifyIconInTray(record_))
            showWindow(); // a panel restarted, a tray extension switched off
        break;
    case Wait::Nothing:
        break;
    }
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
    platform::bringBack(window_);
    ui::bringModalWindowForward(); // a modal window left open stays in front
    // The icon stays until the window manager shows the window.
    if (platform::isShownNormally(window_))
        removeIcon();
    else
        follow(Wait::WindowShown);
}

void Tray::removeIcon() {
    follow(Wait::Nothing);
    platform::shellNotifyIcon(platform::NIM_DELETE, record_);
}

} // namespace kv
