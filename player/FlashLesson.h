#pragma once
// The lessons the Flash control shows in pnlFlash: Flash movies, and Flash video played by the FLV
// player movie, which asks for its file once loaded. Also answers the control's events, after
// each load and for the FLV player movie's request.

#include <QString>
#include <string>

namespace kel {

class TFlashControl;
class TPanel;

class TFlashLesson {
  public:
    // `flash` lies in `pnlFlash`; the FLV player movie is written into `workFolder` (ending in
    // "/") at the first Flash video and reused after that. Binds the control's two events.
    TFlashLesson(TPanel& pnlFlash, TFlashControl& flash, std::string workFolder);
    // Unbinds the events: the control, a child of the window, outlives this.
    ~TFlashLesson();
    TFlashLesson(const TFlashLesson&) = delete;
    TFlashLesson& operator=(const TFlashLesson&) = delete;

    // pnlFlash in front, the control shown, the movie `file` loaded on its own background colour
    // and adjusted.
    void PresentFlash(const std::string& file);
    // As PresentFlash, the FLV `file` first and then the FLV player movie, which is handed `file`
    // when it asks for it.
    void PresentFlashVideo(const std::string& file);
    // The current movie unloaded and the control hidden: two steps of stopping the shown content.
    void StopMovie();

    void FlashReadyStateChange(int newState);
    void FlashFSCommand(const QString& command, const QString& args);

  private:
    TPanel& FPanel;
    TFlashControl& FFlash;
    const std::string FWorkFolder;
    // The FLV most recently presented; empty until the first one. Set before the FLV player
    // movie is loaded, so it is the right file whenever the movie asks.
    std::string FFlvFile;
};

}  // namespace kel
