/*
 * Plain functions with the engine's callback signatures, each passing its call on to a platform
 * clipboard or to a watch opened from it. The link's constructor puts them into one function table
 * and registers it; from then on the engine opens a watch, waits on it, asks for target names and
 * reads bytes through it, and closes it. Calls about a watch carry the watch, while opening,
 * offering and asking for ownership carry the clipboard as user data. What a call hands out by
 * pointer is stored in the watch, so the engine borrows it and frees nothing.
 */
#include "clipboard/system_clipboard_link.h"

#include "clipboard_store.h"
#include "platform/clipboard.h"

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The engine's opaque watch: the platform's watch and what the last call handed out, which
// stays valid until the next call.
struct VqClipboardWatch {
    std::unique_ptr<velqa::platform::ClipboardWatch> watch;
    // Owns the characters that name_pointers points into; the two change together in targets().
    std::vector<std::string> names;
    std::vector<const char*> name_pointers;
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> source_app;
};

namespace velqa::clipboard {
namespace {

using Deadline = platform::ClipboardWatch::Deadline;

// A bound past about a day stands for none, so that adding it to the clock cannot overflow.
Deadline deadline_after(std::int64_t timeout_ms)
{
    // 24 hours are 86,400,000 ms; a timeout of exactly that much already counts as no deadline.
    constexpr std::int64_t kUnbounded = 24LL * 3600 * 1000;
    if (timeout_ms >= kUnbounded)
        return Deadline::max();
    // A negative timeout becomes 0, a deadline that is due at once.
    return Deadline::clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(timeout_ms, 0));
}

platform::Clipboard& clipboard_of(void* user_data)
{
    // user_data is the raw pointer the link registered; it stays good because the link holds a
    // share of the clipboard.
    return *static_cast<platform::Clipboard*>(user_data);
}

// Nothing may escape into the engine's C frames: a failure is the call's failure value.
template <class Result, class Work> Result contained(Result failure, Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

VqClipboardWatch* open_watch(void* user_data)
{
    return contained<VqClipboardWatch*>(nullptr, [&]() -> VqClipboardWatch* {
        auto watch = clipboard_of(user_data).watch();
        if (!watch || !watch->ok())
            return nullptr;
        // The raw pointer passes to the engine, which gives it back through close_watch to be
        // deleted.
        auto* made = new VqClipboardWatch;
        made->watch = std::move(watch);
        return made;
    });
}

void close_watch(VqClipboardWatch* watch)
{
    delete watch;
}

bool wait_for_change(VqClipboardWatch* watch)
{
    return contained(false, [&] { return watch->watch->wait_for_change(); });
}

void stop_watch(VqClipboardWatch* watch)
{
    // contained() needs a value to return, so the 0 is only a filler that nobody reads.
    contained(0, [&] {
        watch->watch->stop();
        return 0;
    });
}

std::uint32_t sequence(VqClipboardWatch* watch)
{
    return contained<std::uint32_t>(0, [&] { return watch->watch->sequence(); });
}

std::uint32_t own_write_sequence(VqClipboardWatch* watch)
{
    return contained<std::uint32_t>(0, [&] { return watch->watch->own_write_sequence(); });
}

std::size_t targets(VqClipboardWatch* watch, std::int64_t timeout_ms, const char* const** names)
{
    return contained<std::size_t>(0, [&] {
        // Replacing the names leaves the old pointers dangling, so they are rebuilt right after.
        // They are taken only once the vector of names is complete: growing it could move short
        // strings, whose characters lie inside the string object.
        watch->names = watch->watch->targets(deadline_after(timeout_ms));
        watch->name_pointers.clear();
        for (const std::string& name : watch->names)
            watch->name_pointers.push_back(name.c_str());
        *names = watch->name_pointers.data();
        return watch->name_pointers.size();
    });
}

bool read(VqClipboardWatch* watch, const char* target, std::uint64_t limit, std::int64_t timeout_ms,
          const std::uint8_t** data, std::uint64_t* length)
{
    return contained(false, [&] {
        // Where size_t has 32 bits, a larger 64-bit limit is clamped instead of wrapping round to
        // a small one.
        const auto cap =
            static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
        platform::ClipboardReadProgress progress;
        auto bytes = watch->watch->read_counted(target, cap, deadline_after(timeout_ms), progress);
        // With a limit of 1,000,000 and 5,000,000 bytes announced, the call fails with length
        // 5,000,000; a failure with no such announcement gives length 0.
        if (!bytes) {
            // The size of data past the limit, for the engine to tell the user.
            *length = progress.announced > limit ? progress.announced.load() : 0;
            return false;
        }
        watch->bytes = std::move(*bytes);
        *data = watch->bytes.data();
        *length = watch->bytes.size();
        return true;
    });
}

void release_read(VqClipboardWatch* watch)
{
    // clear() would keep the capacity; swapping with an empty vector gives the memory back.
    std::vector<std::uint8_t>().swap(watch->bytes);
}

const char* source_app(VqClipboardWatch* watch)
{
    return contained<const char*>(nullptr, [&]() -> const char* {
        // Stored in the watch first, so that the returned characters outlive this call.
        watch->source_app = watch->watch->source_app();
        return watch->source_app ? watch->source_app->c_str() : nullptr;
    });
}

bool offer(void* user_data, const VqClipboardTarget* offered, std::size_t count, bool own_write)
{
    return contained(false, [&] {
        std::vector<platform::ClipboardTarget> targets;
        targets.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const VqClipboardTarget& target = offered[k];
            // The bytes are copied out of the engine's buffer into a vector that the offer owns.
            targets.push_back({target.name, std::vector<std::uint8_t>(target.data, target.data + target.len)});
        }
        return clipboard_of(user_data).offer(std::move(targets), own_write);
    });
}

bool owns(void* user_data)
{
    return contained(false, [&] { return clipboard_of(user_data).owns(); });
}

} // namespace

// clipboard_ is declared before line_end_ and so is initialised first; the line end is read
// through the member because the parameter has been moved from.
SystemClipboardLink::SystemClipboardLink(std::shared_ptr<platform::Clipboard> clipboard)
    : clipboard_(std::move(clipboard)), line_end_(clipboard_ ? clipboard_->text_line_end() : std::string_view())
{
    VqSystemClipboard functions{};
    functions.user_data = clipboard_.get();
    functions.open_watch = open_watch;
    functions.close_watch = close_watch;
    functions.wait_for_change = wait_for_change;
    functions.stop_watch = stop_watch;
    functions.sequence = sequence;
    functions.own_write_sequence = own_write_sequence;
    functions.targets = targets;
    functions.read = read;
    functions.source_app = source_app;
    functions.offer = offer;
    functions.owns = owns;
    functions.text_line_end = line_end_.c_str();
    functions.release_read = release_read;
    pyclipboard_set_system_clipboard(&functions);
}

SystemClipboardLink::~SystemClipboardLink()
{
    // Runs before the members are destroyed, so the engine is told to let go while the clipboard
    // and the line end still exist.
    pyclipboard_set_system_clipboard(nullptr);
}

} // namespace velqa::clipboard
