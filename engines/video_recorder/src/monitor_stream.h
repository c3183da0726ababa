// The sound server's monitor of the default output, read in fragments of 10 ms: what a recording
// captures, and what keeps an output listened to while a recording is about to start.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace velqa::video_recorder {

inline constexpr std::uint32_t kAudioRate = 48000;
inline constexpr std::size_t kAudioChannels = 2;
// Frames of one fragment the server hands over: the reader wakes often enough for a tight
// timeline, and an output listened to this closely plays as it goes.
inline constexpr std::size_t kFragmentFrames = kAudioRate / 100;

// Where the played sound comes from: the monitor of the default output (open_default_monitor),
// or whatever a caller hands in. Used by one reader thread.
class SoundSource {
  public:
    virtual ~SoundSource() = default;
    // Blocks until samples (interleaved stereo) are full; false with the reason in failure.
    virtual bool read(std::span<std::int16_t> samples, std::string& failure) = 0;
    // How long ago the last frame read left the source; zero when unknown.
    virtual std::chrono::microseconds latency() = 0;
};

// Opens the monitor as 48000 Hz stereo 16-bit. Throws "audio_device" with the server's reason.
std::unique_ptr<SoundSource> open_default_monitor();

// Listens to the default output from construction to destruction, dropping what it hears.
// Nobody listening, an output renders its sound up to two seconds ahead and hands that block to
// its monitor at once; a recorder that opens the monitor then hears nothing until the output
// has played the block out, so its first second or two stays silent. Listened to in fragments
// of 10 ms, the output renders that far ahead only: held from when a recording is armed until
// it ends, this lets the recording's own stream hear the output from its first frame.
class MonitorListener {
  public:
    // Throws "audio_device" like open_default_monitor.
    MonitorListener();
    explicit MonitorListener(std::unique_ptr<SoundSource> source);
    ~MonitorListener();
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;

  private:
    std::unique_ptr<SoundSource> source_;
    std::atomic<bool> quit_{false};
    std::thread reader_;
};

} // namespace velqa::video_recorder
