// The MP4 file of one recording: libavformat's mp4 muxer writing through the run's own output
// stream, one H.264 Main stream whose size follows the picture up to the requested bit rate
// (from the VAAPI hardware encoder when the attempt is a hardware one, else from libx264) and,
// with system audio, one
// AAC stream (48000 Hz stereo, 128 kbit/s). Each frame is held back
// until the next one arrives, because only then is its duration known.
//
// Encoding and muxing run on the writer's own thread, in the order the calls came: the caller's
// thread only converts and hands frames over, so that grabbing the next frame overlaps encoding
// the last one. At most a few frames wait; a caller that gets further ahead waits for the
// encoder. A failure on the writer's thread is thrown by the next call.
#pragma once

#include "recording_records.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct AVBufferRef;
struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace velqa::video_recorder {

// Which encoder the writer really opened.
struct EncoderIdentity {
    std::string encoder;
    std::string encoder_module;
    bool hardware = false;
    bool encoder_identified = false;
};

// Why a hardware attempt would fail at once (no such encoder in the libraries, no device that
// can open); none when one is worth making. Fails with "helper_missing" without the libraries.
std::optional<std::string> hardware_encoder_problem();

class Mp4Writer {
  public:
    // Throws "encoding" (or "output" when the stream is gone).
    Mp4Writer(std::FILE* stream, const RecordingOptions& options, bool hardware);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    const EncoderIdentity& identity() const { return identity_; }
    // Writes the held frame with its duration up to time (100-ns units).
    void flush_pending_video(std::int64_t time);
    // The frame buffer the next held frame is converted into: NV12 of the recording's size.
    std::span<std::uint8_t> next_frame_buffer();
    // The buffer just filled becomes the held frame at time.
    void hold_video_frame(std::int64_t time);
    // Interleaved 48000 Hz stereo frames that follow the ones written before.
    void write_audio(const std::vector<std::int16_t>& samples);
    // Bytes of the video frames handed over and not yet encoded.
    std::uint64_t queued_bytes() const;
    // Writes the held frame up to end, drains the encoder and writes the index. A second call
    // does nothing but throw the first one's failure again.
    void finalize(std::int64_t end);
    bool finalized() const { return finalized_; }

  private:
    void release() noexcept;
    // Runs job on the writer's thread after the ones before it; frame_bytes counts towards the
    // queue while it waits. Throws the failure of an earlier job.
    void submit(std::function<void()> job, std::uint64_t frame_bytes);
    void run_jobs();
    void stop_thread() noexcept;
    void throw_failure();
    void open_video(const RecordingOptions& options, bool hardware);
    // The VAAPI device, its pool of NV12 surfaces and the encoder's constant-rate mode.
    void open_hardware_frames();
    void inspect_video_encoder(const RecordingOptions& options);
    void open_audio();
    void encode(AVFrame* frame);
    void write_packets();
    void encode_audio(AVFrame* frame);
    void encode_audio_frames(bool last);

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVBufferRef* hardware_device_ = nullptr; // hardware attempts only
    AVBufferRef* hardware_frames_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVFrame* held_ = nullptr;
    AVFrame* next_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    AVFrame* audio_frame_ = nullptr;
    std::vector<std::int16_t> audio_pending_; // interleaved frames not yet a whole encoder frame
    std::int64_t audio_samples_ = 0;
    std::map<std::int64_t, std::int64_t> durations_; // by pts, for the packets still in the encoder
    std::int64_t held_time_ = -1;
    bool header_written_ = false;
    bool finalized_ = false;
    EncoderIdentity identity_;

    struct Job {
        std::function<void()> run;
        std::uint64_t frame_bytes = 0;
    };
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::uint64_t queued_frame_bytes_ = 0;
    std::size_t queued_frames_ = 0;
    bool busy_ = false;
    bool quit_ = false;
    std::exception_ptr failure_;
};

} // namespace velqa::video_recorder
