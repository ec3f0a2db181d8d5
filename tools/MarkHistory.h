#pragma once
// The steps the teacher took on the marks (a pen stroke, a circle, a rubber drag that erased
// something, a clear), for undoing and redoing them. A step keeps only the rectangle it changed,
// before and after.

#include <QImage>
#include <QRect>
#include <vector>

namespace kel {

class TMarkHistory {
  public:
    // The oldest steps are forgotten beyond this many.
    static constexpr size_t kDepth = 100;

    // A step took the marks from `before` to `after` (the same size); one that changed nothing is
    // no step. What was undone can no longer be redone.
    void Record(const QImage& before, const QImage& after);
    // Takes `marks` back over the last step, or forward over the last undone one; returns the
    // rectangle changed (empty: there was no step).
    QRect Undo(QImage& marks);
    QRect Redo(QImage& marks);
    // The marks were replaced by something else than a step: no step can be undone or redone.
    void Forget();

    bool CanUndo() const { return !FDone.empty(); }
    bool CanRedo() const { return !FUndone.empty(); }

  private:
    struct TStep {
        QPoint Origin;
        QImage Before;
        QImage After;
    };
    static QRect Move(std::vector<TStep>& from, std::vector<TStep>& to, QImage& marks, bool back);

    std::vector<TStep> FDone;
    std::vector<TStep> FUndone;
};

}  // namespace kel
