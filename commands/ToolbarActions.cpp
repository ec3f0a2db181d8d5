/*
 * Builds the toolbar's actions and sets their start state. Execute is the one path that runs an
 * action's command: it skips disabled actions, checks auto-check modes and runs OnExecute under
 * RunGuarded. ImageIndex keeps a back reference to its action so that changing the picture emits
 * the action's changed signal. The constructor creates every action as a child of the owner and
 * links the enabled state of atFirst and atLast to atPrevious and atNext. It also groups the four
 * mode actions.
 */
#include "ToolbarActions.h"

#include <QActionGroup>
#include <QCoreApplication>

#include "GeneralErrorReport.h"

namespace kel {

TAction::TAction(const QString& hint, int imageIndex, QObject* parent)
    : QAction(parent), ImageIndex(*this, imageIndex) {
    setToolTip(hint);
}

TAction::TImageIndex& TAction::TImageIndex::operator=(int value) {
    // Assigning the index it already holds emits nothing, so buttons are refreshed only on a real
    // change.
    if (value != FValue) {
        FValue = value;
        emit FOwner.changed();
    }
    return *this;
}

void TAction::Execute() {
    if (!isEnabled())
        return;
    // Checking happens before the command runs, so the command sees the new mode checked; the
    // exclusive group unchecks the previous mode.
    if (AutoCheck)
        setChecked(true);
    if (OnExecute)
        RunGuarded(OnExecute);
}

// Actions given image index -1 have no picture; atHelp and atAbout start with no hint text.
TToolbarActions::TToolbarActions(QObject* owner)
    : atPrevious(
          new TAction(QCoreApplication::translate("TToolbarActions", "播放上一个"), 0, owner)),
      atNext(new TAction(QCoreApplication::translate("TToolbarActions", "播放下一个"), 1, owner)),
      atWriting(new TAction(
          QCoreApplication::translate("TToolbarActions", "显示/隐藏电子板书 (Ctrl+W)"), 2, owner)),
      atControl(new TAction(QCoreApplication::translate("TToolbarActions", "屏幕控制   (Ctrl+Z)"),
                            10, owner)),
      atPencil(new TAction(QCoreApplication::translate("TToolbarActions", "画笔工具   (Ctrl+X)"), 4,
                           owner)),
      atCircle(new TAction(QCoreApplication::translate("TToolbarActions", "画圆工具   (Ctrl+C)"), 5,
                           owner)),
      atRubber(new TAction(QCoreApplication::translate("TToolbarActions", "橡皮擦工具   (Ctrl+R)"),
                           6, owner)),
      atClear(
          new TAction(QCoreApplication::translate("TToolbarActions", "清除屏幕标注"), 7, owner)),
      atVisible(new TAction(
          QCoreApplication::translate("TToolbarActions", "显示/隐藏标注   (Ctrl+V)"), 15, owner)),
      atExit(new TAction(QCoreApplication::translate("TToolbarActions", "退出"), 9, owner)),
      atHelp(new TAction({}, 16, owner)),
      atAbout(new TAction({}, 17, owner)),
      atFirst(new TAction(
          QCoreApplication::translate("TToolbarActions", "播放第一个   (Ctrl+Home)"), -1, owner)),
      atLast(new TAction(
          QCoreApplication::translate("TToolbarActions", "播放最后一个   (Ctrl+End)"), -1, owner)),
      atBlank(new TAction(QCoreApplication::translate("TToolbarActions", "黑屏   (Ctrl+B)"), -1,
                          owner)),
      atUndo(
          new TAction(QCoreApplication::translate("TToolbarActions", "撤销标注   (Ctrl+Backspace)"),
                      -1, owner)),
      atRedo(new TAction(QCoreApplication::translate("TToolbarActions", "重做标注   (Ctrl+Y)"), -1,
                         owner)),
      atSaveScreen(new TAction(
          QCoreApplication::translate("TToolbarActions", "保存屏幕   (Ctrl+S)"), -1, owner)),
      atVideoPause(new TAction(
          QCoreApplication::translate("TToolbarActions", "暂停/播放视频   (单击视频)"), -1, owner)),
      atVideoBack(new TAction(QCoreApplication::translate("TToolbarActions", "视频后退 5 秒   (←)"),
                              -1, owner)),
      atVideoForward(new TAction(
          QCoreApplication::translate("TToolbarActions", "视频前进 5 秒   (→)"), -1, owner)),
      atVolumeUp(
          new TAction(QCoreApplication::translate("TToolbarActions", "音量增大   (↑)"), -1, owner)),
      atVolumeDown(
          new TAction(QCoreApplication::translate("TToolbarActions", "音量减小   (↓)"), -1, owner)),
      atProjector(new TAction(
          QCoreApplication::translate("TToolbarActions", "移到下一个屏幕   (Ctrl+P)"), -1, owner)),
      atKeys(new TAction(QCoreApplication::translate("TToolbarActions", "按键一览   (F1)"), -1,
                         owner)),
      atLessonList(new TAction(
          QCoreApplication::translate("TToolbarActions", "课件列表   (Ctrl+L)"), -1, owner)),
      FModeGroup(new QActionGroup(owner)) {
    // Both ends are disabled explicitly because the connections below react only to later changes
    // of atPrevious and atNext.
    atPrevious->setEnabled(false);
    atFirst->setEnabled(false);
    // From here on atFirst follows every enable or disable of atPrevious, and atLast follows
    // atNext.
    QObject::connect(atPrevious, &QAction::enabledChanged, atFirst, &QAction::setEnabled);
    QObject::connect(atNext, &QAction::enabledChanged, atLast, &QAction::setEnabled);
    atWriting->setCheckable(true);
    // A QActionGroup is exclusive by default, so at most one of these four modes is checked at a
    // time.
    for (TAction* mode : {atControl, atPencil, atCircle, atRubber}) {
        mode->setCheckable(true);
        mode->AutoCheck = true;
        FModeGroup->addAction(mode);
    }
    atControl->setChecked(true);
    atVisible->setCheckable(true);
    atVisible->setChecked(true);
    atBlank->setCheckable(true);
    // The video actions stay disabled until other code enables them, so their arrow keys do
    // nothing through ActionForKey meanwhile.
    for (TAction* video : {atVideoPause, atVideoBack, atVideoForward, atVolumeUp, atVolumeDown})
        video->setEnabled(false);
}

}  // namespace kel
