/*
 * Owns the X11 clipboard from a hidden window on a connection of its own and hands its contents to
 * other programs. The constructor connects, and take() records the offered targets and claims the
 * selection. After that nothing happens by itself: serve() must be called repeatedly to answer
 * waiting requests and to push the next parts of long transfers. Contents larger than part_bytes_
 * go out by the INCR protocol, in which the reader deletes the property to ask for each further
 * part.
 */
#include "tests/support/clipboard_owner.h"

#include "tests/support/selection_notify.h"
#include "tests/support/x11_windows.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace velqa::test {

ClipboardOwner::ClipboardOwner(QByteArray text)
    : ClipboardOwner(Targets{{"UTF8_STRING", text}, {"TEXT", text}, {"STRING", text}})
{
}

ClipboardOwner::ClipboardOwner(const Targets& targets)
{
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect never returns null; a failed connection is an object in an error state, and
    // serve() checks for that again.
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // take() waits for a property change on this very window, and the server reports one only to
    // clients that selected this event.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    clipboard_ = atom_named(connection_, "CLIPBOARD");
    targets_ = atom_named(connection_, "TARGETS");
    timestamp_ = atom_named(connection_, "TIMESTAMP");
    incr_ = atom_named(connection_, "INCR");
    take(targets);
}

void ClipboardOwner::take(const Targets& targets)
{
    const xcb_atom_t utf8 = atom_named(connection_, "UTF8_STRING");
    for (const auto& [name, bytes] : targets) {
        const xcb_atom_t target = atom_named(connection_, name.constData());
        // TEXT is answered in UTF-8; every other target under its own name.
        const xcb_atom_t type = name == "TEXT" ? utf8 : target;
        offered_.push_back({target, type, bytes});
    }
    // A copy carries the server time it was made at: a property change of our own tells it.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    // Other events that arrive during this wait are discarded. A broken connection returns null
    // and ends the loop.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        // The mask removes the top bit, which marks events that another client sent with
        // SendEvent.
        const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (changed)
            since_ = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (changed)
            break;
    }
    xcb_set_selection_owner(connection_, window_, clipboard_, since_);
    // The server ignores a claim whose time is older than the current owner's, without an error,
    // so ownership is confirmed by asking.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    owns_ = owner && owner->owner == window_;
    std::free(owner);
}

ClipboardOwner::~ClipboardOwner()
{
    if (window_)
        xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

void ClipboardOwner::serve()
{
    if (xcb_connection_has_error(connection_))
        return;
    // Polling never blocks, so a test can call this between its own steps.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR:
            owns_ = false;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            for (Transfer& transfer : transfers_)
                if (notify->window == transfer.requestor && notify->atom == transfer.property &&
                    notify->state == XCB_PROPERTY_DELETE)
                    transfer.asked = true;
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    // Runs after the queue is drained, so a deletion read in this pass can be answered at once,
    // and also without events, for parts held back by the pace.
    send_next_parts();
}

void ClipboardOwner::send_next_parts()
{
    const auto now = std::chrono::steady_clock::now();
    for (Transfer& transfer : transfers_) {
        // A part needs both the reader's deletion and the elapsed pace; a request that comes early
        // stays marked for a later call.
        if (!transfer.asked || now < transfer.next)
            continue;
        transfer.asked = false;
        transfer.next = now + pace_;
        // With part_bytes_ 4 and 10 bytes, the lengths are 4, 4, 2 and 0. The empty part sets done
        // and counts in parts_sent_ too.
        const qsizetype length = std::min<qsizetype>(qsizetype(part_bytes_), transfer.bytes.size() - transfer.sent);
        // The last part is an empty one: the reader's sign that all has come.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                            std::uint32_t(length), transfer.bytes.constData() + transfer.sent);
        transfer.done = length == 0;
        transfer.sent += length;
        ++parts_sent_;
    }
    std::erase_if(transfers_, [](const Transfer& transfer) { return transfer.done; });
    sending_ = !transfers_.empty();
    xcb_flush(connection_);
}

void ClipboardOwner::answer(const xcb_selection_request_event_t& request)
{
    // A reader of the old kind names no property: the target is the property then.
    xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    if (!owns_ || request.selection != clipboard_) {
        // A notify that names no property tells the reader it was refused. The same answer goes
        // out for an unknown target.
        property = XCB_ATOM_NONE;
    } else if (request.target == targets_) {
        std::vector<xcb_atom_t> offered = {targets_, timestamp_};
        for (const Offered& entry : offered_)
            offered.push_back(entry.target);
        // With format 32 the length counts atoms, not bytes.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            std::uint32_t(offered.size()), offered.data());
    } else if (request.target == timestamp_) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &since_);
    } else {
        const auto found = std::find_if(offered_.begin(), offered_.end(),
                                        [&](const Offered& entry) { return entry.target == request.target; });
        if (found == offered_.end()) {
            property = XCB_ATOM_NONE;
        } else if (std::size_t(found->bytes.size()) > part_bytes_) {
            // The reader's window tells when it took a part away: the next one follows then.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Selected before the INCR property is written, so its deletion cannot be missed.
            // Event masks are kept per client, so the reader's own selection stays as it is.
            xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, &mask);
            const auto size = std::uint32_t(found->bytes.size());
            // This property carries only the total size; the data starts once the reader has
            // deleted it.
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
            transfers_.push_back({request.requestor, property, found->type, found->bytes});
            sending_ = true;
            ++served_;
        } else {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, found->type, 8,
                                std::uint32_t(found->bytes.size()), found->bytes.constData());
            ++served_;
        }
    }
    // Sent last, since the reader fetches the property as soon as the notify arrives.
    send_selection_notify(connection_, request, property);
    xcb_flush(connection_);
}

} // namespace velqa::test
