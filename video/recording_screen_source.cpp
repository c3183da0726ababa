#include "video/recording_screen_source.h"

#include "capture/engine_screen_source.h"
#include "capture/system_cursor.h"
#include "platform/composed_grab.h"
#include "platform/integration.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <exception>
#include <memory>
#include <span>

namespace velqa::video {
namespace {

// The source every call passes on to; set once, before any region is opened.
VqScreenSource& inner()
{
    static VqScreenSource source = engine_screen_source();
    return source;
}

std::atomic<bool> draw_cursor{false};

struct RecordingRegion {
    void* region;
    // Present while a compositor ran when the region was opened.
    std::unique_ptr<platform::ComposedGrab> composed;
    int left;
    int top;
    int width;
    int height;
};

// A composed grab of the rectangle, or none where windows cannot be left out (no compositor).
std::unique_ptr<platform::ComposedGrab> composed_grab(const QRect& rect, platform::ScreenRead read)
{
    try {
        const std::shared_ptr<platform::ComposedGrabber> grabber = platform::integration().composed_grabber();
        if (grabber && grabber->composing())
            return grabber->open(rect, read);
    } catch (const std::exception&) {
        // The plain grab still records the region; only the left-out windows may show in it.
    }
    return nullptr;
}

int32_t list_displays(void*, VqScreenDisplay* displays, uint64_t capacity, uint64_t* count, char* err, size_t err_len)
{
    return inner().list_displays(inner().context, displays, capacity, count, err, err_len);
}

void* open_region(void*, int32_t left, int32_t top, int32_t width, int32_t height, int32_t read, char* err,
                  size_t err_len)
{
    void* region = inner().open_region(inner().context, left, top, width, height, read, err, err_len);
    if (region == nullptr)
        return nullptr;
    return new RecordingRegion{
        region, composed_grab(QRect(left, top, width, height), screen_read(read)), left, top, width, height};
}

int32_t read_region(void* opaque, uint8_t* bgra, uint64_t bgra_len)
{
    auto* region = static_cast<RecordingRegion*>(opaque);
    if (region->composed) {
        if (bgra_len != region->composed->size() ||
            !region->composed->grab_into(std::span<std::uint8_t>(bgra, static_cast<std::size_t>(bgra_len))))
            return ENGINE_FAILED;
    } else if (const int32_t status = inner().read_region(region->region, bgra, bgra_len); status != ENGINE_OK) {
        return status;
    }
    // The pointer is a frame's detail: a pointer that cannot be read leaves the frame as it is.
    if (draw_cursor.load()) {
        if (const std::shared_ptr<SystemCursor> cursor = SystemCursor::grab()) {
            QImage frame(bgra, region->width, region->height, region->width * 4, QImage::Format_RGB32);
            cursor->draw(frame, region->left, region->top);
        }
    }
    return ENGINE_OK;
}

int32_t wait_for_change(void* opaque, uint32_t timeout_ms)
{
    return inner().wait_for_change(static_cast<RecordingRegion*>(opaque)->region, timeout_ms);
}

void close_region(void* opaque)
{
    const std::unique_ptr<RecordingRegion> region(static_cast<RecordingRegion*>(opaque));
    if (region)
        inner().close_region(region->region);
}

} // namespace

void install_recording_screen_source(bool cursor)
{
    inner();
    draw_cursor = cursor;
    const VqScreenSource source{nullptr, &list_displays, &open_region, &read_region, &wait_for_change, &close_region};
    engine_set_screen_source(&source);
}

} // namespace velqa::video
