// Where captured sound lands on the recording's timeline: fragments that follow each other within
// the clock's jitter join without a seam, a gap becomes silence, a late fragment loses what was
// written already, and what the writer asks for beyond the capture is silence.
#include "loopback_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velqa::video_recorder::AudioTimeline;

std::vector<std::int16_t> tone(std::size_t frames, std::int16_t value)
{
    return std::vector<std::int16_t>(frames * 2, value);
}

// The value of each frame taken (left channel), run-length: {value, count}.
std::vector<std::pair<int, int>> runs(const std::vector<std::int16_t>& samples)
{
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        if (out.empty() || out.back().first != samples[i])
            out.push_back({samples[i], 0});
        out.back().second += 1;
    }
    return out;
}

TEST(AudioTimeline, JitterJoinsGapsAreSilenceLateFramesAreDropped)
{
    AudioTimeline timeline;
    const auto a = tone(480, 1);
    const auto b = tone(480, 2);
    const auto c = tone(480, 3);
    timeline.place(100, a.data(), 480);
    timeline.place(100 + 480 + 3000, b.data(), 480); // within the jitter: joins at 580
    timeline.place(15000, c.data(), 480);            // a gap: silence up to 15000
    EXPECT_EQ(timeline.statistics().discontinuities, 1u);
    const auto taken = timeline.take_until(16000);
    const std::vector<std::pair<int, int>> expected{{0, 100},          {1, 480}, {2, 480},
                                                    {0, 15000 - 1060}, {3, 480}, {0, 16000 - 15480}};
    EXPECT_EQ(runs(taken), expected);
    EXPECT_EQ(timeline.statistics().capture_backed_frames, 1440u);
    EXPECT_EQ(timeline.statistics().missing_frames_filled_silence, 16000u - 1440u);

    // The capture fell behind: the writer filled silence past the end of a fragment, and the
    // next fragment, joined where the previous one ended, loses what was written meanwhile.
    const auto d = tone(480, 4);
    const auto e = tone(960, 5);
    timeline.place(27000, d.data(), 480);
    EXPECT_EQ(runs(timeline.take_until(28000)), (std::vector<std::pair<int, int>>{{0, 11000}, {4, 480}, {0, 520}}));
    timeline.place(27580, e.data(), 960);
    EXPECT_EQ(timeline.statistics().late_frames_discarded, 520u);
    EXPECT_EQ(runs(timeline.take_until(28440)), (std::vector<std::pair<int, int>>{{5, 440}}));
    EXPECT_EQ(timeline.written(), 28440u);
}

TEST(AudioTimeline, ClearedPendingFramesAreNeverWritten)
{
    AudioTimeline timeline;
    const auto a = tone(960, 7);
    timeline.place(0, a.data(), 960);
    EXPECT_EQ(runs(timeline.take_until(480)), (std::vector<std::pair<int, int>>{{7, 480}}));
    timeline.clear_pending();
    EXPECT_EQ(runs(timeline.take_until(960)), (std::vector<std::pair<int, int>>{{0, 480}}));
    EXPECT_TRUE(timeline.take_until(900).empty());
}

} // namespace
