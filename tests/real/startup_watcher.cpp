// Listens as a launcher does to the startup notification messages on the
// root window (_NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO client messages,
// 20 bytes each, a message ending at its first zero byte) and prints every
// whole message, one a line, until it is ended.
#include "xcb_atom.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("startup_watcher: no display\n", stderr);
        return 1;
    }
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The messages are sent to the root with this mask.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::puts("listening");
    std::fflush(stdout);
    std::map<xcb_window_t, std::string> pending; // by the window that sends
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->format == 8 && (m->type == begin || m->type == more)) {
                std::string& text = pending[m->window];
                if (m->type == begin)
                    text.clear();
                const char* bytes = reinterpret_cast<const char*>(m->data.data8);
                const size_t n = strnlen(bytes, 20);
                text.append(bytes, n);
                if (n < 20) {
                    std::printf("%s\n", text.c_str());
                    std::fflush(stdout);
                    pending.erase(m->window);
                }
            }
        }
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}
