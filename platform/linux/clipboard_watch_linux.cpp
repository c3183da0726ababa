#include "platform/linux/clipboard_watch_linux.h"

#include "platform/linux/clipboard_own_writes.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>

namespace velqa::platform {

namespace {
using ClipboardWatchClock = std::chrono::steady_clock;
}

class LinuxClipboardWatch::Impl {
  public:
    explicit Impl(Selection which) : stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), which_(which)
    {
        xcb_connection_t* c = connection_.get();
        if (!connection_.ok() || stop_fd_ < 0) {
            return;
        }
        const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!fixes || !fixes->present) {
            return;
        }
        x11::Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!version) {
            return;
        }
        fixes_event_ = fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        selection_ = which == Selection::primary ? xcb_atom_t{XCB_ATOM_PRIMARY}
                                                 : x11::intern_atom(c, x11::atom_text(x11::Atom::clipboard));
        targets_ = x11::intern_atom(c, x11::atom_text(x11::Atom::targets));
        incr_ = x11::intern_atom(c, x11::atom_text(x11::Atom::incr));
        property_ = x11::intern_atom(c, x11::atom_text(x11::Atom::velqa_clipboard_read));
        wm_pid_ = x11::intern_atom(c, x11::atom_text(x11::Atom::net_wm_pid));
        window_ = new_window();
        x11::sync(c);
        ready_ = !xcb_connection_has_error(c);
    }

    ~Impl()
    {
        if (stop_fd_ >= 0) {
            ::close(stop_fd_);
        }
    }

    bool ok() const { return ready_ && !xcb_connection_has_error(connection_.get()); }

    bool wait_for_change()
    {
        while (ok() && !stopped_) {
            pump();
            if (changes_ != seen_) {
                seen_ = changes_;
                return true;
            }
            pollfd fds[2] = {{xcb_get_file_descriptor(connection_.get()), POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[1].revents & POLLIN) {
                stopped_ = true;
            }
        }
        return false;
    }

    void stop()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stop_fd_, &one, sizeof one);
    }

    std::uint32_t sequence()
    {
        pump();
        return ClipboardOwnWrites::instance().sequence();
    }

    std::vector<std::string> targets(ClipboardWatchClock::time_point deadline)
    {
        std::vector<std::string> names;
        const auto bytes = read_atom(targets_, 1 << 16, deadline);
        if (!bytes || type_ != XCB_ATOM_ATOM) {
            return names;
        }
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes->data());
        for (std::size_t k = 0; k < bytes->size() / sizeof(xcb_atom_t); ++k) {
            std::string name = name_of(atoms[k]);
            if (!name.empty()) {
                names.push_back(std::move(name));
            }
        }
        return names;
    }

    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit,
                                                  ClipboardWatchClock::time_point deadline,
                                                  ClipboardReadProgress* progress)
    {
        return read_atom(x11::intern_atom(connection_.get(), target), limit, deadline, progress);
    }

    xcb_window_t owner_window()
    {
        xcb_connection_t* c = connection_.get();
        x11::Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
        return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    }

    std::optional<std::string> source_app()
    {
        const xcb_window_t owner = owner_window();
        if (owner == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        auto pid = client_pid(owner);
        if (!pid) {
            pid = window_pid(owner);
        }
        if (!pid) {
            return std::nullopt;
        }
        std::error_code error;
        const std::filesystem::path exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error);
        if (error || exe.empty()) {
            return std::nullopt;
        }
        const std::string name = exe.filename().string();
        return name.empty() ? exe.string() : name;
    }

  private:
    // The window that hears change notices and receives the data, selected for both.
    xcb_window_t new_window()
    {
        xcb_connection_t* c = connection_.get();
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_xfixes_select_selection_input(c, window, selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        return window;
    }

    // An owner whose transfer was given up may still write into the old window's property; the
    // next read uses a fresh window, which hears every change from before the old one goes.
    void replace_abandoned_window()
    {
        if (!abandoned_) {
            return;
        }
        abandoned_ = false;
        const xcb_window_t old = window_;
        window_ = new_window();
        xcb_destroy_window(connection_.get(), old);
        pending_.clear();
    }

    static ClipboardWatchClock::time_point bounded(ClipboardWatchClock::duration wait,
                                                   ClipboardWatchClock::time_point deadline)
    {
        return std::min(ClipboardWatchClock::now() + wait, deadline);
    }

    void handle(xcb_generic_event_t* event)
    {
        // Each event is the watch's to free: a change notice comes for every copy made anywhere.
        std::unique_ptr<xcb_generic_event_t, void (*)(void*)> owned(event, std::free);
        if (fixes_event_ && event->response_type == fixes_event_) {
            auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if (notify->selection == selection_) {
                // Only the clipboard's changes are the program's sequence number.
                if (which_ == Selection::clipboard) {
                    ClipboardOwnWrites::instance().changed(notify->owner, notify->selection_timestamp);
                }
                ++changes_;
            }
            return;
        }
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_SELECTION_NOTIFY || type == XCB_PROPERTY_NOTIFY) {
            pending_.push_back(std::move(owned));
        }
    }

    void pump()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
            handle(event);
        }
    }

    // The next queued or arriving selection or property event that matches, until the deadline.
    template <class Match>
    std::unique_ptr<xcb_generic_event_t, void (*)(void*)> wait_for(Match&& match,
                                                                   ClipboardWatchClock::time_point deadline)
    {
        xcb_connection_t* c = connection_.get();
        while (true) {
            pump();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (match(it->get())) {
                    auto found = std::move(*it);
                    pending_.erase(it);
                    return found;
                }
            }
            pending_.clear();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ClipboardWatchClock::now()).count();
            if (left <= 0 || stopped_ || xcb_connection_has_error(c)) {
                return {nullptr, std::free};
            }
            // A stop ends a read in progress too, not only the wait for the next change.
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stop_fd_, POLLIN, 0}};
            ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 100)));
            if (fds[1].revents & POLLIN) {
                stopped_ = true;
            }
        }
    }

    x11::Reply<xcb_get_property_reply_t> take_property(std::size_t limit)
    {
        xcb_connection_t* c = connection_.get();
        const auto units = static_cast<std::uint32_t>(std::min<std::size_t>(limit / 4 + 2, 0x3FFFFFFF));
        return x11::Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    }

    std::optional<std::vector<std::uint8_t>> read_atom(xcb_atom_t target, std::size_t limit,
                                                       ClipboardWatchClock::time_point deadline,
                                                       ClipboardReadProgress* progress = nullptr)
    {
        xcb_connection_t* c = connection_.get();
        replace_abandoned_window();
        pending_.clear();
        xcb_delete_property(c, window_, property_);
        xcb_convert_selection(c, window_, selection_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(c);
        auto reply = wait_for(
            [&](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) {
                    return false;
                }
                auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
                return n->requestor == window_ && n->target == target;
            },
            bounded(std::chrono::seconds(1), deadline));
        if (!reply || reinterpret_cast<xcb_selection_notify_event_t*>(reply.get())->property == XCB_ATOM_NONE) {
            return std::nullopt;
        }
        auto first = take_property(limit);
        if (!first) {
            return std::nullopt;
        }
        type_ = first->type;
        if (first->type != incr_) {
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(first.get()));
            if (progress) {
                progress->announced = length + first->bytes_after;
            }
            if (first->bytes_after > 0 || length > limit) {
                return std::nullopt;
            }
            const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(first.get()));
            if (progress) {
                progress->received = length;
            }
            return std::vector<std::uint8_t>(data, data + length);
        }
        // The owner names the least it will send.
        std::uint64_t announced = 0;
        if (xcb_get_property_value_length(first.get()) >= 4) {
            announced = *static_cast<const std::uint32_t*>(xcb_get_property_value(first.get()));
        }
        if (progress) {
            progress->announced = announced;
        }
        pending_.clear();
        return read_incr(limit, announced, deadline, progress);
    }

    // The parts of an incremental transfer until its empty last one. Data past the limit is not
    // kept, but still taken to its end: an owner that serves one reader at a time waits for every
    // part to be taken before it answers anyone else, so a transfer left half-way would leave the
    // clipboard unreadable until another program takes it.
    std::optional<std::vector<std::uint8_t>> read_incr(std::size_t limit, std::uint64_t announced,
                                                       ClipboardWatchClock::time_point deadline,
                                                       ClipboardReadProgress* progress)
    {
        std::vector<std::uint8_t> bytes;
        // Room for what the owner announced is made once: grown part by part, a copy of tens of
        // megabytes is moved into blocks of twice the size over and over, and the last one is held
        // with up to half of it unused.
        if (announced <= limit) {
            bytes.reserve(static_cast<std::size_t>(announced));
        }
        std::uint64_t received = 0;
        bool too_large = progress && progress->announced > limit;
        xcb_flush(connection_.get());
        while (true) {
            auto notice = wait_for(
                [&](xcb_generic_event_t* e) {
                    if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
                        return false;
                    }
                    auto* n = reinterpret_cast<xcb_property_notify_event_t*>(e);
                    return n->window == window_ && n->atom == property_ && n->state == XCB_PROPERTY_NEW_VALUE;
                },
                bounded(std::chrono::seconds(2), deadline));
            if (!notice) {
                abandoned_ = true;
                return std::nullopt;
            }
            auto chunk = take_property(too_large ? std::size_t(64) << 20 : limit);
            if (!chunk) {
                return std::nullopt;
            }
            // A notice from before the transfer began finds no property: not the end yet.
            if (chunk->type == XCB_ATOM_NONE) {
                continue;
            }
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(chunk.get()));
            if (length == 0) {
                if (too_large) {
                    return std::nullopt;
                }
                if (bytes.capacity() - bytes.size() > bytes.size() / 8) {
                    bytes.shrink_to_fit(); // an owner that sent less than it announced
                }
                return bytes;
            }
            received += length;
            if (progress) {
                progress->received = received;
                progress->announced = std::max<std::uint64_t>(progress->announced, received);
            }
            if (too_large || received > limit) {
                too_large = true;
                bytes = {};
                continue;
            }
            type_ = chunk->type;
            const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(chunk.get()));
            bytes.insert(bytes.end(), data, data + length);
        }
    }

    std::string name_of(xcb_atom_t atom)
    {
        const auto found = names_.find(atom);
        if (found != names_.end()) {
            return found->second;
        }
        std::string name = x11::atom_name(connection_.get(), atom);
        names_.emplace(atom, name);
        return name;
    }

    std::optional<std::uint32_t> client_pid(xcb_window_t window)
    {
        xcb_connection_t* c = connection_.get();
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        x11::Reply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
        if (!reply) {
            return std::nullopt;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                return *xcb_res_client_id_value_value(it.data);
            }
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> window_pid(xcb_window_t window)
    {
        xcb_connection_t* c = connection_.get();
        x11::Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wm_pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
            return std::nullopt;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    x11::Connection connection_;
    int stop_fd_ = -1;
    Selection which_ = Selection::clipboard;
    bool ready_ = false;
    bool stopped_ = false;
    bool abandoned_ = false;
    std::uint8_t fixes_event_ = 0;
    xcb_atom_t selection_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE, wm_pid_ = XCB_ATOM_NONE, type_ = XCB_ATOM_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::uint32_t changes_ = 0;
    std::uint32_t seen_ = 0;
    std::vector<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> pending_;
    std::map<xcb_atom_t, std::string> names_;
};

LinuxClipboardWatch::LinuxClipboardWatch(Selection which) : impl_(std::make_unique<Impl>(which)) {}
LinuxClipboardWatch::~LinuxClipboardWatch() = default;
bool LinuxClipboardWatch::ok() const
{
    return impl_->ok();
}
bool LinuxClipboardWatch::wait_for_change()
{
    return impl_->wait_for_change();
}
void LinuxClipboardWatch::stop()
{
    impl_->stop();
}
std::uint32_t LinuxClipboardWatch::sequence()
{
    return impl_->sequence();
}
std::uint32_t LinuxClipboardWatch::own_write_sequence()
{
    return ClipboardOwnWrites::instance().own_write_sequence();
}
std::vector<std::string> LinuxClipboardWatch::targets(Deadline deadline)
{
    return impl_->targets(deadline);
}
std::optional<std::vector<std::uint8_t>> LinuxClipboardWatch::read(const std::string& target, std::size_t limit,
                                                                   Deadline deadline)
{
    return impl_->read(target, limit, deadline, nullptr);
}
std::optional<std::vector<std::uint8_t>> LinuxClipboardWatch::read_counted(const std::string& target, std::size_t limit,
                                                                           Deadline deadline,
                                                                           ClipboardReadProgress& progress)
{
    return impl_->read(target, limit, deadline, &progress);
}
std::uint32_t LinuxClipboardWatch::owner_window()
{
    return impl_->owner_window();
}
std::optional<std::string> LinuxClipboardWatch::source_app()
{
    return impl_->source_app();
}

} // namespace velqa::platform
