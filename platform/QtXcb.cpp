#include "QtXcb.h"

#include <QGuiApplication>

namespace kel::platform {

xcb_connection_t* QtXcbConnection() {
    // The interface is there on every platform; only X11 gives it a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace kel::platform
