// Starts a program and prints how many milliseconds passed from just before
// the start to the moment its first window was mapped on the X server; then
// closes that window as its close box would and waits for the program to end.
// Usage: first_map PROGRAM [ARGUMENT...]   (on a display without a window manager)

#include <xcb/xcb.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t WaitForMap(xcb_connection_t* c) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::free(event);
        if (mapped) return window;
    }
    return XCB_WINDOW_NONE;
}

void CloseWindow(xcb_connection_t* c, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_map PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "first_map: cannot open display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    // The child tells of a failed exec through a pipe that a successful one
    // closes, so that a wrong path ends the run instead of a wait for a map.
    int execFailed[2];
    if (pipe2(execFailed, O_CLOEXEC) != 0) return 2;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        const int error = errno;
        (void)!write(execFailed[1], &error, sizeof error);
        _exit(127);
    }
    close(execFailed[1]);
    int error = 0;
    if (read(execFailed[0], &error, sizeof error) > 0) {
        std::fprintf(stderr, "first_map: cannot run %s: %s\n", argv[1], std::strerror(error));
        waitpid(child, nullptr, 0);
        return 2;
    }
    close(execFailed[0]);
    const xcb_window_t window = WaitForMap(c);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    if (window == XCB_WINDOW_NONE) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    CloseWindow(c, window);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(c);
    std::printf("map_ms %.3f\nexit %d\n", elapsed.count(),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
