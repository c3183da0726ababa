// A clipboard manager for the process tests and the bench, in a process of its own: it owns
// CLIPBOARD_MANAGER, and when an owner about to end asks it to save the clipboard (SAVE_TARGETS)
// it reads the text the clipboard holds (UTF8_STRING), answers the owner, and takes the clipboard
// itself to serve that text until another client copies. With --multiple it reads the text as
// one pair of a MULTIPLE request, as managers that read a whole copy at once do.
//   keeping_clipboard_manager [--multiple]
// Prints "managing" once it owns CLIPBOARD_MANAGER and "kept <bytes>" after each save; runs
// until it is ended.
#include "tests/support/selection_notify.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* connection = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(const char* name)
{
    return velqa::test::interned_atom(connection, name);
}

bool owns(xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool own = reply && reply->owner == window;
    std::free(reply);
    return own;
}

struct Atoms {
    xcb_atom_t manager, clipboard, targets, save_targets, utf8, kept, null, multiple, atom_pair, pairs;
};

bool multiple = false;

// The property's bytes when it is of type; nothing else.
std::optional<std::string> take_property(xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    std::optional<std::string> bytes;
    if (reply && reply->type == type)
        bytes.emplace(static_cast<const char*>(xcb_get_property_value(reply)),
                      std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return bytes;
}

// The clipboard's text, read into our own window's property; nothing when the owner refused or
// gave no answer within a few seconds. Other events meanwhile are left for the main loop.
std::optional<std::string> read_clipboard_text(const Atoms& atoms, std::vector<xcb_generic_event_t*>& later)
{
    if (multiple) {
        const xcb_atom_t pair[] = {atoms.utf8, atoms.kept};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.pairs, atoms.atom_pair, 32, 2, pair);
        xcb_convert_selection(connection, window, atoms.clipboard, atoms.multiple, atoms.pairs, XCB_CURRENT_TIME);
    } else {
        xcb_convert_selection(connection, window, atoms.clipboard, atoms.utf8, atoms.kept, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
            later.push_back(event);
            continue;
        }
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        const bool given = notify->requestor == window && notify->property == (multiple ? atoms.pairs : atoms.kept);
        std::free(event);
        if (!given)
            return std::nullopt;
        if (multiple) {
            // The owner names no property for a pair it did not write.
            const std::optional<std::string> pairs = take_property(atoms.pairs, atoms.atom_pair);
            xcb_atom_t answered[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
            if (!pairs || pairs->size() != sizeof answered)
                return std::nullopt;
            std::memcpy(answered, pairs->data(), sizeof answered);
            if (answered[1] != atoms.kept)
                return std::nullopt;
        }
        return take_property(atoms.kept, atoms.utf8);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    multiple = argc > 1 && std::strcmp(argv[1], "--multiple") == 0;
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const Atoms atoms{atom("CLIPBOARD_MANAGER"), atom("CLIPBOARD"),       atom("TARGETS"), atom("SAVE_TARGETS"),
                      atom("UTF8_STRING"),       atom("VELQA_TEST_KEPT"), atom("NULL"),    atom("MULTIPLE"),
                      atom("ATOM_PAIR"),         atom("VELQA_TEST_PAIRS")};
    xcb_set_selection_owner(connection, window, atoms.manager, XCB_CURRENT_TIME);
    if (!owns(atoms.manager))
        return 1;
    std::printf("managing\n");
    std::fflush(stdout);

    std::optional<std::string> kept;
    std::vector<xcb_generic_event_t*> later;
    while (true) {
        xcb_generic_event_t* event = nullptr;
        if (!later.empty()) {
            event = later.front();
            later.erase(later.begin());
        } else {
            event = xcb_wait_for_event(connection);
        }
        if (!event)
            return 0;
        const int type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == atoms.clipboard)
                kept.reset();
        } else if (type == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
            if (request.selection == atoms.manager && request.target == atoms.save_targets) {
                // Asked again while it serves its own copy: that copy is kept already.
                if (!kept || !owns(atoms.clipboard))
                    kept = read_clipboard_text(atoms, later);
                if (kept) {
                    // A target of side effects only answers with an empty property of type NULL.
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.null, 32,
                                        0, nullptr);
                    xcb_set_selection_owner(connection, window, atoms.clipboard, XCB_CURRENT_TIME);
                    std::printf("kept %zu\n", kept->size());
                    std::fflush(stdout);
                }
                velqa::test::send_selection_notify(connection, request, kept ? property : xcb_atom_t(XCB_ATOM_NONE));
            } else if (request.selection == atoms.clipboard && kept && request.target == atoms.targets) {
                const xcb_atom_t list[] = {atoms.targets, atoms.utf8};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                    2, list);
                velqa::test::send_selection_notify(connection, request, property);
            } else if (request.selection == atoms.clipboard && kept && request.target == atoms.utf8) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms.utf8, 8,
                                    std::uint32_t(kept->size()), kept->data());
                velqa::test::send_selection_notify(connection, request, property);
            } else {
                velqa::test::send_selection_notify(connection, request, XCB_ATOM_NONE);
            }
        }
        std::free(event);
        xcb_flush(connection);
    }
}
