// One playback run: a thread that decodes the stored frames from a start index up to the count
// at start, resized to the view, into a bounded channel that the player polls without blocking.
// The frames of a batch are decoded and resized side by side on the engines' pool and sent in
// order, so the look-ahead keeps up with fast ticks; what is decoded and not yet taken never
// exceeds the channel's capacity.
#pragma once

#include "bounded_channel.hpp"
#include "frame_store.hpp"

#include <atomic>
#include <memory>
#include <thread>

namespace velqa::gif_engine {

struct DecodedFrame {
    std::vector<std::uint8_t> pixels; // RGB at the requested size, or the stored size
    std::uint32_t timestamp = 0;
};

// One stored frame as playback shows it: decoded (the DCT scaling down where the view is at most
// half the stored size) and resized to width x height when `resize`, else at the stored size; the
// stored size also when the resize fails. Nothing when the store no longer holds the index, a
// frame without pixels when its bytes cannot be decoded.
struct PlaybackFrame {
    enum class Kind { missing, undecodable, ready };
    Kind kind = Kind::missing;
    DecodedFrame frame;
};
PlaybackFrame playback_frame(const FrameStore& store, std::uint64_t index, std::uint32_t width, std::uint32_t height,
                             bool resize);

class PlaybackDecoder {
  public:
    PlaybackDecoder(std::shared_ptr<const FrameStore> store, std::uint32_t width, std::uint32_t height,
                    std::uint64_t capacity, std::uint64_t start);
    ~PlaybackDecoder();
    PlaybackDecoder(const PlaybackDecoder&) = delete;
    PlaybackDecoder& operator=(const PlaybackDecoder&) = delete;

    enum class Poll { stopped, empty, frame };
    Poll poll(DecodedFrame& out);
    bool finished() const;
    void stop();

  private:
    void run(std::shared_ptr<const FrameStore> store, std::uint32_t width, std::uint32_t height, std::uint64_t start,
             std::uint64_t end);

    std::shared_ptr<BoundedChannel<DecodedFrame>> channel_;
    std::shared_ptr<std::atomic<bool>> stop_flag_ = std::make_shared<std::atomic<bool>>(false);
    // Frames that the thread will never send (gone from the store or undecodable) still count as
    // handled, so that the end of a run is seen.
    std::shared_ptr<std::atomic<std::uint64_t>> dropped_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::thread thread_;
    std::uint64_t total_ = 0;
    std::uint64_t delivered_ = 0;
    bool stopped_ = false;
};

} // namespace velqa::gif_engine
