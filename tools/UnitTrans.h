#pragma once
// The overlay of the screen annotation. Unseen, it takes the mouse while a tool is chosen and
// owns the marks: FMarks is what the drawing surface shows; FSaved holds the circle tool's
// snapshot while a circle is dragged and the marks while they are put away. A silver pixel
// carries no mark. Nothing is drawn straight onto the screen: each change is shown at once by
// the drawing surface, over the rectangle where it happened.

#include <QImage>
#include <functional>
#include <memory>

#include "MarkHistory.h"
#include "MarkOverlay.h"
#include "MarkWindows.h"

class QWidget;

namespace kel {

class TfrmDraw;

inline constexpr QRgb kNoMark = 0xFFC0C0C0;  // silver, RGB (192, 192, 192)

class TfrmTrans final : public TMarkOverlay {
  public:
    // Covers the player's screen and lies directly above `player` when shown.
    explicit TfrmTrans(QWidget& player);
    // Covers `screen` (its origin is the bitmaps' origin) with the given window. Screen, bitmaps
    // and mouse positions are in the display's pixels; where the display has `scale` of them
    // to one of the user interface's, the pen and the rubber are as much wider, so the marks
    // look as they do on an unscaled screen.
    TfrmTrans(const QRect& screen, std::unique_ptr<platform::MarkWindow> window, qreal scale = 1.0);
    ~TfrmTrans() override;
    TfrmTrans(const TfrmTrans&) = delete;
    TfrmTrans& operator=(const TfrmTrans&) = delete;

    using TWindowMaker = std::function<std::unique_ptr<platform::MarkWindow>(const QRect& screen)>;
    // Covers `screen` from now on, at `scale`, with the window `make` gives for it, shown when
    // the old one was and with its cursor. The old window is gone before the new one is made: an
    // overlay window restores the display's settings it found, which would undo the new one's.
    // The marks, put away ones too, are cleared into bitmaps of the new size; a mark being drawn
    // ends, and the history with it.
    void Cover(const QRect& screen, qreal scale, const TWindowMaker& make);

    void ShowOverlay() override;
    void HideOverlay() override;
    void SetTool(TMarkTool tool) override { FTool = tool; }
    void SetToolCursor(const QCursor& cursor) override;
    void SetPenColor(const QColor& color) override { FPenColor = color.rgb(); }
    void SetPenWidth(int width) override { FPenWidth = width; }
    void ClearMarks() override;
    void EraseMarks() override;
    // The teacher's last step on the marks undone, or the last undone one redone; nothing while
    // the marks are put away (they stay as they were put away) or a mark is being drawn.
    void UndoMarks();
    void RedoMarks();
    const TMarkHistory& History() const { return FHistory; }
    bool MarksVisible() const override { return FMarksVisible; }
    void SetMarksVisible(bool visible) override;
    void MarkMouseDown(QPoint point) override;
    void MarkMouseMove(QPoint point) override;
    void MarkMouseUp(QPoint point) override;
    void SetForwardMouse(bool forward) override;
    // The handler of the given kind.
    void MarkMouse(platform::MouseAction action, QPoint point);

    TMarkTool Tool() const { return FTool; }
    const QCursor& ToolCursor() const { return FCursor; }
    bool Marking() const { return FMarking; }
    const QImage& Marks() const { return FMarks; }
    const QImage& Saved() const { return FSaved; }
    // The screen area the overlay covers; the bitmaps' origin is its origin.
    const QRect& Screen() const { return FScreen; }
    const platform::MarkWindow& Window() const { return *FWindow; }

    // The drawing surface registers itself while it exists.
    void SetSurface(TfrmDraw* surface) { FSurface = surface; }

  private:
    // The pen's width in the display's pixels.
    int PenPixels() const;
    // Where the pen can change pixels when it draws within `box`.
    QRect PenArea(const QRect& box) const;
    void MarksAdded(const QRect& area);
    void MarksChanged(const QRect& area);
    void MarksReplaced();

    qreal FScale;
    bool FMarking = false;
    QPoint FLastPoint;
    QPoint FCircleCenter;
    TMarkTool FTool = TMarkTool::mtPencil;
    QImage FSaved;
    bool FMarksVisible = true;
    QImage FMarks;
    // The marks as the current press found them.
    QImage FBeforePress;
    TMarkHistory FHistory;
    // The pen of the marks (MarkPen.h draws as the Windows pen does).
    QRgb FPenColor = 0xFFFF0000;
    int FPenWidth = 5;
    // The tool's cursor as the toolbar gave it, and as the overlay shows it at its scale.
    QCursor FGivenCursor;
    QCursor FCursor;
    // The rubber-band circle's area on FMarks while a circle is dragged.
    QRect FCircleArea;
    QRect FScreen;
    TfrmDraw* FSurface = nullptr;
    std::unique_ptr<platform::MarkWindow> FWindow;
};

}  // namespace kel
