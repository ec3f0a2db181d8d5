#pragma once
// Lesson programs: a lesson that is a program of its own. It is started from the work folder,
// its main window is taken into the player's panel (maximised inside it, without decorations,
// the program's own caption buttons near the panel's top-right corner hidden), and it is ended
// when the lesson changes. What the file is decides how it runs: an ELF program directly, a
// Windows program under wine through our Win32 helper.

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kel {

enum class TProgramKind { None, Native, Windows };

// From the file's first bytes: "\x7F" "ELF" is a native program, "MZ" a Windows one; anything
// else, or a file that cannot be read, is not started.
TProgramKind ProgramKindOf(const std::string& file);

// Why a lesson program shows no window, for the panel to say.
enum class TProgramProblem {
    None,
    WineMissing,         // a Windows program, and no wine
    Wine32Missing,       // wine without its 32-bit part
    HelperMissing,       // our Win32 helper is not installed
    HelperFailed,        // wine could not run the helper, or the helper could not be started
    NotStarted,          // wine could not start the program (Status: the Windows error)
    EndedWithError,      // the program ended with an error before any window came (Status)
    SandboxUnavailable,  // bubblewrap cannot run here, and running unconfined was not asked for
};

struct TProgramFailure {
    TProgramProblem Problem = TProgramProblem::None;
    long Status = 0;
};

// What the panel says about a failure, in the teacher's language; empty for None.
QString ProgramFailureText(const TProgramFailure& failure);

struct TTopWindow {
    uint64_t Handle = 0;
    bool HasChildren = false;
};

// Where a window is taken in.
struct TTakeIn {
    uint64_t Parent = 0;         // the native window that holds the panel
    QRect Area;                  // the panel inside Parent
    QRect Screen;                // the panel on the screen
    std::vector<QPoint> Probes;  // screen points where "TTarnButton" windows are hidden
};

// A started lesson program, as the platform runs it.
class TLessonProcess {
  public:
    virtual ~TLessonProcess() = default;
    // False while the program is still being started (wine may be making the user's prefix);
    // the polls for its window count only from then.
    virtual bool Started() = 0;
    // The top-level windows of the program's main thread, in the order the system lists them.
    virtual std::vector<TTopWindow> TopLevelWindows() = 0;
    // Takes the window in: into the panel, maximised there, without decorations, its
    // "TTarnButton" windows at the probe points hidden once it has laid itself out at its new
    // size. False when the window no longer exists.
    virtual bool TakeIn(uint64_t window, const TTakeIn& where) = 0;
    virtual bool HasEnded() = 0;
    // Why the program ended without a window, once it has; None while it runs or when it ended
    // well.
    virtual TProgramFailure Failure() = 0;
    // Ends the program and whatever it started.
    virtual void Terminate() = 0;
    // Lets the ended program go.
    virtual void Release() = 0;
};

// The platform's way of running lesson programs.
class TLessonHost {
  public:
    virtual ~TLessonHost() = default;
    // Null when the program cannot be started; `failure` then says why (None: no reason to
    // give).
    virtual std::unique_ptr<TLessonProcess> Start(TProgramKind kind, const std::string& file,
                                                  TProgramFailure& failure) = 0;
    // Gives the keyboard back to the player's window after a window was taken in or let go.
    virtual void ReturnFocus(QWidget& window) = 0;
};

// FProcessInfo: the running lesson program; empty when there is none. Failure: why the start
// failed, or why the program ended without a window.
struct TProcessInfo {
    std::unique_ptr<TLessonProcess> Process;
    TProgramFailure Failure;
};

// Starts the lesson program `file` (unless its kind is None); a program that cannot be started
// leaves the record without a process, and its Failure says why where there is a reason to
// give.
void StartLessonProgram(TProcessInfo& info, const std::string& file, TLessonHost& host);
// Looks whether the program has ended with an error and notes it in the record's Failure;
// returns that Failure.
const TProgramFailure& CheckLessonProgram(TProcessInfo& info);
// True once the program runs (or could not be started, or has ended): the polls count from then.
bool LessonProgramStarted(TProcessInfo& info);
// The first of the program's top-level windows that has child windows; 0 when none.
uint64_t FindLessonWindow(TProcessInfo& info);
// Five points at y = 16 and x = the panel's width less 36, 63, 90, 90 and 117, in the display's
// pixels on the screen: where the program's caption buttons are looked for.
std::vector<QPoint> LessonButtonProbes(const QWidget& panel);
// Takes `window` into `panel`; false when the window has gone.
bool TakeInLessonWindow(TProcessInfo& info, uint64_t window, QWidget& panel);
// Ends the program if it still runs (a program that ended by itself is only released) and
// clears the record.
void TerminateLessonProgram(TProcessInfo& info);

// How lesson programs run: in a sandbox (see platform/Sandbox.h) that reaches the work folder
// and nothing else of the user's; where the sandbox cannot run, not at all unless the
// environment variable KELPLAYER_UNCONFINED is 1, and then without it.
enum class TConfinement { Confined, Unconfined, Refused };
TConfinement LessonConfinement();

// Runs nothing: for a session without X11 (the offscreen window tests).
std::unique_ptr<TLessonHost> NullLessonHost();
// The host on the platform's native windows where it has them (on X11), else the null one.
// `workFolder`: the folder of the bundle's lessons, which a confined program may read and write.
std::unique_ptr<TLessonHost> DefaultLessonHost(const std::string& workFolder);
// The Win32 helper: beside the running executable, else installed, else in the build tree;
// empty when none is there.
std::string WineHostPath();

}  // namespace kel
