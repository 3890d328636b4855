// Test helper: opens one top-level X window per argument, titled with it, that closes when asked through
// WM_DELETE_WINDOW. Prints "ready" once all are mapped, "closed <title>" for each window closed and
// "terminated" on SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {
// Written only by the SIGTERM handler and read by the event loop. Being volatile and sig_atomic_t
// keeps that write from a handler well defined.
volatile std::sig_atomic_t g_terminated = 0;

// Returns XCB_ATOM_NONE when the server sends no reply. With only_if_exists set to 0, the server
// creates any atom it lacks.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}
} // namespace

int main(int argc, char** argv) {
    // A lambda that captures nothing converts to a plain function pointer, so it can serve as the
    // handler.
    std::signal(SIGTERM, [](int) { g_terminated = 1; });
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), del = atom(c, "WM_DELETE_WINDOW"),
                     netName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING"), pidAtom = atom(c, "_NET_WM_PID"),
                     machine = atom(c, "WM_CLIENT_MACHINE");
    // Zero-filled and one byte longer than the size passed, so the name stays terminated even when
    // gethostname truncates it.
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    std::vector<std::pair<xcb_window_t, std::string>> windows;
    for (int i = 1; i < argc; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Each window is shifted by 10 pixels per argument. Client messages arrive whatever event
        // mask is set.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10 * i, 10 * i, 100, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        const std::string title = argv[i];
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                            title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, title.size(), title.data());
        // Listing WM_DELETE_WINDOW here asks that a close arrive as a client message rather than
        // the connection being killed.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &del);
        // With the PID and the host name, a reader of the window can find this process.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, machine, XCB_ATOM_STRING, 8, std::strlen(host), host);
        xcb_map_window(c, w);
        windows.emplace_back(w, title);
    }
    xcb_flush(c);
    // A round trip makes the server handle every request above before "ready" is printed.
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    free(sync);
    std::printf("ready\n");
    std::fflush(stdout);
    const int fd = xcb_get_file_descriptor(c);
    // Ends on SIGTERM or once every window is closed. With no arguments the loop never runs.
    while (!g_terminated && !windows.empty()) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            // The top bit only marks events sent by another client, which is how close requests
            // come, so it is masked off.
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols && m->data.data32[0] == del) {
                    for (auto it = windows.begin(); it != windows.end(); ++it) {
                        if (it->first == m->window) {
                            std::printf("closed %s\n", it->second.c_str());
                            std::fflush(stdout);
                            xcb_destroy_window(c, it->first);
                            xcb_flush(c);
                            // The loop breaks right after the erase because erase invalidates the
                            // iterator.
                            windows.erase(it);
                            break;
                        }
                    }
                }
            }
            free(e);
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        // SIGTERM is noticed only between waits, so this 50 ms timeout bounds the delay.
        timeval tv{0, 50000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    if (g_terminated) {
        std::printf("terminated\n");
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
