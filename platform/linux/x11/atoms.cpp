/*
 * Turns atom names into the server's atom numbers and back, and tells whether a selection has an
 * owner. The rows of kRows stand in enum order, checked at compile time, so atom_text and
 * AtomTable use the enum value as an index and never search. Interning is split into ask, which
 * sends, and answer, which waits: the table sends all its requests before the first wait, while
 * intern_atom does both for one name.
 */
#include "platform/linux/x11/atoms.h"

#include "platform/linux/x11/reply.h"

#include <iterator>

namespace velqa::x11 {
namespace {

struct AtomRow {
    Atom atom;
    std::string_view name;
};

constexpr AtomRow kRows[] = {
    {Atom::wm_protocols, "WM_PROTOCOLS"},
    {Atom::utf8_string, "UTF8_STRING"},
    {Atom::clipboard, "CLIPBOARD"},
    {Atom::clipboard_manager, "CLIPBOARD_MANAGER"},
    {Atom::targets, "TARGETS"},
    {Atom::timestamp, "TIMESTAMP"},
    {Atom::incr, "INCR"},
    {Atom::save_targets, "SAVE_TARGETS"},
    {Atom::multiple, "MULTIPLE"},
    {Atom::atom_pair, "ATOM_PAIR"},
    {Atom::net_active_window, "_NET_ACTIVE_WINDOW"},
    {Atom::net_client_list_stacking, "_NET_CLIENT_LIST_STACKING"},
    {Atom::net_restack_window, "_NET_RESTACK_WINDOW"},
    {Atom::net_frame_extents, "_NET_FRAME_EXTENTS"},
    {Atom::net_wm_name, "_NET_WM_NAME"},
    {Atom::net_wm_pid, "_NET_WM_PID"},
    {Atom::net_wm_ping, "_NET_WM_PING"},
    {Atom::net_wm_state, "_NET_WM_STATE"},
    {Atom::net_wm_state_above, "_NET_WM_STATE_ABOVE"},
    {Atom::net_wm_state_fullscreen, "_NET_WM_STATE_FULLSCREEN"},
    {Atom::net_wm_state_hidden, "_NET_WM_STATE_HIDDEN"},
    {Atom::net_wm_window_opacity, "_NET_WM_WINDOW_OPACITY"},
    {Atom::net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
    {Atom::net_wm_window_type_desktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
    {Atom::net_wm_window_type_dock, "_NET_WM_WINDOW_TYPE_DOCK"},
    {Atom::net_wm_window_type_toolbar, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
    {Atom::net_wm_window_type_menu, "_NET_WM_WINDOW_TYPE_MENU"},
    {Atom::net_wm_window_type_utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
    {Atom::net_wm_window_type_splash, "_NET_WM_WINDOW_TYPE_SPLASH"},
    {Atom::net_wm_window_type_dropdown_menu, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"},
    {Atom::net_wm_window_type_popup_menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
    {Atom::net_wm_window_type_tooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
    {Atom::net_wm_window_type_notification, "_NET_WM_WINDOW_TYPE_NOTIFICATION"},
    {Atom::net_wm_window_type_combo, "_NET_WM_WINDOW_TYPE_COMBO"},
    {Atom::net_wm_window_type_dnd, "_NET_WM_WINDOW_TYPE_DND"},
    {Atom::xsettings_s0, "_XSETTINGS_S0"},
    {Atom::xsettings_settings, "_XSETTINGS_SETTINGS"},
    {Atom::xrootpmap_id, "_XROOTPMAP_ID"},
    {Atom::xsetroot_id, "_XSETROOT_ID"},
    {Atom::velqa_clipboard_read, "_VELQA_CLIPBOARD_READ"},
    {Atom::velqa_owner_stamp, "_VELQA_OWNER_STAMP"},
    {Atom::velqa_saved, "_VELQA_SAVED"},
    {Atom::velqa_capture_excluded, "_VELQA_CAPTURE_EXCLUDED"},
};

// Position is what links a row to its enum value: Atom::clipboard has the value 2, so its row must
// be the third. A row that is missing, moved or repeats another's name stops the build instead of
// giving some atom the wrong name at run time.
constexpr bool rows_follow_the_enum()
{
    if (std::size(kRows) != static_cast<std::size_t>(Atom::count))
        return false;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (static_cast<std::size_t>(kRows[i].atom) != i)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kRows[j].name == kRows[i].name)
                return false;
    }
    return true;
}
static_assert(rows_follow_the_enum(), "every atom has its own row and name, in the order of the enum");

// Only queues the request; the cookie must go to answer once to collect the result. The name
// travels with its length, so it needs no terminating null, but that length must fit the
// protocol's 16 bits.
xcb_intern_atom_cookie_t ask(xcb_connection_t* connection, std::string_view name, bool only_if_exists)
{
    return xcb_intern_atom(connection, only_if_exists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data());
}

// Blocks until the server has replied. A failed request yields no reply, which becomes
// XCB_ATOM_NONE, so callers have one value to test for.
xcb_atom_t answer(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    const auto reply = take_reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

// The atom must have a row: Atom::count is one past the last and must not be passed. The view
// points at a string literal, so it stays valid for the whole run.
std::string_view atom_text(Atom atom)
{
    return kRows[static_cast<std::size_t>(atom)].name;
}

AtomTable::AtomTable(xcb_connection_t* connection)
{
    // Without a connection the values keep their zero initialisation, which is XCB_ATOM_NONE for
    // every atom.
    if (connection == nullptr)
        return;
    // Every request first, then every reply: one round trip for the whole table.
    std::array<xcb_intern_atom_cookie_t, std::size(kRows)> cookies{};
    // Passing false makes the server create names it has not seen yet, so an atom in the table
    // says nothing about whether another client uses it.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        cookies[i] = ask(connection, kRows[i].name, false);
    for (std::size_t i = 0; i < std::size(kRows); ++i)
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
    // The name inside the reply has no terminating null, so its length has to be given. The string
    // is a copy, because the reply is freed on return.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

std::string compositor_selection(int screen_number)
{
    return "_NET_WM_CM_S" + std::to_string(screen_number);
}

bool selection_owned(xcb_connection_t* connection, xcb_atom_t selection)
{
    // No selection can have this name, so the answer is known without a round trip. It also lets
    // callers pass the result of an only_if_exists lookup straight in.
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto owner =
        take_reply(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    // A request that failed counts as a selection without an owner.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace velqa::x11
