#pragma once
// The X11 variant of the native windows, through xcb: a window's process by the X-Resource
// extension's client id, else by its _NET_WM_PID; class names from WM_CLASS.

#include "NativeWindows.h"

struct xcb_connection_t;

namespace kel::platform {

class X11Windows final : public NativeWindows {
  public:
    // Works on a connection that the caller keeps open (the application's own).
    explicit X11Windows(xcb_connection_t* connection);

    std::vector<WindowId> TopLevelWindowsOf(const std::function<bool(pid_t)>& owned) override;
    bool Exists(WindowId window) override;
    bool HasChildren(WindowId window) override;
    std::string ClassName(WindowId window) override;
    void TakeIn(WindowId window, WindowId parent, int x, int y, int width, int height) override;
    void AwaitLayout(WindowId window, std::chrono::milliseconds limit) override;
    WindowId DeepestWindowAt(int x, int y) override;
    void Hide(WindowId window) override;
    bool HasFocusWithin(WindowId window) override;
    void Focus(WindowId window) override;
    void HoldNavigationKeys(WindowId window) override;
    void ReleaseNavigationKeys(WindowId window) override;

  private:
    bool Within(WindowId inner, WindowId outer);

    xcb_connection_t* FConnection;
    WindowId FRoot;
    uint32_t FWmState;
    uint32_t FNetWmPid;
    uint32_t FWmClass;
};

}  // namespace kel::platform
