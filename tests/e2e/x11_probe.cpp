// Small X11 tool for the end-to-end tests: makes a titled window, and reports
// titles, stacking, focus and window creation as plain text lines.
//
//   x11_probe window TITLE   map a window titled TITLE, print its id, hold it until stdin closes
//   x11_probe titles         print "id<TAB>title" for every top-level window and managed client,
//                            and every window in a frame one level below the root
//   x11_probe stack          print the root's children, bottom to top
//   x11_probe focus          print the window that has the input focus
//   x11_probe clients        print the window manager's _NET_CLIENT_LIST
//   x11_probe active         print the root's _NET_ACTIVE_WINDOW, 0 without one
//   x11_probe wm             exit 0 when an EWMH window manager runs, 1 otherwise
//   x11_probe close ID       send WM_DELETE_WINDOW to window ID, as a close box does
//   x11_probe watch          print "ready", then "create ID" for each new root child until stdin
//   closes x11_probe viewable ID    exit 0 when window ID is mapped and can be seen, 1 otherwise
//   x11_probe outer ID       print "x y width height" of the root's child that holds window ID
//                            (its frame under a window manager), border included

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;
xcb_window_t root = 0;

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Ptr = std::unique_ptr<T, Free>;

xcb_atom_t Atom(const char* name) {
    Ptr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Ptr<xcb_get_property_reply_t> Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    return Ptr<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr));
}

std::vector<uint32_t> Values32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto r = Property(w, property, type);
    if (!r || r->format != 32) return {};
    auto* v = static_cast<uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

std::string Text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto r = Property(w, property, type);
    if (!r || r->type == XCB_ATOM_NONE || r->format != 8) return {};
    return {static_cast<char*>(xcb_get_property_value(r.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
}

std::vector<xcb_window_t> ChildrenOf(xcb_window_t parent) {
    Ptr<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!r) return {};
    auto* w = xcb_query_tree_children(r.get());
    return {w, w + xcb_query_tree_children_length(r.get())};
}

std::vector<xcb_window_t> Children() { return ChildrenOf(root); }

void WaitForStdinToClose() {
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {}
}

int MakeWindow(const char* title) {
    const xcb_window_t w = xcb_generate_id(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 50, 50, 300, 200, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const auto length = static_cast<uint32_t>(std::strlen(title));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                        title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                        length, title);
    xcb_map_window(c, w);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", w);
    std::fflush(stdout);
    WaitForStdinToClose();
    return 0;
}

int Titles() {
    const xcb_atom_t netName = Atom("_NET_WM_NAME"), utf8 = Atom("UTF8_STRING");
    std::vector<xcb_window_t> windows = Children();
    for (uint32_t w : Values32(root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
        windows.push_back(w);
    // Windows in the frames of a manager that keeps no client list.
    for (xcb_window_t frame : Children()) {
        for (xcb_window_t w : ChildrenOf(frame)) windows.push_back(w);
    }
    for (xcb_window_t w : windows) {
        std::string title = Text(w, netName, utf8);
        if (title.empty()) title = Text(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        if (!title.empty()) std::printf("%u\t%s\n", w, title.c_str());
    }
    return 0;
}

int Focus() {
    Ptr<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", r ? r->focus : 0);
    return 0;
}

int Active() {
    const auto v = Values32(root, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    std::printf("%u\n", v.empty() ? 0 : v.front());
    return 0;
}

int WindowManagerRuns() {
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    const auto v = Values32(root, check, XCB_ATOM_WINDOW);
    if (v.empty()) return 1;
    const auto self = Values32(v.front(), check, XCB_ATOM_WINDOW);
    return !self.empty() && self.front() == v.front() ? 0 : 1;
}

int Close(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = Atom("WM_PROTOCOLS");
    m.data.data32[0] = Atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return 0;
}

void PrintCreated() {
    while (Ptr<xcb_generic_event_t> e{xcb_poll_for_event(c)}) {
        if ((e->response_type & 0x7f) == XCB_CREATE_NOTIFY)
            std::printf("create %u\n",
                        reinterpret_cast<xcb_create_notify_event_t*>(e.get())->window);
    }
    std::fflush(stdout);
}

int Watch() {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd fds[2] = {{0, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    for (;;) {
        PrintCreated();
        if (xcb_connection_has_error(c)) return 1;
        if (poll(fds, 2, -1) < 0) return 1;
        if (fds[0].revents != 0) {
            char buffer[64];
            if (read(0, buffer, sizeof buffer) <= 0) break;
        }
    }
    // Whatever the server did before this round trip has been reported by now.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    PrintCreated();
    return 0;
}

int Viewable(xcb_window_t w) {
    Ptr<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE ? 0 : 1;
}

// The window as the desktop sees it: under a window manager the frame that
// holds it, else the window itself.
int Outer(xcb_window_t w) {
    for (;;) {
        Ptr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return 1;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        w = tree->parent;
    }
    Ptr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!g) return 1;
    std::printf("%d %d %d %d\n", g->x, g->y, g->width + 2 * g->border_width,
                g->height + 2 * g->border_width);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int screen = 0;
    c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_probe: cannot open display\n");
        return 2;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root = it.data->root;
    const std::string command = argc > 1 ? argv[1] : "";
    int result = 2;
    if (command == "window" && argc == 3)
        result = MakeWindow(argv[2]);
    else if (command == "titles")
        result = Titles();
    else if (command == "stack") {
        for (xcb_window_t w : Children()) std::printf("%u\n", w);
        result = 0;
    } else if (command == "clients") {
        const xcb_atom_t list = Atom("_NET_CLIENT_LIST");
        for (uint32_t w : Values32(root, list, XCB_ATOM_WINDOW)) std::printf("%u\n", w);
        result = 0;
    } else if (command == "focus")
        result = Focus();
    else if (command == "active")
        result = Active();
    else if (command == "wm")
        result = WindowManagerRuns();
    else if (command == "close" && argc == 3)
        result = Close(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
    else if (command == "watch")
        result = Watch();
    else if (command == "viewable" && argc == 3)
        result = Viewable(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
    else if (command == "outer" && argc == 3)
        result = Outer(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)));
    else
        std::fprintf(stderr, "x11_probe: unknown command\n");
    xcb_disconnect(c);
    return result;
}
