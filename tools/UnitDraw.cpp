/*
 * Turns the overlay's marks into row runs and keeps a surface window's shape and painting in step
 * with them. Areas from MarksAdded are gathered in FAdded and flushed by a zero-interval
 * single-shot timer, so additions handled together cause a single AddShape call. MarksChanged
 * flushes pending additions before it replaces its area's shape. MarksReplaced drops pending
 * additions and rebuilds the whole shape.
 */
#include "UnitDraw.h"

#include "GeneralErrorReport.h"
#include "UnitTrans.h"

namespace kel {

namespace {

bool IsNoMark(QRgb pixel) {
    // Only the colour is compared and alpha is ignored, so a pixel of kNoMark's colour counts as
    // unmarked whatever its alpha.
    return (pixel & 0xFFFFFF) == (kNoMark & 0xFFFFFF);
}

// The smallest rectangle holding all of them.
QRect Bounds(const std::vector<QRect>& rects) {
    QRect bounds;
    for (const QRect& rect : rects)
        bounds |= rect;
    return bounds;
}

}  // namespace

std::vector<QRect> MarkedRuns(const QImage& marks, const QRect& area) {
    std::vector<QRect> runs;
    // Clipping to the bitmap keeps the scan inside its scan lines; an area wholly outside the
    // bitmap gives no runs.
    const QRect box = area & marks.rect();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(marks.constScanLine(y));
        const int end = box.right() + 1;
        int x = box.left();
        while (x < end) {
            while (x < end && IsNoMark(line[x]))
                ++x;
            const int start = x;
            while (x < end && !IsNoMark(line[x]))
                ++x;
            // Example: in a row reading unmarked, marked, marked, unmarked from x=10, the run is
            // the rect (11, y, 2, 1).
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    return runs;
}

TfrmDraw::TfrmDraw(TfrmTrans& overlay, std::unique_ptr<platform::SurfaceWindow> window)
    : FOverlay(overlay) {
    Attach(std::move(window));
    FShowAdded.setSingleShot(true);
    FShowAdded.setInterval(0);
    FShowAdded.callOnTimeout([this] { RunGuarded([&] { ShowAdded(); }); });
    FOverlay.SetSurface(this);
}

TfrmDraw::~TfrmDraw() {
    FOverlay.SetSurface(nullptr);
}

void TfrmDraw::Attach(std::unique_ptr<platform::SurfaceWindow> window) {
    FWindow = window ? std::move(window) : platform::CreateSurfaceWindow(FOverlay.Screen());
    FWindow->OnMouse = [this](platform::MouseAction action, QPoint point) {
        if (FForwardMouse)
            RunGuarded([&] { FOverlay.MarkMouse(action, point); });
    };
    FWindow->OnExpose = [this](const QRect& area) { RunGuarded([&] { Paint(area); }); };
}

void TfrmDraw::Cover(std::unique_ptr<platform::SurfaceWindow> window) {
    // Read before the reset destroys the old window.
    const bool shown = FWindow->IsShown();
    FWindow.reset();
    Attach(std::move(window));
    // Reapplies the forwarding flag so that the new window gets the matching cursor.
    SetForwardMouse(FForwardMouse);
    MarksReplaced();
    if (shown)
        FWindow->Show();
}

void TfrmDraw::SetForwardMouse(bool forward) {
    FForwardMouse = forward;
    FWindow->SetCursor(forward ? FOverlay.ToolCursor() : QCursor(Qt::ArrowCursor));
}

void TfrmDraw::MarksAdded(const QRect& area) {
    FAdded += area;
    FShowAdded.start();
}

void TfrmDraw::ShowAdded() {
    FShowAdded.stop();
    if (FAdded.isEmpty())
        return;
    std::vector<QRect> runs;
    for (const QRect& rect : FAdded) {
        const std::vector<QRect> inRect = MarkedRuns(FOverlay.Marks(), rect);
        runs.insert(runs.end(), inRect.begin(), inRect.end());
    }
    FWindow->AddShape(FAdded.boundingRect(), runs);
    // Each rectangle of the region is painted on its own, which avoids repainting the gaps inside
    // the bounding rectangle.
    for (const QRect& rect : FAdded)
        Paint(rect);
    FAdded = QRegion();
}

void TfrmDraw::MarksChanged(const QRect& area) {
    // Pending additions get their shape before this area's shape is replaced; ShowAdded also stops
    // the timer.
    ShowAdded();
    FWindow->ReplaceShape(area, MarkedRuns(FOverlay.Marks(), area));
    Paint(area);
}

// Only marked pixels are seen, so only their bounds need painting. Added marks waiting to be
// shown are among them.
void TfrmDraw::MarksReplaced() {
    FShowAdded.stop();
    FAdded = QRegion();
    const QImage& marks = FOverlay.Marks();
    const std::vector<QRect> runs = MarkedRuns(marks, marks.rect());
    FWindow->SetShape(runs);
    Paint(Bounds(runs));
}

void TfrmDraw::Paint(const QRect& area) {
    if (!area.isEmpty())
        FWindow->Paint(FOverlay.Marks(), area);
}

}  // namespace kel
