/*
 * Looks for a top-level window by its exact title over a plain xcb connection, and raises a given
 * window. A search interns the atoms, reads the root window's state and then picks where to look:
 * the window manager's client list, the root's children or the level below them. It also records
 * whether the manager handles activation, so a BringToFront that is to profit from this must
 * follow on the same object. Requests go out in batches before their replies are collected, which
 * saves a round trip per window.
 */
#include "startup/window_search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace snmpcfg {

namespace {

// xcb allocates replies with malloc, so they have to be released with free rather than delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Replies are collected one by one after all requests have gone out; an
// error (a window that went away meanwhile) just gives no reply.
Reply<xcb_get_property_reply_t> PropertyReply(xcb_connection_t* c,
                                              xcb_get_property_cookie_t cookie) {
    // The error of a failed request arrives here and belongs to the caller; on success it stays
    // null, which free accepts.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

// A property that does not exist comes back with format 0, so it reads as an empty list, just as a
// failed request does. The values are copied because callers pass a temporary reply that is freed
// at the end of the statement.
std::vector<std::uint32_t> Values32(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 12 bytes make three values.
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

// The view points into the reply and must not outlive it. Property text has no closing NUL, hence
// the explicit length.
std::string_view Bytes(const xcb_get_property_reply_t* reply) {
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply))};
}

// Needs a non-null reply. The bytes are compared as they are, with no conversion between
// encodings.
bool HasWholeTitle(const xcb_get_property_reply_t* reply, const std::string& title) {
    return reply->format == 8 && reply->bytes_after == 0 && Bytes(reply) == title;
}

xcb_get_property_cookie_t RequestProperty(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t longs) {
    // The two zeros keep the property from being deleted and start the read at its beginning.
    // `longs` counts units of four bytes, whatever the property's format.
    return xcb_get_property(c, 0, window, property, type, 0, longs);
}

// 65536 items, or 256 KiB; whatever a list holds beyond that is not fetched.
constexpr std::uint32_t kMaxListLength = 1U << 16;  // 32-bit items of a window list

}  // namespace

X11WindowSearch::X11WindowSearch() {
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be disconnected.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A display named ":0.1" gives screen number 1, so one step leads to the second screen; a
    // number past the last screen runs `rem` down to 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = screens.data->root;
}

X11WindowSearch::~X11WindowSearch() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

void X11WindowSearch::InternAtoms() {
    static constexpr std::array<std::string_view, 6> kNames = {
        "_NET_CLIENT_LIST", "_NET_WM_NAME",       "UTF8_STRING",
        "_NET_SUPPORTED",   "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK"};
    // Must keep the order of kNames, since the two arrays are matched by index.
    std::array<xcb_atom_t*, 6> targets = {&atoms_.clientList,   &atoms_.wmName,
                                          &atoms_.utf8String,   &atoms_.supported,
                                          &atoms_.activeWindow, &atoms_.supportingWmCheck};
    std::array<xcb_intern_atom_cookie_t, 6> cookies{};
    // The 0 lets the server create an atom that no client has named yet, instead of answering with
    // none.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(kNames[i].size()),
                                     kNames[i].data());
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, cookies[i], &error));
        std::free(error);
        if (reply) *targets[i] = reply->atom;
    }
}

