#include "platform/linux/clipboard_owner_linux.h"

#include "platform/base/thread_name.h"
#include "platform/linux/clipboard_own_writes.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace velqa::platform {
// Named, not anonymous: the owner's thread, a class the header declares, holds these as members.
namespace clipboard_owner_parts {

using Clock = std::chrono::steady_clock;

struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, incr, atom, integer, manager, save_targets, stamp, saved, multiple,
        atom_pair;
};

Atoms intern_all(xcb_connection_t* c)
{
    return {x11::intern_atom(c, x11::atom_text(x11::Atom::clipboard)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::targets)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::timestamp)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::incr)),
            XCB_ATOM_ATOM,
            XCB_ATOM_INTEGER,
            x11::intern_atom(c, x11::atom_text(x11::Atom::clipboard_manager)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::save_targets)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::velqa_owner_stamp)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::velqa_saved)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::multiple)),
            x11::intern_atom(c, x11::atom_text(x11::Atom::atom_pair))};
}

struct Transfer {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::size_t offset = 0;
    Clock::time_point touched;
};

struct Offer {
    std::vector<ClipboardTarget> targets;
    bool own_write = false;
    bool primary = false;
    // Not an offer: the hand-over to the clipboard manager, on the owner thread.
    bool hand_over = false;
    std::promise<bool> done;
};

using Served = std::map<xcb_atom_t, std::shared_ptr<const std::vector<std::uint8_t>>>;

// What this process holds PRIMARY with, on the owner thread.
struct HeldPrimary {
    Served served;
    xcb_timestamp_t since = XCB_CURRENT_TIME;
    bool owned = false;
};

} // namespace clipboard_owner_parts

class LinuxClipboardOwner::Thread {
    using Clock = clipboard_owner_parts::Clock;
    using Atoms = clipboard_owner_parts::Atoms;
    using Transfer = clipboard_owner_parts::Transfer;
    using Offer = clipboard_owner_parts::Offer;
    using Served = clipboard_owner_parts::Served;

