/*
 * Wires each of the toolbar's six notify slots to the matching virtual command of the player. Each
 * lambda captures the player by reference and forwards the sender unchanged.
 */
#include "PlayerCommands.h"

#include "ToolbarActions.h"

namespace kel {

void BindPlayerCommands(TToolbarActions& toolbar, TPlayerCommands& player) {
    toolbar.OnPlayPrevious = [&player](QObject* sender) { player.PlayPrevious(sender); };
    toolbar.OnPlayNext = [&player](QObject* sender) { player.PlayNext(sender); };
    toolbar.OnQuit = [&player](QObject* sender) { player.ExitPlayer(sender); };
    toolbar.OnToggleWriting = [&player](QObject* sender) { player.ToggleWriting(sender); };
    toolbar.OnShowAbout = [&player](QObject* sender) { player.ShowAbout(sender); };
    toolbar.OnShowHelp = [&player](QObject* sender) { player.ShowHelp(sender); };
}

}  // namespace kel
