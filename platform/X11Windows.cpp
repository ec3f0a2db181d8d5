/*
 * Implements NativeWindows over an xcb connection that the caller owns. TopLevelWindowsOf walks
 * the root's children and finds each one's client window beneath any window manager frame. It
 * keeps those whose process the caller's predicate accepts, with the process taken from the
 * X-Resource extension or else from _NET_WM_PID. TakeIn reparents such a client into the player's
 * window, and AwaitLayout then waits for its window tree to settle before DeepestWindowAt, Hide,
 * the focus methods and the key grabs work on it. Every query goes through the xcb helpers, so a
 * window that vanishes mid-call gives null replies, empty lists or XCB_WINDOW_NONE rather than an
 * error.
 */
#include "X11Windows.h"

#include <xcb/res.h>

#include <optional>
#include <thread>
#include <tuple>

#include "Xcb.h"

namespace kel::platform {

namespace {

// KeyCodesOf maps these keysyms to whatever keycodes the current keyboard mapping gives them.
constexpr uint32_t kNextKey = 0xff56;   // XK_Next, Page Down
constexpr uint32_t kPriorKey = 0xff55;  // XK_Prior, Page Up

bool HasProperty(xcb_connection_t* connection, WindowId window, uint32_t property) {
    // Length 0 fetches only the reply header, which is enough, since only the property's presence
    // is tested.
    auto reply = xcb::Property(connection, window, property, XCB_ATOM_ANY, 0);
    return reply && reply->type != XCB_ATOM_NONE;
}

// The client window of a child of the root: itself when the window manager marked it (WM_STATE)
// or nothing inside it is marked, else the marked window inside the manager's frame.
WindowId ClientOf(xcb_connection_t* connection, WindowId top, uint32_t wmState) {
    if (HasProperty(connection, top, wmState))
        return top;
    // Searched breadth-first, at most three levels below `top`, so the nearest marked window wins;
    // a frame holding a decoration window that holds the client finds it at the second level.
    std::vector<WindowId> level = xcb::Children(connection, top);
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<WindowId> next;
        for (WindowId w : level) {
            if (HasProperty(connection, w, wmState))
                return w;
            std::vector<WindowId> inside = xcb::Children(connection, w);
            next.insert(next.end(), inside.begin(), inside.end());
        }
        level = std::move(next);
    }
    // An unmarked window with nothing marked inside it is taken as its own client.
    return top;
}

std::vector<uint8_t> KeyCodesOf(xcb_connection_t* connection, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const uint8_t first = setup->min_keycode;
    // Keycodes run from min to max inclusive: 8..255 gives 248 codes. The reply holds
    // keysyms_per_keycode keysyms for each of them.
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - first + 1);
    auto map = xcb::Get(connection, xcb_get_keyboard_mapping_reply,
                        xcb_get_keyboard_mapping(connection, first, count));
    std::vector<uint8_t> codes;
    if (!map)
        return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    // Row `code` belongs to keycode first + code. The break adds a keycode once even when the
    // keysym fills several of its columns.
    for (int code = 0; code < count; ++code)
        for (int i = 0; i < perCode; ++i)
            if (syms[code * perCode + i] == keysym) {
                codes.push_back(static_cast<uint8_t>(first + code));
                break;
            }
    return codes;
}

// Where a window and everything inside it lies, and which of them are shown.
using Layout = std::vector<std::tuple<WindowId, int, int, int, int, bool>>;

void CollectLayout(xcb_connection_t* connection, WindowId window, Layout& layout) {
    auto geometry =
        xcb::Get(connection, xcb_get_geometry_reply, xcb_get_geometry(connection, window));
    auto attributes = xcb::Get(connection, xcb_get_window_attributes_reply,
                               xcb_get_window_attributes(connection, window));
    if (!geometry || !attributes)
        return;
    // Coordinates are relative to the parent. Viewable and unviewable both count as shown; only
    // unmapped does not.
    layout.emplace_back(window, geometry->x, geometry->y, geometry->width, geometry->height,
                        attributes->map_state != XCB_MAP_STATE_UNMAPPED);
    for (WindowId child : xcb::Children(connection, window))
        if (layout.size() < 4096)
            CollectLayout(connection, child, layout);
}

}  // namespace

