/*
 * Opens a PulseAudio record stream on the default output's monitor and wraps it as a SoundSource,
 * turning the library's error codes into text or a thrown failure. MonitorListener takes such a
 * source, or one handed in, and reads it on its own thread into a buffer that is overwritten each
 * time. A failed read ends that thread quietly; the listener object stays valid until it is
 * destroyed.
 */
#include "monitor_stream.h"

#include "media_libraries.h"
#include "recording_records.h"

#include <vector>

namespace velqa::video_recorder {
namespace {

// The sound server's name for the monitor of whatever output is the default one.
constexpr const char* kDefaultMonitor = "@DEFAULT_MONITOR@";

class MonitorSource final : public SoundSource {
  public:
    explicit MonitorSource(pa_simple* stream) : stream_(stream) {}
    ~MonitorSource() override { media().pa_simple_free(stream_); }
    MonitorSource(const MonitorSource&) = delete;
    MonitorSource& operator=(const MonitorSource&) = delete;

    bool read(std::span<std::int16_t> samples, std::string& failure) override
    {
        int error = 0;
        if (media().pa_simple_read(stream_, samples.data(), samples.size_bytes(), &error) >= 0)
            return true;
        failure = media().pa_strerror(error);
        return false;
    }
    std::chrono::microseconds latency() override
    {
        int error = 0;
        const pa_usec_t latency = media().pa_simple_get_latency(stream_, &error);
        // PulseAudio returns its error as the largest unsigned value, which must become zero here
        // before it can pass for an enormous delay.
        return std::chrono::microseconds(latency == static_cast<pa_usec_t>(-1) ? 0 : latency);
    }

  private:
    pa_simple* stream_;
};

} // namespace

std::unique_ptr<SoundSource> open_default_monitor()
{
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kAudioRate, kAudioChannels};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // In bytes: 480 frames * 2 channels * 2 bytes = 1920 per fragment.
    attributes.fragsize = static_cast<std::uint32_t>(kFragmentFrames * kAudioChannels * sizeof(std::int16_t));
    int error = 0;
    pa_simple* stream = media().pa_simple_new(nullptr, "velqa", PA_STREAM_RECORD, kDefaultMonitor, "system audio",
                                              &spec, nullptr, &attributes, &error);
    if (stream == nullptr)
        fail("audio_device", std::string("Open the default output's monitor: ") + media().pa_strerror(error));
    return std::make_unique<MonitorSource>(stream);
}

MonitorListener::MonitorListener() : MonitorListener(open_default_monitor()) {}

MonitorListener::MonitorListener(std::unique_ptr<SoundSource> source) : source_(std::move(source))
{
    // Started in the body, once source_ and quit_ are initialised, because the thread uses both at
    // once.
    reader_ = std::thread([this] {
        std::vector<std::int16_t> samples(kFragmentFrames * kAudioChannels);
        std::string failure;
        // A read returns within one fragment, so the end is never waited for longer.
        while (!quit_ && source_->read(samples, failure)) {
        }
    });
}

MonitorListener::~MonitorListener()
{
    // The flag comes before the join, or the loop would have no reason to end; the join keeps
    // source_ alive until the last read has returned.
    quit_ = true;
    reader_.join();
}

} // namespace velqa::video_recorder
