#include "platform/gui/NotifyArea.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <map>
#include <utility>

namespace kv::platform {

namespace {

constexpr int kTipLength = 63;

using IconKey = std::pair<const QWidget*, int>;

std::map<IconKey, QPointer<QSystemTrayIcon>>& icons() {
    static std::map<IconKey, QPointer<QSystemTrayIcon>> all;
    return all;
}

void applyRecord(QSystemTrayIcon* icon, const NotifyIconData& data) {
    if (data.uFlags & NIF_ICON)
        icon->setIcon(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon->setToolTip(data.szTip.left(kTipLength));
}

// The mouse message is posted to the owner, as the notification area posts its
// callback message: the owner may remove the icon in answer, and the icon's
// own widget must not be deleted under its mouse handler.
void connectCallback(QSystemTrayIcon* icon, const NotifyIconData& data) {
    if (!(data.uFlags & NIF_MESSAGE) || !data.callback)
        return;
    QObject* owner = data.hWnd ? static_cast<QObject*>(data.hWnd) : icon;
    QObject::connect(
        icon, &QSystemTrayIcon::activated, owner,
        [callback = data.callback](QSystemTrayIcon::ActivationReason why) {
            int message = 0;
            if (why == QSystemTrayIcon::DoubleClick)
                message = kWmLButtonDblClk;
            else if (why == QSystemTrayIcon::Context)
                message = kWmRButtonDown;
            if (message)
                callback(message);
        },
        Qt::QueuedConnection);
}

QSystemTrayIcon* find(const IconKey& key) {
    auto it = icons().find(key);
    if (it == icons().end())
        return nullptr;
    if (!it->second) {
        icons().erase(it);
        return nullptr;
    }
    return it->second;
}

// A record without an icon puts nothing into the notification area (Qt only
// warns), so such an add fails: the caller must not hide its window behind it.
bool add(const IconKey& key, const NotifyIconData& data) {
    if (!(data.uFlags & NIF_ICON) || data.hIcon.isNull())
        return false;
    if (find(key) || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto* icon = new QSystemTrayIcon;
    applyRecord(icon, data);
    connectCallback(icon, data);
    icon->show();
    icons()[key] = icon;
    return true;
}

bool modify(const IconKey& key, const NotifyIconData& data) {
    QSystemTrayIcon* icon = find(key);
    if (icon)
        applyRecord(icon, data);
    return icon != nullptr;
}

// The icon may be removed from inside its own activation signal, so it goes
// away later; it is hidden at once.
bool remove(const IconKey& key) {
    QSystemTrayIcon* icon = find(key);
    icons().erase(key);
    if (!icon)
        return false;
    icon->hide();
    icon->deleteLater();
    return true;
}

} // namespace

bool shellNotifyIcon(NotifyMessage message, const NotifyIconData& data) {
    const IconKey key{data.hWnd, data.uID};
    switch (message) {
    case NIM_ADD:
        return add(key, data);
    case NIM_MODIFY:
        return modify(key, data);
    case NIM_DELETE:
        return remove(key);
    }
    return false;
}

bool notifyIconShown() {
    for (const auto& [key, icon] : icons())
        if (icon && icon->isVisible())
            return true;
    return false;
}

} // namespace kv::platform
