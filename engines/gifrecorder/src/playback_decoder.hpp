// One playback run: a thread that decodes the stored frames from a start index up to the count
// at start, resized to the view, into a bounded channel that the player polls without blocking.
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