X11Windows::X11Windows(xcb_connection_t* connection)
    : FConnection(connection),
      FRoot(xcb::RootWindow(connection)),
      FWmState(xcb::InternAtom(connection, "WM_STATE")),
      FNetWmPid(xcb::InternAtom(connection, "_NET_WM_PID")),
      FWmClass(XCB_ATOM_WM_CLASS) {}

std::vector<WindowId> X11Windows::TopLevelWindowsOf(const std::function<bool(pid_t)>& owned) {
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(FConnection, &xcb_res_id);
    // xcb caches the extension data, so checking for X-Resource costs at most one round trip per
    // call.
    const bool resourcePids = res && res->present;
    auto ownerOf = [&](WindowId window) -> std::optional<pid_t> {
        if (resourcePids) {
            // Asks the server for the process of the client that created the window, which the
            // server knows only for local clients.
            xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            auto ids = xcb::Get(FConnection, xcb_res_query_client_ids_reply,
                                xcb_res_query_client_ids(FConnection, 1, &spec));
            if (ids)
                for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
                     xcb_res_client_id_value_next(&it))
                    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                        xcb_res_client_id_value_value_length(it.data) == 1)
                        return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
        }
        // _NET_WM_PID is set by the client itself. It is read when the extension is absent or gave
        // no process.
        const std::vector<uint32_t> pid =
            xcb::Values32(FConnection, window, FNetWmPid, XCB_ATOM_CARDINAL, 1);
        if (pid.size() == 1)
            return static_cast<pid_t>(pid.front());
        return std::nullopt;
    };
    std::vector<WindowId> result;
    // The root's children come bottom of the stack first, so the result keeps that order.
    for (WindowId top : xcb::Children(FConnection, FRoot)) {
        WindowId client = ClientOf(FConnection, top, FWmState);
        // The owner is looked up on the client, since a frame belongs to the window manager's
        // process.
        const std::optional<pid_t> owner = ownerOf(client);
        if (owner && owned(*owner))
            result.push_back(client);
    }
    return result;
}

bool X11Windows::Exists(WindowId window) {
    // A failed attribute request is what marks a window as gone.
    return xcb::Get(FConnection, xcb_get_window_attributes_reply,
                    xcb_get_window_attributes(FConnection, window)) != nullptr;
}

bool X11Windows::HasChildren(WindowId window) {
    return !xcb::Children(FConnection, window).empty();
}

std::string X11Windows::ClassName(WindowId window) {
    // 256 32-bit units allow up to 1024 bytes of WM_CLASS.
    auto property = xcb::Property(FConnection, window, FWmClass, XCB_ATOM_STRING, 256);
    if (!property)
        return {};
    const char* value = static_cast<const char*>(xcb_get_property_value(property.get()));
    const std::string text(value,
                           static_cast<size_t>(xcb_get_property_value_length(property.get())));
    // "instance\0class\0"
    const size_t instanceEnd = text.find('\0');
    // Without a NUL there is only an instance name and no class. From "kel\0Kel\0" the class is
    // "Kel"; without the second NUL the class runs to the end of the text.
    if (instanceEnd == std::string::npos)
        return {};
    const size_t classEnd = text.find('\0', instanceEnd + 1);
    return text.substr(instanceEnd + 1, classEnd == std::string::npos ? std::string::npos
                                                                      : classEnd - instanceEnd - 1);
}

