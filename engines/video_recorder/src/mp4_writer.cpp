/*
 * Encodes NV12 pictures and 16-bit stereo sound and muxes both into an MP4 through a C stream. The
 * constructor sets up muxer and encoders on the caller's thread, then starts a worker that runs
 * queued jobs in order. For each picture the caller fills next_frame_buffer, calls
 * flush_pending_video with the new time to send off the previous picture, and then
 * hold_video_frame with that same time. Two frames take turns as the held one and the one being
 * filled. The first exception in a job is stored, later jobs are dropped, and the stored exception
 * is rethrown to the caller by submit or finalize.
 */
#include "mp4_writer.h"

#include "media_libraries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace velqa::video_recorder {
namespace {

// Unit of the video timestamps: one second is 10,000,000 ticks, so a frame at 30 per second lasts
// about 333,333.
constexpr AVRational kHundredNanoseconds{1, 10'000'000};
constexpr int kIoBufferSize = 64 * 1024;
// Frames that may wait for the encoder before the caller waits too.
constexpr std::size_t kLongestFrameQueue = 3;
// The hardware H.264 encoder: VAAPI, the video acceleration of this system's graphics drivers.
constexpr char kHardwareEncoder[] = "h264_vaapi";
// The software encoder's quality, libx264's own default. The requested bit rate caps it over
// every second (the rate buffer holds one second at that rate): a still screen costs what its
// changes cost, a busy one is held to the rate, and nothing is padded to reach it.
constexpr char kSoftwareQuality[] = "23";

std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    media().av_strerror(code, text, sizeof text);
    return text;
}

[[noreturn]] void fail_step(const char* step, int code)
{
    // A file that has reached its size limit (EFBIG) is reported like a full disk; other codes
    // count as encoding failures.
    const bool disk_full = code == AVERROR(ENOSPC) || code == AVERROR(EFBIG);
    fail(disk_full ? "disk_full" : "encoding", std::string(step) + ": " + av_error_text(code));
}

void check(const char* step, int code)
{
    if (code < 0)
        fail_step(step, code);
}

// Write callback of the muxer's I/O context. A short fwrite counts as a failure of the whole
// block, so the result is either size or a negative error code.
int write_stream(void* opaque, std::uint8_t* data, int size)
{
    auto* stream = static_cast<std::FILE*>(opaque);
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), stream) == static_cast<std::size_t>(size))
        return size;
    // The system's own reason, so that a full disk is told as one.
    const int error = errno;
    return AVERROR(error != 0 ? error : EIO);
}

std::int64_t seek_stream(void* opaque, std::int64_t offset, int whence)
{
    auto* stream = static_cast<std::FILE*>(opaque);
    // A size query, not a move: the position is put back afterwards, because the muxer goes on
    // writing where it was.
    if ((whence & AVSEEK_SIZE) != 0) {
        const long here = std::ftell(stream);
        if (std::fseek(stream, 0, SEEK_END) != 0)
            return AVERROR(EIO);
        const long size = std::ftell(stream);
        std::fseek(stream, here, SEEK_SET);
        return size;
    }
    // AVSEEK_FORCE is only a hint mixed into whence; it is masked out because fseek knows just the
    // plain origins.
    if (std::fseek(stream, static_cast<long>(offset), whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(EIO);
    return std::ftell(stream);
}

// Reads an option back as text, or an empty string if it can't be read. The child search makes the
// encoder's private options, such as crf, reachable from the codec context. The library allocates
// the text, so it is copied and freed here.
std::string read_option(void* object, const char* name)
{
    std::uint8_t* value = nullptr;
    if (media().av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || value == nullptr)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    media().av_free(value);
    return text;
}

} // namespace

Mp4Writer::Mp4Writer(std::FILE* stream, const RecordingOptions& options, bool hardware)
{
    if (stream == nullptr)
        fail("output", "Output stream is closed");
    // A constructor that throws gets no destructor call, so whatever has been built up to that
    // point is released here before the error goes on.
    try {
        check("Output container", media().avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr));
        auto* buffer = static_cast<std::uint8_t*>(media().av_malloc(kIoBufferSize));
        io_ = media().avio_alloc_context(buffer, kIoBufferSize, 1, stream, nullptr, &write_stream, &seek_stream);
        if (io_ == nullptr) {
            // Until the I/O context exists, nothing else owns this buffer; once it does, release
            // frees it through io_.
            media().av_free(buffer);
            fail_step("Output stream", AVERROR(ENOMEM));
        }
        format_->pb = io_;
        // Marks the I/O context as the caller's, so that libavformat leaves closing it to release.
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        open_video(options, hardware);
        if (options.system_audio)
            open_audio();
        check("Write header", media().avformat_write_header(format_, nullptr));
        header_written_ = true;
        inspect_video_encoder(options);
        write_diagnostic("actual_encoder", identity_.encoder + ", module=" + identity_.encoder_module +
                                               ", hardware=" + (identity_.hardware ? "true" : "false"));
        // Started last: from here on, encoding and muxing belong to the worker, and the setup
        // above needs no lock.
        thread_ = std::thread([this] { run_jobs(); });
    } catch (...) {
        release();
        throw;
    }
}

