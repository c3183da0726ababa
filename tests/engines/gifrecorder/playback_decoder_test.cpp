// The playback decoder against a plain one-frame-after-another decode and resize of the same
// stored frames: the same pixels in the same order at every view size and queue depth, a frame of
// another size than the recording's refused by every reader, and a stop that drops the look-ahead.
#include "frame_preparation.hpp"
#include "frame_store.hpp"
#include "playback_decoder.hpp"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqa::gif_engine {
namespace {

using test::wait_until;

constexpr int kFrameWidth = 96;
constexpr int kFrameHeight = 64;
constexpr int kFrames = 13;

// Frames that differ everywhere and from each other: a swapped or repeated frame shows.
std::vector<std::uint8_t> moving_frame(int width, int height, int n)
{
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x * 5 + n * 17);
            p[1] = std::uint8_t(y * 3 + ((x / 6 + n) % 2) * 90);
            p[2] = std::uint8_t((x + y) * 2 + n * 29);
            p[3] = 255;
        }
    return bgra;
}

std::shared_ptr<FrameStore> recording()
{
    auto store = std::make_shared<FrameStore>(StoreShape{kFrameWidth, kFrameHeight, 10, 90, 0, 0});
    for (int n = 0; n < kFrames; ++n) {
        const auto pixels = moving_frame(kFrameWidth, kFrameHeight, n);
        store->push_frame(pixels.data(), pixels.size(), std::uint32_t(n * 100));
    }
    return store;
}

// What playback showed before it worked ahead: each frame decoded (the DCT scaling where the view
// is at most half the stored size) and resized, one after another.
std::vector<DecodedFrame> one_by_one(const FrameStore& store, std::uint64_t start, std::uint32_t width,
                                     std::uint32_t height)
{
    const bool resize = width != 0 && height != 0 && (width != kFrameWidth || height != kFrameHeight);
    std::vector<DecodedFrame> frames;
    for (std::uint64_t i = start; i < store.frame_count(); ++i) {
        const auto stored = store.stored_frame_copy(i);
        auto image = std::get<RgbImage>(resize ? decode_stored_jpeg(stored->bytes, width, height)
                                               : decode_stored_jpeg(stored->bytes));
        if (resize && (image.width != width || image.height != height))
            image = std::get<RgbImage>(
                resize_rgb(image.pixels.data(), image.pixels.size(), image.width, image.height, width, height));
        frames.push_back({std::move(image.pixels), stored->timestamp});
    }
    return frames;
}

std::vector<DecodedFrame> drain(PlaybackDecoder& decoder)
{
    std::vector<DecodedFrame> frames;
    const bool ended = wait_until([&] {
        DecodedFrame frame;
        while (decoder.poll(frame) == PlaybackDecoder::Poll::frame)
            frames.push_back(std::move(frame));
        return decoder.finished();
    });
    EXPECT_TRUE(ended) << "the run did not end; " << frames.size() << " frames came";
    return frames;
}

TEST(PlaybackDecoder, ShowsTheSamePixelsInOrderAsDecodingOneFrameAfterAnother)
{
    const auto store = recording();
    struct Case {
        std::uint32_t width, height;
        std::uint64_t capacity, start;
    };
    const Case cases[] = {
        {0, 0, 6, 0},                      // the stored size, no resize
        {kFrameWidth, kFrameHeight, 6, 4}, // the stored size asked for
        {80, 53, 6, 0},                    // a mild shrink (1080p to 1600x900)
        {40, 24, 6, 2},                    // at most half: the DCT scales first
        {150, 100, 2, 0},                  // an enlargement
        {30, 20, 1, 0},                    // one frame ahead
        {48, 32, 0, kFrames - 1},          // capacity 0 as 1, the last frame alone
        {48, 32, 6, kFrames + 3},          // a start beyond the end is clamped: nothing to show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " capacity " +
                     std::to_string(c.capacity) + " from " + std::to_string(c.start));
        PlaybackDecoder decoder(store, c.width, c.height, c.capacity, c.start);
        const auto shown = drain(decoder);
        const auto expected = one_by_one(*store, std::min<std::uint64_t>(c.start, kFrames), c.width, c.height);
        ASSERT_EQ(shown.size(), expected.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].timestamp, expected[i].timestamp) << "frame " << i;
            EXPECT_TRUE(shown[i].pixels == expected[i].pixels) << "frame " << i << " differs";
        }
    }
}

