#include "platform/gui/WindowFunctions.h"

#include "platform/gui/AfterShow.h"
#include "platform/gui/Xcb.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#if defined(KORVALIND_HAVE_XCB)
#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <xcb/xcb.h>
#endif

namespace kv::platform {

#if defined(KORVALIND_HAVE_XCB) && QT_CONFIG(xcb)
namespace {

using xcb::atom;
using xcb::owned;
using xcb::rootOf;
using xcb::sendToRoot;
constexpr auto xcbConnection = &xcb::connection;

bool isMapped(xcb_connection_t* c, xcb_window_t win) {
    const auto reply =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

struct StateAtoms {
    xcb_atom_t state, skipTaskbar, skipPager;
};

StateAtoms stateAtoms(xcb_connection_t* c) {
    return {atom(c, "_NET_WM_STATE"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            atom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

QVector<xcb_atom_t> atomsOf(xcb_connection_t* c, xcb_window_t win, xcb_atom_t property) {
    const auto cookie = xcb_get_property(c, 0, win, property, XCB_ATOM_ATOM, 0, 1024);
    const auto reply = owned(xcb_get_property_reply(c, cookie, nullptr));
    QVector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            atoms.push_back(data[i]);
    }
    return atoms;
}

// A window that is not mapped yet: the window manager reads the property when
// it takes the window over. The atoms already there are kept.
void writeStateProperty(xcb_connection_t* c, xcb_window_t win, const StateAtoms& a,
                        bool skipTaskbar) {
    QVector<xcb_atom_t> atoms = atomsOf(c, win, a.state);
    if (!atoms.contains(a.skipPager))
        atoms.push_back(a.skipPager);
    if (!skipTaskbar)
        atoms.removeAll(a.skipTaskbar);
    else if (!atoms.contains(a.skipTaskbar))
        atoms.push_back(a.skipTaskbar);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, a.state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.constData());
}

// A mapped window: the state belongs to the window manager, so ask it, as
// EWMH asks, by a message to the root window.
void sendStateChange(xcb_connection_t* c, xcb_window_t win, const StateAtoms& a, bool add,
                     xcb_atom_t first, xcb_atom_t second) {
    constexpr uint32_t kNetWmStateRemove = 0;
    constexpr uint32_t kNetWmStateAdd = 1;
    constexpr uint32_t kSourceApplication = 1;
    sendToRoot(c, rootOf(c, win), win, a.state, add ? kNetWmStateAdd : kNetWmStateRemove, first,
               second, kSourceApplication);
}

void askWindowManager(xcb_connection_t* c, xcb_window_t win, const StateAtoms& a,
                      bool skipTaskbar) {
    if (skipTaskbar) {
        sendStateChange(c, win, a, true, a.skipTaskbar, a.skipPager);
    } else {
        sendStateChange(c, win, a, true, a.skipPager, XCB_ATOM_NONE);
        sendStateChange(c, win, a, false, a.skipTaskbar, XCB_ATOM_NONE);
    }
}

// The window's own handle: QWidget::winId() may still name a native window
// that a change of window flags replaced.
xcb_window_t nativeWindow(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle && handle->handle() ? xcb_window_t(handle->winId()) : xcb_window_t(0);
}

void applySkipState(QWidget* w, bool skipTaskbar) {
    xcb_connection_t* c = xcbConnection();
    const xcb_window_t win = nativeWindow(w);
    if (!c || !win)
        return;
    const StateAtoms a = stateAtoms(c);
    if (isMapped(c, win))
        askWindowManager(c, win, a, skipTaskbar);
    else
        writeStateProperty(c, win, a, skipTaskbar);
    xcb_flush(c);
}

// The name the running window manager gives itself (EWMH), empty without one.
QByteArray windowManagerName(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t wm = xcb::windowManagerCheck(c, root);
    if (wm == XCB_WINDOW_NONE)
        return {};
    const auto name = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, atom(c, "_NET_WM_NAME"), XCB_ATOM_ANY, 0, 64), nullptr));
    if (!name)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

// Qt writes its own _NET_WM_STATE when it maps a window, and a window manager
// may drop the state on a new map; so the state is asked for again after
// every show, once the window is mapped and exposed.
//
// With a minimise target, the window manager's _NET_WM_ALLOWED_ACTIONS tell
// whether it withholds minimise from the window while it skips the taskbar;
// if so, the state is given up while the target is there. metacity and mutter
// follow that change at once; xfwm4 settles its title-bar buttons when it
// takes a window over, so there the window is mapped without the state.
class SkipTaskbarKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    static constexpr const char* kName = "korvalind-skip-taskbar";

