// Watches where a program's window stands from the moment it can be seen:
// starts PROGRAM, prints "started PID", follows the first top-level window of
// that process (_NET_WM_PID) that maps, for SECONDS from the moment it is seen
// whole, its client area's corner on the screen read about every millisecond,
// and prints "map X Y" where it was first seen and "moved X Y after MS ms" at
// every other place it is seen at. Then it ends and leaves the program
// running. The program's own output goes to this one's standard error.
//
//   position_watcher SECONDS PROGRAM [ARGS...]
#include "xcb_atom.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The process that says it owns the window (0 when it does not say).
long pidOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netPid) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, netPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        pid = long(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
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

bool mapped(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool on = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
    return on;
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SECONDS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("position_watcher: no display\n", stderr);
        return 1;
    }
    const xcb_atom_t netPid = atom(c, "_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Every window made from now on is followed from its creation, so that its
    // map and moves reach this client even after the window manager has
    // reparented it into a frame.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[2], argv + 2);
        std::perror("position_watcher: exec");
        _exit(127);
    }
    std::printf("started %ld\n", long(child));
    std::fflush(stdout);

    const auto ours = [&](xcb_window_t w) { return pidOf(c, w, netPid) == long(child); };
    xcb_window_t watched = XCB_WINDOW_NONE;
    const Clock::time_point started = Clock::now();
    pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
    while (watched == XCB_WINDOW_NONE) {
        if (Clock::now() - started > std::chrono::seconds(30)) {
            std::fputs("position_watcher: no window of the program was mapped\n", stderr);
            return 1;
        }
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c))
                return 1;
            poll(&readable, 1, 100);
            continue;
        }
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* n = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (!n->override_redirect) {
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, n->window, XCB_CW_EVENT_MASK, &mask);
                // On a busy machine the window may have been mapped before
                // the mask took hold: its map then sends this client nothing.
                if (mapped(c, n->window) && ours(n->window))
                    watched = n->window;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* n = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (n->event == n->window && !n->override_redirect && ours(n->window))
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