TEST(PlaybackDecoder, SkipsAnUndecodableFrameAndKeepsTheOthersInOrder)
{
    const auto store = recording();
    store->append_stored({{0xFF, 0xD8, 0x00}, 1300});
    const auto pixels = moving_frame(kFrameWidth, kFrameHeight, 20);
    store->push_frame(pixels.data(), pixels.size(), 1400);
    PlaybackDecoder decoder(store, 48, 32, 6, 10);
    const auto shown = drain(decoder);
    std::vector<std::uint32_t> stamps;
    for (const auto& frame : shown)
        stamps.push_back(frame.timestamp);
    EXPECT_EQ(stamps, (std::vector<std::uint32_t>{1000, 1100, 1200, 1400}));
}

TEST(PlaybackDecoder, StopDropsTheLookAheadAndEndsPromptly)
{
    const auto store = recording();
    PlaybackDecoder decoder(store, 80, 53, 3, 0);
    DecodedFrame frame;
    // The queue fills while nobody takes from it; then the player goes away.
    ASSERT_TRUE(wait_until([&] { return decoder.poll(frame) == PlaybackDecoder::Poll::frame; }));
    EXPECT_EQ(frame.timestamp, 0u);
    decoder.stop();
    EXPECT_EQ(decoder.poll(frame), PlaybackDecoder::Poll::stopped);
    EXPECT_TRUE(decoder.finished());
}

// A frame JPEG-compressed at another size than the recording's, as a damaged or forged
// recording could hold.
std::vector<std::uint8_t> foreign_jpeg(int width, int height)
{
    const auto pixels = moving_frame(width, height, 3);
    return std::get<std::vector<std::uint8_t>>(encode_bgra_jpeg(pixels.data(), width, height, 90));
}

TEST(PlaybackDecoder, EveryReaderRefusesAFrameOfAnotherSizeThanTheRecordings)
{
    const std::string refused = "jpeg format: a frame of 192x128 in a recording of 96x64";
    for (const auto& [width, height] : {std::pair{192, 128}, std::pair{96, 65}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        auto store = std::make_shared<FrameStore>(StoreShape{kFrameWidth, kFrameHeight, 10, 90, 0, 0});
        store->append_stored({foreign_jpeg(width, height), 0});
        const auto read = store->read_frame(0, 0, 0);
        ASSERT_TRUE(std::holds_alternative<Failure>(read));
        EXPECT_EQ(std::get<Failure>(read).text.rfind("jpeg format: a frame of ", 0), 0u)
            << std::get<Failure>(read).text;
        if (width == 192) {
            EXPECT_EQ(std::get<Failure>(read).text, refused);
        }
        EXPECT_TRUE(std::holds_alternative<Failure>(store->read_frame(0, 48, 32)));
        EXPECT_TRUE(std::holds_alternative<Failure>(load_frame_rgba(*store, 0, kFrameWidth, kFrameHeight, false, {})));
        PlaybackDecoder decoder(store, 48, 32, 6, 0);
        EXPECT_TRUE(drain(decoder).empty());
    }
    // A frame of the recording's own size still reads.
    FrameStore store({kFrameWidth, kFrameHeight, 10, 90, 0, 0});
    store.append_stored({foreign_jpeg(kFrameWidth, kFrameHeight), 0});
    EXPECT_TRUE(std::holds_alternative<RgbImage>(store.read_frame(0, 0, 0)));
}

} // namespace
} // namespace velqa::gif_engine
