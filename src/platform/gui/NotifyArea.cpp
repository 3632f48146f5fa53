#include "platform/gui/NotifyArea.h"

#include "platform/gui/Xcb.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>
#include <algorithm>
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
// Qt puts its icons on a StatusNotifierItem host when one is registered on the
// session bus at the first icon, and into an XEmbed tray otherwise; the same
// question, asked once at the same moment, tells which one the icons are on.
bool onStatusNotifierHost() {
    static const bool host = [] {
        QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QStringLiteral("/StatusNotifierWatcher"),
                               QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QDBusConnection::sessionBus());
        return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return host;
}

// A host that draws the menu itself gets it; the owner then hears no right press.
bool hostDrawsMenu(const NotifyIconData& data) {
    return data.menu && onStatusNotifierHost();
}

void connectCallback(QSystemTrayIcon* icon, const NotifyIconData& data) {
    if (!(data.uFlags & NIF_MESSAGE) || !data.callback)
        return;
    QObject* owner = data.hWnd ? static_cast<QObject*>(data.hWnd) : icon;
    QObject::connect(
        icon, &QSystemTrayIcon::activated, owner,
        [callback = data.callback, host = onStatusNotifierHost(),
         menuDrawn = hostDrawsMenu(data)](QSystemTrayIcon::ActivationReason why) {
            const int message = mouseMessageFor(why, host);
            if (message && !(menuDrawn && message == kWmRButtonDown))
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
    onStatusNotifierHost(); // decided when Qt decides, at the first icon
    auto* icon = new QSystemTrayIcon;
    applyRecord(icon, data);
    connectCallback(icon, data);
    if (hostDrawsMenu(data))
        icon->setContextMenu(data.menu); // exported over DBusMenu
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

int mouseMessageFor(QSystemTrayIcon::ActivationReason why, bool statusNotifierHost) {
    switch (why) {
    case QSystemTrayIcon::DoubleClick:
        return kWmLButtonDblClk;
    case QSystemTrayIcon::Trigger:
        return statusNotifierHost ? kWmLButtonDblClk : 0;
    case QSystemTrayIcon::Context:
        return kWmRButtonDown;
    default:
        return 0;
    }
}

bool notifyAreaAvailable() {
    onStatusNotifierHost(); // decided with Qt's own choice, as at the first icon
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Qt's window for an icon in an XEmbed tray is its own class of widget. The
// toolkit lets a modal window's own (transient) windows take the mouse.
void keepNotifyIconsAnswering(QWidget* modal) {
    QWindow* over = modal ? modal->windowHandle() : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QWindow* handle = w->windowHandle();
        if (handle && w->inherits("QSystemTrayIconSys") && handle->transientParent() != over)
            handle->setTransientParent(over);
    }
}

bool notifyIconShown() {
    for (const auto& [key, icon] : icons())
        if (icon && icon->isVisible())
            return true;
    return false;
}

namespace {

QVariant watcherProperty(const char* name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QString::fromLatin1(name);
    constexpr int kTimeoutMs = 1000;
    const QDBusReply<QDBusVariant> reply =
        QDBusConnection::sessionBus().call(get, QDBus::Block, kTimeoutMs);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// Qt's items stand on a bus connection of their own, named after the
// process; a host may list them by that name or by the connection's unique
// name, before the object's path ("name/path", GNOME's "name@/path").
bool ownItem(const QString& item) {
    QString bus = item.section(QLatin1Char('/'), 0, 0);
    if (bus.endsWith(QLatin1Char('@')))
        bus.chop(1);
    const auto pid = QCoreApplication::applicationPid();
    if (bus.startsWith(QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(pid)))
        return true;
    if (!bus.startsWith(QLatin1Char(':')))
        return false;
    QDBusConnectionInterface* daemon = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> owner = daemon ? daemon->servicePid(bus) : QDBusReply<uint>();
    return owner.isValid() && qint64(owner.value()) == pid;
}

bool itemRegistered() {
    if (!watcherProperty("IsStatusNotifierHostRegistered").toBool())
        return false;
    const QStringList items = watcherProperty("RegisteredStatusNotifierItems").toStringList();
    return std::any_of(items.begin(), items.end(), ownItem);
}

// Qt's window for the icon, held (reparented) by the tray: back on the root
// window when the tray has gone. The window of an icon just removed may
// still stand in the tray for a moment, so only a shown one counts.
bool iconWindowEmbedded(const QWidget* w) {
#if defined(KORVALIND_HAVE_XCB) && QT_CONFIG(xcb)
    xcb_connection_t* c = xcb::connection();
    const QWindow* handle = w->windowHandle();
    if (c && handle && handle->handle()) {
        const auto win = xcb_window_t(handle->winId());
        const auto tree = xcb::owned(xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr));
        const auto attributes = xcb::owned(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr));
        return tree && tree->parent != tree->root && attributes &&
               attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
#endif
    return w->isVisible();
}

} // namespace

namespace {

class HostWatch : public QObject {
    Q_OBJECT
public:
    HostWatch(QObject* receiver, std::function<void()> gone)
        : QObject(receiver), gone_(std::move(gone)) {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto* names = new QDBusServiceWatcher(watcher, bus,
                                              QDBusServiceWatcher::WatchForUnregistration, this);
        connect(names, &QDBusServiceWatcher::serviceUnregistered, this, &HostWatch::hostGone);
        bus.connect(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher,
                    QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(hostGone()));
        // A host names itself after its process in these namespaces; kded's
        // watcher goes on calling a host registered after the host has gone.
        auto* hosts = new QDBusServiceWatcher(this);
        hosts->setConnection(bus);
        hosts->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        hosts->setWatchedServices({QStringLiteral("org.kde*"), QStringLiteral("org.freedesktop*")});
        connect(hosts, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString& name) {
                    if (name.startsWith(QLatin1String("org.kde.StatusNotifierHost-")) ||
                        name.startsWith(QLatin1String("org.freedesktop.StatusNotifierHost-")))
                        hostGone();
                });
    }

public slots:
    void hostGone() { gone_(); }

private:
    std::function<void()> gone_;
};

} // namespace

void whenNotifyHostGoes(QObject* receiver, std::function<void()> gone) {
    new HostWatch(receiver, std::move(gone));
}

bool notifyIconInTray(const NotifyIconData& data) {
    QSystemTrayIcon* icon = find({data.hWnd, data.uID});
    if (!icon || !icon->isVisible())
        return false;
    if (onStatusNotifierHost())
        return itemRegistered();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QSystemTrayIconSys") && w->isVisible() && iconWindowEmbedded(w))
            return true;
    return false;
}

} // namespace kv::platform

#include "NotifyArea.moc"
