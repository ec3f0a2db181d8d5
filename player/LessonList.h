#pragma once
// The lesson list: every catalogue entry, numbered, by its item's name, in a list over the screen
// to move to. The current entry is selected at first, the one shown last time the bundle was
// played is marked, and an entry that cannot be shown is greyed. It takes the player's keys while
// it is open (the player window keeps the keyboard and hands them on).

#include <QWidget>
#include <functional>
#include <vector>

#include "LessonSession.h"

class QKeyEvent;
class QListWidget;

namespace kel {

class TLessonList : public QWidget {
  public:
    TLessonList(QWidget* parent, Qt::WindowFlags flags);

    // Lists `titles`, `current` selected and `lastTime` marked (-1: none), in letters sized for
    // the area, and shows the list centred over it.
    void ShowOver(const std::vector<TEntryTitle>& titles, int current, int lastTime,
                  const QRect& area);
    // Up and Down, Page Up and Page Down, Home and End move the selection; Enter moves to the
    // selected entry; Escape and Ctrl+L close the list. Other keys do nothing.
    void KeyPress(const QKeyEvent& key);

    // The selected entry (from 0; -1: none) and how each row reads.
    int Selected() const;
    const QListWidget& Rows() const { return *FRows; }

    // The teacher chose the entry at `index` (Enter or a click); the list has closed.
    std::function<void(int index)> OnChoose;

  private:
    void Choose(int index);
    void Select(int index);

    QListWidget* FRows;
};

}  // namespace kel
