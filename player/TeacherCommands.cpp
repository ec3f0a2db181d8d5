/*
 * Carries out the teacher's extra commands on the player window. The constructor makes the
 * player's own windows (black screen, notice, key card, lesson list) and ties each toolbar action
 * to its command. The player then calls BundleOpened when a catalogue opens, EntryChanging before
 * each change of entry and EntryShown after it, and TakeKey for each key so that an open list or
 * card can take it first. FVideoPausedByBlank links blanking to the video; every entry change
 * clears it.
 */
#include "TeacherCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include "Error.h"

#include "GeneralErrorReport.h"
#include "KeyCard.h"
#include "LessonControls.h"
#include "LessonList.h"
#include "OwnWindow.h"
#include "Remembered.h"
#include "Screen.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"
#include "UnitToolbar.h"
#include "UnitTrans.h"

namespace kel {

namespace {

constexpr int kNoticeFadeMs = 4000;
// What a video command did, seen briefly over the video.
constexpr int kVideoNoticeFadeMs = 1500;
constexpr int kNoticePixels = 28;
const QColor kCardColour(0x20, 0x28, 0x38);

// The marks over the lesson, in the lesson's picture's size.
void PaintMarks(QImage& screen, const QImage& marks) {
    QImage shown = marks.convertToFormat(QImage::Format_ARGB32);
    // Every pixel equal to kNoMark becomes fully transparent, so only the drawn marks cover the
    // grabbed screen. The marks are then stretched onto the screen's whole rectangle.
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (row[x] == kNoMark)
                row[x] = 0;
    }
    QPainter painter(&screen);
    painter.drawImage(screen.rect(), shown);
}

// The user's pictures folder: the XDG one, else ~/Pictures.
QString PicturesFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder.isEmpty() ? QDir::homePath() + "/Pictures" : folder;
}

}  // namespace

TTeacherCommands::TTeacherCommands(TfrmZRPlay& player)
    : FPlayer(player),
      FBlank(OwnWindow<QWidget>(player, Qt::black)),
      FNotice(OwnWindow<QLabel>(player, QColor(0x40, 0x40, 0x40))),
      FVideo(player.Toolbar(), player.MediaPlayer(),
             [this](const QString& text) { ShowNotice(text, kVideoNoticeFadeMs); }),
      FKeyCard(OwnWindow<TKeyCard>(player, kCardColour)),
      FLessonList(OwnWindow<TLessonList>(player, kCardColour)) {
    QFont font = FNotice->font();
    font.setPixelSize(kNoticePixels);
    FNotice->setFont(font);
    FNotice->setMargin(kNoticePixels / 2);
    TToolbarActions& actions = FPlayer.Toolbar();
    actions.atFirst->OnExecute = [this] { PlayEntry(0); };
    // With an empty catalogue this asks for entry -1, which PlayEntry ignores.
    actions.atLast->OnExecute = [this] { PlayEntry(FPlayer.EntryCount() - 1); };
    actions.atBlank->OnExecute = [this] { ToggleBlank(); };
    actions.atUndo->OnExecute = [this] { FPlayer.Overlay().UndoMarks(); };
    actions.atRedo->OnExecute = [this] { FPlayer.Overlay().RedoMarks(); };
    actions.atSaveScreen->OnExecute = [this] { SaveScreen(); };
    actions.atProjector->OnExecute = [this] { NextScreen(); };
    actions.atKeys->OnExecute = [this] { ToggleKeyCard(); };
    actions.atLessonList->OnExecute = [this] { ToggleLessonList(); };
    // A failure while moving to the chosen entry goes to RunGuarded instead of out of the list's
    // handler.
    FLessonList->OnChoose = [this](int index) { RunGuarded([&] { PlayEntry(index); }); };
}

TTeacherCommands::~TTeacherCommands() = default;

void TTeacherCommands::PlayEntry(int index) {
    // Asking for the shown entry does nothing, so its marks stay.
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
        // The video plays on only if the blank paused it; a video the teacher paused before stays
        // paused.
        if (FVideoPausedByBlank)
            FPlayer.MediaPlayer().controls().play();
        FVideoPausedByBlank = false;
        return;
    }
    // The window is sized to the player's current screen each time, since the player may have
    // moved since the last blank.
    FBlank->setGeometry(platform::PlayerScreenGeometry());
    FBlank->show();
    // Mapped last, the black window lies above the toolbar too.
    FPlayer.ToolbarWindow().raise();
    FPlayer.Toolbar().atBlank->setChecked(true);
    TMediaPlayerControl& video = FPlayer.MediaPlayer();
    // Only a shown video that is playing is paused and remembered as paused.
    FVideoPausedByBlank = FVideo.VideoShown() && TMediaPlayerControl::Playing(video.playState());
    if (FVideoPausedByBlank)
        video.controls().pause();
}

void TTeacherCommands::Unblank() {
    FBlank->hide();
    FPlayer.Toolbar().atBlank->setChecked(false);
}

