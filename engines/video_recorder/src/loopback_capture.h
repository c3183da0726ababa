// What the computer plays, for one recording: the sound server's monitor of the default output,
// delivered as 48000 Hz stereo 16-bit and placed on the recording's active timeline by the time
// each fragment was captured, so that pauses cut the same stretch out of sound and picture.
// A reader thread blocks on the server from the capture's opening on; everything else runs on the
// recording's thread.
#pragma once

#include "monitor_stream.h"
#include "recording_records.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velqa::video_recorder {

class Mp4Writer;

inline constexpr std::size_t kAudioChunkFrames = 960;
// The most 960-frame chunks one pump may find waiting.
inline constexpr std::size_t kLongestAudioBacklogChunks = 256;

// Where captured fragments land on the timeline. The sound server hands the monitor's frames
// over without losing one, but not evenly: after a stall of the server or of the reader a
// fragment arrives late and a burst brings the backlog, and an output that rendered ahead hands
// that sound over early. So the first fragment goes where its read time says and each later one
// continues where the previous one ended, unless the read times disagree for good: when every
// fragment of the last second of sound (kAudioHoleWindowFrames) arrived more than
// kAudioJitterFrames (0.2 s) later than its place, frames were lost, and the sound moves on by
// the least of those delays, silence filling the hole.
inline constexpr std::int64_t kAudioJitterFrames = 9600;
inline constexpr std::int64_t kAudioHoleWindowFrames = 48000;

// The longest an output renders its sound ahead: a monitor opened just after the output rendered
// hands over nothing until that block has played out.
inline constexpr std::chrono::milliseconds kLongestSoundWait{2500};

// How far the sound written during the recording stays behind the picture: the sound server
// hands a monitor's sound over in bursts, often more than half a second after it was played, and
// what arrives after its place was written is lost.
inline constexpr double kAudioWriteLagSeconds = 1.0;

// The captured frames waiting for the writer, by absolute output frame number; gaps are
// silence, frames behind what was written already are late and dropped.
class AudioTimeline {
  public:
    struct Statistics {
        std::uint64_t packets = 0;
        std::uint64_t captured_input_frames = 0;
        std::uint64_t capture_backed_frames = 0;
        std::uint64_t missing_frames_filled_silence = 0;
        std::uint64_t late_frames_discarded = 0;
        std::uint64_t discontinuities = 0;
        std::uint64_t nonzero_frames = 0;
    };

    // One fragment of interleaved stereo samples whose first frame its read time puts at frame
    // start.
    void place(std::int64_t start, const std::int16_t* samples, std::size_t frames);
    // Frames [written, end) as interleaved stereo, silence where nothing was captured.
    std::vector<std::int16_t> take_until(std::uint64_t end);
    // Drops what waits (a resume starts from what is captured afterwards).
    void clear_pending();
    std::uint64_t written() const { return written_; }
    // The frame after the last one captured; -1 before the first or after a clear.
    std::int64_t captured_end() const { return expected_next_.value_or(-1); }
    const Statistics& statistics() const { return statistics_; }

  private:
    struct Placed {
        std::int64_t at;   // where the fragment went
        std::int64_t late; // how much later its read time would have put it
    };
    // Where a fragment that its read time puts at start goes.
    std::int64_t continued_at(std::int64_t start);

    std::uint64_t written_ = 0;
    std::deque<std::int16_t> pending_; // interleaved, from frame written_ on
    std::optional<std::int64_t> expected_next_;
    std::deque<Placed> recent_; // the fragments of the last kAudioHoleWindowFrames of sound
    Statistics statistics_;
};

class LoopbackCapture {
  public:
    // Without system audio nothing is opened and every step does nothing. Throws "audio_device".
    explicit LoopbackCapture(bool system_audio);
    // Captures from source (null: nothing, as without system audio).
    explicit LoopbackCapture(std::unique_ptr<SoundSource> source);
    ~LoopbackCapture();
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    bool active() const { return source_ != nullptr; }
    // Waits until the monitor hands over its first fragment, but not past deadline nor once stop
    // is set; at once without capture. An output that rendered ahead before the monitor opened
    // hands nothing over until that block has played out (up to kLongestSoundWait): a recording
    // that started meanwhile would open with silence where the output played. True when sound
    // flows.
    bool wait_for_sound(std::chrono::steady_clock::time_point deadline, const std::atomic<bool>& stop);
    // The recording's start; fragments are placed relative to it, and the ones read before it
    // are dropped but the newest.
    void start(std::chrono::steady_clock::time_point origin);
    // Moves what the reader captured onto the timeline.
    void pump();
    // Whether the sound up to active seconds has arrived (always without capture or in a pause).
    bool captured_until(double active_seconds) const;
    // Hands the timeline up to active seconds to the writer, in chunks of at most 960 frames.
    void write_until(Mp4Writer& writer, double active_seconds);
    // Takes the last fragments and stops placing new ones.
    void pause();
    // Drops what was captured meanwhile; later fragments are shifted back by every pause.
    void resume(std::chrono::steady_clock::duration paused_total);
    std::string statistics_text() const;

  private:
    struct Fragment {
        std::chrono::steady_clock::time_point read; // when the reader received its last frame
        std::vector<std::int16_t> samples;
    };
    void read_fragments();

    std::unique_ptr<SoundSource> source_;
    std::thread reader_;
    std::atomic<bool> quit_{false};
    std::mutex mutex_;
    std::condition_variable heard_changed_;
    bool heard_ = false;   // a fragment arrived
    bool started_ = false; // every fragment is kept for the timeline, not just the newest
    std::deque<Fragment> fragments_;
    std::string reader_failure_;
    std::chrono::steady_clock::time_point origin_;
    std::chrono::steady_clock::duration paused_total_{0};
    bool paused_ = false;
    std::atomic<std::int64_t> largest_latency_us_{0};
    AudioTimeline timeline_;
};

} // namespace velqa::video_recorder
