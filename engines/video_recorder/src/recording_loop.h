// The loop of one recording: paces the frames at the requested rate, keeps pauses out of the
// timestamps, grabs, converts and hands each frame to the writer, and sends the status events.
#pragma once

#include "capture_source.h"
#include "loopback_capture.h"
#include "mp4_writer.h"
#include "recording_records.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace velqa::video_recorder {

using Clock = std::chrono::steady_clock;

struct RequestFlags {
    std::atomic<bool> stop{false};
    std::atomic<bool> cancel{false};
    std::atomic<bool> pause{false};
};

struct RecordingCounters {
    explicit RecordingCounters(std::uint32_t fps, Clock::time_point now);

    Clock::time_point start;
    std::optional<Clock::time_point> paused_since;
    Clock::duration paused_total{0};
    Clock::time_point next_due;
    Clock::duration interval;
    double elapsed = 0.0; // seconds of active time at the top of the latest pass
    std::uint64_t frames = 0;
    std::uint64_t dropped = 0;
    std::uint64_t max_queued_bytes = 0;
    double next_progress = 0.0;

    // The active time up to now (or to the pause start), never below 0.
    double active_seconds(Clock::time_point now) const;
};

// One second divided by fps, truncated to whole nanoseconds.
Clock::duration frame_interval(std::uint32_t fps);
// Seconds into 100-ns units, truncated and saturating; NaN gives 0.
std::int64_t to_hundred_ns(double seconds);

struct RecordingParts {
    const RecordingOptions& options;
    RequestFlags& flags;
    CaptureSource& capture;
    LoopbackCapture& audio;
    Mp4Writer& writer;
    OwnedOutput& output;
    const EventSink& sink;
};

// Throws RecordingFailure; returns after "complete" or "cancelled".
void recording_loop(const RecordingParts& parts, RecordingCounters& counters);

} // namespace velqa::video_recorder
