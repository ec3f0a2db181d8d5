/*
 * Drives a helper run under wine through two pipes, one line at a time: the program's path goes
 * first, then each request is a line whose answer starts with known words. "started" or "failed N"
 * lines may come at any point and are noted while waiting. A request left without an answer for
 * three seconds marks the helper unresponsive, and later requests return nothing. Closing the
 * pipes tells the helper to end; its process group is killed when it has not ended within three
 * seconds.
 */
#include "WineHost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <utility>

namespace kel::platform {

namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(3);
constexpr auto kEndLimit = std::chrono::seconds(3);

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool StartsWith(const std::string& text, const std::string& word) {
    // Matches whole words: "ended 3" and "ended" start with "ended", "endedx" does not.
    return text.compare(0, word.size(), word) == 0 &&
           (text.size() == word.size() || text[word.size()] == ' ');
}

// Writes everything; a helper that has gone must not end the player with SIGPIPE, so the signal
// is held back for this thread and any that the write raised is taken away before it is let go.
void WriteAll(int fd, const std::string& text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t done = 0;
    bool broken = false;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A reader that has gone (EPIPE) raised SIGPIPE while the signal was blocked; any
            // other failure just stops writing.
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (broken) {
        const timespec now{0, 0};
        // A zero timeout takes the pending SIGPIPE without waiting, so restoring the mask below
        // does not deliver it.
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

WineReadiness CheckWine(const std::string& wine) {
    if (wine.empty())
        return WineReadiness::Missing;
    std::error_code error;
    const std::filesystem::path command = std::filesystem::canonical(wine, error);
    if (error)
        return WineReadiness::Missing;
    // From <prefix>/bin/wine the loaders lie in <prefix>/lib/wine; a wine64 loader with no wine
    // loader beside it means the 32-bit part is missing.
    const std::filesystem::path loaders = command.parent_path().parent_path() / "lib" / "wine";
    auto executable = [](const std::filesystem::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
               ::access(file.c_str(), X_OK) == 0;
    };
    if (executable(loaders / "wine64") && !executable(loaders / "wine"))
        return WineReadiness::Missing32Bit;
    // A wine without that folder, or with both loaders, counts as ready.
    return WineReadiness::Ready;
}

std::vector<std::string> WineHost::Environment() {
    std::string overrides = EnvironmentValue("WINEDLLOVERRIDES");
    // Appended to the user's own overrides: "a=n" becomes "a=n;mscoree,mshtml=", an empty setting
    // for both DLLs.
    overrides += (overrides.empty() ? "" : ";") + std::string("mscoree,mshtml=");
    std::vector<std::string> environment{"WINEDLLOVERRIDES=" + overrides};
    if (EnvironmentValue("WINEDEBUG").empty())
        environment.push_back("WINEDEBUG=-all");
    return environment;
}

WineHost WineHost::Start(const std::string& wine, const std::string& helper,
                         const std::string& program,
                         const std::function<SpawnRequest(const SpawnRequest&)>& confine) {
    int toHelper[2], fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0)
        return {};
    if (pipe2(fromHelper, O_CLOEXEC) != 0) {
        ::close(toHelper[0]);
        ::close(toHelper[1]);
        return {};
    }
    const size_t slash = program.rfind('/');
    // The helper runs in the program's folder: "/games/a/run.exe" gives "/games/a/", and a name
    // without a slash gives ".".
    SpawnRequest request{{wine, helper},
                         slash == std::string::npos ? "." : program.substr(0, slash + 1),
                         Environment(),
                         toHelper[0],
                         fromHelper[1]};
    WineHost host;
    // confine, when given, rewrites the request (a sandboxed one, say); the child's ends of the
    // pipes are not needed in this process after the spawn.
    host.FHelper = ProcessGroup::Spawn(confine ? confine(request) : request);
    ::close(toHelper[0]);
    ::close(fromHelper[1]);
    host.FToHelper = toHelper[1];
    host.FFromHelper = fromHelper[0];
    // On failure the pipes are closed before the host is returned.
    if (!host.Valid()) {
        host.Close();
        return host;
    }
    // The first line the helper reads is the program's path.
    host.Send(program);
    return host;
}

WineHost::WineHost(WineHost&& other) noexcept
    : FHelper(std::move(other.FHelper)),
      FToHelper(std::exchange(other.FToHelper, -1)),
      FFromHelper(std::exchange(other.FFromHelper, -1)),
      FPending(std::move(other.FPending)),
      FStarted(other.FStarted),
      FStartError(other.FStartError),
      FUnresponsive(other.FUnresponsive) {}

WineHost& WineHost::operator=(WineHost&& other) noexcept {
    if (this != &other) {
        // Moving the current state into a temporary ends this host's helper through its destructor
        // before the other's is taken over.
        WineHost old(std::move(*this));
        FHelper = std::move(other.FHelper);
        FToHelper = std::exchange(other.FToHelper, -1);
        FFromHelper = std::exchange(other.FFromHelper, -1);
        FPending = std::move(other.FPending);
        FStarted = other.FStarted;
        FStartError = other.FStartError;
        FUnresponsive = other.FUnresponsive;
    }
    return *this;
}

// The end of its input tells the helper to end the program and itself.
WineHost::~WineHost() {
    Close();
    // Release waits up to three seconds after the input has closed; the group is killed only when
    // the helper has not ended by then.
    if (FHelper.Pid() != 0 && !FHelper.Release(kEndLimit)) {
        FHelper.Kill();
        FHelper.Release(kEndLimit);
    }
}

void WineHost::Close() {
    if (FToHelper >= 0)
        ::close(FToHelper);
    if (FFromHelper >= 0)
        ::close(FFromHelper);
    FToHelper = FFromHelper = -1;
}

void WineHost::Send(const std::string& line) {
    if (FToHelper >= 0)
        WriteAll(FToHelper, line + "\n");
}

std::optional<std::string> WineHost::Receive(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Whole lines are taken from FPending first, because one read may bring several lines or
        // part of one.
        const size_t end = FPending.find('\n');
        if (end != std::string::npos) {
            std::string line = FPending.substr(0, end);
            FPending.erase(0, end + 1);
            // A trailing CR is dropped, so "ended 0\r\n" gives "ended 0".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        if (FFromHelper < 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{FFromHelper, POLLIN, 0};
        // A negative time left is clamped to 0, so poll only looks without waiting.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::read(FFromHelper, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a read error closes both pipes; after that, calls return nothing once
        // FPending holds no complete line.
        if (n <= 0) {
            Close();
            return std::nullopt;
        }
        FPending.append(buffer, static_cast<size_t>(n));
    }
}

// Sends a request and returns its answer: the first line that starts with the request's
// answer words. Lines left over from an answer that came too late are passed over.
std::optional<std::string> WineHost::Ask(const std::string& line) {
    if (FUnresponsive)
        return std::nullopt;
    // Each request's first word maps to the words its answers may start with.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kAnswers = {
        {"windows", {"windows"}},      {"take", {"taken", "gone"}}, {"state", {"running", "ended"}},
        {"terminate", {"terminated"}}, {"release", {"released"}},
    };
    std::vector<std::string> expected;
    for (const auto& [request, answers] : kAnswers)
        if (StartsWith(line, request))
            expected = answers;
    Send(line);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::optional<std::string> answer =
            left.count() > 0 ? Receive(left) : std::optional<std::string>();
        if (!answer) {
            // From now on each Ask returns nothing at once; no code here clears the flag.
            FUnresponsive = true;
            return std::nullopt;
        }
        // Start notices can arrive between answers, so every line read is checked for them.
        NoteStart(*answer);
        for (const std::string& word : expected)
            if (StartsWith(*answer, word))
                return answer;
    }
}

