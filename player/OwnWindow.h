#pragma once
// The player's own windows over the lesson (the black screen, the notice, the key card, the
// lesson list): off the taskbar (as all the player's windows), never taking the keyboard from the
// player window, so that its keys go on reaching it, and placed by the player rather than a
// window manager. Being always on top, the player's restacking keeps them above the player window.

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <memory>

namespace kel {

// `Window` is a QWidget made with a parent and window flags.
template <typename Window>
std::unique_ptr<Window> OwnWindow(QWidget& player, const QColor& background) {
    auto window = std::make_unique<Window>(
        &player, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    return window;
}

}  // namespace kel
