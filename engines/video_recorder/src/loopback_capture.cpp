#include "loopback_capture.h"

#include "mp4_writer.h"

#include <algorithm>
#include <cmath>

namespace velqa::video_recorder {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kChannels = kAudioChannels;

} // namespace

std::int64_t AudioTimeline::continued_at(std::int64_t start)
{
    if (!expected_next_) {
        recent_.clear();
        return start;
    }
    // Read earlier than its place is sound the output rendered ahead, handed over at once: it
    // continues as well.
    // A fragment that ended before the recording's start counts too: the sound after it
    // continues from there.
    const std::int64_t late = start - *expected_next_;
    const std::int64_t at = *expected_next_;
    while (!recent_.empty() && recent_.front().at < at - kAudioHoleWindowFrames)
        recent_.pop_front();
    recent_.push_back({at, late});
    // A stall followed by its backlog leaves the fragments before it on time; only frames that
    // never came keep every fragment of a whole window late.
    std::int64_t least = late;
    for (const Placed& placed : recent_)
        least = std::min(least, placed.late);
    const bool whole_window = recent_.front().at <= at - kAudioHoleWindowFrames + kAudioJitterFrames;
    if (least <= kAudioJitterFrames || !whole_window)
        return at;
    statistics_.discontinuities += 1;
    for (Placed& placed : recent_)
        placed.late -= least;
    return at + least;
}

void AudioTimeline::place(std::int64_t start, const std::int16_t* samples, std::size_t frames)
{
    statistics_.packets += 1;
    statistics_.captured_input_frames += frames;
    start = continued_at(start);
    expected_next_ = start + static_cast<std::int64_t>(frames);
    // Pending frames always begin at the first frame not yet written.
    const std::uint64_t open = written_ + pending_.size() / kChannels;
    std::size_t skip = 0;
    if (start < static_cast<std::int64_t>(open)) {
        skip = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(open) - start, static_cast<std::int64_t>(frames)));
        statistics_.late_frames_discarded += skip;
    }
    const std::int64_t at = start + static_cast<std::int64_t>(skip);
    if (skip < frames && at > static_cast<std::int64_t>(open)) {
        const std::uint64_t gap = static_cast<std::uint64_t>(at) - open;
        pending_.insert(pending_.end(), gap * kChannels, 0);
        statistics_.missing_frames_filled_silence += gap;
    }
    statistics_.capture_backed_frames += frames - skip;
    for (std::size_t i = skip; i < frames; ++i) {
        const std::int16_t left = samples[i * kChannels];
        const std::int16_t right = samples[i * kChannels + 1];
        pending_.push_back(left);
        pending_.push_back(right);
        if (left != 0 || right != 0)
            statistics_.nonzero_frames += 1;
    }
}

std::vector<std::int16_t> AudioTimeline::take_until(std::uint64_t end)
{
    std::vector<std::int16_t> out;
    if (end <= written_)
        return out;
    const std::uint64_t wanted = end - written_;
    const std::uint64_t backed = std::min<std::uint64_t>(wanted, pending_.size() / kChannels);
    out.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(backed * kChannels));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(backed * kChannels));
    out.resize(wanted * kChannels, 0);
    statistics_.missing_frames_filled_silence += wanted - backed;
    written_ = end;
    return out;
}

void AudioTimeline::clear_pending()
{
    pending_.clear();
    expected_next_.reset();
    recent_.clear();
}

LoopbackCapture::LoopbackCapture(bool system_audio)
    : LoopbackCapture(system_audio ? open_default_monitor() : std::unique_ptr<SoundSource>())
{
}

LoopbackCapture::LoopbackCapture(std::unique_ptr<SoundSource> source) : source_(std::move(source))
{
    // Reading from the opening on: while the encoder is made the monitor may already deliver,
    // which shortens or ends the wait for sound.
    if (active())
        reader_ = std::thread([this] { read_fragments(); });
}

LoopbackCapture::~LoopbackCapture()
{
    quit_ = true;
    if (reader_.joinable())
        reader_.join();
}

bool LoopbackCapture::wait_for_sound(Clock::time_point deadline, const std::atomic<bool>& stop)
{
    if (!active())
        return true;
    std::unique_lock lock(mutex_);
    // A short step, so that a stop asked for meanwhile is seen.
    while (!heard_ && reader_failure_.empty() && !stop.load() && Clock::now() < deadline)
        heard_changed_.wait_for(lock, std::chrono::milliseconds(10));
    return heard_;
}

