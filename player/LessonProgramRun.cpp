#include "LessonProgramRun.h"

#include <QTimer>
#include <cstdio>

#include "GeneralErrorReport.h"
#include "Panels.h"
#include "UnitUtils.h"

namespace kel {

namespace {

constexpr int kLessonProgramPollMs = 200;
constexpr int kLessonProgramPolls = 6;
constexpr int kLessonProgramWatchMs = 500;

}  // namespace

TLessonProgramRun::TLessonProgramRun(std::shared_ptr<TLessonHost> host, TPanel& panel,
                                     QWidget& player)
    : FPanel(panel),
      FPlayer(player),
      tmrExecute(new QTimer(this)),
      FProgramWatch(new QTimer(this)),
      FLessonHost(std::move(host)) {
    tmrExecute->setInterval(kLessonProgramPollMs);
    connect(tmrExecute, &QTimer::timeout, this,
            [this] { RunGuarded([this] { tmrExecuteTimer(); }); });
    FProgramWatch->setInterval(kLessonProgramWatchMs);
    connect(FProgramWatch, &QTimer::timeout, this,
            [this] { RunGuarded([this] { WatchLessonProgram(); }); });
}

TLessonProgramRun::~TLessonProgramRun() = default;

// Every program gets its six polls: a count left over from a lesson that was left early would
// otherwise shorten the next program's wait, and wine's start-up time varies.
void TLessonProgramRun::StartLessonProgram(const std::string& file) {
    ExecuteAttempts = 0;
    FLessonWindowCame = false;
    kel::StartLessonProgram(FProcessInfo, file, *FLessonHost);
    tmrExecute->start();
    if (FProcessInfo.Process)
        FProgramWatch->start();
    else
        ShowLessonProgramFailure();
}

void TLessonProgramRun::StopPolls() {
    tmrExecute->stop();
    FProgramWatch->stop();
}

void TLessonProgramRun::StopLessonProgram() {
    TerminateLessonProgram(FProcessInfo);
    // The program's window may have had the keyboard.
    if (FLessonWindow != 0)
        FLessonHost->ReturnFocus(FPlayer);
    FLessonWindow = 0;
    FPanel.SetNotice({});
}

bool TLessonProgramRun::Polling() const {
    return tmrExecute->isActive();
}

// Also after the six polls: a program may fail later than they last (wine setting a prefix up).
void TLessonProgramRun::WatchLessonProgram() {
    if (FLessonWindowCame) {
        FProgramWatch->stop();
        return;
    }
    if (CheckLessonProgram(FProcessInfo).Problem != TProgramProblem::None) {
        FProgramWatch->stop();
        ShowLessonProgramFailure();
    }
}

// In the panel, where the program would have shown: no box, the teacher can go on to the next
// lesson. The same words go to standard error for whoever looks at the player's output.
void TLessonProgramRun::ShowLessonProgramFailure() {
    const QString text = ProgramFailureText(FProcessInfo.Failure);
    if (text.isEmpty())
        return;
    FPanel.SetNotice(text);
    std::fprintf(stderr, "kelPlayer: %s\n", text.toUtf8().constData());
}

void TLessonProgramRun::tmrExecuteTimer() {
    tmrExecute->stop();
    FPanel.raise();
    // Wine may still be making the user's prefix: the panel's caption shows meanwhile, and the
    // polls count from the moment the program runs.
    if (!LessonProgramStarted(FProcessInfo)) {
        tmrExecute->start();
        return;
    }
    FLessonWindow = FindLessonWindow(FProcessInfo);
    if (FLessonWindow != 0) {
        TDrawingLock lock(FPlayer);
        if (!TakeInLessonWindow(FProcessInfo, FLessonWindow, FPanel))
            FLessonWindow = 0;
        FLessonWindowCame = FLessonWindowCame || FLessonWindow != 0;
        FLessonHost->ReturnFocus(FPlayer);
    }
    if (++ExecuteAttempts >= kLessonProgramPolls)
        ExecuteAttempts = 0;
    else
        tmrExecute->start();
}

}  // namespace kel
