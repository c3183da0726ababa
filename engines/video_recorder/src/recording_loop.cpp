/*
 * Runs one recording from the "ready" event to "complete" or "cancelled" on a single thread. Each
 * pass reads the request flags, derives the active time, moves sound to the writer and, when a
 * frame is due, captures and converts one. The counters tie the steps together: pauses are
 * subtracted from the active time, and that time stamps both video and sound, so the two stay
 * aligned. When stop is seen, the rest of the sound is written, then the writer is finalized, and
 * only then may the output get its final name. Failures leave as exceptions, from any step, to the
 * caller.
 */
#include "recording_loop.h"

#include "engine_json.hpp"
#include "frame_conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace velqa::video_recorder {
namespace {

using namespace std::chrono_literals;
// Bounds how long one sleep of the loop can delay its next look at the flags and the sound.
constexpr auto kLongestSleep = 10ms;

// Truncates, so 1.2345 s gives 1234. Zero, negative and NaN input fail the comparison and give 0,
// which keeps an invalid conversion to unsigned from happening.
std::uint64_t elapsed_ms(double elapsed)
{
    return elapsed > 0.0 ? static_cast<std::uint64_t>(elapsed * 1000.0) : 0;
}

std::string counters_json(const RecordingCounters& counters)
{
    engine::JsonWriter json;
    json.begin_object()
        .key("frames")
        .value(counters.frames)
        .key("elapsed_ms")
        .value(elapsed_ms(counters.elapsed))
        .key("dropped")
        .value(counters.dropped)
        .end_object();
    return json.take();
}

void send_ready(const RecordingParts& parts)
{
    const EncoderIdentity& identity = parts.writer.identity();
    const RecordingOptions& options = parts.options;
    engine::JsonWriter json;
    json.begin_object()
        .key("encoder")
        .value(identity.encoder)
        .key("hardware")
        .value(identity.hardware)
        .key("encoder_identified")
        .value(identity.encoder_identified)
        .key("width")
        .value(options.width)
        .key("height")
        .value(options.height)
        .key("fps")
        .value(options.fps)
        .key("bitrate")
        .value(options.bitrate)
        .key("audio")
        .value(options.system_audio ? "system" : "none")
        .end_object();
    emit_event(parts.sink, "ready", json.take());
}

// The caller passes the reading it has just folded into the maximum, so max_queued_bytes is never
// below queued_bytes in an event.
void send_progress(const RecordingParts& parts, const RecordingCounters& counters, std::uint64_t queued)
{
    engine::JsonWriter json;
    json.begin_object()
        .key("frames")
        .value(counters.frames)
        .key("elapsed_ms")
        .value(elapsed_ms(counters.elapsed))
        .key("dropped")
        .value(counters.dropped)
        .key("queued_bytes")
        .value(queued)
        .key("max_queued_bytes")
        .value(counters.max_queued_bytes)
        .end_object();
    emit_event(parts.sink, "progress", json.take());
}

// "finalized" can be a constant because finish gets here only after finalize and keep have both
// returned without throwing.
void send_complete(const RecordingParts& parts, const RecordingCounters& counters)
{
    const EncoderIdentity& identity = parts.writer.identity();
    engine::JsonWriter json;
    json.begin_object()
        .key("frames")
        .value(counters.frames)
        .key("elapsed_ms")
        .value(elapsed_ms(counters.elapsed))
        .key("dropped")
        .value(counters.dropped)
        .key("output")
        .value(parts.output.path())
        .key("path")
        .value(parts.output.path())
        .key("encoder")
        .value(identity.encoder)
        .key("hardware")
        .value(identity.hardware)
        .key("max_queued_bytes")
        .value(counters.max_queued_bytes)
        .key("finalized")
        .value(true)
        .end_object();
    emit_event(parts.sink, "complete", json.take());
}

void capture_frame(const RecordingParts& parts, RecordingCounters& counters)
{
    parts.capture.grab();
    // The first frame is stamped 0 however late it comes, so the video starts at the beginning of
    // the timeline.
    const std::int64_t time = counters.frames == 0 ? 0 : to_hundred_ns(counters.elapsed);
    // The held frame is flushed with the new frame's time before a buffer is requested for the new
    // one; keep this order.
    parts.writer.flush_pending_video(time);
    const std::span<std::uint8_t> sample = parts.writer.next_frame_buffer();
    bgra_to_nv12(parts.capture.frame(), parts.capture.stride(), parts.options.width, parts.options.height, sample);
    parts.writer.hold_video_frame(time);
    counters.frames += 1;
    const std::uint64_t queued = parts.writer.queued_bytes();
    counters.max_queued_bytes = std::max(counters.max_queued_bytes, queued);
    const Clock::time_point now = Clock::now();
    counters.next_due += counters.interval;
    // Slots missed by more than a whole interval are skipped and counted, not caught up. With a
    // 100 ms interval, next_due at 100 and now at 350, it moves to 200 and then 300, dropped grows
    // by 2, and the next frame is due at once.
    while (counters.next_due + counters.interval < now) {
        counters.next_due += counters.interval;
        counters.dropped += 1;
    }
    if (counters.elapsed >= counters.next_progress) {
        send_progress(parts, counters, queued);
        // Counted from the current active time, not from the old mark, so a slow stretch is not
        // followed by a burst of events. The mark starts at 0, so the first frame reports too.
        counters.next_progress = counters.elapsed + 1.0;
    }
}

void finish(const RecordingParts& parts, RecordingCounters& counters)
{
    counters.elapsed = counters.active_seconds(Clock::now());
    // With no frame there is nothing to finalize, so even a plain stop ends as "cancelled" and the
    // output is not kept.
    if (counters.frames == 0) {
        emit_event(parts.sink, "cancelled", counters_json(counters));
        return;
    }
    // During a pause the sound was already stopped and written up to the pause, so there is
    // nothing to wait for.
    if (!counters.paused_since) {
        // Sound still on its way from the server belongs to the recording: wait for it, but not
        // for a server that went quiet.
        const Clock::time_point drained = Clock::now() + 1500ms;
        while (!parts.audio.captured_until(counters.elapsed) && Clock::now() < drained) {
            parts.audio.pump();
            std::this_thread::sleep_for(5ms);
        }
        parts.audio.pause();
    }
    parts.audio.write_until(parts.writer, counters.elapsed);
    if (parts.audio.active())
        write_diagnostic("audio_stopped", parts.audio.statistics_text());
    parts.writer.finalize(to_hundred_ns(counters.elapsed));
    // Cancel is looked at only after finalizing. Returning without keep leaves the partial file to
    // be deleted by its owner.
    if (parts.flags.cancel.load()) {
        emit_event(parts.sink, "cancelled", counters_json(counters));
        return;
    }
    parts.output.keep();
    send_complete(parts, counters);
}

} // namespace

