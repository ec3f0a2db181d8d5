/*
 * Maps key presses to toolbar actions through one fixed table. Each row stores a pointer to a
 * TToolbarActions member rather than an action, so the same table serves any toolbar object.
 * ActionForKey resolves the row against the toolbar it is given.
 */
#include "KeyTable.h"

#include "ToolbarActions.h"

namespace kel {

namespace {

// Row order matters only when a key has both a plain and a Ctrl row; the loop below then prefers
// the Ctrl row whatever its position.
constexpr TKeyBinding kKeys[] = {
    {Qt::Key_Space, false, &TToolbarActions::atNext},
    {Qt::Key_PageDown, false, &TToolbarActions::atNext},
    {Qt::Key_PageUp, false, &TToolbarActions::atPrevious},
    {Qt::Key_C, true, &TToolbarActions::atCircle},
    {Qt::Key_R, true, &TToolbarActions::atRubber},
    {Qt::Key_V, true, &TToolbarActions::atVisible},
    {Qt::Key_W, true, &TToolbarActions::atWriting},
    {Qt::Key_X, true, &TToolbarActions::atPencil},
    {Qt::Key_Z, true, &TToolbarActions::atControl},
    {Qt::Key_Home, true, &TToolbarActions::atFirst},
    {Qt::Key_End, true, &TToolbarActions::atLast},
    {Qt::Key_B, true, &TToolbarActions::atBlank},
    {Qt::Key_Backspace, true, &TToolbarActions::atUndo},
    {Qt::Key_Y, true, &TToolbarActions::atRedo},
    {Qt::Key_S, true, &TToolbarActions::atSaveScreen},
    {Qt::Key_Left, false, &TToolbarActions::atVideoBack},
    {Qt::Key_Right, false, &TToolbarActions::atVideoForward},
    {Qt::Key_Up, false, &TToolbarActions::atVolumeUp},
    {Qt::Key_Down, false, &TToolbarActions::atVolumeDown},
    {Qt::Key_P, true, &TToolbarActions::atProjector},
    {Qt::Key_F1, false, &TToolbarActions::atKeys},
    {Qt::Key_L, true, &TToolbarActions::atLessonList},
};

}  // namespace

std::span<const TKeyBinding> KeyTable() {
    return kKeys;
}

TAction* ActionForKey(const TToolbarActions& actions, int key, Qt::KeyboardModifiers modifiers) {
    // A key bound both with and without Ctrl runs its Ctrl action while Ctrl is held.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const TKeyBinding* found = nullptr;
    for (const TKeyBinding& binding : kKeys)
        if (binding.Key == key && (!binding.CtrlNeeded || ctrl) && (!found || binding.CtrlNeeded))
            found = &binding;
    // Applying the member pointer to `actions` reads the TAction* held in that field of this
    // toolbar.
    return found ? actions.*found->Action : nullptr;
}

}  // namespace kel
