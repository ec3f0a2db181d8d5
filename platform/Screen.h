#pragma once
// The player's screen, where the player, its tools and its own windows show: the primary screen
// unless the player was put on another one, and the primary again once that one is gone. Without
// a screen the rectangles are empty and the scale is 1.

#include <QRect>
#include <QString>

class QScreen;

namespace kel::platform {

QScreen* PlayerScreen();
// The player's screen from now on; none: the primary one.
void SetPlayerScreen(QScreen* screen);
// The screen of that name; the primary one when there is none of that name (any more).
QScreen* ScreenNamed(const QString& name);
// The screen after `screen` in the application's list, the first after the last.
QScreen* NextScreen(QScreen* screen);

// In Qt's pixels, where it places windows.
QRect PlayerScreenGeometry();
// How many of the display's pixels Qt gives one of its own (2 on a screen scaled to 200 %).
qreal PlayerScreenScale();
// In the display's pixels: for windows made without Qt and pictures drawn pixel for pixel where
// Qt scales its windows. Qt keeps a screen's corner where the display has it and scales only its
// size.
QRect PlayerScreenPixels();

}  // namespace kel::platform
