#pragma once
// The primary screen, where the player, its tools and its boxes show. Without a screen the
// rectangles are empty and the scale is 1.

#include <QRect>

namespace kel::platform {

// In Qt's pixels, where it places windows.
QRect PrimaryScreenGeometry();
// How many of the display's pixels Qt gives one of its own (2 on a screen scaled to 200 %).
qreal PrimaryScreenScale();
// In the display's pixels: for windows made without Qt and pictures drawn pixel for pixel where
// Qt scales its windows.
QRect PrimaryScreenPixels();

}  // namespace kel::platform
