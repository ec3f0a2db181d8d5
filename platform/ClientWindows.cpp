/*
 * Maximises the first window that a launched program shows under X11. CreateClientWindows returns
 * an X11 implementation when Qt runs on an XCB connection, and otherwise one that does nothing.
 * MaximiseFirstWindowOf starts a timer that every 200 ms collects the launched process and its
 * descendants from /proc. It looks for one of their top-level windows that the window manager has
 * mapped and asks the window manager to maximise it. It then stops, or stops once the time limit
 * passes.
 */
#include "ClientWindows.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "QtXcb.h"
#include "X11Windows.h"
#include "Xcb.h"

namespace kel::platform {

namespace {

constexpr int kWatchIntervalMs = 200;

// The parent's pid from /proc/PID/stat; 0 when the process is gone. The command name may hold
// blanks and parentheses, so the fields are read after its last ')'.
pid_t ParentOf(const std::filesystem::path& process) {
    // A process that is gone leaves an empty string, which has no ')' and so yields 0.
    std::ifstream in(process / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 1));
    char state = 0;
    long parent = 0;
    // For "123 (a) b) S 45 ..." the text after the last ')' is " S 45 ...", giving state 'S' and
    // parent 45.
    fields >> state >> parent;
    return fields ? static_cast<pid_t>(parent) : 0;
}

bool ShownByWindowManager(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t wmState = xcb::InternAtom(connection, "WM_STATE");
    constexpr uint32_t kNormalState = 1;
    // Only a WM_STATE whose first value is the ICCCM normal state counts as shown; an iconic or
    // withdrawn window, or one without the property, does not.
    return xcb::Values32(connection, window, wmState, wmState, 1) ==
           std::vector<uint32_t>{kNormalState};
}

void RequestMaximised(xcb_connection_t* connection, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = xcb::InternAtom(connection, "_NET_WM_STATE");
    message.data.data32[0] = 1;  // add
    message.data.data32[1] = xcb::InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = xcb::InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 1;  // from an ordinary application
    // EWMH state requests go to the root window with the substructure masks, where the window
    // manager listens for them.
    xcb_send_event(connection, 0, xcb::RootWindow(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Maximises the first window that the tree of `launched` shows; false while there is none.
bool MaximiseShownWindow(xcb_connection_t* connection, X11Windows& windows, pid_t launched) {
    // The tree is rebuilt on each tick, so a child started after the launch still counts.
    const std::vector<pid_t> tree = ProcessTree(launched);
    auto inTree = [&tree](pid_t pid) {
        return std::find(tree.begin(), tree.end(), pid) != tree.end();
    };
    for (WindowId window : windows.TopLevelWindowsOf(inTree))
        if (ShownByWindowManager(connection, window)) {
            RequestMaximised(connection, window);
            return true;
        }
    return false;
}

class X11ClientWindows final : public ClientWindows {
  public:
    explicit X11ClientWindows(xcb_connection_t* connection) : FConnection(connection) {}

    // The watch lives on its own, past this object, until it is done.
    void MaximiseFirstWindowOf(pid_t launched, std::chrono::milliseconds limit) override {
        // Parented to the application, so a watch that is still running goes away with it.
        auto* watch = new QTimer(qGuiApp);
        auto windows = std::make_shared<X11Windows>(FConnection);
        // The limit counts from this call, not from the first tick.
        const QDeadlineTimer deadline(limit);
        QObject::connect(
            watch, &QTimer::timeout, watch,
            [connection = FConnection, windows, launched, deadline, watch] {
                // The first tick comes only after one interval, so the window is not looked for at
                // once.
                if (MaximiseShownWindow(connection, *windows, launched) || deadline.hasExpired())
                    watch->deleteLater();
            });
        watch->start(kWatchIntervalMs);
    }

  private:
    xcb_connection_t* FConnection;
};

class NullClientWindows final : public ClientWindows {
  public:
    void MaximiseFirstWindowOf(pid_t, std::chrono::milliseconds) override {}
};

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
    // Maps each parent pid to its children, so the tree can be walked from the root without
    // reading /proc again.
    std::multimap<pid_t, pid_t> children;
    bool found = false;
    std::error_code error;
    // If /proc cannot be opened the loop runs zero times, `found` stays false and the result is
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        found = found || pid == root;
        children.emplace(ParentOf(entry.path()), pid);
    }
    std::vector<pid_t> tree;
    if (!found)
        return tree;
    tree.push_back(root);
    // `tree` is walked breadth-first while it grows: root 10 with children 11 and 12, and 11's
    // child 13, gives [10, 11, 12, 13].
    for (size_t next = 0; next < tree.size(); ++next) {
        const auto [first, last] = children.equal_range(tree[next]);
        for (auto it = first; it != last; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

std::unique_ptr<ClientWindows> CreateClientWindows() {
    // Without an XCB connection, a Wayland session for example, the null version makes the request
    // do nothing.
    if (xcb_connection_t* connection = QtXcbConnection())
        return std::make_unique<X11ClientWindows>(connection);
    return std::make_unique<NullClientWindows>();
}

}  // namespace kel::platform
