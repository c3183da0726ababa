#include "playback_decoder.hpp"

#include "engine_frame.hpp"

namespace velqa::gif_engine {

PlaybackDecoder::PlaybackDecoder(std::shared_ptr<const FrameStore> store, std::uint32_t width, std::uint32_t height,
                                 std::uint64_t capacity, std::uint64_t start)
    : channel_(std::make_shared<BoundedChannel<DecodedFrame>>(capacity))
{
    const std::uint64_t count = store->frame_count();
    start = std::min(start, count);
    total_ = count - start;
    thread_ = std::thread([this, store = std::move(store), width, height, start, count]() mutable {
        engine::run_thread_body([&] { run(std::move(store), width, height, start, count); });
    });
}

PlaybackDecoder::~PlaybackDecoder()
{
    stop();
}

void PlaybackDecoder::run(std::shared_ptr<const FrameStore> store, std::uint32_t width, std::uint32_t height,
                          std::uint64_t start, std::uint64_t end)
{
    const auto channel = channel_;
    const auto stop_flag = stop_flag_;
    const auto dropped = dropped_;
    const bool resize =
        width != 0 && height != 0 &&
        (width != static_cast<std::uint32_t>(store->width()) || height != static_cast<std::uint32_t>(store->height()));
    for (std::uint64_t i = start; i < end && !stop_flag->load(); ++i) {
        auto stored = store->stored_frame_copy(i);
        if (!stored) {
            dropped->fetch_add(end - i);
            return;
        }
        auto decoded = resize ? decode_stored_jpeg(stored->bytes, width, height) : decode_stored_jpeg(stored->bytes);
        if (std::holds_alternative<Failure>(decoded)) {
            dropped->fetch_add(1);
            continue;
        }
        auto image = std::move(std::get<RgbImage>(decoded));
        if (resize && (image.width != width || image.height != height)) {
            auto resized =
                resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, width, height);
            if (auto* done = std::get_if<RgbImage>(&resized))
                image = std::move(*done);
        }
        if (!channel->send({std::move(image.pixels), stored->timestamp}))
            return;
    }
}

PlaybackDecoder::Poll PlaybackDecoder::poll(DecodedFrame& out)
{
    if (stopped_)
        return Poll::stopped;
    auto frame = channel_->try_receive();
    if (!frame)
        return Poll::empty;
    out = std::move(*frame);
    ++delivered_;
    return Poll::frame;
}

bool PlaybackDecoder::finished() const
{
    if (stopped_)
        return true;
    if (delivered_ + dropped_->load() < total_)
        return false;
    return channel_->empty();
}

void PlaybackDecoder::stop()
{
    if (stopped_)
        return;
    stop_flag_->store(true);
    channel_->close();
    if (thread_.joinable())
        thread_.join();
    stopped_ = true;
}

} // namespace velqa::gif_engine
