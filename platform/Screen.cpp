/*
 * Keeps the chosen screen in a guarded pointer that Qt clears when the screen goes away, so each
 * lookup falls back to the primary screen from then on. The geometry, the scale and the pixel
 * rectangle all start from that one lookup.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace kel::platform {

namespace {

// Cleared by Qt when the screen goes away.
QPointer<QScreen>& ChosenScreen() {
    static QPointer<QScreen> screen;
    return screen;
}

}  // namespace

QScreen* PlayerScreen() {
    QScreen* chosen = ChosenScreen();
    return chosen ? chosen : QGuiApplication::primaryScreen();
}

void SetPlayerScreen(QScreen* screen) {
    ChosenScreen() = screen;
}

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (!name.isEmpty() && screen->name() == name)
            return screen;
    return QGuiApplication::primaryScreen();
}

QScreen* NextScreen(QScreen* screen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    const qsizetype at = screens.indexOf(screen);
    // A screen not in the list (indexOf gives -1) yields index 0, the first screen; with three
    // screens, index 2 wraps round to 0.
    return screens[(at + 1) % screens.size()];
}

QRect PlayerScreenGeometry() {
    const QScreen* screen = PlayerScreen();
    return screen ? screen->geometry() : QRect();
}

qreal PlayerScreenScale() {
    const QScreen* screen = PlayerScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRect PlayerScreenPixels() {
    const QRect geometry = PlayerScreenGeometry();
    const qreal scale = PlayerScreenScale();
    // Only the size is scaled: a 1920x1080 geometry at (1920, 0) with scale 2 gives 3840x2160 at
    // (1920, 0).
    return {geometry.topLeft(),
            QSize(qRound(geometry.width() * scale), qRound(geometry.height() * scale))};
}

}  // namespace kel::platform
