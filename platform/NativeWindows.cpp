/*
 * Gives the X11 window operations on Qt's connection, or null when Qt has no X11 connection.
 */
#include "NativeWindows.h"

#include "QtXcb.h"
#include "X11Windows.h"

namespace kel::platform {

std::unique_ptr<NativeWindows> CreateNativeWindows() {
    if (xcb_connection_t* connection = QtXcbConnection())
        return std::make_unique<X11Windows>(connection);
    return nullptr;
}

}  // namespace kel::platform
