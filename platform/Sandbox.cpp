#include "Sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kel::platform {

namespace {

constexpr char kBubblewrap[] = "bwrap";
constexpr char kSandboxHome[] = "/tmp/home";
constexpr char kX11Sockets[] = "/tmp/.X11-unix";
constexpr auto kTrialLimit = std::chrono::seconds(5);

// The sandbox's own namespaces and limits, before any folder is bound in.
std::vector<std::string> Confinement() {
    return {kBubblewrap,     "--unshare-all", "--die-with-parent",
            "--new-session", "--cap-drop",    "ALL"};
}

// The system, read-only: /usr, /etc and the top-level links or folders that lead into them
// (/bin, /lib and the like, links on a merged-/usr system).
void AddSystem(std::vector<std::string>& arguments) {
    // The system's font caches: without them every program rescans every font (seconds with the
    // Chinese fonts).
    arguments.insert(arguments.end(),
                     {"--ro-bind", "/usr", "/usr", "--ro-bind", "/etc", "/etc", "--ro-bind-try",
                      "/var/cache/fontconfig", "/var/cache/fontconfig"});
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(top, error);
        if (error)
            continue;
        if (std::filesystem::is_symlink(status))
            arguments.insert(
                arguments.end(),
                {"--symlink", std::filesystem::read_symlink(top, error).string(), top});
        else if (std::filesystem::is_directory(status))
            arguments.insert(arguments.end(), {"--ro-bind", top, top});
    }
    // /sys read-only: wine reads the processors' layout there.
    arguments.insert(arguments.end(), {"--proc", "/proc", "--dev", "/dev", "--ro-bind-try", "/sys",
                                       "/sys", "--tmpfs", "/tmp", "--dir", kSandboxHome});
}

}  // namespace

SpawnRequest SandboxedRequest(const SandboxRequest& request) {
    std::vector<std::string> arguments = Confinement();
    AddSystem(arguments);
    if (request.Display) {
        arguments.insert(arguments.end(), {"--ro-bind-try", kX11Sockets, kX11Sockets});
        if (const char* authority = std::getenv("XAUTHORITY"); authority && *authority)
            arguments.insert(arguments.end(), {"--ro-bind-try", authority, authority});
    }
    for (const SandboxMount& mount : request.Mounts) {
        if (mount.Kind == SandboxMount::Empty)
            arguments.insert(arguments.end(), {"--tmpfs", mount.Target});
        else
            arguments.insert(arguments.end(),
                             {mount.Kind == SandboxMount::ReadOnly ? "--ro-bind" : "--bind",
                              mount.Source, mount.Target});
    }
    // The sandbox's root holds the folders leading to the mounts (the user's home on the way to a
    // prefix in it, say): nothing may be written there.
    arguments.insert(arguments.end(), {"--remount-ro", "/", "--chdir", request.Folder, "--"});
    if (request.KeepAlive)
        // The sandbox's first process ends it when it ends: a shell waits for the program, then
        // stays while the program ended well.
        arguments.insert(arguments.end(),
                         {"/bin/sh", "-c",
                          "\"$@\"; status=$?; [ \"$status\" = 0 ] || exit \"$status\"; "
                          "exec sleep infinity",
                          "lesson"});
    arguments.insert(arguments.end(), request.Arguments.begin(), request.Arguments.end());
    std::vector<std::string> environment = request.Environment;
    environment.push_back(std::string("HOME=") + kSandboxHome);
    // The player's own TMPDIR is not there; the sandbox has a /tmp of its own.
    environment.push_back("TMPDIR=/tmp");
    // The folder is the sandbox's own; outside it may not exist.
    return {arguments, "/", environment, request.Input, request.Output};
}

std::vector<std::string> WebEngineChildPrefix() {
    std::vector<std::string> arguments = {kBubblewrap,
                                          "--unshare-net",
                                          "--unshare-ipc",
                                          "--unshare-uts",
                                          "--die-with-parent",
                                          "--cap-drop",
                                          "ALL"};
    AddSystem(arguments);
    arguments.insert(arguments.end(), {"--remount-ro", "/", "--setenv", "HOME", kSandboxHome,
                                       "--setenv", "TMPDIR", "/tmp", "--"});
    return arguments;
}

bool SandboxAvailable() {
    static const bool available = [] {
        std::vector<std::string> arguments = Confinement();
        arguments.insert(arguments.end(), {"--ro-bind", "/", "/", "true"});
        ProcessGroup trial = ProcessGroup::Spawn({arguments, "/", {}});
        const auto deadline = std::chrono::steady_clock::now() + kTrialLimit;
        while (trial.Pid() != 0 && !trial.HasEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return trial.ExitStatus() == 0;
    }();
    return available;
}

}  // namespace kel::platform
