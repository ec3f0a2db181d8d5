#pragma once
// Lesson content runs inside a bubblewrap sandbox: a private mount namespace with the system
// read-only, only the folders it is given reachable besides (its lesson), no network (a network
// namespace of its own: the X11 display is reached through its socket file), its own PID
// namespace, no new privileges and no capabilities. The user's home is not there.

#include <string>
#include <vector>

#include "ProcessGroup.h"

namespace kel::platform {

// One thing made reachable inside the sandbox, in the order given (a later one may lie inside an
// earlier one).
struct SandboxMount {
    enum Kind { ReadOnly, ReadWrite, Empty } Kind;  // Empty: a fresh, empty, writable folder
    std::string Source;                             // outside; unused for Empty
    std::string Target;                             // inside
};

struct SandboxRequest {
    std::vector<std::string> Arguments;  // the program inside and its arguments
    std::string Folder;                  // its working directory, inside
    std::vector<SandboxMount> Mounts;
    std::vector<std::string> Environment;
    // The sandbox lives on after its program has ended well, until it is ended: a launcher that
    // starts the real program and exits does not take it down. A program that ends with an
    // error status ends the sandbox with that status.
    bool KeepAlive = false;
    bool Display = false;  // the X11 display's socket and authority file are bound in
    int Input = -1;
    int Output = -1;
};

// The bwrap command (run through the PATH) that runs the request confined, as a spawn request.
SpawnRequest SandboxedRequest(const SandboxRequest& request);

// The command prefix that runs one of the web engine's child processes (a page's renderer) in a
// sandbox: the system read-only, no home, no network, no capabilities. Its inherited descriptors
// (the engine's channels to it) pass through. Words without blanks, as Chromium splits them.
std::vector<std::string> WebEngineChildPrefix();

// True when bwrap runs here (it is installed and the kernel lets it make its namespaces).
// Tried once a process: the answer does not change while the player runs.
bool SandboxAvailable();

}  // namespace kel::platform
