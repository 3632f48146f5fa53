// Watches where a window stands from the moment it can be seen: the first
// top-level window titled TITLE that maps is followed for SECONDS from the
// moment it is seen whole, its client area's corner on the screen read about
// every millisecond. Prints "listening" once it watches, then "map X Y" where
// it was first seen and "moved X Y after MS ms" at every other place it is
// seen at, and ends.
//
//   position_watcher TITLE SECONDS
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r)
        a = r->atom;
    std::free(r);
    return a;
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string value;
    if (r)
        value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

struct Corner {
    int x = 0, y = 0;
    bool operator==(const Corner&) const = default;
};

bool cornerOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root, Corner& at) {
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (!r)
        return false;
    at = {r->dst_x, r->dst_y};
    std::free(r);
    return true;
}

struct Size {
    int w = 0, h = 0;
};

bool sizeOf(xcb_connection_t* c, xcb_window_t w, Size& size) {
    xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!r)
        return false;
    size = {r->width, r->height};
    std::free(r);
    return true;
}

// Mapped, and so are all the windows it stands in, and the outermost of them
// (the window manager's frame) is large enough to show it whole: a window
// manager may map a frame before it gives the frame its size.
bool seenWhole(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    Size own, outer;
    if (!viewable || !sizeOf(c, w, own))
        return false;
    xcb_window_t top = w;
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!t)
            return false;
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    return sizeOf(c, top, outer) && outer.w >= own.w && outer.h >= own.h;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE SECONDS\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const double seconds = std::atof(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("position_watcher: no display\n", stderr);
        return 1;
    }
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Every window made from now on is followed from its creation, so that its
    // map and moves reach this client even after the window manager has
    // reparented it into a frame.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);
    std::puts("listening");
    std::fflush(stdout);

    xcb_window_t watched = XCB_WINDOW_NONE;
    while (watched == XCB_WINDOW_NONE) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e)
            return 1;
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* n = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (!n->override_redirect) {
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, n->window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* n = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (n->event == n->window && (property(c, n->window, netName) == title ||
                                          property(c, n->window, XCB_ATOM_WM_NAME) == title))
                watched = n->window;
        }
        std::free(e);
    }

    // A window manager may map the window before its frame is mapped and sized.
    Clock::time_point shown;
    Corner last;
    for (;;) {
        if (!seenWhole(c, watched, root)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        shown = Clock::now();
        if (!cornerOf(c, watched, root, last))
            return 1;
        break;
    }
    std::printf("map %d %d\n", last.x, last.y);
    while (Clock::now() - shown < std::chrono::duration<double>(seconds)) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e); // the place is read anew below, whatever the event
        Corner now;
        if (!cornerOf(c, watched, root, now))
            break; // the window is gone
        if (!(now == last)) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - shown).count();
            std::printf("moved %d %d after %.1f ms\n", now.x, now.y, ms);
            std::fflush(stdout);
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    xcb_disconnect(c);
    return 0;
}
