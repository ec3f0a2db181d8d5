#pragma once
// The teacher's commands beyond the toolbar's buttons, run from their actions in the key table:
// the first and the last lesson, the black screen, undoing and redoing marks, saving the screen,
// moving to the next screen, a shown video's commands, the keys at a glance and the lesson list.

#include <QString>
#include <memory>

#include "VideoCommands.h"

class QKeyEvent;
class QLabel;
class QWidget;

namespace kel {

class TAction;
class TKeyCard;
class TLessonList;
class TfrmZRPlay;

class TTeacherCommands {
  public:
    // Gives the player's new actions their commands. The player outlives this.
    explicit TTeacherCommands(TfrmZRPlay& player);
    ~TTeacherCommands();
    TTeacherCommands(const TTeacherCommands&) = delete;
    TTeacherCommands& operator=(const TTeacherCommands&) = delete;

    // Moves to the catalogue's entry `index` (from 0) as Page Up and Page Down move: the marks
    // cleared, the entry shown; nothing happens for the entry shown or one that is not there.
    void PlayEntry(int index);

    // A black window over the lesson and its marks, below the toolbar; a playing video pauses
    // under it and plays on when it goes.
    void ToggleBlank();
    bool Blanked() const;
    const QWidget& BlankWindow() const { return *FBlank; }

    // Saves the lesson as the class sees it, marks included, as a PNG in the user's pictures
    // folder (made when missing), named after the bundle, the lesson's number (from 1) and the
    // time; a notice fading away says where. Returns the file.
    QString SaveScreen();
    const QLabel& Notice() const { return *FNotice; }

    // The shown video's pause, seeking and volume.
    TVideoCommands& Video() { return FVideo; }
    // The player, its tools and these windows moved to the next screen (after the last, the first)
    // and that screen remembered for the next start; nothing happens with a single screen.
    void NextScreen();

    // The card of every key and button with what it does, over the screen; F1 again or Escape
    // closes it, and so does any other key of the player, which then does what it does.
    void ToggleKeyCard();
    const TKeyCard& KeyCard() const { return *FKeyCard; }

    // The list of the catalogue's entries to move to; while it is open it takes the player's
    // keys, so that they move in the list rather than among the lessons.
    void ToggleLessonList();
    const TLessonList& LessonList() const { return *FLessonList; }
    // The entry shown last time this bundle was played (from 0; -1: none known), marked in the
    // lesson list.
    int LastTimeLesson() const { return FLastTimeLesson; }

    // A key pressed on the player, which runs `action` (none: no key of the player), unless an
    // open window of these commands takes it: true when one did.
    bool TakeKey(const QKeyEvent& key, const TAction* action);

    // A bundle's catalogue is open, none of its entries shown yet: the one shown last time is
    // read back.
    void BundleOpened();
    // The player is about to show another entry: whatever covered the lesson goes.
    void EntryChanging();
    // The current entry is shown: it is remembered as this bundle's last.
    void EntryShown();

  private:
    void Unblank();
    // A notice at the bottom of the screen that fades away within `fadeMs`.
    void ShowNotice(const QString& text, int fadeMs);

    TfrmZRPlay& FPlayer;
    std::unique_ptr<QWidget> FBlank;
    std::unique_ptr<QLabel> FNotice;
    TVideoCommands FVideo;
    std::unique_ptr<TKeyCard> FKeyCard;
    std::unique_ptr<TLessonList> FLessonList;
    bool FVideoPausedByBlank = false;
    int FLastTimeLesson = -1;
};

}  // namespace kel