Mp4Writer::~Mp4Writer()
{
    release();
}

// The worker's loop. Jobs run with the mutex released, so the caller can queue more meanwhile.
// After a failure the remaining jobs are still taken off the queue and their frames counted down,
// only without being run.
void Mp4Writer::run_jobs()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        // quit_ alone doesn't end the loop: it returns only when the queue is empty too, so jobs
        // queued before the stop still get their turn.
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        const bool skip = static_cast<bool>(failure_);
        lock.unlock();
        std::exception_ptr failure;
        if (!skip) {
            try {
                job.run();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Destroys what the job captured, including its reference to a video frame, before the
        // frame is counted as done and while the mutex is free.
        job.run = nullptr;
        lock.lock();
        busy_ = false;
        // The first failure is kept, being the cause; later ones must not replace it.
        if (failure && !failure_)
            failure_ = failure;
        if (job.frame_bytes > 0) {
            queued_frame_bytes_ -= job.frame_bytes;
            queued_frames_ -= 1;
        }
        // Wakes a caller waiting in submit, either for room in the queue or because of the failure
        // just stored.
        changed_.notify_all();
    }
}

void Mp4Writer::submit(std::function<void()> job, std::uint64_t frame_bytes)
{
    std::unique_lock lock(mutex_);
    // Only video jobs wait for room; audio and the final job pass 0 bytes and go straight in. The
    // count falls after a job has run, so the frame being encoded is included: with one encoding
    // and two queued, a fourth waits. A failure ends the wait as well, and is thrown just below.
    if (frame_bytes > 0)
        changed_.wait(lock, [this] { return failure_ || queued_frames_ < kLongestFrameQueue; });
    if (failure_)
        std::rethrow_exception(failure_);
    jobs_.push_back({std::move(job), frame_bytes});
    if (frame_bytes > 0) {
        queued_frame_bytes_ += frame_bytes;
        queued_frames_ += 1;
    }
    changed_.notify_all();
}

void Mp4Writer::throw_failure()
{
    const std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
}

std::uint64_t Mp4Writer::queued_bytes() const
{
    const std::lock_guard lock(mutex_);
    return queued_frame_bytes_;
}

