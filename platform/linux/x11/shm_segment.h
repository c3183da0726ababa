#pragma once
// A System V shared-memory segment attached to the X server, read into by MIT-SHM GetImage. The
// system forgets the segment once both sides have let go; nothing is left behind by a crash.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace velqa::x11 {

class ShmSegment {
  public:
    // ok() is false when the system refuses the memory or the server refuses to attach it.
    ShmSegment(xcb_connection_t* connection, std::size_t size);
    // Detached on both sides (only on this side after forget_connection).
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    bool ok() const { return data_ != nullptr; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() const { return data_; }
    xcb_shm_seg_t id() const { return segment_; }

    // The connection closes (or has closed): the server lets go with it.
    void forget_connection() { connection_ = nullptr; }

    // drawable's rectangle as a Z pixmap into the segment (which must hold it); false when the
    // server refused. The error is taken here so that it does not queue up as an event.
    bool read(xcb_window_t drawable, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height);

    // The memory goes back to the system on both sides; the segment stays attached and reads
    // as zeros until the next read fills it. Only for a segment no image is using.
    void release_pages();

  private:
    xcb_connection_t* connection_;
    xcb_shm_seg_t segment_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace velqa::x11
