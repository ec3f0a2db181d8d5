#pragma once
// The player window's commands as the classroom tools reach them: the handlers behind the
// toolbar's six event slots. The player window implements them; the writing board's banner runs
// ToggleWriting through its Player, the same handler the toolbar's writing action runs.

class QObject;

namespace kel {

class TToolbarActions;

class TPlayerCommands {
  public:
    // Each takes the sender of the command (the toolbar, or none), which none of them uses.
    virtual void PlayPrevious(QObject* sender) = 0;
    virtual void PlayNext(QObject* sender) = 0;
    virtual void ExitPlayer(QObject* sender) = 0;
    virtual void ToggleWriting(QObject* sender) = 0;
    virtual void ShowAbout(QObject* sender) = 0;
    virtual void ShowHelp(QObject* sender) = 0;

  protected:
    ~TPlayerCommands() = default;
};

// Binds the toolbar's six event slots to the player's commands: OnPlayPrevious to PlayPrevious,
// OnPlayNext to PlayNext, OnQuit to ExitPlayer, OnToggleWriting to ToggleWriting, OnShowAbout to
// ShowAbout and OnShowHelp to ShowHelp. The player must outlive the toolbar's use of them.
void BindPlayerCommands(TToolbarActions& toolbar, TPlayerCommands& player);

}  // namespace kel
