#pragma once
// The teacher's commands beyond the toolbar's buttons, run from their actions in the key table:
// the first and the last lesson.

namespace kel {

class TfrmZRPlay;

class TTeacherCommands {
  public:
    // Gives the player's new actions their commands. The player outlives this.
    explicit TTeacherCommands(TfrmZRPlay& player);
    TTeacherCommands(const TTeacherCommands&) = delete;
    TTeacherCommands& operator=(const TTeacherCommands&) = delete;

    // Moves to the catalogue's entry `index` (from 0) as Page Up and Page Down move: the marks
    // cleared, the entry shown; nothing happens for the entry shown or one that is not there.
    void PlayEntry(int index);

  private:
    TfrmZRPlay& FPlayer;
};

}  // namespace kel