// The child windows are requested along with the properties, although a client list may make them
// needless: that is known only once the replies are in, and asking later would cost another round
// trip.
X11WindowSearch::RootState X11WindowSearch::ReadRoot() {
    const auto clients =
        RequestProperty(connection_, root_, atoms_.clientList, XCB_ATOM_WINDOW, kMaxListLength);
    const auto supported =
        RequestProperty(connection_, root_, atoms_.supported, XCB_ATOM_ATOM, kMaxListLength);
    const auto check =
        RequestProperty(connection_, root_, atoms_.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto tree = xcb_query_tree(connection_, root_);

    RootState state;
    state.clients = Values32(PropertyReply(connection_, clients).get());
    state.supported = Values32(PropertyReply(connection_, supported).get());
    const auto checkValues = Values32(PropertyReply(connection_, check).get());
    if (!checkValues.empty()) state.wmCheck = checkValues.front();
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> treeReply(xcb_query_tree_reply(connection_, tree, &error));
    std::free(error);
    if (treeReply) {
        const xcb_window_t* children = xcb_query_tree_children(treeReply.get());
        state.children.assign(children, children + xcb_query_tree_children_length(treeReply.get()));
    }
    return state;
}

// A window manager that has gone leaves its root properties behind; it still
// runs only while its check window exists and points at itself.
bool X11WindowSearch::WindowManagerRuns(xcb_window_t check) {
    const auto cookie =
        RequestProperty(connection_, check, atoms_.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto values = Values32(PropertyReply(connection_, cookie).get());
    // A destroyed check window yields no values, and an unrelated window that has since got the
    // same id does not name itself in this property.
    return !values.empty() && values.front() == check;
}

// When several windows carry the title, the first in the order of `windows` is returned.
std::optional<xcb_window_t> X11WindowSearch::FirstTitled(const std::vector<xcb_window_t>& windows,
                                                         const std::string& title) {
    // Enough to see a title one byte longer than the one looked for.
    const auto longs = static_cast<std::uint32_t>(title.size() / 4 + 1);
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        cookies.emplace_back(
            RequestProperty(connection_, window, atoms_.wmName, atoms_.utf8String, longs),
            RequestProperty(connection_, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                            longs));

    std::optional<xcb_window_t> found;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto netName = PropertyReply(connection_, cookies[i].first);
        const auto name = PropertyReply(connection_, cookies[i].second);
        if (found) continue;  // every reply is still collected
        // A UTF-8 _NET_WM_NAME decides alone: if it differs from the title, WM_NAME is not tried.
        // WM_NAME counts only when the newer property is absent or of another type.
        const bool hasNetName = netName && netName->type == atoms_.utf8String;
        const xcb_get_property_reply_t* titleReply = hasNetName ? netName.get() : name.get();
        if (titleReply != nullptr && titleReply->type != XCB_ATOM_NONE &&
            HasWholeTitle(titleReply, title))
            found = windows[i];
    }
    return found;
}

std::optional<std::uint32_t> X11WindowSearch::FindTopLevelWindow(const std::string& title) {
    if (!Connected()) return std::nullopt;
    InternAtoms();
    const RootState state = ReadRoot();
    const bool wmRuns = state.wmCheck != XCB_WINDOW_NONE && WindowManagerRuns(state.wmCheck);
    const auto& supported = state.supported;
    // Kept for BringToFront. The list of supported features counts only while a manager runs, as
    // it may be a leftover.
    activateByWm_ = wmRuns && std::find(supported.begin(), supported.end(), atoms_.activeWindow) !=
                                  supported.end();
    const bool listsClients = wmRuns && std::find(supported.begin(), supported.end(),
                                                  atoms_.clientList) != supported.end();
    // A manager that announces a client list is believed even when the list is empty, and the
    // search ends there. A filled list that is not announced is used as well.
    if (listsClients || (wmRuns && !state.clients.empty()))
        return FirstTitled(state.clients, title);
    // With no manager the root's children are the application windows themselves, so a miss is
    // final.
    if (const auto found = FirstTitled(state.children, title); found || !wmRuns) return found;
    // A manager without a client list (XWayland's, in a Wayland session)
    // holds each window in a frame of its own, one level below the root.
    return FirstTitled(ChildrenOf(state.children), title);
}

// Joins the children of all the given windows into one flat list, in the order of their parents,
// and goes one level down only.
std::vector<xcb_window_t> X11WindowSearch::ChildrenOf(const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows)
        cookies.push_back(xcb_query_tree(connection_, window));
    std::vector<xcb_window_t> children;
    for (const xcb_query_tree_cookie_t cookie : cookies) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, cookie, &error));
        std::free(error);
        if (!tree) continue;  // gone meanwhile
        const xcb_window_t* found = xcb_query_tree_children(tree.get());
        children.insert(children.end(), found, found + xcb_query_tree_children_length(tree.get()));
    }
    return children;
}

void X11WindowSearch::BringToFront(std::uint32_t window) {
    if (!Connected()) return;
    if (activateByWm_) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atoms_.activeWindow;
        message.data.data32[0] =
            2;  // source: a direct request of the user, which the manager honours
        message.data.data32[1] = XCB_CURRENT_TIME;
        // The event goes to the root window with the masks that a window manager listens on, so
        // the manager gets it rather than the target window.
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // Without activation by a manager, the window is raised and given the focus directly. The
        // focus passes to its closest viewable ancestor if the window later stops being viewable.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    SyncWithServer();
}

// The process ends right after this; one round trip makes sure the server
// has carried out the requests before the connection closes.
void X11WindowSearch::SyncWithServer() {
    // The server handles one connection's requests in order, so a reply to this last one shows
    // that the earlier ones were processed. The reply's content does not matter, and a manager's
    // own reaction to the message is not waited for.
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), &error));
    std::free(error);
}

}  // namespace snmpcfg
