#pragma once
// The owners of the GIF engine's handles: failed engine calls become std::runtime_error with the
// engine's text, bad arguments std::invalid_argument; Qt values are turned into the engine's
// records and every buffer the engine hands out is copied and freed at once, but for the frames
// of playback, whose buffer the shown image takes over.

#include "gifrecorder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::platform {
class ComposedGrab;
}

namespace velqa::gifrecorder {

// RGBA, premultiplied, rows of width x 4 bytes without padding; empty by default.
struct CursorSprite {
    QByteArray pixels;
    int width = 0;
    int height = 0;
};

// Slot 0 the cursor, 1-3 left click phases 1-3, 4-6 right click phases 1-3, 7 wheel up, 8 down.
struct CursorSprites {
    std::array<CursorSprite, GIFRECORDER_OVERLAY_COUNT> images;
};

// The cursor of one frame as an export carries it (pixels relative to the recorded area).
struct ExportCursorSample {
    int x = 0;
    int y = 0;
    int buttons = 0;      // 0 none, 1 left, 2 right
    int wheel = 0;        // -1, 0, +1
    int click_phase = 0;  // 0 no mark, 1..3
    int click_button = 0; // 1 left, 2 right, 0 none
    bool present = false;
};

// One frame the decoder worked ahead, still in the engine's buffer: playback shows it as it is.
struct PolledFrame {
    std::shared_ptr<const std::uint8_t> pixels; // RGB, rows of width x 3 bytes
    std::size_t length = 0;
    int timestamp = 0;

    // The pixels as an image of width x height sharing the buffer (no copy); null when the
    // length does not fit that size.
    QImage image(int width, int height) const;
};

// The engine's record of one sample (exposed for the tests of the wire format).
VqGifCursorPoint to_track_point(const ExportCursorSample& sample);

class Decoder;

class FrameStore {
  public:
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    FrameStore(int width, int height, int fps, int quality, std::uint64_t max_frames, std::uint64_t max_bytes);
    ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    void clear();
    std::int64_t frame_count() const;
    std::vector<std::uint32_t> timestamps() const;
    int last_timestamp() const;
    QByteArray read_frame(int index, int width, int height) const;
    int width() const;
    int height() const;
    bool set_state(int state);
    void export_gif(const QString& path, int width, int height, std::uint16_t loop_count, int trim_start, int trim_end,
                    const Progress& progress, const CursorSprites* sprites,
                    const std::vector<ExportCursorSample>* track, std::optional<double> speed);
    std::unique_ptr<Decoder> start_decoder(int width, int height, int capacity, int first_frame);

    VqGifFrameStore* handle() const { return handle_; }

  private:
    VqGifFrameStore* handle_;
};

class RecordSession {
  public:
    // A session whose capture thread uses the capture engine's session when use_hdr is true.
    static std::shared_ptr<RecordSession> create(bool use_hdr);
    ~RecordSession();
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;

    // Before start: every frame comes from grab (kept until the session is destroyed).
    void set_grab_source(std::shared_ptr<platform::ComposedGrab> grab);
    bool start(FrameStore& store, int x, int y, int width, int height, int fps);
    void stop();
    bool pause();
    bool resume();
    // "dxgi" for frames through the capture engine's session, "gdi" for direct grabs, "composed"
    // for grabs that leave windows out, else empty.
    QString backend() const;

  private:
    explicit RecordSession(VqGifSession* handle) : handle_(handle) {}
    VqGifSession* handle_;
    std::shared_ptr<platform::ComposedGrab> grab_;
};

class Decoder {
  public:
    explicit Decoder(VqGifDecoder* handle) : handle_(handle) {}
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    std::optional<PolledFrame> poll();
    bool finished() const;
    void stop();

  private:
    VqGifDecoder* handle_;
    bool stopped_ = false;
};

} // namespace velqa::gifrecorder
