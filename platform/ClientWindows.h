#pragma once
// The windows of programs that the player starts and leaves to the window manager (the help
// viewer): which processes a start made, and what the player asks of the window manager about
// their windows.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <vector>

namespace kel::platform {

// `root` and all its descendants, as the process table says now; empty when `root` is gone.
std::vector<pid_t> ProcessTree(pid_t root);

class ClientWindows {
  public:
    virtual ~ClientWindows() = default;
    // Asks the window manager to maximise, as its maximise button does, the first window that a
    // process of `launched`'s tree shows through it, once there is one; looks for up to `limit`.
    // A window shows once the manager has taken it in (WM_STATE normal): toolkits also make
    // unmapped top-level windows of their own, such as a group leader.
    virtual void MaximiseFirstWindowOf(pid_t launched, std::chrono::milliseconds limit) = 0;
};

// The X11 variant on Qt's connection when the application runs on X11; else one that does
// nothing (the offscreen window tests).
std::unique_ptr<ClientWindows> CreateClientWindows();

}  // namespace kel::platform