void WineHost::NoteStart(const std::string& line) {
    if (StartsWith(line, "started"))
        FStarted = true;
    if (StartsWith(line, "failed")) {
        FStarted = true;
        // The offset 6 skips "failed": "failed 2" gives start error 2, and FStarted is set too, so
        // waiting for the start stops.
        FStartError = std::strtoul(line.c_str() + 6, nullptr, 10);
    }
}

bool WineHost::Started() {
    while (!FStarted) {
        // A zero limit reads only what is already there, so this does not wait.
        std::optional<std::string> line = Receive(std::chrono::milliseconds(0));
        if (!line)
            break;
        NoteStart(*line);
    }
    // A closed pipe or an ended helper will send no notice, so the start counts as done and
    // callers stop waiting.
    if (!FStarted && (FFromHelper < 0 || FHelper.HasEnded()))
        FStarted = true;
    return FStarted;
}

std::vector<WineWindow> WineHost::TopLevelWindows() {
    std::vector<WineWindow> windows;
    std::optional<std::string> answer = Ask("windows");
    if (!answer)
        return windows;
    // The words after the first are parsed: "windows 123:1 456:0" yields window 123 with its
    // second value true and window 456 with it false.
    std::istringstream in(answer->substr(
        answer->find(' ') == std::string::npos ? answer->size() : answer->find(' ') + 1));
    std::string entry;
    while (in >> entry) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        windows.push_back(
            {std::strtoull(entry.c_str(), nullptr, 10), entry.substr(colon + 1) == "1"});
    }
    return windows;
}

std::optional<uint32_t> WineHost::TakeIn(uint64_t window, const WineTakeIn& where) {
    std::ostringstream request;
    request << "take " << window << ' ' << where.X << ' ' << where.Y << ' ' << where.Width << ' '
            << where.Height;
    for (const auto& [x, y] : where.Probes)
        request << ' ' << x << ' ' << y;
    std::optional<std::string> answer = Ask(request.str());
    if (!answer || !StartsWith(*answer, "taken"))
        return std::nullopt;
    // "taken 42" gives 42; the offset 6 skips "taken ".
    return static_cast<uint32_t>(std::strtoul(answer->c_str() + 6, nullptr, 10));
}

bool WineHost::HasEnded() {
    if (FHelper.HasEnded())
        return true;
    // Before the start the helper is not asked; a program that has not started has not ended.
    if (!Started())
        return false;
    std::optional<std::string> answer = Ask("state");
    return answer && StartsWith(*answer, "ended");
}

long WineHost::ProgramExitCode() {
    // -1 as well when the program failed to start or the helper itself has ended.
    if (FHelper.HasEnded() || !Started() || FStartError != 0)
        return -1;
    std::optional<std::string> answer = Ask("state");
    if (!answer || !StartsWith(*answer, "ended"))
        return -1;
    // "ended 3" gives exit code 3.
    return static_cast<long>(std::strtoul(answer->c_str() + 5, nullptr, 10));
}

// Before the helper has started the program (wine may still be making the prefix), the
// helper's process group holds whatever has been started so far.
void WineHost::Terminate() {
    if (Started())
        Ask("terminate");
    else
        FHelper.Kill();
}

void WineHost::Release() {
    if (FHelper.Pid() == 0)
        return;
    // The helper is asked only while it runs and once it has started the program; the pipes are
    // closed either way, which tells it to end.
    if (!FHelper.HasEnded() && Started())
        Ask("release");
    Close();
    if (!FHelper.Release(kEndLimit)) {
        FHelper.Kill();
        FHelper.Release(kEndLimit);
    }
}

}  // namespace kel::platform