    SkipTaskbarKeeper(QWidget* w, std::function<bool()> minimiseTarget)
        : QObject(w), widget_(w), minimiseTarget_(std::move(minimiseTarget)) {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
        redoAfterEachShow(w, "korvalind-skip-taskbar-show", [self = QPointer(this)] {
            if (self)
                self->reapply();
        });
        if (minimiseTarget_)
            followWindowManager();
    }
    ~SkipTaskbarKeeper() override {
        if (watching_ && qApp)
            qApp->removeNativeEventFilter(this);
    }

    void setMinimiseTarget(std::function<bool()> target) {
        const bool first = !minimiseTarget_;
        minimiseTarget_ = std::move(target);
        if (first && minimiseTarget_)
            followWindowManager();
    }

    void reapply() {
        if (widget_)
            applySkipState(widget_, !givesUpState());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::WindowActivate && watching_) {
            // A notification area started after the window was shown.
            readWindowManager();
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !widget_)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        if (notify->window == nativeWindow(widget_) &&
            (notify->atom == allowedActions_ || notify->atom == atoms_.state))
            readWindowManager();
        return false;
    }

private:
    enum class Rule { Unknown, Withheld, Offered };

    bool givesUpState() const {
        return rule_ == Rule::Withheld && minimiseTarget_ && minimiseTarget_();
    }

    void followWindowManager() {
        xcb_connection_t* c = xcbConnection();
        if (!c || watching_)
            return;
        atoms_ = stateAtoms(c);
        allowedActions_ = atom(c, "_NET_WM_ALLOWED_ACTIONS");
        minimizeAction_ = atom(c, "_NET_WM_ACTION_MINIMIZE");
        if (windowManagerName(c) == "Xfwm4")
            rule_ = Rule::Withheld;
        qApp->installNativeEventFilter(this);
        watching_ = true;
    }

    // What the window manager now allows the mapped window, and whether it
    // skips the taskbar.
    void readWindowManager() {
        xcb_connection_t* c = xcbConnection();
        const xcb_window_t win = widget_ ? nativeWindow(widget_) : 0;
        if (!c || !win || !widget_->isVisible() || !isMapped(c, win))
            return;
        const QVector<xcb_atom_t> allowed = atomsOf(c, win, allowedActions_);
        if (allowed.isEmpty())
            return; // the window manager does not say
        const bool skipping = atomsOf(c, win, atoms_.state).contains(atoms_.skipTaskbar);
        if (skipping && allowed.contains(minimizeAction_))
            rule_ = Rule::Offered;
        else if (skipping && rule_ == Rule::Unknown)
            rule_ = Rule::Withheld;
        if (skipping && givesUpState()) {
            askWindowManager(c, win, atoms_, false);
            xcb_flush(c);
        }
    }

    QPointer<QWidget> widget_;
    std::function<bool()> minimiseTarget_;
    bool watching_ = false;
    Rule rule_ = Rule::Unknown;
    StateAtoms atoms_{};
    xcb_atom_t allowedActions_ = XCB_ATOM_NONE;
    xcb_atom_t minimizeAction_ = XCB_ATOM_NONE;
};

