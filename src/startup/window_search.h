#pragma once
// Finding a top-level X11 window by its title and bringing it forward.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snmpcfg {

class X11WindowSearch {
public:
    // Opens the display named by DISPLAY; without one, nothing is ever found.
    X11WindowSearch();
    ~X11WindowSearch();
    X11WindowSearch(const X11WindowSearch&) = delete;
    X11WindowSearch& operator=(const X11WindowSearch&) = delete;

    // The first top-level window whose whole title equals `title`, bytes
    // compared exactly: the window manager's client list where one runs and
    // keeps one, otherwise the root window's children (and, under a manager
    // without a list, the windows that its frames hold).
    std::optional<std::uint32_t> FindTopLevelWindow(const std::string& title);

    // Asks the window manager to activate the window where it supports that,
    // otherwise raises the window to the top and gives it the input focus.
    void BringToFront(std::uint32_t window);

private:
    struct Atoms {
        xcb_atom_t clientList = XCB_ATOM_NONE;
        xcb_atom_t wmName = XCB_ATOM_NONE;
        xcb_atom_t utf8String = XCB_ATOM_NONE;
        xcb_atom_t supported = XCB_ATOM_NONE;
        xcb_atom_t activeWindow = XCB_ATOM_NONE;
        xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
    };
    struct RootState {
        std::vector<xcb_window_t> clients;   // _NET_CLIENT_LIST
        std::vector<xcb_window_t> children;  // children of the root, bottom to top
        std::vector<xcb_atom_t> supported;   // _NET_SUPPORTED
        xcb_window_t wmCheck = XCB_WINDOW_NONE;
    };

    bool Connected() const { return connection_ != nullptr; }
    void InternAtoms();
    RootState ReadRoot();
    bool WindowManagerRuns(xcb_window_t check);
    std::optional<xcb_window_t> FirstTitled(const std::vector<xcb_window_t>& windows,
                                            const std::string& title);
    std::vector<xcb_window_t> ChildrenOf(const std::vector<xcb_window_t>& windows);
    void SyncWithServer();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    Atoms atoms_;
    bool activateByWm_ = false;
};

}  // namespace snmpcfg