QString TTeacherCommands::SaveScreen() {
    // While blanked, the saved picture is plain black at the player's size, as the class sees it.
    QImage screen(FPlayer.size(), QImage::Format_RGB32);
    if (Blanked()) {
        screen.fill(Qt::black);
    } else {
        screen = FPlayer.grab().toImage().convertToFormat(QImage::Format_RGB32);
        PaintMarks(screen, FPlayer.Overlay().Marks());
    }
    const QString folder = PicturesFolder();
    if (!QDir().mkpath(folder))
        throw Error("Cannot make the folder " + folder.toStdString());
    // The bundle may be the running executable, reached through /proc/self/exe: named after the
    // file itself.
    const QString bundle =
        QFileInfo(QFileInfo(QString::fromStdString(FPlayer.BundlePath())).canonicalFilePath())
            .completeBaseName();
    // The entry number counts from 1, so entry index 2 puts "-3-" before the timestamp.
    const QString stem = QStringLiteral("%1/%2-%3-%4")
                             .arg(folder, bundle)
                             .arg(FPlayer.EntryIndex() + 1)
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    // Two saves within a second keep both pictures.
    QString file = stem + ".png";
    // A second save in the same second becomes stem-2.png, a third stem-3.png, and so on.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QStringLiteral("%1-%2.png").arg(stem).arg(n);
    if (!screen.save(file, "PNG"))
        throw Error("Cannot save the screen as " + file.toStdString());

    ShowNotice(QCoreApplication::translate("TTeacherCommands", "屏幕已保存到 %1").arg(file),
               kNoticeFadeMs);
    return file;
}

void TTeacherCommands::ShowNotice(const QString& text, int fadeMs) {
    QLabel* label = FNotice.get();
    label->setText(text);
    label->adjustSize();
    const QRect area = platform::PlayerScreenGeometry();
    // The label is centred across the player's screen, with its top three label heights above the
    // screen's bottom edge.
    label->move(area.center().x() - label->width() / 2, area.bottom() - 3 * label->height());
    label->setWindowOpacity(1.0);
    label->show();
    // A notice still fading from an earlier command starts again.
    qDeleteAll(label->findChildren<QPropertyAnimation*>());
    // The animation is a child of the label, which is how the line above finds and deletes earlier
    // ones. It holds full opacity for the first half of fadeMs, then fades to 0 and hides the
    // label: at 4000 ms, the notice is fully visible for 2 s and gone at 4 s.
    auto* fade = new QPropertyAnimation(label, "windowOpacity", label);
    fade->setDuration(fadeMs);
    fade->setKeyValueAt(0.5, 1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, label, &QWidget::hide);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TTeacherCommands::NextScreen() {
    QScreen* screen = platform::NextScreen(platform::PlayerScreen());
    // No screen, or the same screen again, means a single screen: nothing moves and nothing is
    // remembered.
    if (!screen || screen == platform::PlayerScreen())
        return;
    FPlayer.PlaceOnScreen(*screen);
    if (Blanked()) {
        // The black window follows the player, and the toolbar is raised back above it.
        FBlank->setGeometry(platform::PlayerScreenGeometry());
        FPlayer.ToolbarWindow().raise();
    }
    // A notice of the last screen says nothing on this one.
    FNotice->hide();
    remembered::SetPlayerScreen(screen->name());
}

void TTeacherCommands::ToggleKeyCard() {
    if (FKeyCard->isVisible())
        FKeyCard->hide();
    else
        FKeyCard->ShowOver(FPlayer.ToolbarWindow(), FPlayer.geometry());
}

void TTeacherCommands::ToggleLessonList() {
    if (FLessonList->isVisible())
        FLessonList->hide();
    else
        FLessonList->ShowOver(FPlayer.EntryTitles(), FPlayer.EntryIndex(), FLastTimeLesson,
                              FPlayer.geometry());
}

bool TTeacherCommands::TakeKey(const QKeyEvent& key, const TAction* action) {
    // An open lesson list swallows every key, so the keys move in the list.
    if (FLessonList->isVisible()) {
        FLessonList->KeyPress(key);
        return true;
    }
    if (!FKeyCard->isVisible())
        return false;
    const bool escape = key.key() == Qt::Key_Escape;
    // Any key of the player closes the card. Only Escape and the card's own action are reported as
    // taken, so that action does not reopen the card and every other action still runs.
    if (escape || action)
        FKeyCard->hide();
    return escape || action == FPlayer.Toolbar().atKeys;
}

void TTeacherCommands::BundleOpened() {
    // The value is read once per opened bundle and shown in the lesson list.
    FLastTimeLesson = remembered::LastLesson(FPlayer.BundleIdentity());
}

void TTeacherCommands::EntryChanging() {
    // Cleared first, so that a video the blank paused is not resumed on the next entry.
    FVideoPausedByBlank = false;
    if (Blanked())
        Unblank();
    FKeyCard->hide();
    FLessonList->hide();
}

void TTeacherCommands::EntryShown() {
    remembered::SetLastLesson(FPlayer.BundleIdentity(), FPlayer.EntryIndex());
}

}  // namespace kel