SkipTaskbarKeeper* keeperOf(QWidget* w) {
    const QString name = QLatin1String(SkipTaskbarKeeper::kName);
    return static_cast<SkipTaskbarKeeper*>(
        w->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
}

bool onX11(const QWidget* w) {
    return w && QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// A window not made yet carries the state from its first showing: making the
// native windows of hidden dialogs at start would only delay the start.
void setNoTaskbarButton(QWidget* w) {
    if (!onX11(w))
        return;
    SkipTaskbarKeeper* keeper = keeperOf(w);
    if (!keeper)
        keeper = new SkipTaskbarKeeper(w, {});
    keeper->reapply();
}

void setNoTaskbarButtonUnlessMinimiseWithheld(QWidget* w, std::function<bool()> minimiseTarget) {
    if (!onX11(w))
        return;
    SkipTaskbarKeeper* keeper = keeperOf(w);
    if (keeper)
        keeper->setMinimiseTarget(std::move(minimiseTarget));
    else
        keeper = new SkipTaskbarKeeper(w, std::move(minimiseTarget));
    keeper->reapply();
}

namespace {

constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kSourcePager = 2;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// The first 32-bit value of a property, if it has one.
std::optional<uint32_t> firstValue(xcb_connection_t* c, xcb_window_t win, xcb_atom_t property) {
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, win, property, XCB_ATOM_ANY, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

std::optional<uint32_t> wmState(const QWidget* w) {
    xcb_connection_t* c = xcbConnection();
    const xcb_window_t win = onX11(w) ? nativeWindow(w) : 0;
    if (!c || !win)
        return std::nullopt;
    return firstValue(c, win, atom(c, "WM_STATE")).value_or(0);
}

// The time of the user's last input to the window, as the toolkit keeps it
// for the window manager (on a window of its own, EWMH's user time window).
// An activation stamped "now" would make the window look used later than a
// window the user opens next, and the window manager would keep the keys
// from that one.
uint32_t lastUserTime(xcb_connection_t* c, xcb_window_t win) {
    const xcb_window_t holder =
        firstValue(c, win, atom(c, "_NET_WM_USER_TIME_WINDOW")).value_or(win);
    return firstValue(c, holder, atom(c, "_NET_WM_USER_TIME")).value_or(XCB_CURRENT_TIME);
}

// The requests of a client whose window is to come back: mapped again when
// iconified (ICCCM), onto the current workspace, unshaded, then activated,
// which also deiconifies where the window manager keeps iconified windows
// mapped.
void askBack(xcb_connection_t* c, xcb_window_t win) {
    const std::optional<uint32_t> state = firstValue(c, win, atom(c, "WM_STATE"));
    if (state == kIconicState)
        xcb_map_window(c, win);
    const xcb_window_t root = rootOf(c, win);
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    const std::optional<uint32_t> current = firstValue(c, root, atom(c, "_NET_CURRENT_DESKTOP"));
    const std::optional<uint32_t> desktop = firstValue(c, win, desktopAtom);
    if (current && desktop && *desktop != *current && *desktop != kAllDesktops)
        sendToRoot(c, root, win, desktopAtom, *current, kSourcePager);
    const StateAtoms a = stateAtoms(c);
    const xcb_atom_t shaded = atom(c, "_NET_WM_STATE_SHADED");
    if (atomsOf(c, win, a.state).contains(shaded))
        sendToRoot(c, root, win, a.state, 0 /* remove */, shaded, XCB_ATOM_NONE, kSourcePager);
    sendToRoot(c, root, win, atom(c, "_NET_ACTIVE_WINDOW"), kSourcePager, lastUserTime(c, win));
    xcb_flush(c);
}

// The states a hidden window is to be mapped with, written before Qt maps it
// (clearing its minimised state maps it at once, before the show writes
// them): not hidden, above others when it stays on top, off the taskbar as
// its keeper says.
void prepareMap(QWidget* w) {
    xcb_connection_t* c = xcbConnection();
    const xcb_window_t win = onX11(w) ? nativeWindow(w) : 0;
    if (!c || !win || isMapped(c, win))
        return;
    const StateAtoms a = stateAtoms(c);
    QVector<xcb_atom_t> atoms = atomsOf(c, win, a.state);
    atoms.removeAll(atom(c, "_NET_WM_STATE_HIDDEN"));
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) {
        for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP"})
            if (const xcb_atom_t above = atom(c, name); !atoms.contains(above))
                atoms.push_back(above);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, a.state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.constData());
    if (SkipTaskbarKeeper* keeper = keeperOf(w))
        keeper->reapply();
    xcb_flush(c);
}

} // namespace

void bringBack(QWidget* w) {
    if (!w)
        return;
    if (w->isHidden()) {
        // Qt maps the window when its minimised state is cleared: cleared
        // just before the show, the window is mapped once, as a normal
        // window. Shown first, it would be mapped with the minimised state
        // Qt still holds, and mutter maps such a window iconified.
        prepareMap(w);
        if (w->windowState() & Qt::WindowMinimized)
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
    xcb_connection_t* c = xcbConnection();
    const xcb_window_t win = onX11(w) ? nativeWindow(w) : 0;
    if (c && win)
        askBack(c, win);
    else if (w->windowState() & Qt::WindowMinimized)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}

void iconify(QWidget* w) {
    xcb_connection_t* c = xcbConnection();
    const xcb_window_t win = onX11(w) ? nativeWindow(w) : 0;
    if (!c || !win) {
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        return;
    }
    sendToRoot(c, rootOf(c, win), win, atom(c, "WM_CHANGE_STATE"), kIconicState);
    xcb_flush(c);
}

bool isIconified(const QWidget* w) {
    const std::optional<uint32_t> state = wmState(w);
    return state ? *state == kIconicState : w && w->isMinimized();
}

bool isShownNormally(const QWidget* w) {
    if (!w || !w->isVisible())
        return false;
    const std::optional<uint32_t> state = wmState(w);
    if (!state)
        return !w->isMinimized();
    // Mapped before the window manager has said so (metacity maps first):
    // not shown yet, as the user's tools see it.
    xcb_connection_t* c = xcbConnection();
    const auto attributes = owned(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, nativeWindow(w)), nullptr));
    return *state == kNormalState && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void completeStartupNotification(const QByteArray& startupId) {
    xcb_connection_t* c = xcbConnection();
    if (!c || startupId.isEmpty())
        return;
    QByteArray id = startupId;
    if (id.contains(' ') || id.contains('"') || id.contains('\\'))
        id = '"' + id.replace("\\", "\\\\").replace("\"", "\\\"") + '"';
    const QByteArray text = "remove: ID=" + id + '\0';
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The messages come from a window of the sender's, as the protocol asks.
    const xcb_window_t from = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, from, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    // Twenty bytes a message, the first one marked as the beginning.
    for (qsizetype at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 8;
        ev.window = from;
        ev.type = at == 0 ? begin : more;
        std::memcpy(ev.data.data8, text.constData() + at,
                    size_t(std::min<qsizetype>(20, text.size() - at)));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&ev));
    }
    xcb_destroy_window(c, from);
    xcb_flush(c);
}

#else

void setNoTaskbarButton(QWidget*) {}
void completeStartupNotification(const QByteArray&) {}
void bringBack(QWidget* w) {
    if (!w)
        return;
    if (w->windowState() & Qt::WindowMinimized)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}
void iconify(QWidget* w) {
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
}
bool isIconified(const QWidget* w) {
    return w && w->isMinimized();
}
bool isShownNormally(const QWidget* w) {
    return w && w->isVisible() && !w->isMinimized();
}
void setNoTaskbarButtonUnlessMinimiseWithheld(QWidget*, std::function<bool()>) {}

#endif

QPoint cursorPos() {
    return QCursor::pos();
}

void setForegroundWindow(QWidget* w) {
    if (!w)
        return;
    w->raise();
    w->activateWindow();
}

} // namespace kv::platform
