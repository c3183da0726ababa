// The frame store: size checks, the two limits, clear, and reads at stored and other sizes.
#include "frame_store.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velqa::gif_engine {
namespace {

// Green, red and alpha all hold the shade, so a test can check byte 1 of a decoded RGB pixel
// against it. Only blue follows the pixel index, wrapping after 251 pixels.
std::vector<std::uint8_t> bgra(int width, int height, std::uint8_t shade)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, shade);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = static_cast<std::uint8_t>(i / 4 % 251); // blue varies so frames compress differently
    return pixels;
}

TEST(FrameStore, RefusesABufferOfTheWrongSizeAndKeepsItsFrames)
{
    FrameStore store({4, 3, 10, 90, 0, 0});
    // 4 x 3 pixels of 4 bytes make 48. The temporary vector lives until the end of this full
    // expression, so the pointer is valid for the whole call.
    ASSERT_TRUE(std::holds_alternative<bool>(store.push_frame(bgra(4, 3, 9).data(), 48, 0)));
    const auto pixels = bgra(4, 3, 9);
    const auto pushed = store.push_frame(pixels.data(), 47, 100);
    // Refusal is the Failure alternative; a bool, even false, means that the frame was stored.
    ASSERT_TRUE(std::holds_alternative<Failure>(pushed));
    EXPECT_EQ(std::get<Failure>(pushed).text, "BGRA size mismatch: got 47 expected 48 (4x3)");
    EXPECT_EQ(store.frame_count(), 1u);
}

TEST(FrameStore, EvictsTheOldestFramesAtEitherLimit)
{
    FrameStore counted({8, 8, 10, 90, 3, 0});
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Pushes 0 to 2 fill the limit of three and return true. Push 3 evicts the frame stamped 0
        // and returns false, yet its own frame is kept, as the timestamps below show.
        const auto pushed = counted.push_frame(bgra(8, 8, std::uint8_t(i * 40)).data(), 256, i * 100);
        EXPECT_EQ(std::get<bool>(pushed), i < 3) << "push " << i;
    }
    EXPECT_EQ(counted.frame_timestamps(), (std::vector<std::uint32_t>{100, 200, 300}));

    // A frame larger than the byte limit on its own pushes out every older one and is still kept.
    FrameStore bounded({400, 300, 10, 90, 0, 100'000});
    std::vector<std::uint8_t> noise(400 * 300 * 4);
    // The multiplier scatters neighbouring bytes, so this frame compresses badly and exceeds
    // 100,000 bytes alone, while the flat frames fit together.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const std::vector<std::uint8_t> small(400 * 300 * 4, 10);
    ASSERT_TRUE(std::get<bool>(bounded.push_frame(small.data(), small.size(), 0)));
    ASSERT_TRUE(std::get<bool>(bounded.push_frame(small.data(), small.size(), 100)));
    EXPECT_FALSE(std::get<bool>(bounded.push_frame(noise.data(), noise.size(), 200)));
    EXPECT_EQ(bounded.frame_timestamps(), (std::vector<std::uint32_t>{200}));
    // The total may stay above the limit because the newest frame is never evicted to meet it.
    EXPECT_GT(bounded.byte_total(), 100'000u);
}

TEST(FrameStore, ClearEmptiesAndResetsAndCountsAgainFromZero)
{
    FrameStore store({8, 8, 10, 90, 0, 0});
    const auto pixels = bgra(8, 8, 50);
    // Timestamp, state and cancel flag all get non-zero values first, otherwise the checks after
    // clear() would pass without any reset.
    store.push_frame(pixels.data(), pixels.size(), 40);
    store.set_state(1);
    store.export_cancelled = true;
    store.clear();
    EXPECT_EQ(store.frame_count(), 0u);
    EXPECT_EQ(store.byte_total(), 0u);
    EXPECT_EQ(store.state(), 0);
    EXPECT_FALSE(store.export_cancelled.load());
    EXPECT_EQ(store.last_timestamp(), 0u);
    store.push_frame(pixels.data(), pixels.size(), 7);
    EXPECT_EQ(store.frame_count(), 1u);
    EXPECT_EQ(store.last_timestamp(), 7u);
}

TEST(FrameStore, ReadsAtTheStoredSizeOrResizedAndNamesAMissingIndex)
{
    FrameStore store({64, 32, 10, 90, 0, 0});
    const auto pixels = bgra(64, 32, 120);
    store.push_frame(pixels.data(), pixels.size(), 0);
    const auto stored = std::get<RgbImage>(store.read_frame(0, 0, 0));
    // Asking for 0 x 0 means the stored size, so it must give the same bytes as asking for 64 x
    // 32.
    const auto same = std::get<RgbImage>(store.read_frame(0, 64, 32));
    EXPECT_EQ(stored.pixels, same.pixels);
    EXPECT_EQ(stored.pixels.size(), 64u * 32 * 3);
    // Quality 90 keeps full chroma: the grey channel comes back within JPEG noise.
    EXPECT_NEAR(stored.pixels[1], 120, 3);
    const auto half = std::get<RgbImage>(store.read_frame(0, 32, 16));
    EXPECT_EQ(half.pixels.size(), 32u * 16 * 3);
    // Row 8, column 0, green: byte 32 * 8 * 3 + 1 = 769 of the halved image.
    EXPECT_NEAR(half.pixels[32 * 8 * 3 + 1], 120, 3);
    EXPECT_EQ(std::get<Failure>(store.read_frame(1, 0, 0)).text, "frame index 1 out of range (count=1)");
    for (std::uint32_t i = 1; i < 5; ++i)
        store.push_frame(pixels.data(), pixels.size(), i * 100);
    // An index equal to the count is the first invalid one: with five frames, 5 fails and 4 still
    // reads.
    EXPECT_EQ(std::get<Failure>(store.read_frame(5, 0, 0)).text, "frame index 5 out of range (count=5)");
    EXPECT_TRUE(std::holds_alternative<RgbImage>(store.read_frame(4, 0, 0)));
}

TEST(FrameStore, UndecodableBytesAreReportedAsAJpegFormatFailure)
{
    FrameStore store({8, 8, 10, 90, 0, 0});
    // append_stored takes the bytes without encoding them, so the bad data only comes to light
    // when the frame is read.
    store.append_stored({{1, 2, 3, 4}, 0});
    const auto read = store.read_frame(0, 0, 0);
    ASSERT_TRUE(std::holds_alternative<Failure>(read));
    // rfind with position 0 is a prefix test; the text after the prefix is left open.
    EXPECT_EQ(std::get<Failure>(read).text.rfind("jpeg format: ", 0), 0u) << std::get<Failure>(read).text;
}

} // namespace
} // namespace velqa::gif_engine
