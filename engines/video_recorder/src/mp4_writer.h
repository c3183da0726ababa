// The MP4 file of one recording: libavformat's mp4 muxer writing through the run's own output
// stream, one H.264 Main stream from libx264 at a constant bit rate and, with system audio, one
// AAC stream (48000 Hz stereo, 128 kbit/s). Each frame is held back
// until the next one arrives, because only then is its duration known.
#pragma once

#include "recording_records.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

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
    // Bytes the muxer still holds for the video stream; always 0 here: packets are written as
    // they leave the encoder.
    std::uint64_t queued_bytes() const { return 0; }
    // Writes the held frame up to end, drains the encoder and writes the index. A second call
    // succeeds without doing anything.
    void finalize(std::int64_t end);
    bool finalized() const { return finalized_; }

  private:
    void release() noexcept;
    void open_video(const RecordingOptions& options, bool hardware);
    void inspect_video_encoder(const RecordingOptions& options);
    void open_audio();
    void encode(AVFrame* frame);
    void write_packets();
    void encode_audio(AVFrame* frame);
    void encode_audio_frames(bool last);

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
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
};

} // namespace velqa::video_recorder
