#pragma once
// Adjustments the player makes to every lesson movie it loads, and the hold on the player
// window's drawing while its content changes.

#include <QWidget>

namespace kel {

// Keeps the window from drawing half-changed content while one presenter replaces another or a
// lesson program's window is taken in.
class TDrawingLock {
  public:
    explicit TDrawingLock(QWidget& window) : FWindow(window) { FWindow.setUpdatesEnabled(false); }
    ~TDrawingLock() { FWindow.setUpdatesEnabled(true); }
    TDrawingLock(const TDrawingLock&) = delete;
    TDrawingLock& operator=(const TDrawingLock&) = delete;

  private:
    QWidget& FWindow;
};

class TFlashControl;

// Hides the clips "btt/quit" and "btt/sf" and moves "btt/bz" to (289.75, -218.4). Each step
// ignores its own failure: most movies have no such clips, or are not loaded yet.
void AdjustLessonMovie(TFlashControl& flash);

// Sets the control's background to the colour its movie declares (white when the movie
// declares none near its start, black when its head cannot be read). Nothing happens when the
// movie is not a file ("0", a web address). A file that cannot be opened throws.
void ApplyMovieBackground(TFlashControl& flash);

}  // namespace kel
