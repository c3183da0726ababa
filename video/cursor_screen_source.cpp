/*
 * Wraps the engine's screen source in one that draws the mouse pointer into each frame it reads.
 * The engine holds a CursorRegion as its opaque handle; the functions here unwrap it and call the
 * source behind it. The region's position and size are kept because drawing the pointer needs
 * them.
 */
#include "video/cursor_screen_source.h"

#include "capture/engine_screen_source.h"
#include "capture/system_cursor.h"

#include <QImage>

#include <memory>

namespace velqa::video {
namespace {

// The source every call passes on to; set once, before any region is opened.
VqScreenSource& inner()
{
    static VqScreenSource source = engine_screen_source();
    return source;
}

struct CursorRegion {
    void* region;
    int left;
    int top;
    int width;
    int height;
};

int32_t list_displays(void*, VqScreenDisplay* displays, uint64_t capacity, uint64_t* count, char* err, size_t err_len)
{
    return inner().list_displays(inner().context, displays, capacity, count, err, err_len);
}

void* open_region(void*, int32_t left, int32_t top, int32_t width, int32_t height, char* err, size_t err_len)
{
    // A null from the inner source is passed on with whatever it wrote to err. Otherwise the
    // caller owns the CursorRegion until close_region.
    void* region = inner().open_region(inner().context, left, top, width, height, err, err_len);
    return region == nullptr ? nullptr : new CursorRegion{region, left, top, width, height};
}

int32_t read_region(void* opaque, uint8_t* bgra, uint64_t bgra_len)
{
    auto* region = static_cast<CursorRegion*>(opaque);
    const int32_t status = inner().read_region(region->region, bgra, bgra_len);
    if (status != ENGINE_OK)
        return status;
    // The pointer is a frame's detail: a pointer that cannot be read leaves the frame as it is.
    if (const std::shared_ptr<SystemCursor> cursor = SystemCursor::grab()) {
        // The QImage wraps bgra without copying, so drawing changes the caller's buffer. Rows are
        // taken as tightly packed: a width of 100 means 400 bytes each.
        QImage frame(bgra, region->width, region->height, region->width * 4, QImage::Format_RGB32);
        cursor->draw(frame, region->left, region->top);
    }
    return ENGINE_OK;
}

int32_t wait_for_change(void* opaque, uint32_t timeout_ms)
{
    return inner().wait_for_change(static_cast<CursorRegion*>(opaque)->region, timeout_ms);
}

void close_region(void* opaque)
{
    // Frees the wrapper on return, after the inner region is closed; a null handle does nothing.
    const std::unique_ptr<CursorRegion> region(static_cast<CursorRegion*>(opaque));
    if (region)
        inner().close_region(region->region);
}

} // namespace

void install_cursor_screen_source()
{
    // Takes the copy of the current source before the next lines replace it. A second install
    // keeps that first copy, so wrappers do not stack.
    inner();
    const VqScreenSource source{nullptr, &list_displays, &open_region, &read_region, &wait_for_change, &close_region};
    engine_set_screen_source(&source);
}

} // namespace velqa::video
