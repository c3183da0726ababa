/*
 * Keeps compressed frames in a deque, oldest first, with a running byte total. push_frame evicts
 * from the front to respect the limits, so after an eviction an index names a different frame.
 * decode takes no lock, which lets read_frame call it while holding the frame lock. byte_total_
 * changes only under that lock but is atomic, so it can be read without it.
 */
#include "frame_store.hpp"

#include <string>

namespace velqa::gif_engine {

FrameStore::FrameStore(const StoreShape& shape) : shape_(shape) {}

Outcome<bool> FrameStore::push_frame(const std::uint8_t* bgra, std::size_t length, std::uint32_t timestamp)
{
    const auto w = static_cast<std::size_t>(std::max(shape_.width, 0));
    const auto h = static_cast<std::size_t>(std::max(shape_.height, 0));
    const std::size_t expected = w * h * 4;
    if (length != expected || bgra == nullptr)
        return Failure{"BGRA size mismatch: got " + std::to_string(length) + " expected " + std::to_string(expected) +
                       " (" + std::to_string(shape_.width) + "x" + std::to_string(shape_.height) + ")"};
    // Compressing before the lock is taken keeps readers from waiting for it, and a failed encode
    // leaves the stored frames untouched.
    auto encoded = encode_bgra_jpeg(bgra, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), shape_.quality);
    if (auto* failure = std::get_if<Failure>(&encoded))
        return *failure;
    auto bytes = std::move(std::get<std::vector<std::uint8_t>>(encoded));

    const std::lock_guard lock(frames_lock_);
    bool kept_all = true;
    auto evict_oldest = [&] {
        byte_total_.fetch_sub(frames_.front().bytes.size());
        frames_.pop_front();
        kept_all = false;
    };
    if (shape_.max_frames != 0 && frames_.size() >= shape_.max_frames && !frames_.empty())
        evict_oldest();
    // Example: with a limit of 100, a total of 90 and a new frame of 25, dropping an oldest frame
    // of 30 leaves 60, and 85 fits. A frame larger than the limit empties the list and is stored
    // all the same.
    if (shape_.max_bytes != 0)
        while (!frames_.empty() && byte_total_.load() + bytes.size() > shape_.max_bytes)
            evict_oldest();
    // Must come before the move below, which takes the contents of bytes.
    byte_total_.fetch_add(bytes.size());
    frames_.push_back({std::move(bytes), timestamp});
    return kept_all;
}

// Applies neither limit, so nothing is evicted here.
void FrameStore::append_stored(StoredFrame frame)
{
    const std::lock_guard lock(frames_lock_);
    byte_total_.fetch_add(frame.bytes.size());
    frames_.push_back(std::move(frame));
}

std::uint64_t FrameStore::frame_count() const
{
    const std::lock_guard lock(frames_lock_);
    return frames_.size();
}

std::vector<std::uint32_t> FrameStore::frame_timestamps() const
{
    const std::lock_guard lock(frames_lock_);
    std::vector<std::uint32_t> out;
    out.reserve(frames_.size());
    for (const auto& frame : frames_)
        out.push_back(frame.timestamp);
    return out;
}

std::uint32_t FrameStore::last_timestamp() const
{
    const std::lock_guard lock(frames_lock_);
    return frames_.empty() ? 0 : frames_.back().timestamp;
}

Outcome<RgbImage> FrameStore::read_frame(std::uint64_t index, std::uint32_t width, std::uint32_t height) const
{
    const std::lock_guard lock(frames_lock_);
    if (index >= frames_.size())
        return Failure{"frame index " + std::to_string(index) +
                       " out of range (count=" + std::to_string(frames_.size()) + ")"};
    // The lock is held while decoding, so push_frame waits; stored_frame_copy allows decoding
    // outside it.
    auto decoded = decode(frames_[index]);
    if (std::holds_alternative<Failure>(decoded))
        return decoded;
    auto& image = std::get<RgbImage>(decoded);
    // A zero in either size asks for the stored size.
    if (width == 0 || height == 0 || (width == image.width && height == image.height))
        return decoded;
    return resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, width, height);
}

std::optional<StoredFrame> FrameStore::stored_frame_copy(std::uint64_t index) const
{
    const std::lock_guard lock(frames_lock_);
    if (index >= frames_.size())
        return std::nullopt;
    return frames_[index];
}

bool FrameStore::set_state(std::uint8_t state)
{
    // A value above 3 leaves the state as it was.
    if (state > 3)
        return false;
    const std::lock_guard lock(state_lock_);
    state_ = state;
    return true;
}

std::uint8_t FrameStore::state() const
{
    const std::lock_guard lock(state_lock_);
    return state_;
}

void FrameStore::clear()
{
    const std::lock_guard lock(frames_lock_);
    // Swapping with an empty deque gives the memory back, which clear() need not do.
    std::deque<StoredFrame>().swap(frames_);
    byte_total_.store(0);
    {
        // The order is frame lock, then state lock; taking them the other way round elsewhere
        // could deadlock.
        const std::lock_guard state_lock(state_lock_);
        state_ = 0;
    }
    export_cancelled.store(false);
}

Outcome<RgbImage> FrameStore::decode(const StoredFrame& frame, std::uint32_t fit_width, std::uint32_t fit_height) const
{
    const ImageSize size{static_cast<std::uint32_t>(std::max(shape_.width, 0)),
                         static_cast<std::uint32_t>(std::max(shape_.height, 0))};
    return decode_stored_jpeg(frame.bytes, fit_width, fit_height, size);
}

} // namespace velqa::gif_engine