void Mp4Writer::stop_thread() noexcept
{
    // Not joinable when the constructor failed before starting the thread, or when finalize has
    // already stopped it; this makes a second call harmless.
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex, so the worker can't miss the change between testing its condition
        // and going to sleep.
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Runs from the destructor and from a failed constructor, so any of the pointers may still be
// null. The C stream itself is not closed here.
void Mp4Writer::release() noexcept
{
    // The jobs still waiting run first: they hold frames of this writer.
    stop_thread();
    media().av_frame_free(&audio_frame_);
    media().avcodec_free_context(&audio_);
    media().av_frame_free(&held_);
    media().av_frame_free(&next_);
    media().av_packet_free(&packet_);
    media().avcodec_free_context(&video_);
    media().av_buffer_unref(&hardware_frames_);
    media().av_buffer_unref(&hardware_device_);
    if (format_ != nullptr)
        media().avformat_free_context(format_);
    format_ = nullptr;
    if (io_ != nullptr) {
        // Freed through the context rather than through the pointer first allocated, since
        // libavformat may have replaced the buffer in the meantime.
        media().av_freep(&io_->buffer);
        media().avio_context_free(&io_);
    }
}

// Sets up the encoder and its stream. The settings must be in place before avcodec_open2, which
// fixes them, and the stream's parameters are copied only afterwards, when the encoder has filled
// in its headers.
void Mp4Writer::open_video(const RecordingOptions& options, bool hardware)
{
    const AVCodec* codec = media().avcodec_find_encoder_by_name(hardware ? kHardwareEncoder : "libx264");
    if (codec == nullptr)
        fail("encoding", hardware ? std::string("Hardware encoder is unavailable: ") + kHardwareEncoder
                                  : std::string("H.264 encoder libx264 is missing"));
    video_ = media().avcodec_alloc_context3(codec);
    packet_ = media().av_packet_alloc();
    held_ = media().av_frame_alloc();
    next_ = media().av_frame_alloc();
    if (video_ == nullptr || packet_ == nullptr || held_ == nullptr || next_ == nullptr)
        fail_step("Video encoder", AVERROR(ENOMEM));
    const int fps = static_cast<int>(options.fps);
    video_->width = static_cast<int>(options.width);
    video_->height = static_cast<int>(options.height);
    video_->pix_fmt = AV_PIX_FMT_NV12;
    video_->time_base = kHundredNanoseconds;
    video_->framerate = AVRational{fps, 1};
    // Key frame distance in frames: at 30 fps this is 60, two seconds. keyint_min is the same,
    // which keeps the encoder from choosing a shorter distance.
    video_->gop_size = 2 * fps;
    video_->keyint_min = 2 * fps;
    // Without B-frames no frame refers to a later one, so packets leave in the order the frames
    // went in.
    video_->max_b_frames = 0;
    video_->bit_rate = options.bitrate;
    video_->rc_max_rate = options.bitrate;
    video_->rc_buffer_size = static_cast<int>(options.bitrate);
    video_->thread_count = 1;
    video_->colorspace = AVCOL_SPC_SMPTE170M;
    video_->color_range = AVCOL_RANGE_MPEG;
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hardware) {
        open_hardware_frames();
    } else {
        media().av_opt_set(video_->priv_data, "profile", "main", 0);
        media().av_opt_set(video_->priv_data, "preset", "veryfast", 0);
        media().av_opt_set(video_->priv_data, "tune", "zerolatency", 0);
        media().av_opt_set(video_->priv_data, "crf", kSoftwareQuality, 0);
        // Key frames exactly every two seconds.
        media().av_opt_set(video_->priv_data, "x264-params", "scenecut=0:force-cfr=0", 0);
    }
    check("Video encoder open", media().avcodec_open2(video_, codec, nullptr));
    video_stream_ = media().avformat_new_stream(format_, nullptr);
    if (video_stream_ == nullptr)
        fail_step("Video stream", AVERROR(ENOMEM));
    video_stream_->time_base = kHundredNanoseconds;
    check("Video stream parameters", media().avcodec_parameters_from_context(video_stream_->codecpar, video_));
    identity_ = hardware ? EncoderIdentity{"H.264 (VAAPI)", codec->name, true, true}
                         : EncoderIdentity{"x264 (libx264)", codec->name, false, true};
}

// Called before the encoder is opened. Replaces the NV12 pixel format by VAAPI surfaces, which
// hold NV12 inside, and takes their size from the one already set on video_.
void Mp4Writer::open_hardware_frames()
{
    check("Hardware device",
          media().av_hwdevice_ctx_create(&hardware_device_, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0));
    hardware_frames_ = media().av_hwframe_ctx_alloc(hardware_device_);
    if (hardware_frames_ == nullptr)
        fail_step("Hardware frames", AVERROR(ENOMEM));
    auto* frames = reinterpret_cast<AVHWFramesContext*>(hardware_frames_->data);
    frames->format = AV_PIX_FMT_VAAPI;
    frames->sw_format = AV_PIX_FMT_NV12;
    frames->width = video_->width;
    frames->height = video_->height;
    frames->initial_pool_size = 8;
    check("Hardware frames", media().av_hwframe_ctx_init(hardware_frames_));
    video_->pix_fmt = AV_PIX_FMT_VAAPI;
    // The encoder gets a reference of its own, released with its context; hardware_frames_ stays
    // with the writer, which takes upload surfaces from it.
    video_->hw_frames_ctx = media().av_buffer_ref(hardware_frames_);
    if (video_->hw_frames_ctx == nullptr)
        fail_step("Hardware frames", AVERROR(ENOMEM));
    video_->profile = FF_PROFILE_H264_MAIN;
    // The bit rate as the target and its cap: no padding where the picture stands still.
    media().av_opt_set(video_->priv_data, "rc_mode", "VBR", 0);
}

