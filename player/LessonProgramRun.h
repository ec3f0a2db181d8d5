#pragma once
// One lesson program from its start to its end as the player window shows it: the program
// started through the lesson-program host, six polls 200 ms apart (tmrExecute) that take its
// window into the Flash panel, a watch that says in the panel why it failed until a window came,
// and its end when the lesson changes.

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "LessonProgram.h"

class QTimer;
class QWidget;

namespace kel {

class TPanel;

class TLessonProgramRun : public QObject {
  public:
    // `panel` takes the program's window in and shows its failure; `player` is the window whose
    // drawing is held while a window is taken in and which gets the keyboard back.
    TLessonProgramRun(std::shared_ptr<TLessonHost> host, TPanel& panel, QWidget& player);
    ~TLessonProgramRun() override;

    // Starts the program with its own count of six polls, and the watch (or says at once why it
    // could not start).
    void StartLessonProgram(const std::string& file);
    // The polls and the watch stopped: the first step of stopping the shown content.
    void StopPolls();
    // Ends the program, gives the keyboard back if its window had it and clears the notice.
    void StopLessonProgram();

    // The window taken in by the latest poll (0: none), and whether polls are still to come.
    uint64_t LessonWindow() const { return FLessonWindow; }
    bool Polling() const;

  private:
    void tmrExecuteTimer();
    // Until a window of the program has been taken in: whether it failed, said in the panel.
    void WatchLessonProgram();
    void ShowLessonProgramFailure();

    TPanel& FPanel;
    QWidget& FPlayer;
    QTimer* tmrExecute;
    QTimer* FProgramWatch;
    bool FLessonWindowCame = false;
    // Before FProcessInfo, whose program uses it up to its end.
    std::shared_ptr<TLessonHost> FLessonHost;
    uint64_t FLessonWindow = 0;
    TProcessInfo FProcessInfo;
    int ExecuteAttempts = 0;
};

}  // namespace kel
