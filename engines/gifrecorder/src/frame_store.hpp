// The recorded frames of one recording, JPEG-compressed in memory with their timestamps. The
// capture thread pushes, the application, the playback decoder and the export read, all at once:
// the frame lock guards the list, the state has a lock of its own (taken inside the frame lock
// only), and every reader gets copies.
#pragma once

#include "image_codec.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace velqa::gif_engine {

struct StoredFrame {
    std::vector<std::uint8_t> bytes; // one baseline JPEG
    std::uint32_t timestamp = 0;     // ms of active recording time
};

struct StoreShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 0;
    std::int32_t quality = 90;
    std::uint64_t max_frames = 0; // 0: no limit
    std::uint64_t max_bytes = 0;  // 0: no limit
};

class FrameStore {
  public:
    explicit FrameStore(const StoreShape& shape);

    // Compresses and appends one BGRA frame; true when no older frame had to go.
    Outcome<bool> push_frame(const std::uint8_t* bgra, std::size_t length, std::uint32_t timestamp);

    // Appends an already compressed frame as it is (restoring a recording; the tests' hook).
    void append_stored(StoredFrame frame);

    std::uint64_t frame_count() const;
    std::vector<std::uint32_t> frame_timestamps() const;
    std::uint32_t last_timestamp() const;
    std::uint64_t byte_total() const { return byte_total_.load(); }

    // Decoded (and, when both sizes are given and differ, resized) under the frame lock.
    Outcome<RgbImage> read_frame(std::uint64_t index, std::uint32_t width, std::uint32_t height) const;
    std::optional<StoredFrame> stored_frame_copy(std::uint64_t index) const;
    // A stored frame decoded as decode_stored_jpeg does; every frame of a recording has the
    // recording's size, so bytes of any other size are refused before they are decoded.
    Outcome<RgbImage> decode(const StoredFrame& frame, std::uint32_t fit_width = 0, std::uint32_t fit_height = 0) const;

    bool set_state(std::uint8_t state);
    std::uint8_t state() const;
    void clear();

    std::int32_t width() const { return shape_.width; }
    std::int32_t height() const { return shape_.height; }

    // The export's cancel flag: cleared by each export and by clear.
    std::atomic<bool> export_cancelled{false};

  private:
    const StoreShape shape_;
    mutable std::mutex frames_lock_;
    std::deque<StoredFrame> frames_;
    std::atomic<std::uint64_t> byte_total_{0};
    mutable std::mutex state_lock_;
    std::uint8_t state_ = 0;
};

} // namespace velqa::gif_engine
