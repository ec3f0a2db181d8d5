#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace kel::platform {

QRect PrimaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

qreal PrimaryScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRect PrimaryScreenPixels() {
    const QRect geometry = PrimaryScreenGeometry();
    const qreal scale = PrimaryScreenScale();
    return {QPoint(qRound(geometry.x() * scale), qRound(geometry.y() * scale)),
            QSize(qRound(geometry.width() * scale), qRound(geometry.height() * scale))};
}

}  // namespace kel::platform
