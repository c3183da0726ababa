/*
 * Reaches the screen through a table of C function pointers that the application installs, and
 * turns the table's status codes and error buffers into exceptions or results. The installed table
 * is guarded by a mutex and copied out before use, so no source function runs under that lock. A
 * region keeps its own copy, so it reads and closes through the source that opened it even after
 * another is installed.
 */
#include "engine_screen.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace velqa::engine {
namespace {

std::mutex source_lock;
VqScreenSource installed{};

VqScreenSource current_source()
{
    const std::lock_guard guard(source_lock);
    // open_region doubles as the mark of an installed source; a table without it counts as none.
    if (installed.open_region == nullptr)
        throw std::runtime_error("no screen source");
    return installed;
}

// strnlen keeps the read inside the buffer even if the source filled it without a terminator.
std::string reason(const char* err, std::size_t len, const char* fallback)
{
    const std::string text(err, strnlen(err, len));
    return text.empty() ? fallback : text;
}

} // namespace

std::vector<VqScreenDisplay> screen_displays()
{
    const VqScreenSource source = current_source();
    if (source.list_displays == nullptr)
        throw std::runtime_error("the screen source lists no displays");
    char err[512] = {};
    std::uint64_t count = 0;
    // The first call, with no array, asks only for the count that sizes the vector.
    if (source.list_displays(source.context, nullptr, 0, &count, err, sizeof err) != ENGINE_OK)
        throw std::runtime_error(reason(err, sizeof err, "the displays could not be read"));
    std::vector<VqScreenDisplay> displays(count);
    if (source.list_displays(source.context, displays.data(), displays.size(), &count, err, sizeof err) != ENGINE_OK)
        throw std::runtime_error(reason(err, sizeof err, "the displays could not be read"));
    // The count may differ on the second call: with room for 2, an answer of 3 keeps 2 and an
    // answer of 1 keeps 1.
    displays.resize(std::min<std::uint64_t>(count, displays.size()));
    return displays;
}

ScreenRegion::ScreenRegion(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, Read read)
    : source_(current_source())
{
    char err[512] = {};
    region_ = source_.open_region(source_.context, left, top, width, height, static_cast<std::int32_t>(read), err,
                                  sizeof err);
    // Throwing here means the destructor does not run, so close_region is not called with a null
    // region.
    if (region_ == nullptr)
        throw std::runtime_error(reason(err, sizeof err, "the screen region could not be opened"));
}

ScreenRegion::~ScreenRegion()
{
    if (source_.close_region != nullptr)
        source_.close_region(region_);
}

bool ScreenRegion::read(std::span<std::uint8_t> bgra)
{
    return source_.read_region != nullptr && source_.read_region(region_, bgra.data(), bgra.size()) == ENGINE_OK;
}

ScreenRegion::Change ScreenRegion::wait_for_change(std::uint32_t timeout_ms)
{
    if (source_.wait_for_change == nullptr)
        return Change::changed; // a source that cannot tell: every read is a new image
    switch (source_.wait_for_change(region_, timeout_ms)) {
    case ENGINE_OK:
        return Change::changed;
    case ENGINE_SCREEN_UNCHANGED:
        return Change::unchanged;
    default:
        return Change::lost;
    }
}

} // namespace velqa::engine

extern "C" void engine_set_screen_source(const VqScreenSource* source)
{
    const std::lock_guard guard(velqa::engine::source_lock);
    // Copies the table itself, so the caller's struct need not outlive the call, but whatever
    // context points to must. Null uninstalls the source.
    velqa::engine::installed = source != nullptr ? *source : VqScreenSource{};
}
