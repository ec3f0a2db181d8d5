#pragma once
// The player's side of the Win32 helper (platform/winehost/) that starts a Windows lesson
// program under wine and does the Windows side of hosting it. They talk over two pipes, one
// line per message; every answer is awaited with a deadline, so a helper that hangs cannot
// stop the player.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProcessGroup.h"

namespace kel::platform {

struct WineWindow {
    uint64_t Handle = 0;  // the HWND
    bool HasChildren = false;
};

struct WineTakeIn {
    int X = 0, Y = 0, Width = 0, Height = 0;  // the panel on the screen
    std::vector<std::pair<int, int>> Probes;  // five screen points
};

enum class WineReadiness {
    Ready,
    Missing,       // no wine on the PATH
    Missing32Bit,  // wine with its 64-bit loader only: no 32-bit program starts
};

// Whether `wine` (the command found on the PATH, empty when none) can run 32-bit programs.
// Debian's and Ubuntu's wine is a script that runs one of two loaders in <prefix>/lib/wine/;
// with the 64-bit one there and the 32-bit one not, only 64-bit programs start. Another layout
// is taken as ready: a failure then shows in the helper's exit status.
WineReadiness CheckWine(const std::string& wine);

class WineHost {
  public:
    // Starts `helper` under `wine` with the program's folder as working directory and tells it
    // which program to start, through `confine` when it is given (it turns the request into one
    // that runs in a sandbox, with the wine prefix to use). Without it the user's own wine prefix
    // is used (WINEPREFIX or the default). wine's offers to install its Mono and Gecko are kept
    // away, since no one would answer them. Returns an empty host when the helper cannot be
    // started.
    static WineHost Start(const std::string& wine, const std::string& helper,
                          const std::string& program,
                          const std::function<SpawnRequest(const SpawnRequest&)>& confine);
    // The environment wine runs with for the player: no Mono or Gecko offers, no debug output
    // unless asked for.
    static std::vector<std::string> Environment();

    WineHost() = default;
    WineHost(WineHost&& other) noexcept;
    WineHost& operator=(WineHost&& other) noexcept;
    WineHost(const WineHost&) = delete;
    WineHost& operator=(const WineHost&) = delete;
    ~WineHost();

    bool Valid() const { return FHelper.Pid() != 0; }
    // Reads the helper's report without waiting: true once the program has been started, or
    // has failed to start, or the helper has ended. A new wine prefix takes seconds to make.
    bool Started();
    // The top-level windows of the program's main thread, in the order wine enumerates them.
    std::vector<WineWindow> TopLevelWindows();
    // Styles the window, shows it maximised over the panel and hides its "TTarnButton"s at the
    // probe points; returns its X11 window, nullopt when the window is gone.
    std::optional<uint32_t> TakeIn(uint64_t window, const WineTakeIn& where);
    bool HasEnded();
    // The Windows error with which the program could not be started; 0 when it was started or
    // the helper has not said yet.
    unsigned long StartError() const { return FStartError; }
    // The helper's exit status (wine's own when wine could not run it) once it has ended; -1
    // while it runs.
    int HelperExitStatus() const { return FHelper.ExitStatus(); }
    // The program's exit code once it has ended; -1 while it runs or when the helper does not
    // answer.
    long ProgramExitCode();
    // Ends the program and the processes it started.
    void Terminate();
    // Lets the helper release the program and end; a helper that does not end in time is
    // ended with its process group.
    void Release();

  private:
    void Send(const std::string& line);
    // The next line from the helper; nullopt when none came within `limit` or the pipe ended.
    std::optional<std::string> Receive(std::chrono::milliseconds limit);
    std::optional<std::string> Ask(const std::string& line);
    // Takes note of the helper's report on the start ("started PID" or "failed ERROR").
    void NoteStart(const std::string& line);
    void Close();

    ProcessGroup FHelper;
    int FToHelper = -1;
    int FFromHelper = -1;
    std::string FPending;  // bytes read past the last whole line
    bool FStarted = false;
    unsigned long FStartError = 0;
    bool FUnresponsive = false;  // an answer did not come in time: ask nothing more
};

}  // namespace kel::platform
