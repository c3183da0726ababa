/*
 * Finds Qt's connection and copies a property's bytes out of the server's reply, so the result
 * outlives it.
 */
#include "platform/linux/x11_root_properties.h"

#include "platform/linux/x11/reply.h"

#include <QGuiApplication>

namespace velqa::x11 {

xcb_connection_t* qt_connection()
{
    // qGuiApp is null before the application object exists, and the native interface is null on
    // another platform such as Wayland.
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

std::optional<QByteArray> read_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return std::nullopt;
    // Long length in 32-bit units; 1 MiB is far beyond any settings blob.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 18);
    const auto reply = take_reply(xcb_get_property_reply(connection, cookie, nullptr));
    // Type none means that the property does not exist; one that exists but is empty gives an
    // empty array instead.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace velqa::x11
