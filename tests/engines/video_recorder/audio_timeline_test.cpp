// Where captured sound lands on the recording's timeline: fragments continue each other without a
// seam whatever their read times, stalls, backlogs and sound handed over ahead included; only
// frames that never came leave a hole of silence; what the writer asks for beyond the capture is
// silence, and a fragment arriving after its place was written loses what was written.
#include "loopback_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using velqa::video_recorder::AudioTimeline;
using velqa::video_recorder::kAudioHoleWindowFrames;
using velqa::video_recorder::kAudioJitterFrames;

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

// Fragments of 480 frames read at the frame their read time gives; value stands for the
// fragment's own samples.
struct Read {
    std::int64_t at;
    std::int16_t value;
};

// 200 fragments read in real time from frame 1000 on, valued 1, 2, ...
std::vector<Read> steady()
{
    std::vector<Read> reads;
    for (int i = 0; i < 200; ++i)
        reads.push_back({1000 + 480 * i, static_cast<std::int16_t>(i + 1)});
    return reads;
}

TEST(AudioTimeline, FragmentsContinueUnlessTheyStayLateForAWholeSecond)
{
    struct Case {
        const char* name;
        std::vector<Read> reads;
        std::uint64_t hole; // frames of silence the lost frames leave, 0 for none
    };
    std::vector<Case> cases;
    // Read times scattered by the reader's wake-ups and the server's bursts.
    cases.push_back({"scattered read times", steady(), 0});
    for (std::size_t i = 1; i < 200; ++i)
        cases.back().reads[i].at += std::int64_t((i * 7919) % 9000);
    // The server stalls for 0.7 s and then hands the backlog over at once.
    cases.push_back({"a stall and its backlog", steady(), 0});
    for (std::size_t i = 40; i < 110; ++i)
        cases.back().reads[i].at = cases.back().reads[40].at + 33600;
    // An output that rendered ahead hands two thirds of a second over at once, then plays on.
    cases.push_back({"sound rendered ahead", steady(), 0});
    for (std::size_t i = 1; i < 200; ++i)
        cases.back().reads[i].at -= std::min<std::int64_t>(std::int64_t(i), 66) * 480;
    // The server loses 0.3 s: from fragment 40 on every one is read 14400 frames later than
    // where the sound left off.
    cases.push_back({"frames that never came", steady(), 14400});
    for (std::size_t i = 40; i < 200; ++i)
        cases.back().reads[i].at += 14400;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioTimeline timeline;
        // What the track should hold: silence up to the first read, then every fragment, with
        // the hole wherever the timeline found it (a second of late fragments after the loss).
        std::vector<std::pair<int, int>> expected{{0, 1000}};
        std::uint64_t end = 1000;
        std::int64_t hole_at = -1;
        for (const Read& read : c.reads) {
            const auto samples = tone(480, read.value);
            const std::uint64_t silence = timeline.statistics().missing_frames_filled_silence;
            timeline.place(read.at, samples.data(), 480);
            const std::uint64_t filled = timeline.statistics().missing_frames_filled_silence - silence;
            if (filled > 0 && read.value > 1) {
                EXPECT_EQ(hole_at, -1) << "a second hole at " << end;
                EXPECT_EQ(filled, c.hole);
                hole_at = std::int64_t(end);
                expected.push_back({0, int(filled)});
                end += filled;
            }
            expected.push_back({read.value, 480});
            end += 480;
        }
        if (c.hole > 0) {
            // Found once a whole second of sound after the loss had come late.
            EXPECT_GE(hole_at, 1000 + 40 * 480 + kAudioHoleWindowFrames);
            EXPECT_LE(hole_at, 1000 + 40 * 480 + kAudioHoleWindowFrames + kAudioJitterFrames);
        } else {
            EXPECT_EQ(hole_at, -1);
        }
        EXPECT_EQ(runs(timeline.take_until(end)), expected);
        EXPECT_EQ(timeline.statistics().late_frames_discarded, 0u);
        EXPECT_EQ(timeline.statistics().discontinuities, c.hole > 0 ? 1u : 0u);
    }
}

TEST(AudioTimeline, WhatTheWriterPassedIsSilenceAndFramesArrivingAfterItAreDropped)
{
    AudioTimeline timeline;
    const auto a = tone(480, 1);
    const auto b = tone(960, 2);
    timeline.place(100, a.data(), 480);
    // The writer asks beyond the capture: silence past the fragment's end.
    EXPECT_EQ(runs(timeline.take_until(1000)), (std::vector<std::pair<int, int>>{{0, 100}, {1, 480}, {0, 420}}));
    EXPECT_EQ(timeline.statistics().missing_frames_filled_silence, 520u);
    // The next fragment continues at 580 and loses what was written meanwhile.
    timeline.place(580, b.data(), 960);
    EXPECT_EQ(timeline.statistics().late_frames_discarded, 420u);
    EXPECT_EQ(runs(timeline.take_until(1540)), (std::vector<std::pair<int, int>>{{2, 540}}));
    EXPECT_EQ(timeline.written(), 1540u);
    EXPECT_EQ(timeline.statistics().capture_backed_frames, 480u + 540u);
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
