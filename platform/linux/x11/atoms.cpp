#include "platform/linux/x11/atoms.h"

#include "platform/linux/x11/reply.h"

namespace velqa::x11 {
namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(Atom::count)> kNames = {
    "WM_PROTOCOLS",           "_NET_ACTIVE_WINDOW",  "_NET_FRAME_EXTENTS",  "_NET_WM_PID",
    "_NET_WM_PING",           "_NET_WM_STATE",       "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_OPACITY", "_XSETTINGS_SETTINGS",
};

xcb_intern_atom_cookie_t ask(xcb_connection_t* connection, std::string_view name, bool only_if_exists)
{
    return xcb_intern_atom(connection, only_if_exists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t answer(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    const auto reply = take_reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

std::string_view atom_text(Atom atom)
{
    return kNames[static_cast<std::size_t>(atom)];
}

AtomTable::AtomTable(xcb_connection_t* connection)
{
    if (connection == nullptr)
        return;
    // Every request first, then every reply: one round trip for the whole table.
    std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies{};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = ask(connection, kNames[i], false);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        values_[i] = answer(connection, cookies[i]);
}

xcb_atom_t intern_atom(xcb_connection_t* connection, std::string_view name, bool only_if_exists)
{
    return answer(connection, ask(connection, name, only_if_exists));
}

std::string atom_name(xcb_connection_t* connection, xcb_atom_t atom)
{
    const auto reply = take_reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::string compositor_selection(int screen_number)
{
    return "_NET_WM_CM_S" + std::to_string(screen_number);
}

bool selection_owned(xcb_connection_t* connection, xcb_atom_t selection)
{
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto owner =
        take_reply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace velqa::x11
