#include "platform/gui/WindowFunctions.h"

#include "platform/gui/Xcb.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#if defined(KORVALIND_HAVE_XCB)
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#endif

namespace kv::platform {

#if defined(KORVALIND_HAVE_XCB) && QT_CONFIG(xcb)
namespace {

using xcb::atom;
using xcb::owned;
using xcb::rootOf;
constexpr auto xcbConnection = &xcb::connection;

bool isMapped(xcb_connection_t* c, xcb_window_t win) {
    const auto reply =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

struct SkipAtoms {
    xcb_atom_t state, skipTaskbar, skipPager;
};

SkipAtoms skipAtoms(xcb_connection_t* c) {
    return {atom(c, "_NET_WM_STATE"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            atom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

// A window that is not mapped yet: the window manager reads the property when
// it takes the window over. The atoms already there are kept.
void addToStateProperty(xcb_connection_t* c, xcb_window_t win, const SkipAtoms& a) {
    const auto cookie = xcb_get_property(c, 0, win, a.state, XCB_ATOM_ATOM, 0, 1024);
    const auto reply = owned(xcb_get_property_reply(c, cookie, nullptr));
    QVector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            atoms.push_back(data[i]);
    }
    for (xcb_atom_t wanted : {a.skipTaskbar, a.skipPager})
        if (!atoms.contains(wanted))
            atoms.push_back(wanted);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, a.state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.constData());
}

// A mapped window: the state belongs to the window manager, so ask it, as
// EWMH asks, by a message to the root window.
void askWindowManager(xcb_connection_t* c, xcb_window_t win, const SkipAtoms& a) {
    constexpr uint32_t kNetWmStateAdd = 1;
    constexpr uint32_t kSourceApplication = 1;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = a.state;
    ev.data.data32[0] = kNetWmStateAdd;
    ev.data.data32[1] = a.skipTaskbar;
    ev.data.data32[2] = a.skipPager;
    ev.data.data32[3] = kSourceApplication;
    xcb_send_event(c, 0, rootOf(c, win),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

void applySkipState(QWidget* w) {
    xcb_connection_t* c = xcbConnection();
    QWindow* handle = w->windowHandle();
    if (!c || !handle || !handle->handle())
        return;
    // The window's own handle: QWidget::winId() may still name a native window
    // that a change of window flags replaced.
    const auto win = xcb_window_t(handle->winId());
    const SkipAtoms a = skipAtoms(c);
    if (isMapped(c, win))
        askWindowManager(c, win, a);
    else
        addToStateProperty(c, win, a);
    xcb_flush(c);
}

// Qt writes its own _NET_WM_STATE when it maps a window, and a window manager
// may drop the state on a new map; so the state is asked for again after
// every show, once the window is mapped and exposed.
class SkipTaskbarKeeper : public QObject {
public:
    static constexpr const char* kName = "korvalind-skip-taskbar";

    explicit SkipTaskbarKeeper(QWidget* w) : QObject(w), widget_(w) {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
        if (QWindow* handle = w->windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::Show) {
            // The native window may have been made anew (a change of window flags).
            if (QWindow* handle = widget_->windowHandle())
                handle->installEventFilter(this);
            reapply();
            armed_ = true;
            QTimer::singleShot(0, this, [this] { reapply(); });
        } else if (watched != widget_ && e->type() == QEvent::Expose && armed_) {
            armed_ = false;
            reapply();
        }
        return false;
    }

private:
    void reapply() {
        if (widget_)
            applySkipState(widget_);
    }

    QPointer<QWidget> widget_;
    bool armed_ = false;
};

} // namespace

void setNoTaskbarButton(QWidget* w) {
    if (!w || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QString keeper = QLatin1String(SkipTaskbarKeeper::kName);
    if (!w->findChild<QObject*>(keeper, Qt::FindDirectChildrenOnly))
        new SkipTaskbarKeeper(w);
    // A window not made yet carries the state from its first showing: making
    // the native windows of hidden dialogs at start would only delay the start.
    applySkipState(w);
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
