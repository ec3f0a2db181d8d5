/*
 * Reaches X11 through Qt's own xcb connection: atoms are interned on it, an application-wide event
 * filter marks each new top-level window to skip the taskbar and pager as soon as its native
 * window is made, and a native event filter hands matching client messages to a callback. Without
 * that connection each entry point returns early or takes no message.
 */
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "QtXcb.h"
#include "Xcb.h"

namespace kel::platform {

namespace {

// Adds the skip states to the window's _NET_WM_STATE, keeping the states already there.
void SkipTaskbar(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t state = xcb::InternAtom(connection, "_NET_WM_STATE");
    // The states already set are read first, so the replace below keeps those that others put
    // there.
    std::vector<xcb_atom_t> states = xcb::Values32(connection, window, state, XCB_ATOM_ATOM, 64);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t skip = xcb::InternAtom(connection, name);
        // The check keeps each skip atom in the merged list only once, even when this runs twice
        // on the same window.
        if (std::find(states.begin(), states.end(), skip) == states.end())
            states.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    // Flushed at once rather than left in the connection's buffer until Qt's next flush.
    xcb_flush(connection);
}

bool TakesTaskbarEntry(const QWindow& window) {
    // Popups, tooltips and child windows are left alone.
    return window.isTopLevel() && window.type() != Qt::Popup && window.type() != Qt::ToolTip;
}

// Catches each window right after its X11 window is made, before it is mapped.
class TNoTaskbarRule : public QObject {
  public:
    explicit TNoTaskbarRule(xcb_connection_t* connection)
        : QObject(qGuiApp), FConnection(connection) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only SurfaceCreated matters: winId() then names a real X11 window and the window is not
        // shown yet.
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* window = qobject_cast<QWindow*>(watched);
                window && TakesTaskbarEntry(*window))
                SkipTaskbar(FConnection, static_cast<xcb_window_t>(window->winId()));
        // False lets every event still reach its window.
        return false;
    }

  private:
    xcb_connection_t* FConnection;
};

}  // namespace

uint32_t InternAtom(const char* name) {
    xcb_connection_t* connection = QtXcbConnection();
    return connection ? xcb::InternAtom(connection, name) : xcb_atom_t{XCB_ATOM_NONE};
}

void KeepWindowsOffTaskbar() {
    xcb_connection_t* connection = QtXcbConnection();
    // A QPointer notices when the rule has been deleted with the application; while the rule
    // lives, a second call does nothing.
    static QPointer<TNoTaskbarRule> rule;
    if (!connection || rule)
        return;
    rule = new TNoTaskbarRule(connection);
    qGuiApp->installEventFilter(rule);
    // Windows whose native window exists but is not shown missed SurfaceCreated, so they are
    // marked here; visible ones are left as they are.
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && !window->isVisible() && TakesTaskbarEntry(*window))
            SkipTaskbar(connection, static_cast<xcb_window_t>(window->winId()));
}

ClientMessageFilter::ClientMessageFilter(uint32_t atom, std::function<uint64_t()> window,
                                         std::function<void(uint32_t word)> receive)
    : FAtom(atom), FWindow(std::move(window)), FReceive(std::move(receive)) {}

bool ClientMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (FAtom == XCB_ATOM_NONE || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks an event sent by another client; masking it accepts such
    // messages.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // FWindow is asked again for each message, so a window remade with a new id is followed; a
    // message for window 0 is refused.
    if (client->type != FAtom || client->format != 32 || client->window == XCB_WINDOW_NONE ||
        client->window != FWindow())
        return false;
    FReceive(client->data.data32[0]);
    // True tells Qt the message was handled, so Qt does not handle it too.
    return true;
}

}  // namespace kel::platform
