/*
 * Keeps the annotation marks as two screen-sized bitmaps and turns the overlay window's mouse
 * reports into pencil, rubber and circle strokes on them. A press snapshots the marks, each move
 * draws into FMarks and reports only the touched rectangle to the drawing surface, and the release
 * records the snapshot and the result as one history step. Putting the marks away swaps them into
 * FSaved. The circle tool also uses FSaved as its snapshot while a circle is dragged, so a press
 * first brings any put-away marks back. Changes reach the screen only through the registered
 * surface; with none, the bitmaps still change.
 */
#include "UnitTrans.h"

#include <QBitmap>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "GeneralErrorReport.h"
#include "MarkPen.h"
#include "Screen.h"
#include "UnitDraw.h"

namespace kel {

namespace {

constexpr int kRubberHalf = 8;  // the rubber erases a 16 x 16 square around the point

// A picture cursor as many whole times larger (its pixels stay sharp); others as they are.
QCursor Enlarged(const QCursor& cursor, int times) {
    // A scale that rounds to 1, or one of Qt's shape cursors, is returned unchanged.
    if (times == 1 || cursor.shape() != Qt::BitmapCursor)
        return cursor;
    // The hot spot grows with the picture, so the same pixel stays on the point: (3, 4) at twice
    // the size becomes (6, 8).
    const QPoint hotSpot = cursor.hotSpot() * times;
    const auto larger = [&](const QImage& image) { return image.scaled(image.size() * times); };
    // A two-colour cursor has a bitmap and a mask, and both are scaled alike; otherwise the colour
    // pixmap is scaled.
    if (!cursor.bitmap().isNull())
        return QCursor(QBitmap::fromImage(larger(cursor.bitmap().toImage())),
                       QBitmap::fromImage(larger(cursor.mask().toImage())), hotSpot.x(),
                       hotSpot.y());
    if (cursor.pixmap().isNull())
        return cursor;
    return QCursor(QPixmap::fromImage(larger(cursor.pixmap().toImage())), hotSpot.x(), hotSpot.y());
}

QImage NoMarks(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kNoMark);
    return image;
}

}  // namespace

TfrmTrans::TfrmTrans(QWidget& player)
    // The annotation windows are made without Qt, and the marks are drawn pixel for pixel where Qt
    // scales its windows too.
    : TfrmTrans(platform::PlayerScreenPixels(),
                platform::CreateOverlayWindow(player, platform::PlayerScreenPixels()),
                platform::PlayerScreenScale()) {}

TfrmTrans::TfrmTrans(const QRect& screen, std::unique_ptr<platform::MarkWindow> window, qreal scale)
    : FScale(scale),
      FSaved(NoMarks(screen.size())),
      FMarks(NoMarks(screen.size())),
      FScreen(screen),
      FWindow(std::move(window)) {
    // The window reports presses, moves and releases in screen pixels, and each one reaches
    // MarkMouse through RunGuarded.
    FWindow->OnMouse = [this](platform::MouseAction action, QPoint point) {
        RunGuarded([&] { MarkMouse(action, point); });
    };
}

TfrmTrans::~TfrmTrans() = default;

void TfrmTrans::Cover(const QRect& screen, qreal scale, const TWindowMaker& make) {
    const bool shown = FWindow->IsShown();
    FWindow.reset();
    FWindow = make(screen);
    // The new window has no handler until the overlay binds one again.
    FWindow->OnMouse = [this](platform::MouseAction action, QPoint point) {
        RunGuarded([&] { MarkMouse(action, point); });
    };
    FScreen = screen;
    FScale = scale;
    // A stroke that is under way is dropped without a history step, because its snapshot has the
    // old size.
    FMarking = false;
    FBeforePress = QImage();
    FCircleArea = QRect();
    FHistory.Forget();
    FMarks = NoMarks(screen.size());
    FSaved = NoMarks(screen.size());
    // The cursor as the toolbar gave it is enlarged again at the new scale, not the cursor that
    // was already enlarged.
    SetToolCursor(FGivenCursor);
    if (shown)
        FWindow->Show();
    MarksReplaced();
}

void TfrmTrans::ShowOverlay() {
    FWindow->Show();
}

void TfrmTrans::HideOverlay() {
    FWindow->Hide();
}

void TfrmTrans::SetToolCursor(const QCursor& cursor) {
    FGivenCursor = cursor;
    // The scale is rounded to a whole number of times, at least once: 1.5 gives twice the size and
    // 0.4 gives once.
    FCursor = Enlarged(cursor, std::max(qRound(FScale), 1));
    FWindow->SetCursor(FCursor);
}

void TfrmTrans::ClearMarks() {
    // Unlike EraseMarks, this leaves nothing to undo, because the history is emptied rather than
    // recorded.
    FHistory.Forget();
    FMarks.fill(kNoMark);
    // A press going on when the lesson changes starts its step from the cleared screen.
    if (FMarking)
        FBeforePress = FMarks;
    MarksReplaced();
}

void TfrmTrans::EraseMarks() {
    // The marks before the erase become the earlier side of one history step, so an erase can be
    // undone.
    const QImage before = FMarks.copy();
    FMarks.fill(kNoMark);
    FHistory.Record(before, FMarks);
    MarksReplaced();
}

void TfrmTrans::UndoMarks() {
    if (FMarksVisible && !FMarking && !FHistory.Undo(FMarks).isEmpty())
        MarksReplaced();
}

void TfrmTrans::RedoMarks() {
    if (FMarksVisible && !FMarking && !FHistory.Redo(FMarks).isEmpty())
        MarksReplaced();
}

