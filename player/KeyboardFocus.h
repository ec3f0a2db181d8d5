#pragma once
// The player window takes the keyboard back by itself after a box, a menu or a change of lesson
// program, so that its keys (Page Down, Space, the Ctrl shortcuts) work with nothing clicked.
// The window system does not give it back: the player window stays off the taskbar, and a window
// manager that never falls back to such a window (openbox) focuses a window of its own when a
// box closes; without a window manager the focus goes back to the root window.

class QWidget;

namespace kel {

// Gives `window` the keyboard focus now, and again whenever it leaves within the next moment (a
// window manager moves the focus a while after a box has closed or a window has been taken out
// of its hands), except while a box or a menu of the application is open.
void ReturnKeyboardFocus(QWidget& window);

}  // namespace kel
