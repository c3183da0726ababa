#include "playback_decoder.hpp"

#include "engine_frame.hpp"
#include "engine_parallel.hpp"

#include <algorithm>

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

PlaybackFrame playback_frame(const FrameStore& store, std::uint64_t index, std::uint32_t width, std::uint32_t height,
                             bool resize)
{
    auto stored = store.stored_frame_copy(index);
    if (!stored)
        return {};
    auto decoded = resize ? store.decode(*stored, width, height) : store.decode(*stored);
    if (std::holds_alternative<Failure>(decoded))
        return {PlaybackFrame::Kind::undecodable, {}};
    auto image = std::move(std::get<RgbImage>(decoded));
    if (resize && (image.width != width || image.height != height)) {
        auto resized = resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, width, height);
        if (auto* done = std::get_if<RgbImage>(&resized))
            image = std::move(*done);
    }
    return {PlaybackFrame::Kind::ready, {std::move(image.pixels), stored->timestamp}};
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
    // A batch starts once half the queue is free, so the player still has the other half to show
    // while it is decoded. The first frame of a run goes alone: a seek shows its frame at once.
    const std::size_t refill = std::max<std::size_t>(channel->capacity() / 2, 1);
    std::vector<PlaybackFrame> batch;
    for (std::uint64_t i = start; i < end && !stop_flag->load();) {
        const std::size_t room = channel->wait_for_room(std::min<std::uint64_t>(refill, end - i));
        if (room == 0)
            return;
        const std::size_t count = i == start ? 1 : std::min<std::uint64_t>(room, end - i);
        batch.assign(count, {});
        engine::parallel_for(count, 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last && !stop_flag->load(); ++k)
                batch[k] = playback_frame(*store, i + k, width, height, resize);
        });
        for (std::size_t k = 0; k < count; ++k, ++i) {
            if (stop_flag->load())
                return;
            switch (batch[k].kind) {
            case PlaybackFrame::Kind::missing:
                dropped->fetch_add(end - i);
                return;
            case PlaybackFrame::Kind::undecodable:
                dropped->fetch_add(1);
                break;
            case PlaybackFrame::Kind::ready:
                if (!channel->send(std::move(batch[k].frame)))
                    return;
                break;
            }
        }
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