void TfrmTrans::SetMarksVisible(bool visible) {
    // A repeated call stops here, so a second put-away cannot overwrite FSaved with the blank
    // bitmap.
    if (visible == FMarksVisible)
        return;
    FMarksVisible = visible;
    if (visible) {
        FMarks = FSaved;
    } else {
        FSaved = FMarks;
        FMarks = NoMarks(FMarks.size());
    }
    MarksReplaced();
    if (OnMarksVisibleChanged)
        OnMarksVisibleChanged(visible);
}

void TfrmTrans::MarkMouseDown(QPoint point) {
    // Put-away marks come back first, so the stroke draws over them and the snapshot includes
    // them; otherwise the circle's use of FSaved below would lose them.
    SetMarksVisible(true);
    FMarking = true;
    FBeforePress = FMarks;
    FLastPoint = point;
    if (FTool == TMarkTool::mtCircle) {
        // This untouched picture is what each move restores under the previous circle.
        FSaved = FMarks;
        FCircleCenter = point;
        FCircleArea = QRect();
    }
}

void TfrmTrans::MarkMouseMove(QPoint point) {
    if (!FMarking)
        return;
    switch (FTool) {
        case TMarkTool::mtPencil: {
            // Only the new segment is drawn and shown: the cost of a movement does not grow
            // with the screen.
            DrawPenLine(FMarks, FLastPoint, point, PenPixels(), FPenColor);
            MarksAdded(PenArea(QRect(FLastPoint, point).normalized()));
            break;
        }
        case TMarkTool::mtRubber: {
            // Only the square at each reported position: jumps leave gaps.
            const int half = qRound(kRubberHalf * FScale);
            // The square is centred on the point: at scale 2, half is 16 and the square is 32 x
            // 32, starting at (x − 16, y − 16).
            const QRect square(point.x() - half, point.y() - half, 2 * half, 2 * half);
            QPainter(&FMarks).fillRect(square, QColor::fromRgb(kNoMark));
            // Clipped, so a square at the edge reports only pixels that the bitmap has.
            MarksChanged(square & FMarks.rect());
            break;
        }
        case TMarkTool::mtCircle: {
            // The radius is the larger of the horizontal and vertical distances: centre (100, 100)
            // and mouse (130, 110) give radius 30.
            const int radius = std::max(std::abs(point.x() - FCircleCenter.x()),
                                        std::abs(point.y() - FCircleCenter.y()));
            const QRect previous = FCircleArea;
            // FMarks differs from the snapshot only where the previous circle was drawn.
            QPainter(&FMarks).drawImage(previous, FSaved, previous);
            FCircleArea = QRect();
            // At radius 0, with the mouse back on the centre, no circle is drawn and the area
            // stays empty.
            if (radius > 0) {
                DrawPenCircle(FMarks, FCircleCenter, radius, PenPixels(), FPenColor);
                // For radius 30 the box is 61 x 61 from (70, 70), grown by the pen width and
                // clipped to the bitmap.
                FCircleArea = PenArea(QRect(FCircleCenter - QPoint(radius, radius),
                                            QSize(2 * radius + 1, 2 * radius + 1)));
            }
            // Both the erased previous circle and the new one are redrawn.
            MarksChanged(previous | FCircleArea);
            break;
        }
    }
    // This point is also where the next pencil segment starts.
    FLastPoint = point;
}

void TfrmTrans::MarkMouseUp(QPoint point) {
    if (!FMarking)
        return;
    FMarking = false;
    // A release at the point of the last press or move draws a dot.
    if (point == FLastPoint && FTool == TMarkTool::mtPencil) {
        // A click leaves a round dot of the pen's width.
        DrawPenLine(FMarks, point, point, PenPixels(), FPenColor);
    }
    if (FTool == TMarkTool::mtCircle) {
        // The snapshot is dropped once the circle stays in FMarks.
        FSaved.fill(kNoMark);
        FCircleArea = QRect();
    }
    // The snapshot and the result make one undo step per stroke, however many moves it had.
    FHistory.Record(FBeforePress, FMarks);
    FBeforePress = QImage();
    // The whole bitmap is redrawn, which also shows the dot or the final circle.
    MarksReplaced();
}

void TfrmTrans::MarkMouse(platform::MouseAction action, QPoint point) {
    switch (action) {
        case platform::MouseAction::Press:
            MarkMouseDown(point);
            break;
        case platform::MouseAction::Move:
            MarkMouseMove(point);
            break;
        case platform::MouseAction::Release:
            MarkMouseUp(point);
            break;
    }
}

void TfrmTrans::SetForwardMouse(bool forward) {
    if (FSurface)
        FSurface->SetForwardMouse(forward);
}

int TfrmTrans::PenPixels() const {
    // A width of 5 at scale 1.25 gives qRound(6.25) = 6 pixels; a width of 0 still draws 1.
    return std::max(qRound(FPenWidth * FScale), 1);
}

QRect TfrmTrans::PenArea(const QRect& box) const {
    const int grow = PenPixels();
    // The box grows by the full pen width on each side, enough for any pen point inside it, and is
    // clipped to the bitmap.
    return box.adjusted(-grow, -grow, grow, grow) & FMarks.rect();
}

void TfrmTrans::MarksAdded(const QRect& area) {
    if (FSurface)
        FSurface->MarksAdded(area);
}

void TfrmTrans::MarksChanged(const QRect& area) {
    if (FSurface)
        FSurface->MarksChanged(area);
}

void TfrmTrans::MarksReplaced() {
    if (FSurface)
        FSurface->MarksReplaced();
}

}  // namespace kel
