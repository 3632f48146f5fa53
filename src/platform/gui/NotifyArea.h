#pragma once
// Notification area in the shape of Shell_NotifyIcon: add or delete an icon
// described by a record. Mouse messages over the icon reach the owner through
// the callback with the mouse message number (515 double-click, 516 right press).
#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;
class QObject;
class QWidget;

namespace kv::platform {

struct NotifyIconData {
    int cbSize = 0;
    QWidget* hWnd = nullptr;
    int uID = 0;
    int uFlags = 0;
    int uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip; // at most 63 characters
    std::function<void(int mouseMessage)> callback;
    // The icon's menu, for a StatusNotifierItem host: such a host opens the
    // menu itself on a right click (read over DBusMenu), and the owner gets no
    // right press. An XEmbed tray sends the right press, as Windows does.
    QMenu* menu = nullptr;
};

enum NotifyMessage { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
// Which members of the record are valid (uFlags).
enum NotifyFlag { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };
// cbSize of the record the program fills, the size of NOTIFYICONDATAA.
constexpr int kNotifyIconDataSize = 88;
// The first message number free for a program's own use.
constexpr int kWmUser = 1024;
constexpr int kWmLButtonDblClk = 515;
constexpr int kWmRButtonDown = 516;

// False when the request failed: for an add, no notification area or a record
// without an icon (nothing would be shown).
bool shellNotifyIcon(NotifyMessage message, const NotifyIconData& data);
bool notifyIconShown();
// Whether the notification area shows the record's icon now, as the user
// sees it: a StatusNotifierItem host is there and has the item registered, or
// an XEmbed tray holds the icon's window. False before the host has taken the
// icon and once the host or the tray has gone.
bool notifyIconInTray(const NotifyIconData& data);
// Calls gone, for as long as receiver lives, whenever a StatusNotifierItem
// host or its watcher leaves the session bus (a panel restarted, GNOME's
// AppIndicator extension switched off): a host that comes back at once
// would otherwise go unseen. An XEmbed tray is looked at by notifyIconInTray().
void whenNotifyHostGoes(QObject* receiver, std::function<void()> gone);
// Whether an icon added now would be shown: a notification area is there.
bool notifyAreaAvailable();

// The mouse message the owner gets for what the tray reports (0: none). An
// XEmbed tray reports a press as Trigger and a double click as DoubleClick, as
// Windows does. A StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator)
// sends Activate, reported as Trigger, for the user's click and never a double
// click: there the click stands for the double click.
int mouseMessageFor(QSystemTrayIcon::ActivationReason why, bool statusNotifierHost);

// The icons in an XEmbed tray are windows of the program's own, and a modal
// window would keep the mouse from them like from every other window: they
// are made the modal window's own, so that they answer while it is open
// (nullptr: no modal window). A StatusNotifierItem host speaks over the bus and
// is never kept out.
void keepNotifyIconsAnswering(QWidget* modal);

} // namespace kv::platform
