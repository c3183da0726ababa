// The frame recorder on the test desktop: the recorded area inside the region's border, ticks
// that sample a chosen pointer, the frames built at the stop, and the states it passes through.
#include "gif/frame_recorder.h"
#include "platform/fake/fake_pointer_state.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

TEST(FrameRecorderTicks, SpreadOverTheFramesOrClampToTheLast)
{
    EXPECT_EQ(FrameRecorder::tick_for_frames(10, 5), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(FrameRecorder::tick_for_frames(5, 10), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(FrameRecorder::tick_for_frames(3, 0), (std::vector<int>{-1, -1, -1}));
}

TEST(FrameRecorder, RecordsInsideTheBorderSamplesThePointerAndStops)
{
    auto pointer = std::make_unique<platform::FakePointerState>();
    platform::FakePointerState* fake = pointer.get();
    fake->set(platform::PointerState{QPoint(60, 45), true, false});
    FrameRecorder recorder(nullptr, std::move(pointer));
    QSignalSpy states(&recorder, &FrameRecorder::state_changed);
    QSignalSpy stopped(&recorder, &FrameRecorder::stop_finished);

    recorder.stop_async(); // idle: finished at once, no state change
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(states.count(), 0);

    recorder.region = QRect(40, 30, 3, 3);
    recorder.start();
    ASSERT_EQ(recorder.state(), FrameRecorder::RECORDING);
    EXPECT_EQ(recorder.capture_rect(), QRect(41, 31, 2, 2));
    recorder.stop_async();
    ASSERT_TRUE(wait_until([&] { return stopped.count() == 2; }));
    recorder.discard();

    recorder.region = QRect(40, 30, 102, 82);
    recorder.set_fps(16);
    recorder.start();
    ASSERT_EQ(recorder.state(), FrameRecorder::RECORDING);
    ASSERT_TRUE(wait_until([&] { return recorder.store()->frame_count() >= 6; }));
    recorder.pause();
    EXPECT_EQ(recorder.state(), FrameRecorder::PAUSED);
    recorder.resume();
    recorder.stop_async();
    ASSERT_TRUE(wait_until([&] { return stopped.count() == 3; }));
    EXPECT_EQ(recorder.state(), FrameRecorder::STOPPED);
    const QStringList seen = [&] {
        QStringList names;
        for (const auto& args : states)
            names << args.at(0).toString();
        return names;
    }();
    EXPECT_EQ(seen.mid(seen.size() - 4), (QStringList{"RECORDING", "PAUSED", "RECORDING", "STOPPED"}));

    ASSERT_FALSE(recorder.frames().empty());
    EXPECT_EQ(std::int64_t(recorder.frames().size()), recorder.store()->frame_count());
    const FrameData& first = recorder.frames().front();
    // The region less its one-pixel border, the pointer measured from the recorded corner.
    EXPECT_EQ(first.width, 100);
    EXPECT_EQ(first.height, 80);
    ASSERT_TRUE(first.has_cursor);
    EXPECT_EQ(first.cursor.x, 19); // 60 - 41
    EXPECT_EQ(first.cursor.y, 14);
    EXPECT_EQ(first.cursor.buttons, 1);
    EXPECT_TRUE(first.cursor.inside);
    EXPECT_EQ(recorder.last_timestamp(), recorder.frames().back().timestamp);
}

} // namespace
} // namespace velqa
