#include "system_clipboard.h"

#include "clipboard_mime.h"

#include <limits>
#include <mutex>

namespace velqa::clipboard_store {
namespace {

using SystemClipboardClock = std::chrono::steady_clock;

struct Registration {
    std::mutex lock;
    std::optional<VqSystemClipboard> functions;
};

Registration& registration()
{
    static Registration given;
    return given;
}

std::optional<VqSystemClipboard> given_clipboard()
{
    Registration& given = registration();
    std::lock_guard guard(given.lock);
    return given.functions;
}

} // namespace

void set_system_clipboard(std::optional<VqSystemClipboard> clipboard)
{
    Registration& given = registration();
    std::lock_guard guard(given.lock);
    given.functions = clipboard;
}

ClipboardWatcher::ClipboardWatcher()
{
    const auto given = given_clipboard();
    if (!given || !given->open_watch || !given->close_watch || !given->wait_for_change || !given->stop_watch ||
        !given->sequence || !given->own_write_sequence || !given->targets || !given->read || !given->source_app) {
        return;
    }
    functions_ = *given;
    watch_ = functions_.open_watch(functions_.user_data);
}

ClipboardWatcher::~ClipboardWatcher()
{
    if (watch_) {
        functions_.close_watch(watch_);
    }
}

bool ClipboardWatcher::wait_for_change()
{
    return watch_ && functions_.wait_for_change(watch_);
}

void ClipboardWatcher::stop()
{
    if (watch_) {
        functions_.stop_watch(watch_);
    }
}

std::uint32_t ClipboardWatcher::sequence()
{
    return watch_ ? functions_.sequence(watch_) : 0;
}

std::uint32_t ClipboardWatcher::own_write_sequence()
{
    return watch_ ? functions_.own_write_sequence(watch_) : 0;
}

void ClipboardWatcher::begin_capture(SystemClipboardClock::duration budget)
{
    capture_deadline_ = SystemClipboardClock::now() + budget;
}

bool ClipboardWatcher::capture_expired() const
{
    return SystemClipboardClock::now() >= capture_deadline_;
}

std::int64_t ClipboardWatcher::time_left_ms() const
{
    if (capture_deadline_ == SystemClipboardClock::time_point::max()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(capture_deadline_ - SystemClipboardClock::now()).count();
    return std::max<std::int64_t>(left, 0);
}

std::vector<std::string> ClipboardWatcher::targets()
{
    std::vector<std::string> names;
    if (!watch_) {
        return names;
    }
    const char* const* offered = nullptr;
    const std::size_t count = functions_.targets(watch_, time_left_ms(), &offered);
    for (std::size_t k = 0; offered && k < count; ++k) {
        if (offered[k] && *offered[k]) {
            names.emplace_back(offered[k]);
        }
    }
    return names;
}

std::optional<std::vector<std::uint8_t>> ClipboardWatcher::read(const std::string& target, std::size_t limit,
                                                                std::uint64_t* offered)
{
    const auto bytes = read_view(target, limit, offered);
    if (!bytes) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    return std::vector<std::uint8_t>(data, data + bytes->size());
}

std::optional<std::string_view> ClipboardWatcher::read_view(const std::string& target, std::size_t limit,
                                                            std::uint64_t* offered)
{
    const std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    if (offered) {
        *offered = 0;
    }
    const bool read = watch_ && functions_.read(watch_, target.c_str(), limit, time_left_ms(), &data, &length);
    if (!read || length > limit) {
        if (offered && length > limit) {
            *offered = length;
        }
        return std::nullopt;
    }
    if (!data) {
        return std::string_view();
    }
    return std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

void ClipboardWatcher::release_read()
{
    if (watch_ && functions_.release_read) {
        functions_.release_read(watch_);
    }
}

std::optional<std::string> ClipboardWatcher::source_app()
{
    const char* name = watch_ ? functions_.source_app(watch_) : nullptr;
    return name ? std::optional<std::string>(name) : std::nullopt;
}

PayloadWriter system_clipboard_writer()
{
    return [](const ClipboardPayload& payload, bool own_write) {
        const auto given = given_clipboard();
        if (!given || !given->offer) {
            return false;
        }
        const auto targets = targets_of_payload(payload);
        if (targets.empty()) {
            return false;
        }
        std::vector<VqClipboardTarget> offered;
        offered.reserve(targets.size());
        for (const auto& [name, bytes] : targets) {
            offered.push_back(VqClipboardTarget{name.c_str(), bytes.data(), bytes.size()});
        }
        return given->offer(given->user_data, offered.data(), offered.size(), own_write);
    };
}

bool system_clipboard_owns()
{
    const auto given = given_clipboard();
    return given && given->owns && given->owns(given->user_data);
}

std::string system_clipboard_line_end()
{
    const auto given = given_clipboard();
    if (!given || !given->text_line_end || !*given->text_line_end) {
        return "\r\n";
    }
    return given->text_line_end;
}

} // namespace velqa::clipboard_store
