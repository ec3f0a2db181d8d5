/*
 * Starts a program with posix_spawnp in a process group of its own, in the request's folder. Its
 * standard input comes from the request's descriptor or /dev/null, its standard output optionally
 * from a descriptor, and its environment is ours merged with overrides. A ProcessGroup owns the
 * leader's pid. HasEnded and ExitStatus look at the leader without reaping it, Kill signals the
 * whole group, and Release reaps the leader and empties the object. Moving hands the pid over.
 * Destroying kills a group that is still running and waits up to two seconds to reap it.
 */
#include "ProcessGroup.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace kel::platform {

namespace {

// The environment of the child: ours, with the request's entries replacing those of the same
// name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    // An entry is overridden when it begins with an override's name and '=': PATH=/x matches
    // PATH=/usr/bin but not PATHS=/y. An override without '=' replaces nothing but is still
    // appended.
    auto overridden = [&](const char* entry) {
        for (const std::string& o : overrides) {
            const size_t name = o.find('=');
            if (name != std::string::npos && std::strncmp(entry, o.c_str(), name + 1) == 0)
                return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e))
            result.emplace_back(*e);
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// The pointers point into `texts`, which must stay alive and unchanged until the spawn; the
// trailing null ends the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts)
        result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&FAttributes);
        posix_spawn_file_actions_init(&FActions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&FActions);
        posix_spawnattr_destroy(&FAttributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t FAttributes;
    posix_spawn_file_actions_t FActions;
};

}  // namespace

ProcessGroup ProcessGroup::Spawn(const SpawnRequest& request) {
    SpawnSetup setup;
    // A group of its own, with no signal blocked or ignored: the player's own dispositions
    // (a broken pipe ignored, for example) are not the program's business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(
        &setup.FAttributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child the leader of a new group whose id is its own pid, which Kill relies
    // on.
    posix_spawnattr_setpgroup(&setup.FAttributes, 0);
    posix_spawnattr_setsigmask(&setup.FAttributes, &none);
    posix_spawnattr_setsigdefault(&setup.FAttributes, &all);

    posix_spawn_file_actions_addchdir_np(&setup.FActions, request.Folder.c_str());
    // Without an input descriptor the program reads end of file instead of the player's input.
    if (request.Input >= 0)
        posix_spawn_file_actions_adddup2(&setup.FActions, request.Input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.FActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Without an output descriptor the program writes to the player's standard output.
    if (request.Output >= 0)
        posix_spawn_file_actions_adddup2(&setup.FActions, request.Output, STDOUT_FILENO);

    // Copied, because Pointers hands out non-const pointers into the strings.
    std::vector<std::string> arguments = request.Arguments;
    std::vector<std::string> environment = ChildEnvironment(request.Environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    ProcessGroup group;
    pid_t pid = 0;
    // An empty argument list or a failed start leaves FPid at 0: an empty group that reports it
    // has ended, with exit status -1.
    if (!arguments.empty() && posix_spawnp(&pid, argv[0], &setup.FActions, &setup.FAttributes,
                                           argv.data(), envp.data()) == 0)
        group.FPid = pid;
    return group;
}

ProcessGroup::ProcessGroup(ProcessGroup&& other) noexcept : FPid(std::exchange(other.FPid, 0)) {}

ProcessGroup& ProcessGroup::operator=(ProcessGroup&& other) noexcept {
    if (this != &other) {
        // The previous group moves into a temporary, whose destructor kills and reaps it before
        // this object takes the other's pid.
        ProcessGroup old(std::move(*this));
        FPid = std::exchange(other.FPid, 0);
    }
    return *this;
}

ProcessGroup::~ProcessGroup() {
    if (FPid == 0)
        return;
    if (!HasEnded())
        Kill();
    // Waits up to two seconds to reap the leader; past that the leader is left unreaped.
    Release(std::chrono::seconds(2));
}

bool ProcessGroup::HasEnded() const {
    if (FPid == 0)
        return true;
    siginfo_t info{};
    // WNOWAIT leaves the leader unreleased, which keeps its group id from being reused.
    if (waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    // si_pid stays 0 while the leader runs, because WNOHANG found nothing. A waitid that fails
    // also counts as ended.
    return info.si_pid == FPid;
}

int ProcessGroup::ExitStatus() const {
    if (FPid == 0)
        return -1;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != FPid)
        return -1;
    // A death by signal maps to 128 plus the signal's number: SIGKILL (9) gives 137.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

void ProcessGroup::Kill() {
    // The negative pid reaches every process still in the leader's group, children included.
    if (FPid != 0)
        ::kill(-FPid, SIGKILL);
}

bool ProcessGroup::Release(std::chrono::milliseconds limit) {
    if (FPid == 0)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // Reaps the leader once it has exited. Any error other than an interrupted call also ends
        // the wait, for example when the child was already reaped.
        pid_t done = waitpid(FPid, nullptr, WNOHANG);
        if (done == FPid || (done < 0 && errno != EINTR)) {
            FPid = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        // Polls after 1, 2, 4, 8 and 16 ms, then every 20 ms until the deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

}  // namespace kel::platform