void X11Windows::TakeIn(WindowId window, WindowId parent, int x, int y, int width, int height) {
    // A window in a window manager's frame is withdrawn first and taken once the manager has
    // let it go: taken straight out of the frame, the manager would put it back on the desktop.
    if (xcb::ParentOf(FConnection, window) != FRoot) {
        xcb_unmap_window(FConnection, window);
        xcb_flush(FConnection);
        // Polled every 2 ms for up to a second, stopping early if the window vanishes; after the
        // deadline the window is reparented anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (xcb::ParentOf(FConnection, window) != FRoot && Exists(window) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    xcb_reparent_window(FConnection, window, parent, static_cast<int16_t>(x),
                        static_cast<int16_t>(y));
    // The values follow the order of the mask bits, as xcb requires, and set the border width to
    // 0.
    const uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                               static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0};
    xcb_configure_window(FConnection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                         values);
    // Mapped last, so the window appears only once it is in place at its size.
    xcb_map_window(FConnection, window);
    xcb_flush(FConnection);
}

// Returns once the tree's layout has been unchanged for 100 ms, or at `limit`, without saying
// which. With changes seen at 0 and 50 ms and none after, it returns at about 150 ms.
void X11Windows::AwaitLayout(WindowId window, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kQuiet = std::chrono::milliseconds(100);
    const auto deadline = Clock::now() + limit;
    Layout last;
    CollectLayout(FConnection, window, last);
    auto since = Clock::now();
    while (Clock::now() < deadline && Clock::now() - since < kQuiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Layout now;
        CollectLayout(FConnection, window, now);
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
        }
    }
}

WindowId X11Windows::DeepestWindowAt(int x, int y) {
    WindowId current = FRoot;
    for (int depth = 0; depth < 64; ++depth) {
        // Translating from the root into `current` names the mapped child of `current` that holds
        // the point. Descending until there is none gives the deepest window, or FRoot when
        // nothing covers the point.
        auto reply =
            xcb::Get(FConnection, xcb_translate_coordinates_reply,
                     xcb_translate_coordinates(FConnection, FRoot, current, static_cast<int16_t>(x),
                                               static_cast<int16_t>(y)));
        if (!reply || reply->child == XCB_WINDOW_NONE)
            break;
        current = reply->child;
    }
    return current;
}

void X11Windows::Hide(WindowId window) {
    xcb_unmap_window(FConnection, window);
    xcb_flush(FConnection);
}

bool X11Windows::HasFocusWithin(WindowId window) {
    auto focus = xcb::Get(FConnection, xcb_get_input_focus_reply, xcb_get_input_focus(FConnection));
    // Focus often rests on a descendant, so containment is tested through Within rather than by
    // equality.
    return focus && Within(focus->focus, window);
}

// The current time, not the last event's: a focus change made since then (a window manager's)
// would make the server ignore an older one.
void X11Windows::Focus(WindowId window) {
    // Should the window become unviewable, focus reverts to its parent.
    xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(FConnection);
}

bool X11Windows::Within(WindowId inner, WindowId outer) {
    // `inner` is compared before moving up, so a window counts as within itself. Reaching the
    // root, a gone window (NONE) or 64 steps gives false.
    for (int depth = 0; depth < 64 && inner != XCB_WINDOW_NONE && inner != FRoot; ++depth) {
        if (inner == outer)
            return true;
        inner = xcb::ParentOf(FConnection, inner);
    }
    return false;
}

void X11Windows::HoldNavigationKeys(WindowId window) {
    for (uint32_t keysym : {kNextKey, kPriorKey})
        for (uint8_t code : KeyCodesOf(FConnection, keysym))
            xcb_grab_key(FConnection, 0, window, XCB_MOD_MASK_ANY, code, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC);
    xcb_flush(FConnection);
}

void X11Windows::ReleaseNavigationKeys(WindowId window) {
    for (uint32_t keysym : {kNextKey, kPriorKey})
        for (uint8_t code : KeyCodesOf(FConnection, keysym))
            xcb_ungrab_key(FConnection, code, window, XCB_MOD_MASK_ANY);
    xcb_flush(FConnection);
}

}  // namespace kel::platform
