// A copying program for the process tests, in a process of its own: it takes the X clipboard with
// a text of the given size and serves it as editors and terminals do with a large copy, one reader
// at a time. A text goes in parts (INCR) whose announced size is one part, the least the owner
// promises, a part at most every pace; a request that comes while a reader is being served waits
// until that reader has taken the last part.
//   serial_clipboard_owner <bytes> <part bytes> <pace ms>
// Prints "owned" once the clipboard is its own; ends when another client takes it.
#include "tests/support/selection_notify.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Null until main connects; atom() and notify() use it, so they may be called after that point
// alone.
xcb_connection_t* connection = nullptr;

xcb_atom_t atom(const char* name)
{
    return velqa::test::interned_atom(connection, name);
}

struct Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    std::size_t sent = 0;
    // Set when a property is written on the reader's window and cleared by the reader's deletion
    // of it, which is its sign to go on.
    bool waiting_delete = false;
    // The empty closing part has been written; the transfer still holds the owner until the reader
    // deletes that part too.
    bool finished = false;
};

void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    velqa::test::send_selection_notify(connection, request, property);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::size_t bytes = std::strtoull(argv[1], nullptr, 10);
    const std::size_t part = std::strtoull(argv[2], nullptr, 10);
    const auto pace = std::chrono::milliseconds(std::atoi(argv[3]));
    std::string text;
    // The last line can overshoot by at most 44 characters (35 fixed and up to 10 digits), so 64
    // spare bytes avoid a reallocation.
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += "2026-12-31 line " + std::to_string(i) + " of the copied log\n";
    // With 100 bytes asked, three lines of 36 make 108 and the last is cut by 8; the text is
    // ASCII, so no character is split.
    text.resize(bytes);

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t incr = atom("INCR");
    const std::vector<xcb_atom_t> texts = {atom("UTF8_STRING"), atom("TEXT"), XCB_ATOM_STRING};
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    // Taking a selection has no reply of its own, so ownership is read back; the round trip also
    // means the server has handled the request before "owned" is printed.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned)
        return 1;
    std::printf("owned\n");
    // Into a pipe stdout is buffered in full, and a waiting parent would not see the line while
    // this process runs on.
    std::fflush(stdout);

    std::deque<xcb_selection_request_event_t> waiting;
    Transfer transfer;
    bool busy = false;
    auto next_part_at = std::chrono::steady_clock::now();

    // Call while not busy: a text request overwrites transfer. A TARGETS request or a refusal is
    // complete on return and leaves busy false.
    const auto answer = [&](const xcb_selection_request_event_t& request) {
        // Older clients may name no property; the convention is then to use the target atom as the
        // property.
        const xcb_atom_t property = request.property ? request.property : request.target;
        if (request.target == targets) {
            std::vector<xcb_atom_t> offered = {targets};
            offered.insert(offered.end(), texts.begin(), texts.end());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(offered.size()), offered.data());
            notify(request, property);
            return;
        }
        bool is_text = false;
        for (const xcb_atom_t t : texts)
            is_text = is_text || t == request.target;
        if (!is_text) {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        // Selected before the requestor is notified: a deletion made earlier than this would bring
        // no event, and waiting_delete would never clear.
        xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, mask);
        const std::uint32_t announced = std::uint32_t(part);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &announced);
        notify(request, property);
        // A STRING request is answered as STRING, UTF8_STRING and TEXT as UTF8_STRING; sent and
        // finished start again from their defaults.
        transfer = Transfer{request.requestor, property,
                            request.target == XCB_ATOM_STRING ? xcb_atom_t(XCB_ATOM_STRING) : texts[0]};
        transfer.waiting_delete = true;
        busy = true;
    };

    while (!xcb_connection_has_error(connection)) {
        xcb_flush(connection);
        // The 5 ms limit brings the loop round without events, so that a part held back by the
        // pace still goes out.
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&descriptor, 1, 5);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client; masked off, they compare like the
            // server's own.
            const std::uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_SELECTION_CLEAR) {
                std::free(event);
                xcb_disconnect(connection);
                return 0;
            }
            if (kind == XCB_SELECTION_REQUEST) {
                // Copied, since the event is freed below while the request may stay queued.
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (busy)
                    waiting.push_back(request);
                else
                    answer(request);
            } else if (kind == XCB_PROPERTY_NOTIFY && busy) {
                const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // The owner's own writes raise property events here too, with the state for a new
                // value; counting them would send parts the reader has not asked for.
                if (changed->window == transfer.requestor && changed->atom == transfer.property &&
                    changed->state == XCB_PROPERTY_DELETE)
                    transfer.waiting_delete = false;
            }
            std::free(event);
        }
        if (busy && !transfer.waiting_delete && std::chrono::steady_clock::now() >= next_part_at) {
            if (transfer.finished) {
                busy = false;
                const std::uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
                xcb_change_window_attributes(connection, transfer.requestor, XCB_CW_EVENT_MASK, none);
            } else {
                // For 250 bytes in parts of 100 the lengths are 100, 100, 50 and 0; the empty part
                // is how INCR tells the reader that the text is complete.
                const std::size_t length = std::min(part, text.size() - transfer.sent);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                                    transfer.type, 8, std::uint32_t(length), text.data() + transfer.sent);
                transfer.sent += length;
                transfer.finished = length == 0;
                transfer.waiting_delete = true;
                next_part_at = std::chrono::steady_clock::now() + pace;
            }
        }
        // Goes on past requests answered at once and stops at the first text, which sets busy; the
        // rest keep their order of arrival.
        while (!busy && !waiting.empty()) {
            const xcb_selection_request_event_t request = waiting.front();
            waiting.pop_front();
            answer(request);
        }
    }
    // Reached when the connection fails; losing the clipboard to another client returns 0 above.
    return 1;
}