// Opens the AAC encoder and adds its stream. This must happen before the header is written, as the
// header lists the streams. audio_ staying null is how the other methods know that there is no
// sound.
void Mp4Writer::open_audio()
{
    const AVCodec* codec = media().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr)
        fail("encoding", "AAC encoder is missing");
    audio_ = media().avcodec_alloc_context3(codec);
    audio_frame_ = media().av_frame_alloc();
    if (audio_ == nullptr || audio_frame_ == nullptr)
        fail_step("Audio encoder", AVERROR(ENOMEM));
    audio_->sample_rate = 48000;
    media().av_channel_layout_default(&audio_->ch_layout, 2);
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->bit_rate = 128'000;
    audio_->time_base = AVRational{1, 48000};
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check("Audio encoder open", media().avcodec_open2(audio_, codec, nullptr));
    audio_stream_ = media().avformat_new_stream(format_, nullptr);
    if (audio_stream_ == nullptr)
        fail_step("Audio stream", AVERROR(ENOMEM));
    audio_stream_->time_base = audio_->time_base;
    check("Audio stream parameters", media().avcodec_parameters_from_context(audio_stream_->codecpar, audio_));
    write_diagnostic("actual_audio_encoder", std::string("index=") + std::to_string(audio_stream_->index) + ", name=" +
                                                 codec->long_name + ", implementation_module=" + codec->name);
}

void Mp4Writer::write_audio(const std::vector<std::int16_t>& samples)
{
    if (audio_ == nullptr || finalized_)
        return;
    // The samples are copied into the job, since the caller may reuse its vector before the worker
    // gets to them. Without an audio encoder, or after finalize, they are dropped above.
    submit(
        [this, samples] {
            audio_pending_.insert(audio_pending_.end(), samples.begin(), samples.end());
            encode_audio_frames(false);
        },
        0);
}