  public:
    Thread() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (!connection_.ok() || wake_ < 0) {
            return;
        }
        xcb_connection_t* c = connection_.get();
        atoms_ = clipboard_owner_parts::intern_all(c);
        window_ = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        const std::uint32_t request_units = xcb_get_maximum_request_length(c);
        chunk_ = std::clamp<std::size_t>(static_cast<std::size_t>(request_units) * 4 / 2, 4096, 256 * 1024);
        worker_ = std::thread([this] { run(); });
    }

    ~Thread()
    {
        if (worker_.joinable()) {
            {
                std::lock_guard guard(lock_);
                stopping_ = true;
            }
            signal();
            worker_.join();
        }
        if (wake_ >= 0) {
            ::close(wake_);
        }
    }

    bool offer(std::vector<ClipboardTarget> targets, bool own_write, bool primary)
    {
        auto request = std::make_shared<Offer>();
        request->targets = std::move(targets);
        request->own_write = own_write;
        request->primary = primary;
        return post(request);
    }

    bool owns() const { return owning_.load(); }

    ManagerHandOver hand_to_manager(std::vector<ClipboardTarget> targets)
    {
        if (!targets.empty() && !offer(std::move(targets), true, false)) {
            return ManagerHandOver::not_taken;
        }
        auto request = std::make_shared<Offer>();
        request->hand_over = true;
        return post(request) ? ManagerHandOver::kept : ManagerHandOver::not_kept;
    }

    void wait_until_lost()
    {
        std::unique_lock guard(lost_lock_);
        lost_changed_.wait(guard, [this] { return !owning_.load() || !worker_.joinable(); });
    }

  private:
    // The owner thread's answer to the request; false when it does not come within five seconds
    // (longer than a hand-over waits for the manager).
    bool post(const std::shared_ptr<Offer>& request)
    {
        if (!worker_.joinable()) {
            return false;
        }
        std::future<bool> result = request->done.get_future();
        {
            std::lock_guard guard(lock_);
            offers_.push_back(request);
        }
        signal();
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return false;
        }
        return result.get();
    }

    void signal()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    }

    void run()
    {
        velqa::platform::base::set_current_thread_name("clipboard-owner");
        xcb_connection_t* c = connection_.get();
        while (true) {
            take_offers();
            drain_events();
            {
                std::lock_guard guard(lock_);
                if (stopping_) {
                    break;
                }
            }
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_, POLLIN, 0}};
            ::poll(fds, 2, 500);
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
            if (xcb_connection_has_error(c)) {
                lose_clipboard();
                fail_offers();
                return;
            }
        }
        if (!handed_over_) {
            hand_over();
        }
        fail_offers();
    }

    void lose_clipboard()
    {
        {
            std::lock_guard guard(lost_lock_);
            owning_ = false;
        }
        lost_changed_.notify_all();
    }

    void fail_offers()
    {
        std::lock_guard guard(lock_);
        for (auto& offer : offers_) {
            offer->done.set_value(false);
        }
        offers_.clear();
    }

    void take_offers()
    {
        std::deque<std::shared_ptr<Offer>> pending;
        {
            std::lock_guard guard(lock_);
            pending.swap(offers_);
        }
        for (auto& request : pending) {
            if (request->hand_over) {
                request->done.set_value(hand_over());
            } else {
                request->done.set_value(request->primary ? take_primary(*request) : take_clipboard(*request));
            }
        }
    }

    // A server timestamp: the time of a property change on our own window.
    std::optional<xcb_timestamp_t> server_time()
    {
        xcb_connection_t* c = connection_.get();
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window_, atoms_.stamp, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline) {
            x11::Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
            if (!event) {
                if (xcb_connection_has_error(c)) {
                    return std::nullopt;
                }
                pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&fd, 1, 50);
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                if (notify->window == window_ && notify->atom == atoms_.stamp) {
                    return notify->time;
                }
            }
            handle(event.get());
        }
        return std::nullopt;
    }

    Served interned(std::vector<ClipboardTarget>& targets)
    {
        Served served;
        for (ClipboardTarget& target : targets) {
            served.emplace(x11::intern_atom(connection_.get(), target.name),
                           std::make_shared<const std::vector<std::uint8_t>>(std::move(target.bytes)));
        }
        return served;
    }

    // Makes our window the selection's owner from time on; false when the server kept another.
    bool claim(xcb_atom_t selection, xcb_timestamp_t time)
    {
        xcb_connection_t* c = connection_.get();
        xcb_set_selection_owner(c, window_, selection, time);
        x11::Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        return owner && owner->owner == window_;
    }

    bool take_clipboard(Offer& request)
    {
        const auto time = server_time();
        if (!time) {
            return false;
        }
        if (request.targets.empty()) {
            return false;
        }
        served_ = interned(request.targets);
        if (request.own_write) {
            ClipboardOwnWrites::instance().expect(window_, *time);
        } else {
            ClipboardOwnWrites::instance().forget();
        }
        if (!claim(atoms_.clipboard, *time)) {
            served_.clear();
            lose_clipboard();
            return false;
        }
        owned_since_ = *time;
        owning_ = true;
        handed_over_ = false;
        return true;
    }

    bool take_primary(Offer& request)
    {
        const auto time = server_time();
        if (!time || request.targets.empty()) {
            return false;
        }
        primary_.served = interned(request.targets);
        primary_.owned = claim(XCB_ATOM_PRIMARY, *time);
        primary_.since = *time;
        if (!primary_.owned) {
            primary_.served.clear();
        }
        return primary_.owned;
    }

    void drain_events()
    {
        xcb_connection_t* c = connection_.get();
        while (x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            handle(event.get());
        }
        // A requestor that stopped reading is given up after a while.
        const auto now = Clock::now();
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            it = now - it->second.touched > std::chrono::seconds(10) ? transfers_.erase(it) : std::next(it);
        }
        xcb_flush(c);
    }

    void handle(xcb_generic_event_t* event)
    {
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR: {
            auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(event);
            if (clear->selection == atoms_.clipboard) {
                lose_clipboard();
                served_.clear();
            } else if (clear->selection == XCB_ATOM_PRIMARY) {
                primary_ = {};
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY:
            continue_transfer(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            break;
        case XCB_SELECTION_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->selection == atoms_.manager && notify->requestor == window_ &&
                notify->target == atoms_.save_targets) {
                manager_answered_ = true;
                // A manager that could not take the copy answers with no property.
                handed_over_ = notify->property != XCB_ATOM_NONE;
            }
            break;
        }
        default:
            break;
        }
    }

    void notify_requestor(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t reply{};
        reply.response_type = XCB_SELECTION_NOTIFY;
        reply.time = request.time;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.property = property;
        xcb_send_event(connection_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&reply));
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        const bool clipboard = owning_ && request.selection == atoms_.clipboard;
        if (!clipboard && !(primary_.owned && request.selection == XCB_ATOM_PRIMARY)) {
            notify_requestor(request, XCB_ATOM_NONE);
            return;
        }
        const Served& served = clipboard ? served_ : primary_.served;
        const xcb_timestamp_t since = clipboard ? owned_since_ : primary_.since;
        if (request.target == atoms_.multiple && request.property != XCB_ATOM_NONE) {
            answer_multiple(request, served, since, clipboard);
            return;
        }
        const bool written = write_target(request.requestor, property, request.target, served, since, clipboard);
        notify_requestor(request, written ? property : xcb_atom_t(XCB_ATOM_NONE));
    }

    // One target into the requestor's property (INCR for a large one); false when it is not served.
    bool write_target(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target, const Served& served,
                      xcb_timestamp_t since, bool clipboard)
    {
        xcb_connection_t* c = connection_.get();
        if (target == atoms_.targets) {
            std::vector<xcb_atom_t> list = {atoms_.targets, atoms_.timestamp, atoms_.multiple};
            if (clipboard) {
                list.push_back(atoms_.save_targets);
            }
            for (const auto& [atom, bytes] : served) {
                list.push_back(atom);
            }
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
            return true;
        }
        if (target == atoms_.timestamp) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &since);
            return true;
        }
        const auto found = served.find(target);
        if (found == served.end()) {
            return false;
        }
        const auto& bytes = *found->second;
        if (bytes.size() <= chunk_) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                static_cast<std::uint32_t>(bytes.size()), bytes.data());
            return true;
        }
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<std::uint32_t>(bytes.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1, &size);
        transfers_[{requestor, property}] = Transfer{found->second, target, 0, Clock::now()};
        return true;
    }

    // Several targets in one request, as clipboard managers read a copy: the requestor's property
    // lists (target, property) pairs; each is written, and a pair not served gets no property.
    void answer_multiple(const xcb_selection_request_event_t& request, const Served& served, xcb_timestamp_t since,
                         bool clipboard)
    {
        xcb_connection_t* c = connection_.get();
        x11::Reply<xcb_get_property_reply_t> pairs(xcb_get_property_reply(
            c, xcb_get_property(c, 0, request.requestor, request.property, atoms_.atom_pair, 0, 1024), nullptr));
        if (!pairs || pairs->format != 32 || pairs->type != atoms_.atom_pair) {
            notify_requestor(request, XCB_ATOM_NONE);
            return;
        }
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(pairs.get()));
        std::vector<xcb_atom_t> list(first, first + xcb_get_property_value_length(pairs.get()) / 4);
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
            if (list[i + 1] == XCB_ATOM_NONE || list[i] == atoms_.multiple ||
                !write_target(request.requestor, list[i + 1], list[i], served, since, clipboard)) {
                list[i + 1] = XCB_ATOM_NONE;
            }
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, atoms_.atom_pair, 32,
                            static_cast<std::uint32_t>(list.size()), list.data());
        notify_requestor(request, request.property);
    }

    void continue_transfer(const xcb_property_notify_event_t& notify)
    {
        if (notify.state != XCB_PROPERTY_DELETE) {
            return;
        }
        const auto found = transfers_.find({notify.window, notify.atom});
        if (found == transfers_.end()) {
            return;
        }
        Transfer& transfer = found->second;
        const std::size_t length = std::min(chunk_, transfer.bytes->size() - transfer.offset);
        xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, notify.window, notify.atom, transfer.type, 8,
                            static_cast<std::uint32_t>(length), transfer.bytes->data() + transfer.offset);
        transfer.touched = Clock::now();
        if (length == 0) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection_.get(), notify.window, XCB_CW_EVENT_MASK, &none);
            transfers_.erase(found);
            return;
        }
        transfer.offset += length;
    }

    // With a clipboard manager running, it copies the payload before we are gone: it asks for
    // the targets as any reader does, served here meanwhile, and answers once it holds them.
    bool hand_over()
    {
        xcb_connection_t* c = connection_.get();
        if (!owning_ || !x11::selection_owned(c, atoms_.manager)) {
            return false;
        }
        manager_answered_ = false;
        handed_over_ = false;
        xcb_convert_selection(c, window_, atoms_.manager, atoms_.save_targets, atoms_.saved, owned_since_);
        xcb_flush(c);
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (!manager_answered_ && Clock::now() < deadline && !xcb_connection_has_error(c)) {
            drain_events();
            if (manager_answered_) {
                break;
            }
            pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return handed_over_;
    }

    x11::Connection connection_;
    int wake_ = -1;
    Atoms atoms_{};
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::size_t chunk_ = 65536;
    std::thread worker_;

    std::mutex lock_;
    bool stopping_ = false;
    std::deque<std::shared_ptr<Offer>> offers_;

    // Owner-thread state.
    Served served_;
    clipboard_owner_parts::HeldPrimary primary_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
    xcb_timestamp_t owned_since_ = XCB_CURRENT_TIME;
    std::atomic<bool> owning_{false};
    std::mutex lost_lock_;
    std::condition_variable lost_changed_;
    bool manager_answered_ = false;
    // The manager holds the copy now served: the hand-over at exit is not repeated.
    bool handed_over_ = false;
};

LinuxClipboardOwner& LinuxClipboardOwner::instance()
{
    static LinuxClipboardOwner owner;
    return owner;
}

LinuxClipboardOwner::LinuxClipboardOwner() : thread_(std::make_unique<Thread>()) {}

LinuxClipboardOwner::~LinuxClipboardOwner() = default;

bool LinuxClipboardOwner::offer(std::vector<ClipboardTarget> targets, bool own_write)
{
    return thread_->offer(std::move(targets), own_write, false);
}

bool LinuxClipboardOwner::offer_primary(std::vector<ClipboardTarget> targets)
{
    return thread_->offer(std::move(targets), false, true);
}

bool LinuxClipboardOwner::owns() const
{
    return thread_->owns();
}

ManagerHandOver LinuxClipboardOwner::hand_to_manager(std::vector<ClipboardTarget> targets)
{
    return thread_->hand_to_manager(std::move(targets));
}

void LinuxClipboardOwner::wait_until_lost()
{
    thread_->wait_until_lost();
}

} // namespace velqa::platform
