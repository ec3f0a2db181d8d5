/*
 * Wraps xcb requests whose replies the platform's X11 code needs, each awaited through Get, which
 * frees the request's error. Failure maps to XCB_ATOM_NONE, XCB_WINDOW_NONE, an empty vector or a
 * null Reply, which callers read as a window that has gone.
 */
#include "Xcb.h"

#include <cstring>

namespace kel::platform::xcb {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    auto reply =
        Get(connection, xcb_intern_atom_reply,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    // Read from the setup data held by the connection, with no round trip.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_window_t ParentOf(xcb_connection_t* connection, xcb_window_t window) {
    auto tree = Get(connection, xcb_query_tree_reply, xcb_query_tree(connection, window));
    return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
}

std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t window) {
    auto tree = Get(connection, xcb_query_tree_reply, xcb_query_tree(connection, window));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The children lie inside the reply, so they are copied out before the reply is freed.
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, uint32_t length) {
    return Get(connection, xcb_get_property_reply,
               xcb_get_property(connection, 0, window, property, type, 0, length));
}

std::vector<uint32_t> Values32(xcb_connection_t* connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type, uint32_t count) {
    auto reply = Property(connection, window, property, type, count);
    // With a wrong type the server answers with the property's actual type and no value, hence the
    // check. Length is in bytes, so 4 bytes give one value, such as a PID.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace kel::platform::xcb
