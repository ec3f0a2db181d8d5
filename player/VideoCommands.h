#pragma once
// The commands of a shown video lesson: a click on the video pauses it and plays it again, the
// arrow keys take it 5 s back or forward and turn its sound up or down. Only while a video
// lesson is shown are their actions enabled; other lessons keep these keys as their own.

#include <QString>
#include <functional>

namespace kel {

class TMediaPlayerControl;
class TToolbarActions;

class TVideoCommands {
  public:
    static constexpr double kSeekSeconds = 5;
    static constexpr int kVolumeStep = 10;

    // Gives the video actions their commands and the control's click to the pause action.
    // `notify` shows a short notice of what a command did. Actions and control outlive this.
    TVideoCommands(TToolbarActions& actions, TMediaPlayerControl& video,
                   std::function<void(const QString&)> notify);

    // A video lesson came on screen, or went: the actions follow.
    void SetVideoShown(bool shown);
    bool VideoShown() const { return FShown; }

    // A playing video pauses; a paused, stopped or ended one plays.
    void TogglePause();
    // Moves the video by `seconds`, no further than its start and its end.
    void Seek(double seconds);
    // Changes the volume by `delta`, kept within 0 to 100.
    void ChangeVolume(int delta);

  private:
    TToolbarActions& FActions;
    TMediaPlayerControl& FVideo;
    std::function<void(const QString&)> FNotify;
    bool FShown = false;
};

}  // namespace kel