RecordingCounters::RecordingCounters(std::uint32_t fps, Clock::time_point now)
    : start(now), next_due(now), interval(frame_interval(fps))
{
}

double RecordingCounters::active_seconds(Clock::time_point now) const
{
    // An open pause freezes the clock at its start. Started at 0 s, with 2 s of earlier pauses and
    // a pause open since 10 s, the result is 8 s whether now is 11 s or 15 s.
    const Clock::time_point reference = paused_since.value_or(now);
    Clock::duration active = reference > start ? reference - start : Clock::duration{0};
    active = active > paused_total ? active - paused_total : Clock::duration{0};
    return std::chrono::duration<double>(active).count();
}

Clock::duration frame_interval(std::uint32_t fps)
{
    // An fps of 0 counts as 1, which avoids a division by zero; 60 gives 16,666,666 ns.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1'000'000'000 / std::max(1u, fps)));
}

std::int64_t to_hundred_ns(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double units = seconds * 10'000'000.0;
    // The limits lie just inside the 64-bit range, because converting a double beyond it is
    // undefined. An ordinary value such as 1.5 s gives 15,000,000.
    if (units >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (units <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(units);
}

void recording_loop(const RecordingParts& parts, RecordingCounters& counters)
{
    send_ready(parts);
    for (;;) {
        if (parts.flags.stop.load())
            break;
        const Clock::time_point now = Clock::now();
        counters.elapsed = counters.active_seconds(now);
        const bool pause_wanted = parts.flags.pause.load();
        if (pause_wanted && !counters.paused_since) {
            parts.audio.pause();
            parts.audio.write_until(parts.writer, counters.elapsed);
            // The same instant that gave elapsed becomes the pause start, so elapsed stays at this
            // value until the recording resumes.
            counters.paused_since = now;
            emit_event(parts.sink, "paused", counters_json(counters));
            continue;
        }
        if (pause_wanted) {
            std::this_thread::sleep_for(kLongestSleep);
            continue;
        }
        if (counters.paused_since) {
            const Clock::duration paused =
                now > *counters.paused_since ? now - *counters.paused_since : Clock::duration{0};
            counters.paused_since.reset();
            counters.paused_total += paused;
            // The schedule moves by the length of the pause, so paused time is not counted as
            // dropped frames: a frame due at 5.00 s with a pause of 3 s is now due at 8.00 s.
            counters.next_due += paused;
            parts.audio.resume(counters.paused_total);
            emit_event(parts.sink, "resumed", counters_json(counters));
            continue;
        }
        parts.audio.pump();
        parts.audio.write_until(parts.writer, counters.elapsed - kAudioWriteLagSeconds);
        if (now < counters.next_due) {
            // The extra millisecond makes the sleep end after the due time, not just short of it:
            // 3 ms left sleeps 4 ms, 16 ms left sleeps 10 ms and then looks again.
            std::this_thread::sleep_for(std::min<Clock::duration>(counters.next_due - now + 1ms, kLongestSleep));
            continue;
        }
        capture_frame(parts, counters);
    }
    finish(parts, counters);
}

} // namespace velqa::video_recorder
