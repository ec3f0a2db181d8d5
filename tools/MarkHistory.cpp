/*
 * Keeps undo and redo stacks of mark changes, each step holding only the changed rectangle's
 * pixels before and after. Record compares two full images to find that rectangle, pushes it onto
 * the done stack and empties the undone stack. Undo and Redo both go through Move, which pops a
 * step, pastes one of its patches into the marks and pushes the step onto the other stack.
 */
#include "MarkHistory.h"

#include <QPainter>
#include <cstring>

namespace kel {

namespace {

// The smallest rectangle holding every pixel in which the two images differ.
QRect ChangedArea(const QImage& a, const QImage& b) {
    const int width = a.width();
    // Each row is compared as one block of 4 bytes per pixel, so both images must have the same
    // width and a 32-bit format.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        if (std::memcmp(rowA, rowB, rowBytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        // The row is already known to differ, so the scans from either end stop inside it without
        // bounds checks.
        while (rowA[x] == rowB[x])
            ++x;
        left = std::min(left, x);
        x = width - 1;
        while (rowA[x] == rowB[x])
            --x;
        right = std::max(right, x);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void Paste(QImage& marks, QPoint origin, const QImage& patch) {
    QPainter painter(&marks);
    // Source mode replaces the pixels, alpha included, instead of blending them, so undoing an
    // erase restores the erased area exactly.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(origin, patch);
}

}  // namespace

void TMarkHistory::Record(const QImage& before, const QImage& after) {
    const QRect area = ChangedArea(before, after);
    if (area.isEmpty())
        return;
    FUndone.clear();
    // At kDepth steps the oldest one is dropped first, so the done stack never grows beyond 100.
    if (FDone.size() == kDepth)
        FDone.erase(FDone.begin());
    FDone.push_back({area.topLeft(), before.copy(area), after.copy(area)});
}

QRect TMarkHistory::Move(std::vector<TStep>& from, std::vector<TStep>& to, QImage& marks,
                         bool back) {
    if (from.empty())
        return {};
    TStep step = std::move(from.back());
    from.pop_back();
    const QImage& patch = back ? step.Before : step.After;
    Paste(marks, step.Origin, patch);
    const QRect area(step.Origin, patch.size());
    to.push_back(std::move(step));
    return area;
}

QRect TMarkHistory::Undo(QImage& marks) {
    return Move(FDone, FUndone, marks, true);
}

QRect TMarkHistory::Redo(QImage& marks) {
    return Move(FUndone, FDone, marks, false);
}

void TMarkHistory::Forget() {
    FDone.clear();
    FUndone.clear();
}

}  // namespace kel