// Cuts the pending samples into encoder frames and keeps the rest for the next call. Sizes count
// single values, two per stereo frame: with 1024 frames per packet, 2880 pending values give one
// frame of 2048 and leave 832. With last set, the rest goes out as a shorter frame.
void Mp4Writer::encode_audio_frames(bool last)
{
    const std::size_t frame_size = audio_->frame_size > 0 ? static_cast<std::size_t>(audio_->frame_size) : 1024;
    std::size_t used = 0;
    while (audio_pending_.size() - used >= frame_size * 2 || (last && audio_pending_.size() > used)) {
        const std::size_t frames = std::min(frame_size, (audio_pending_.size() - used) / 2);
        // The encoder may still refer to the previous samples, so the frame drops its buffer and
        // gets a new one instead of being overwritten.
        media().av_frame_unref(audio_frame_);
        audio_frame_->format = audio_->sample_fmt;
        audio_frame_->sample_rate = audio_->sample_rate;
        audio_frame_->nb_samples = static_cast<int>(frames);
        check("Audio channel layout", media().av_channel_layout_copy(&audio_frame_->ch_layout, &audio_->ch_layout));
        check("Audio buffer allocation", media().av_frame_get_buffer(audio_frame_, 0));
        auto* left = reinterpret_cast<float*>(audio_frame_->data[0]);
        auto* right = reinterpret_cast<float*>(audio_frame_->data[1]);
        for (std::size_t i = 0; i < frames; ++i) {
            // Splits the interleaved values into one plane per channel and scales them to floats:
            // -32768 becomes -1.0 and 16384 becomes 0.5.
            left[i] = static_cast<float>(audio_pending_[used + i * 2]) / 32768.0f;
            right[i] = static_cast<float>(audio_pending_[used + i * 2 + 1]) / 32768.0f;
        }
        // The timestamp is the number of frames encoded so far, not a clock. A gap in the capture
        // therefore has to arrive as silence, or all later sound moves forward.
        audio_frame_->pts = audio_samples_;
        audio_samples_ += static_cast<std::int64_t>(frames);
        used += frames * 2;
        encode_audio(audio_frame_);
    }
    audio_pending_.erase(audio_pending_.begin(), audio_pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

// Sends one frame and writes every packet that is ready; a null frame tells the encoder to give
// out what it still holds. packet_ is shared with the video side, which works because both run on
// the worker.
void Mp4Writer::encode_audio(AVFrame* frame)
{
    check("Audio encode", media().avcodec_send_frame(audio_, frame));
    for (;;) {
        const int received = media().avcodec_receive_packet(audio_, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check("Audio packet", received);
        packet_->stream_index = audio_stream_->index;
        media().av_packet_rescale_ts(packet_, audio_->time_base, audio_stream_->time_base);
        check("Write audio sample", media().av_interleaved_write_frame(format_, packet_));
    }
}

void Mp4Writer::inspect_video_encoder(const RecordingOptions& options)
{
    // The rate control in force, read back from the encoder: the bit rate must cap it, and no
    // constant-rate padding may fill a still picture up to it.
    bool capped = false;
    std::string mode;
    if (identity_.hardware) {
        // The mode reads back by its number or by its name, depending on the library's version.
        const std::string rc_mode = read_option(video_, "rc_mode");
        capped = rc_mode == "VBR" || rc_mode == "3";
        mode = "vbr";
        write_diagnostic("hardware_encoding", "device=vaapi, rc_mode=" + rc_mode);
    } else {
        const bool low_latency = read_option(video_, "tune") == "zerolatency";
        write_diagnostic("software_encoding",
                         std::string("workers=1, low_latency=") + (low_latency ? "true" : "false"));
        const std::string quality = read_option(video_, "crf");
        // Compared as a prefix, because the number reads back with decimals, as in 23.000000.
        capped = quality.rfind(kSoftwareQuality, 0) == 0 &&
                 read_option(video_, "x264-params").find("nal-hrd") == std::string::npos;
        mode = "crf " + quality;
    }
    const std::string mean = read_option(video_, "b");
    const std::string max = read_option(video_, "maxrate");
    const std::string buffer = read_option(video_, "bufsize");
    const std::string wanted = std::to_string(options.bitrate);
    // All three numbers must read back exactly as requested: for a bit rate of 8000000 each has to
    // be the text "8000000". The buffer equals the rate because it holds one second of it.
    const bool verified = capped && mean == wanted && max == wanted && buffer == wanted;
    write_diagnostic("codec_rate_control", "mode=" + mode + ", mean_bitrate=" + mean + ", max_bitrate=" + max +
                                               ", buffer_bits=" + buffer +
                                               ", verified=" + (verified ? "true" : "false"));
    if (!verified)
        fail("encoding", "Encoder cannot verify its bitrate cap");
}

std::span<std::uint8_t> Mp4Writer::next_frame_buffer()
{
    const std::size_t pixels = static_cast<std::size_t>(video_->width) * static_cast<std::size_t>(video_->height);
    // One NV12 image with its planes back to back, so that the conversion writes it in one go.
    // A buffer the encoder still holds a reference to is replaced, never written.
    if (next_->buf[0] == nullptr || media().av_buffer_is_writable(next_->buf[0]) == 0) {
        media().av_frame_unref(next_);
        AVBufferRef* buffer = media().av_buffer_alloc(pixels * 3 / 2 + AV_INPUT_BUFFER_PADDING_SIZE);
        if (buffer == nullptr)
            fail_step("Video buffer allocation", AVERROR(ENOMEM));
        next_->buf[0] = buffer;
        next_->data[0] = buffer->data;
        next_->data[1] = buffer->data + pixels;
        next_->linesize[0] = video_->width;
        next_->linesize[1] = video_->width;
        next_->format = AV_PIX_FMT_NV12; // the encoder's own format is a surface's for hardware
        next_->width = video_->width;
        next_->height = video_->height;
    }
    return {next_->data[0], pixels * 3 / 2};
}

// Swaps the two frames, so the one held before becomes the next to be filled. That one must have
// been flushed already, or its picture is lost.
void Mp4Writer::hold_video_frame(std::int64_t time)
{
    next_->pts = time;
    std::swap(held_, next_);
    held_time_ = time;
}

// Queues the held frame with its duration, now that its end is known. A frame held at 0 and
// flushed at 333,333 lasts that long; one flushed at its own time or earlier still gets a duration
// of 1. A negative held_time_ means nothing is held, so frame times must not be negative.
void Mp4Writer::flush_pending_video(std::int64_t time)
{
    if (held_time_ < 0)
        return;
    const std::int64_t pts = held_time_;
    const std::int64_t duration = std::max<std::int64_t>(1, time - held_time_);
    // Cleared before anything can throw, so a failed hand-over is not tried again with the same
    // frame.
    held_time_ = -1;
    // The encoder gets its own reference: the held frame's buffer stays in use until it is done.
    AVFrame* frame = media().av_frame_clone(held_);
    if (frame == nullptr)
        fail_step("Video frame", AVERROR(ENOMEM));
    const std::uint64_t bytes = static_cast<std::uint64_t>(video_->width) * video_->height * 3 / 2;
    // std::function needs a copyable callable, hence a shared pointer; its deleter frees the clone
    // even when the job is skipped.
    std::shared_ptr<AVFrame> owned(frame, [](AVFrame* f) { media().av_frame_free(&f); });
    submit(
        [this, owned, pts, duration] {
            // Noted before encoding, as the packet may come out within the same call. The time is
            // the key, so two frames must not share one.
            durations_[pts] = duration;
            encode(owned.get());
        },
        bytes);
}

void Mp4Writer::encode(AVFrame* frame)
{
    // Software frames go in as they are; so does the null frame that drains either encoder, as
    // there is nothing to upload.
    if (frame == nullptr || hardware_frames_ == nullptr) {
        check("Video encode", media().avcodec_send_frame(video_, frame));
        write_packets();
        return;
    }
    // The hardware encoder reads video memory: the frame goes up into a surface of its pool.
    AVFrame* surface = media().av_frame_alloc();
    if (surface == nullptr)
        fail_step("Hardware frame", AVERROR(ENOMEM));
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> owned(surface, [](AVFrame* f) { media().av_frame_free(&f); });
    check("Hardware frame", media().av_hwframe_get_buffer(hardware_frames_, surface, 0));
    check("Hardware upload", media().av_hwframe_transfer_data(surface, frame, 0));
    // The transfer copies the picture only, so the time has to be carried over by hand;
    // write_packets needs it to find the duration.
    surface->pts = frame->pts;
    check("Video encode", media().avcodec_send_frame(video_, surface));
    write_packets();
}

void Mp4Writer::write_packets()
{
    for (;;) {
        const int received = media().avcodec_receive_packet(video_, packet_);
        // EAGAIN means the encoder wants another frame first, EOF that it has been drained; both
        // are normal ends.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        check("Video packet", received);
        // Looked up before the rescaling below, because the map is keyed by the encoder's time
        // units and the muxer may have chosen others for the stream.
        const auto duration = durations_.find(packet_->pts);
        if (duration != durations_.end()) {
            packet_->duration = duration->second;
            durations_.erase(duration);
        }
        packet_->stream_index = video_stream_->index;
        media().av_packet_rescale_ts(packet_, video_->time_base, video_stream_->time_base);
        check("Write video sample", media().av_interleaved_write_frame(format_, packet_));
    }
}

void Mp4Writer::finalize(std::int64_t end)
{
    if (finalized_) {
        throw_failure();
        return;
    }
    if (format_ == nullptr || !header_written_)
        fail("encoding", "Sink Writer is finalized");
    // Set before the work starts, so that a call after a failed one reports that failure instead
    // of writing a second ending.
    finalized_ = true;
    flush_pending_video(end);
    submit(
        [this] {
            // Both encoders are drained before the trailer, since the index must cover their last
            // packets.
            encode(nullptr);
            if (audio_ != nullptr) {
                encode_audio_frames(true);
                encode_audio(nullptr);
            }
            check("Write index", media().av_write_trailer(format_));
            media().avio_flush(io_);
            // The I/O context remembers write errors, so this also catches one that no earlier
            // call returned.
            if (io_->error < 0)
                fail_step("Finalize output", io_->error);
        },
        0);
    // Joining first makes sure that the last job has ended and its failure, if any, is stored
    // before it is looked for.
    stop_thread();
    throw_failure();
}

// Looks the encoder up, then opens the device and closes it again at once. It doesn't try an
// encode, so a hardware attempt can still fail later.
std::optional<std::string> hardware_encoder_problem()
{
    if (media().avcodec_find_encoder_by_name(kHardwareEncoder) == nullptr)
        return std::string("Hardware encoder is unavailable: ") + kHardwareEncoder;
    AVBufferRef* device = nullptr;
    const int opened = media().av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    media().av_buffer_unref(&device);
    if (opened < 0)
        return "Hardware device: " + av_error_text(opened);
    return std::nullopt;
}

} // namespace velqa::video_recorder
