/*
 * Builds the table of callbacks through which the capture engines list displays, open a screen
 * region, read its pixels and wait for changes. Listing and opening fetch the current grabber.
 * Reading, waiting and closing work on the snapshot that opening handed out as an opaque pointer,
 * so a region stays with the grabber that made it. Standard exceptions end inside the callbacks
 * and become a status code or a null pointer. A static initialiser at the end installs the table.
 */
#include "capture/engine_screen_source.h"

#include "engine_screen.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace velqa {
namespace {

// The grabber of the integration installed at the moment of the call (tests swap integrations).
std::shared_ptr<platform::ScreenGrabber> grabber()
{
    auto screen = platform::integration().screen_grabber();
    // list_displays and open_region catch this and pass the text on through their error buffer.
    if (!screen)
        throw std::runtime_error("no screen grabber");
    return screen;
}

void write_error(char* err, std::size_t err_len, const char* text)
{
    // Checked first because err_len - 1 would wrap round for a length of zero.
    if (err == nullptr || err_len == 0)
        return;
    // Leaves one byte for the terminator: with err_len 8, "no screen grabber" becomes "no scre".
    const std::size_t length = std::min(std::strlen(text), err_len - 1);
    std::memcpy(err, text, length);
    err[length] = '\0';
}

// Copies a UTF-8 text into a fixed field, cut before a character that would not fit whole.
template <std::size_t N> void copy_name(const QString& text, char (&field)[N])
{
    const QByteArray utf8 = text.toUtf8();
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), N - 1);
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to that character's
    // first byte. With N = 4, "ab€" has 5 bytes and the cut starts at 3, inside the sign; it moves
    // to 2 and leaves "ab". A text that fits never enters the loop.
    while (length > 0 && length < static_cast<std::size_t>(utf8.size()) && (utf8[qsizetype(length)] & 0xC0) == 0x80)
        --length;
    std::memcpy(field, utf8.constData(), length);
    field[length] = '\0';
}

int32_t list_displays(void*, VqScreenDisplay* out, uint64_t capacity, uint64_t* count, char* err, size_t err_len)
{
    try {
        const auto screen = grabber();
        const std::vector<platform::ScreenDisplay> displays = screen->displays();
        // A null out skips the copying, which lets a caller ask for the number of displays alone.
        for (std::size_t i = 0; out != nullptr && i < displays.size() && i < capacity; ++i) {
            VqScreenDisplay& target = out[i];
            copy_name(displays[i].name, target.name);
            copy_name(displays[i].device, target.device);
            target.left = displays[i].geometry.x();
            target.top = displays[i].geometry.y();
            target.width = static_cast<uint32_t>(displays[i].geometry.width());
            target.height = static_cast<uint32_t>(displays[i].geometry.height());
        }
        *count = displays.size();
        return ENGINE_OK;
    } catch (const std::exception& failure) {
        write_error(err, err_len, failure.what());
        return ENGINE_FAILED;
    }
}

void* open_region(void*, int32_t left, int32_t top, int32_t width, int32_t height, int32_t read, char* err,
                  size_t err_len)
{
    try {
        const auto screen = grabber();
        // release() gives up ownership to the engine, which must hand the pointer to close_region
        // exactly once.
        return screen->open_region(QRect(left, top, width, height), screen_read(read)).release();
    } catch (const std::exception& failure) {
        write_error(err, err_len, failure.what());
        return nullptr;
    }
}

platform::RegionSnapshot* region_of(void* region)
{
    // Valid only for a pointer that open_region returned and close_region has not yet deleted.
    return static_cast<platform::RegionSnapshot*>(region);
}

int32_t read_region(void* region, uint8_t* bgra, uint64_t bgra_len)
{
    try {
        return region_of(region)->grab_into({bgra, static_cast<std::size_t>(bgra_len)}) ? ENGINE_OK : ENGINE_FAILED;
    } catch (const std::exception&) {
        // This callback has no error buffer, so the exception's text is dropped.
        return ENGINE_FAILED;
    }
}

int32_t wait_for_change(void* region, uint32_t timeout_ms)
{
    try {
        switch (region_of(region)->wait_for_change(std::chrono::milliseconds(timeout_ms))) {
        case platform::RegionSnapshot::Change::changed:
            return ENGINE_OK;
        case platform::RegionSnapshot::Change::unchanged:
            return ENGINE_SCREEN_UNCHANGED;
        case platform::RegionSnapshot::Change::lost:
            // A lost region leaves the switch and ends in ENGINE_FAILED, the same answer as an
            // exception.
            break;
        }
    } catch (const std::exception&) {
    }
    return ENGINE_FAILED;
}

void close_region(void* region)
{
    delete region_of(region);
}

} // namespace

platform::ScreenRead screen_read(std::int32_t read)
{
    return read == ENGINE_SCREEN_READ_COPY ? platform::ScreenRead::copy : platform::ScreenRead::shared_memory;
}

VqScreenSource engine_screen_source()
{
    // The entries are matched by position, so they must keep the order in which VqScreenSource
    // declares its members.
    return {nullptr, &list_displays, &open_region, &read_region, &wait_for_change, &close_region};
}

void install_engine_screen_source()
{
    const VqScreenSource source = engine_screen_source();
    engine_set_screen_source(&source);
}

namespace {
// Whatever links the capture engines' wrappers has the source before its first engine call; the
// engines' own state is constant-initialised, so this may run before or after theirs.
[[maybe_unused]] const bool installed_at_start = (install_engine_screen_source(), true);
} // namespace

} // namespace velqa
