// Playback over a real store: frames in order at the decode size, the trim range, seeks that
// free the decoder, the end of a run also when a frame cannot be decoded, and still frames.
#include "gif/playback_engine.h"
#include "tests/gif/gif_test_store.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

// Timestamps step by 100 ms as in filled_store, so entry i describes stored frame i when both get
// the same count and size.
std::vector<FrameData> frame_list(int count, int width, int height)
{
    std::vector<FrameData> frames(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        frames[std::size_t(i)] = {i * 100, width, height, {}, {}, false};
    return frames;
}

class Playback : public testing::Test {
  protected:
    // The engine gets the address of frames_, so the list is filled before the call and stays in
    // the fixture.
    void load(int count, int fps = 60)
    {
        frames_ = frame_list(count, 40, 20);
        store_ = test::filled_store(40, 20, count);
        engine_.load(&frames_, fps, store_);
    }
    std::vector<FrameData> frames_;
    std::shared_ptr<gifrecorder::FrameStore> store_;
    // Declared last, so it is destroyed first, while the list and store it was loaded with still
    // exist.
    PlaybackEngine engine_;
};

TEST_F(Playback, PlaysTheTrimmedRangeInOrderAtTheDecodeSizeAndStops)
{
    load(8);
    // Both ends are inclusive: 2 to 5 plays frames 2, 3, 4 and 5, hence the count of 4 below.
    engine_.set_trim(2, 5);
    engine_.set_target_size(20, 10);
    QSignalSpy shown(&engine_, &PlaybackEngine::frame_ready);
    QSignalSpy finished(&engine_, &PlaybackEngine::playback_finished);
    // The spies are already listening, so a frame_ready emitted by seek itself would spoil that
    // count.
    engine_.seek(2);
    engine_.play();
    ASSERT_TRUE(wait_until([&] { return finished.count() == 1; }));
    ASSERT_EQ(shown.count(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto image = shown.at(i).at(0).value<QImage>();
        EXPECT_EQ(shown.at(i).at(1).toInt(), 2 + i);
        EXPECT_EQ(image.size(), QSize(20, 10));
        // Expected greys are 40, 50, 60 and 70; with a tolerance of 3 a neighbouring frame, 10
        // away, cannot pass.
        EXPECT_NEAR(qRed(image.pixel(10, 5)), 20 + 10 * (2 + i), 3) << "frame " << 2 + i;
    }
    EXPECT_EQ(engine_.state(), PlaybackEngine::stopped);
    EXPECT_FALSE(engine_.has_decoder());
}

TEST_F(Playback, SeekWhilePausedFreesTheDecoderAndPlayResumesThere)
{
    load(6, 10);
    engine_.play();
    ASSERT_TRUE(engine_.has_decoder());
    engine_.pause();
    QSignalSpy changed(&engine_, &PlaybackEngine::frame_changed);
    engine_.seek(4);
    EXPECT_FALSE(engine_.has_decoder());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 4);
    QSignalSpy shown(&engine_, &PlaybackEngine::frame_ready);
    engine_.play();
    // At least one, not exactly one: playback keeps running while the test waits.
    ASSERT_TRUE(wait_until([&] { return shown.count() >= 1; }));
    EXPECT_EQ(shown.at(0).at(1).toInt(), 4);

    // A trim that keeps the current frame inside announces nothing.
    QSignalSpy moved(&engine_, &PlaybackEngine::frame_changed);
    // The spy is already listening, so pausing must not announce a frame change either.
    engine_.pause();
    const int at = engine_.current();
    engine_.set_trim(0, 5);
    EXPECT_EQ(engine_.current(), at);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(Playback, AnUndecodableFrameStillLetsTheRunEnd)
{
    load(3);
    // Becomes frame 3, after frames 0 to 2; its timestamp of 300 matches entry 3 of the list built
    // next.
    test::append_broken_frame(*store_, 300);
    frames_ = frame_list(4, 40, 20);
    engine_.load(&frames_, 60, store_);
    QSignalSpy shown(&engine_, &PlaybackEngine::frame_ready);
    QSignalSpy finished(&engine_, &PlaybackEngine::playback_finished);
    engine_.play();
    ASSERT_TRUE(wait_until([&] { return finished.count() == 1; }));
    // The broken fourth frame emits no frame_ready, yet playback_finished still came.
    EXPECT_EQ(shown.count(), 3);
}

TEST_F(Playback, SpeedSetsTheTickAndStillFramesNeedAStore)
{
    load(2, 10);
    engine_.set_speed(0.05);
    // Speeds below 0.1 are raised to it. The tick is 1000 / fps / speed: 100 ms / 0.1 gives 1000
    // ms, and 100 ms / 2.0 gives 50 ms, applied while playing.
    EXPECT_DOUBLE_EQ(engine_.speed(), 0.1);
    engine_.play();
    EXPECT_EQ(engine_.timer().interval(), 1000);
    engine_.set_speed(2.0);
    EXPECT_EQ(engine_.timer().interval(), 50);
    const QImage still = engine_.frame_image(1, 40, 20);
    ASSERT_FALSE(still.isNull());
    EXPECT_NEAR(qRed(still.pixel(3, 3)), 30, 3);
    // Index 2 is one past the last of two frames and yields a null image.
    EXPECT_TRUE(engine_.frame_image(2, 40, 20).isNull());

    PlaybackEngine empty;
    const auto frames = frame_list(2, 40, 20);
    empty.load(&frames, 10, nullptr);
    empty.play();
    EXPECT_EQ(empty.state(), PlaybackEngine::stopped);
    EXPECT_TRUE(empty.frame_image(0, 40, 20).isNull());
}

} // namespace
} // namespace velqa
