#pragma once
// The xcb helpers every X11 piece of the platform uses: replies, atoms, the window tree and
// properties. A request's error is dropped with its reply: a window of another program may go at
// any moment, and left to the event queue the error would be logged.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kel::platform::xcb {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The reply to a request; null when the request failed.
template <typename T, typename Cookie>
Reply<T> Get(xcb_connection_t* connection,
             T* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    T* result = reply(connection, cookie, &error);
    std::free(error);
    return Reply<T>(result, &std::free);
}

// XCB_ATOM_NONE when the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

// The root of the display's first screen, the only one on any current X server (several
// monitors are one screen).
xcb_window_t RootWindow(xcb_connection_t* connection);

// XCB_WINDOW_NONE when the window is gone (or is the root).
xcb_window_t ParentOf(xcb_connection_t* connection, xcb_window_t window);

// Bottom of the stack first; empty when the window is gone.
std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t window);

// Up to `length` 32-bit units of the property, of `type` (XCB_ATOM_ANY: of any type). Null when
// the window is gone; a property that is not there has the type XCB_ATOM_NONE.
Reply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, uint32_t length);

// The values of a property of 32-bit format and of `type`, up to `count` of them; empty when the
// window has no such property.
std::vector<uint32_t> Values32(xcb_connection_t* connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type, uint32_t count);

}  // namespace kel::platform::xcb
