/*
 * Shows Flash movies and FLV video in the lesson's Flash control, and answers the control's two
 * events. For video, the FLV file is remembered and loaded first, then replaced by the FLV player
 * movie. That player movie is written from resources into the work folder when it is not there
 * yet. When the player sends "flvplay", it is handed the remembered file through a movie variable,
 * and each complete load adjusts the movie again.
 */
#include "FlashLesson.h"

#include <QFileInfo>

#include "Common.h"
#include "GeneralErrorReport.h"
#include "LessonControls.h"
#include "Panels.h"
#include "UnitUtils.h"

namespace kel {

namespace {

const char kFlvPlayerMovie[] = "flvPlayer.swf";
constexpr int kReadyStateComplete = 4;

}  // namespace

TFlashLesson::TFlashLesson(TPanel& pnlFlash, TFlashControl& flash, std::string workFolder)
    : FPanel(pnlFlash), FFlash(flash), FWorkFolder(std::move(workFolder)) {
    FFlash.OnReadyStateChange = [this](int newState) {
        // The handlers capture this, which is why the destructor clears both before the object
        // goes.
        RunGuarded([&] { FlashReadyStateChange(newState); });
    };
    FFlash.OnFSCommand = [this](const QString& command, const QString& args) {
        RunGuarded([&] { FlashFSCommand(command, args); });
    };
}

TFlashLesson::~TFlashLesson() {
    FFlash.OnReadyStateChange = nullptr;
    FFlash.OnFSCommand = nullptr;
}

void TFlashLesson::PresentFlash(const std::string& file) {
    FPanel.raise();
    FFlash.show();
    FFlash.SetMovie(QString::fromStdString(file));
    ApplyMovieBackground(FFlash);
    AdjustLessonMovie(FFlash);
}

void TFlashLesson::PresentFlashVideo(const std::string& file) {
    FFlvFile = file;
    FPanel.raise();
    FFlash.show();
    FFlash.SetMovie(QString::fromStdString(file));
    // Plain concatenation, so the work folder must end in a separator, as "dir/" gives
    // "dir/flvPlayer.swf".
    const std::string player = FWorkFolder + kFlvPlayerMovie;
    if (!QFileInfo::exists(QString::fromStdString(player)))
        ResourceToFile("flv", "FLASH", player);
    FFlash.SetMovie(QString::fromStdString(player));
    ApplyMovieBackground(FFlash);
    AdjustLessonMovie(FFlash);
}

void TFlashLesson::StopMovie() {
    FFlash.SetMovie("0");
    FFlash.hide();
}

void TFlashLesson::FlashReadyStateChange(int newState) {
    if (newState == kReadyStateComplete)
        AdjustLessonMovie(FFlash);
}

void TFlashLesson::FlashFSCommand(const QString& command, const QString& args) {
    // Both the command and its argument must be "flvplay"; anything else is ignored.
    if (command == "flvplay" && args == "flvplay")
        FFlash.SetVariable("_root.movieq", QString::fromStdString(FFlvFile));
}

}  // namespace kel
