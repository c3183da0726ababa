#pragma once
// The root's pixels read into a shared-memory segment as opaque 32-bit pixels in one server copy.
//
// GetImage hands a depth-24 root over with its padding byte as the framebuffer holds it, so every
// grab needed a pass of its own to set the alpha byte. Here the server composites the root into
// a pixmap that lives on the segment, in the ARGB32 picture format: Render writes the missing
// alpha as opaque in the same copy, and the segment's bytes are what a GetImage plus that pass
// would leave. Needs the Render extension and shared-memory pixmaps; ok() is false without them
// and callers read with GetImage instead.

#include "platform/linux/x11/shm_segment.h"

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace velqa::x11 {

class OpaqueRootReader {
  public:
    // The reader of that screen's root on the connection.
    OpaqueRootReader(xcb_connection_t* connection, const xcb_screen_t* screen);
    ~OpaqueRootReader();
    OpaqueRootReader(const OpaqueRootReader&) = delete;
    OpaqueRootReader& operator=(const OpaqueRootReader&) = delete;

    bool ok() const { return root_picture_ != 0; }

    // The root's rectangle into the segment, rows of width * 4 bytes. False when the root does
    // not hold all of the rectangle (nothing usable was written) or the server refused; one
    // round trip either way.
    bool read(ShmSegment& segment, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height);

  private:
    // A pixmap on a segment, of one size; kept for the segment's next read of that size.
    struct Target {
        xcb_shm_seg_t segment = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t picture = 0;
    };

    const Target* target_for(const ShmSegment& segment, std::uint16_t width, std::uint16_t height);
    void release(const Target& target);

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_render_pictformat_t argb_format_ = 0;
    xcb_render_picture_t root_picture_ = 0;
    std::vector<Target> targets_; // newest last
};

} // namespace velqa::x11
