/*
 * Connects the video toolbar actions to a media player control. It handles pause and resume,
 * seeking by a fixed step bounded by the video's length, and volume changes kept within 0 to 100,
 * and each command reports what it did through the notify callback. SetVideoShown enables or
 * disables all five actions together, and a click on the control goes through the pause action, so
 * the click follows that same enabling.
 */
#include "VideoCommands.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "LessonControls.h"
#include "ToolbarActions.h"

namespace kel {

namespace {

// m:ss, or h:mm:ss from an hour on.
QString ClockTime(double seconds) {
    // Negative times count as 0 and fractions are dropped. For example, 3725.6 s gives whole 3725,
    // hours 1 and minutes 2, so rest is "2:05", padded to "02:05", giving "1:02:05"; 90 s gives
    // just "1:30".
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const QString rest =
        QStringLiteral("%1:%2").arg(minutes).arg(whole % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(hours).arg(rest.rightJustified(5, '0')) : rest;
}

}  // namespace

TVideoCommands::TVideoCommands(TToolbarActions& actions, TMediaPlayerControl& video,
                               std::function<void(const QString&)> notify)
    : FActions(actions), FVideo(video), FNotify(std::move(notify)) {
    FActions.atVideoPause->OnExecute = [this] { TogglePause(); };
    FActions.atVideoBack->OnExecute = [this] { Seek(-kSeekSeconds); };
    FActions.atVideoForward->OnExecute = [this] { Seek(kSeekSeconds); };
    FActions.atVolumeUp->OnExecute = [this] { ChangeVolume(kVolumeStep); };
    FActions.atVolumeDown->OnExecute = [this] { ChangeVolume(-kVolumeStep); };
    // Through the action, so that a click does nothing unless a video lesson is shown.
    FVideo.OnClick = [this] { FActions.atVideoPause->Execute(); };
}

void TVideoCommands::SetVideoShown(bool shown) {
    FShown = shown;
    for (TAction* action : {FActions.atVideoPause, FActions.atVideoBack, FActions.atVideoForward,
                            FActions.atVolumeUp, FActions.atVolumeDown})
        action->setEnabled(shown);
}

void TVideoCommands::TogglePause() {
    if (TMediaPlayerControl::Playing(FVideo.playState())) {
        FVideo.controls().pause();
        FNotify(QCoreApplication::translate("TVideoCommands", "已暂停"));
    } else {
        FVideo.controls().play();
        FNotify(QCoreApplication::translate("TVideoCommands", "继续播放"));
    }
}

void TVideoCommands::Seek(double seconds) {
    TMediaPlayerControls& controls = FVideo.controls();
    const double duration = FVideo.currentMediaDuration();
    // The start bounds every seek: at 3 s, a step of -5 s gives max(-2, 0) = 0.
    double target = std::max(controls.currentPosition() + seconds, 0.0);
    // A length not known yet bounds nothing.
    if (duration > 0)
        target = std::min(target, duration);
    // When the duration is 0 or below, the target may pass the end, and the notice then shows the
    // position alone.
    controls.setCurrentPosition(target);
    FNotify(duration > 0 ? ClockTime(target) + " / " + ClockTime(duration) : ClockTime(target));
}

void TVideoCommands::ChangeVolume(int delta) {
    TMediaPlayerSettings& settings = FVideo.settings();
    // For example, 95 + 10 is clamped to 100; the notice reads the volume back from the settings,
    // not from the sum.
    settings.setVolume(std::clamp(settings.volume() + delta, 0, 100));
    FNotify(QCoreApplication::translate("TVideoCommands", "音量 %1").arg(settings.volume()));
}

}  // namespace kel
