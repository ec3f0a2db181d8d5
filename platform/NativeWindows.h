#pragma once
// The window-system operations on native windows that the player needs beyond Qt: taking a
// lesson program's window in (finding a process's top-level windows, reparenting one into the
// player's window, probing the deepest window at a screen point) and the keyboard focus.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel::platform {

using WindowId = uint32_t;

class NativeWindows {
  public:
    virtual ~NativeWindows() = default;

    // The top-level windows of the processes that `owned` accepts, bottom of the stack first:
    // the children of the root window, or the client window inside a window manager's frame.
    // A window's process is the display server's client, also for a program in a PID namespace
    // of its own; only where the server cannot tell (a client over the network) is the process
    // that the window names itself taken.
    virtual std::vector<WindowId> TopLevelWindowsOf(const std::function<bool(pid_t)>& owned) = 0;
    virtual bool Exists(WindowId window) = 0;
    virtual bool HasChildren(WindowId window) = 0;
    // The window's class name; empty when the window has none or is gone.
    virtual std::string ClassName(WindowId window) = 0;

    // Makes `window` a child of `parent` at (x, y), `width` x `height`, without a border, and
    // shows it. Out of the window manager's hands it has no decorations.
    virtual void TakeIn(WindowId window, WindowId parent, int x, int y, int width, int height) = 0;
    // Waits until the window and the windows inside it have kept their places for a moment,
    // so a program has laid itself out at a new size; at most `limit`.
    virtual void AwaitLayout(WindowId window, std::chrono::milliseconds limit) = 0;
    // The deepest shown window at a point of the screen; the root window when none.
    virtual WindowId DeepestWindowAt(int x, int y) = 0;
    virtual void Hide(WindowId window) = 0;

    // Whether the keyboard focus is on `window` or a window inside it.
    virtual bool HasFocusWithin(WindowId window) = 0;
    // Gives `window` the keyboard focus, whoever had it; it goes back to the parent when the
    // window goes away.
    virtual void Focus(WindowId window) = 0;
    // Routes Page Down and Page Up to `window` whatever window lies under the pointer: a window
    // taken in would otherwise receive the keys pressed over it, before the player could see
    // them. ReleaseNavigationKeys undoes it.
    virtual void HoldNavigationKeys(WindowId window) = 0;
    virtual void ReleaseNavigationKeys(WindowId window) = 0;
};

// The X11 variant on Qt's connection; null when the application does not run on X11 (the
// offscreen window tests), where there are no native windows to work on.
std::unique_ptr<NativeWindows> CreateNativeWindows();

}  // namespace kel::platform
