#pragma once
// The program's own few words with the X server: its connection, replies freed
// by one owner, atoms by name. Empty in builds without xcb.
#if defined(KORVALIND_HAVE_XCB)
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

#if QT_CONFIG(xcb)
namespace kv::platform::xcb {

inline xcb_connection_t* connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// An xcb reply, freed when it goes out of scope; empty when the request failed.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> std::unique_ptr<Reply, FreeReply> owned(Reply* reply) {
    return std::unique_ptr<Reply, FreeReply>(reply);
}

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto reply = owned(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

inline xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t win) {
    const auto reply = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The running window manager's check window (EWMH), none without one: a new
// window manager has a new one.
inline xcb_window_t windowManagerCheck(xcb_connection_t* c, xcb_window_t root) {
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// A client message about WIN to the window manager, as EWMH and ICCCM send
// them: to the root window, for whoever redirects its children.
inline void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t win, xcb_atom_t type,
                       uint32_t d0 = 0, uint32_t d1 = 0, uint32_t d2 = 0, uint32_t d3 = 0) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

inline bool isMapped(xcb_connection_t* c, xcb_window_t win) {
    const auto reply =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

} // namespace kv::platform::xcb
#endif
#endif
