#include "TeacherCommands.h"

#include "ToolbarActions.h"
#include "UnitPlay.h"
#include "UnitTrans.h"

namespace kel {

TTeacherCommands::TTeacherCommands(TfrmZRPlay& player) : FPlayer(player) {
    TToolbarActions& actions = FPlayer.Toolbar();
    actions.atFirst->OnExecute = [this] { PlayEntry(0); };
    actions.atLast->OnExecute = [this] { PlayEntry(FPlayer.EntryCount() - 1); };
}

void TTeacherCommands::PlayEntry(int index) {
    if (index < 0 || index >= FPlayer.EntryCount() || index == FPlayer.EntryIndex())
        return;
    FPlayer.Overlay().ClearMarks();
    FPlayer.PlayEntry(index);
}

}  // namespace kel
