#include "TeacherCommands.h"

#include <QWidget>

#include "LessonControls.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"

namespace kel {

namespace {

// One of the player's own windows: off the taskbar (as all of them), never taking the keyboard
// from the player window, placed and stacked by the player rather than a window manager.
std::unique_ptr<QWidget> BlackWindow(QWidget& player) {
    auto window = std::make_unique<QWidget>(
        &player, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette black = window->palette();
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
    window->setAutoFillBackground(true);
    return window;
}

}  // namespace

TTeacherCommands::TTeacherCommands(TfrmZRPlay& player)
    : FPlayer(player), FBlank(BlackWindow(player)) {
    TToolbarActions& actions = FPlayer.Toolbar();
    actions.atFirst->OnExecute = [this] { PlayEntry(0); };
    actions.atLast->OnExecute = [this] { PlayEntry(FPlayer.EntryCount() - 1); };
    actions.atBlank->OnExecute = [this] { ToggleBlank(); };
    actions.atUndo->OnExecute = [this] { FPlayer.Overlay().UndoMarks(); };
    actions.atRedo->OnExecute = [this] { FPlayer.Overlay().RedoMarks(); };
}

TTeacherCommands::~TTeacherCommands() = default;

void TTeacherCommands::PlayEntry(int index) {
    if (index < 0 || index >= FPlayer.EntryCount() || index == FPlayer.EntryIndex())
        return;
    FPlayer.Overlay().ClearMarks();
    FPlayer.PlayEntry(index);
}

bool TTeacherCommands::Blanked() const {
    return FBlank->isVisible();
}

void TTeacherCommands::ToggleBlank() {
    if (Blanked()) {
        Unblank();
        if (FVideoPausedByBlank)
            FPlayer.MediaPlayer().controls().play();
        FVideoPausedByBlank = false;
        return;
    }
    FBlank->setGeometry(FPlayer.geometry());
    FBlank->show();
    // Mapped last, the black window lies above the toolbar too.
    FPlayer.ToolbarWindow().raise();
    FPlayer.Toolbar().atBlank->setChecked(true);
    TMediaPlayerControl& video = FPlayer.MediaPlayer();
    FVideoPausedByBlank = FPlayer.FrontContainer() == FPlayer.VideoPanel() &&
                          TMediaPlayerControl::Playing(video.playState());
    if (FVideoPausedByBlank)
        video.controls().pause();
}

void TTeacherCommands::Unblank() {
    FBlank->hide();
    FPlayer.Toolbar().atBlank->setChecked(false);
}

void TTeacherCommands::EntryChanging() {
    FVideoPausedByBlank = false;
    if (Blanked())
        Unblank();
}

}  // namespace kel
