#pragma once
// The xcb connection of Qt's own X11 platform, which the platform's X11 pieces share with the
// application's windows.

struct xcb_connection_t;

namespace kel::platform {

// Null when the application does not run on X11 (the offscreen platform of the window tests).
xcb_connection_t* QtXcbConnection();

}  // namespace kel::platform
