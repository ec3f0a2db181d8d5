#pragma once
// The player's keys: one table of keys and the toolbar actions they run, read by the player's
// keyboard hook. A new key is one row here, naming its action in TToolbarActions.

#include <Qt>
#include <span>

namespace kel {

class TAction;
class TToolbarActions;

struct TKeyBinding {
    Qt::Key Key;
    // A key that needs Ctrl runs its action only while Ctrl is held, whatever Shift and Alt do;
    // a key that does not runs it whatever modifiers are held.
    bool CtrlNeeded;
    TAction* const TToolbarActions::*Action;
};

// Every key of the player, each key with or without Ctrl at most once.
std::span<const TKeyBinding> KeyTable();

// The action a key press runs, or none.
TAction* ActionForKey(const TToolbarActions& actions, int key, Qt::KeyboardModifiers modifiers);

}  // namespace kel
