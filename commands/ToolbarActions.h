#pragma once
// The toolbar's actions (its action manager, atManager) and its six event slots: what the player
// window sees of the toolbar. The player binds the slots (BindPlayerCommands), enables and
// disables actions and executes them from its keyboard hook (KeyTable); the toolbar window
// (tools/UnitToolbar) shows them as buttons and gives them their commands.

#include <QAction>
#include <functional>

class QActionGroup;

namespace kel {

// An action with the index of the picture it currently shows.
class TAction : public QAction {
  public:
    TAction(const QString& hint, int imageIndex, QObject* parent);

    // The picture's index in the toolbar's image list. Writing it tells every button that
    // shows the action, as a change of the action's other properties does.
    class TImageIndex {
      public:
        TImageIndex(TAction& owner, int value) : FOwner(owner), FValue(value) {}
        TImageIndex(const TImageIndex&) = delete;
        TImageIndex& operator=(const TImageIndex& other) { return *this = other.FValue; }
        TImageIndex& operator=(int value);
        TImageIndex& operator+=(int delta) { return *this = FValue + delta; }
        TImageIndex& operator-=(int delta) { return *this = FValue - delta; }
        operator int() const { return FValue; }

      private:
        TAction& FOwner;
        int FValue;
    } ImageIndex;

    // Executing checks the action (the mode actions; their group unchecks the others, and
    // executing the checked one leaves it checked).
    bool AutoCheck = false;
    // The action's command, run through the general error report's guard.
    std::function<void()> OnExecute;

    // Runs the action unless it is disabled.
    void Execute();
};

class TToolbarActions {
  public:
    virtual ~TToolbarActions() = default;
    TToolbarActions(const TToolbarActions&) = delete;
    TToolbarActions& operator=(const TToolbarActions&) = delete;

    // A slot is called with the toolbar as sender; an unassigned slot is skipped.
    using TNotify = std::function<void(QObject* sender)>;
    TNotify OnPlayPrevious;
    TNotify OnPlayNext;
    TNotify OnQuit;
    TNotify OnToggleWriting;
    TNotify OnShowAbout;
    TNotify OnShowHelp;

    TAction* const atPrevious;
    TAction* const atNext;
    TAction* const atWriting;
    // The four mode actions, one radio group; atControl is checked at first.
    TAction* const atControl;
    TAction* const atPencil;
    TAction* const atCircle;
    TAction* const atRubber;
    TAction* const atClear;
    TAction* const atVisible;
    TAction* const atExit;
    TAction* const atHelp;
    TAction* const atAbout;

    // The teacher's commands beyond the buttons: on keys only, never on the toolbar.
    // The catalogue's first and last entry, enabled as atPrevious and atNext are.
    TAction* const atFirst;
    TAction* const atLast;
    // Checked while a black screen hides the lesson and its marks.
    TAction* const atBlank;
    // The teacher's last step on the marks undone, the last undone one redone.
    TAction* const atUndo;
    TAction* const atRedo;
    // What the class sees, marks included, saved as a picture.
    TAction* const atSaveScreen;
    // A shown video's transport, enabled only while a video lesson is shown (other lessons keep
    // these keys as their own): pausing and playing it again (a click on the video), going 5 s
    // back and forward, and its volume up and down.
    TAction* const atVideoPause;
    TAction* const atVideoBack;
    TAction* const atVideoForward;
    TAction* const atVolumeUp;
    TAction* const atVolumeDown;
    // The player with its tools moved to the next screen.
    TAction* const atProjector;
    // Every key and button with what it does, on a card over the screen.
    TAction* const atKeys;
    // The catalogue's entries in a list to move to.
    TAction* const atLessonList;

  protected:
    // The actions are children of the toolbar window.
    explicit TToolbarActions(QObject* owner);

  private:
    QActionGroup* FModeGroup;
};

}  // namespace kel