void LoopbackCapture::start(Clock::time_point origin)
{
    origin_ = origin;
    // What the reader received so far came before the recording, all but the newest fragment
    // (kept until now): the sound that follows it continues where it ended, so the recording's
    // first frame holds the sample played at its start instead of the silence before the next
    // read.
    const std::lock_guard lock(mutex_);
    started_ = true;
}

void LoopbackCapture::read_fragments()
{
    const std::size_t frames = kFragmentFrames;
    while (!quit_) {
        Fragment fragment;
        fragment.samples.resize(frames * kChannels);
        std::string failure;
        if (!source_->read(fragment.samples, failure)) {
            const std::lock_guard lock(mutex_);
            reader_failure_ = "Read system audio: " + failure;
            heard_changed_.notify_all();
            return;
        }
        // Placed by when it was read, not by the latency the server reports: right after the
        // stream opens on an output that was idle, the server reports the sound the output
        // rendered ahead (up to two seconds) as latency and counts it down while the frames
        // arrive in real time, so read time minus latency ran at twice the sound's pace and the
        // timeline cut a hole of silence into the track every 0.2 s of it.
        fragment.read = Clock::now();
        const std::chrono::microseconds latency = source_->latency();
        if (latency.count() > largest_latency_us_.load())
            largest_latency_us_ = latency.count();
        const std::lock_guard lock(mutex_);
        if (!heard_) {
            heard_ = true;
            heard_changed_.notify_all();
        }
        fragments_.push_back(std::move(fragment));
        // Before the recording only the newest fragment counts (see start).
        if (!started_ && fragments_.size() > 1)
            fragments_.pop_front();
    }
}

void LoopbackCapture::pump()
{
    if (!active())
        return;
    std::deque<Fragment> taken;
    {
        const std::lock_guard lock(mutex_);
        if (!reader_failure_.empty())
            fail("audio", reader_failure_);
        taken.swap(fragments_);
    }
    if (paused_)
        return;
    // A backlog of more than 256 chunks (about five seconds) in one look means the recording
    // cannot keep up with what plays: stopping beats a sound track that drifts ever further.
    std::size_t backlog = 0;
    for (const Fragment& fragment : taken)
        backlog += fragment.samples.size() / kChannels;
    if ((backlog + kAudioChunkFrames - 1) / kAudioChunkFrames > kLongestAudioBacklogChunks)
        fail("audio", "System audio capture cannot keep up with playback");
    for (const Fragment& fragment : taken) {
        const std::size_t frames = fragment.samples.size() / kChannels;
        const double end = std::chrono::duration<double>(fragment.read - origin_ - paused_total_).count();
        const auto start =
            static_cast<std::int64_t>(std::llround(end * kAudioRate)) - static_cast<std::int64_t>(frames);
        timeline_.place(start, fragment.samples.data(), frames);
    }
}

bool LoopbackCapture::captured_until(double active_seconds) const
{
    return !active() || paused_ || timeline_.captured_end() >= static_cast<std::int64_t>(active_seconds * kAudioRate);
}

void LoopbackCapture::write_until(Mp4Writer& writer, double active_seconds)
{
    if (!active() || !(active_seconds > 0.0))
        return;
    const auto end = static_cast<std::uint64_t>(active_seconds * kAudioRate);
    while (timeline_.written() < end) {
        const std::uint64_t chunk_end = std::min<std::uint64_t>(end, timeline_.written() + kAudioChunkFrames);
        const std::vector<std::int16_t> samples = timeline_.take_until(chunk_end);
        writer.write_audio(samples);
    }
}

void LoopbackCapture::pause()
{
    pump();
    paused_ = true;
}

void LoopbackCapture::resume(Clock::duration paused_total)
{
    {
        const std::lock_guard lock(mutex_);
        fragments_.clear();
    }
    paused_total_ = paused_total;
    paused_ = false;
    timeline_.clear_pending();
}

std::string LoopbackCapture::statistics_text() const
{
    const AudioTimeline::Statistics& s = timeline_.statistics();
    return "packets=" + std::to_string(s.packets) +
           ", captured_input_frames=" + std::to_string(s.captured_input_frames) +
           ", capture_backed_frames=" + std::to_string(s.capture_backed_frames) +
           ", missing_frames_filled_silence=" + std::to_string(s.missing_frames_filled_silence) +
           ", late_frames_discarded=" + std::to_string(s.late_frames_discarded) +
           ", discontinuities=" + std::to_string(s.discontinuities) +
           ", nonzero_frames=" + std::to_string(s.nonzero_frames) +
           ", submitted_frames=" + std::to_string(timeline_.written()) +
           ", largest_latency_us=" + std::to_string(largest_latency_us_.load());
}

} // namespace velqa::video_recorder
