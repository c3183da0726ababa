/*
 * Wraps the recording engine's C interface in C++ objects that own its handles and buffers. A
 * session records the screen into a frame store, and the store is then read, exported as a GIF or
 * played back through a decoder that is polled for frames. Engine failures become exceptions here,
 * and no exception is allowed to pass back through the export's progress callback. Buffers the
 * engine hands out are either copied and freed at once or kept alive by reference counting.
 */
#include "gif/gif_engine.h"

#include "capture/engine_screen_source.h"
#include "platform/composed_grab.h"

#include <stdexcept>

namespace velqa::gifrecorder {

namespace {

constexpr std::size_t kErrorLength = 512;

// Buffer for the engine's message. It starts zeroed, so it is a valid string even if a failing
// call writes nothing, and raise() copies the text into the exception.
struct ErrorText {
    char text[kErrorLength] = {};
    [[noreturn]] void raise() const { throw std::runtime_error(text); }
};

// user is the address of the Progress given to export_gif(), so that object must live until the
// engine call returns.
bool export_progress_trampoline(std::uint64_t done, std::uint64_t total, void* user)
{
    try {
        return (*static_cast<const FrameStore::Progress*>(user))(done, total);
    } catch (...) {
        return false; // never let an exception into the engine: it stops the export
    }
}

QByteArray take_buffer(uint8_t* data, uint64_t length)
{
    QByteArray copy(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    // The bytes are copied first because this call ends the buffer's life. The engine wants the
    // length back together with the pointer.
    engine_buffer_free(data, length);
    return copy;
}

// The engine's buffer, freed when the last holder lets go.
std::shared_ptr<const std::uint8_t> adopt_buffer(uint8_t* data, uint64_t length)
{
    // The deleter remembers the length for the engine's free call. Should creating the shared
    // pointer itself fail, the standard library runs the deleter, so the buffer is not lost.
    return {data, [length](const std::uint8_t* held) { engine_buffer_free(const_cast<std::uint8_t*>(held), length); }};
}

} // namespace

QImage PolledFrame::image(int width, int height) const
{
    // The size must match exactly, at three bytes a pixel: 100x50 needs 15000 bytes. Anything else
    // gives a null image, as QImage would otherwise read past the buffer or show skewed rows.
    if (!pixels || width <= 0 || height <= 0 || length != std::size_t(width) * std::size_t(height) * 3)
        return {};
    // The image holds its own reference to the buffer and drops it when the last copy goes.
    auto* held = new std::shared_ptr<const std::uint8_t>(pixels);
    // The row length is given because the rows are packed: 101 pixels take 303 bytes, where QImage
    // would assume 304 by its four-byte alignment. The pixels are passed as const, so writing to
    // the image makes Qt detach a copy and leaves the shared buffer alone.
    return QImage(
        pixels.get(), width, height, width * 3, QImage::Format_RGB888,
        [](void* info) { delete static_cast<std::shared_ptr<const std::uint8_t>*>(info); }, held);
}

// An absent sample becomes an all-zero point instead of being left out, so the track keeps its
// length and positions. The casts narrow: wheel has to lie within -128 to 127, and the buttons and
// click fields within 0 to 255.
VqGifCursorPoint to_track_point(const ExportCursorSample& sample)
{
    VqGifCursorPoint point{};
    if (!sample.present)
        return point;
    point.present = 1;
    point.x = sample.x;
    point.y = sample.y;
    point.buttons = static_cast<uint8_t>(sample.buttons);
    point.wheel = static_cast<int8_t>(sample.wheel);
    point.click_phase = static_cast<uint8_t>(sample.click_phase);
    point.click_button = static_cast<uint8_t>(sample.click_button);
    return point;
}

FrameStore::FrameStore(int width, int height, int fps, int quality, std::uint64_t max_frames, std::uint64_t max_bytes)
    : handle_(gifrecorder_frame_store_new(width, height, fps, quality, max_frames, max_bytes))
{
    if (handle_ == nullptr)
        throw std::runtime_error("gifrecorder_frame_store_new failed");
}

FrameStore::~FrameStore()
{
    gifrecorder_frame_store_free(handle_);
}

void FrameStore::clear()
{
    gifrecorder_frame_store_clear(handle_);
}

std::int64_t FrameStore::frame_count() const
{
    return static_cast<std::int64_t>(gifrecorder_frame_store_count(handle_));
}

// Asks for the count first, then fetches that many. If the store grew from 10 to 12 in between,
// the first 10 are returned; if it shrank to 7, the unused zeros at the end are cut off.
std::vector<std::uint32_t> FrameStore::timestamps() const
{
    const uint64_t count = gifrecorder_frame_store_timestamps(handle_, nullptr, 0);
    std::vector<std::uint32_t> stamps(count, 0);
    const uint64_t now = gifrecorder_frame_store_timestamps(handle_, stamps.empty() ? nullptr : stamps.data(), count);
    if (now < stamps.size())
        stamps.resize(now);
    return stamps;
}

int FrameStore::last_timestamp() const
{
    return static_cast<int>(gifrecorder_frame_store_last_timestamp(handle_));
}

QByteArray FrameStore::read_frame(int index, int width, int height) const
{
    ErrorText error;
    uint8_t* data = nullptr;
    uint64_t length = 0;
    // Checked before the cast to unsigned, which would turn -1 into a huge index.
    if (index < 0)
        throw std::invalid_argument("frame index must not be negative");
    if (gifrecorder_frame_store_read_frame(handle_, static_cast<uint64_t>(index), width, height, &data, &length,
                                           error.text, sizeof error.text) != ENGINE_OK)
        error.raise();
    return take_buffer(data, length);
}

int FrameStore::width() const
{
    return gifrecorder_frame_store_width(handle_);
}

int FrameStore::height() const
{
    return gifrecorder_frame_store_height(handle_);
}

bool FrameStore::set_state(int state)
{
    // The range test comes before the cast to a byte, where 256 would wrap to 0 and pass as a
    // valid state. The engine refuses the remaining bad values. A refusal throws, so the return
    // value is always true.
    if (state < 0 || state > 255 || !gifrecorder_frame_store_set_state(handle_, static_cast<uint8_t>(state)))
        throw std::invalid_argument("state must be 0-3 (Idle/Recording/Paused/Stopped)");
    return true;
}

void FrameStore::export_gif(const QString& path, int width, int height, std::uint16_t loop_count, int trim_start,
                            int trim_end, const Progress& progress, const CursorSprites* sprites,
                            const std::vector<ExportCursorSample>* track, std::optional<double> speed)
{
    // These entries only borrow the sprites' pixels, so the sprites must stay unchanged until the
    // engine call returns. A sprite without pixels gets a valid pointer with length 0 instead of
    // null.
    std::array<VqGifOverlayImage, GIFRECORDER_OVERLAY_COUNT> overlays{};
    static const char kEmpty[] = "";
    if (sprites != nullptr)
        for (std::size_t i = 0; i < overlays.size(); ++i) {
            const CursorSprite& sprite = sprites->images[i];
            overlays[i] = {sprite.pixels.isEmpty() ? reinterpret_cast<const uint8_t*>(kEmpty)
                                                   : reinterpret_cast<const uint8_t*>(sprite.pixels.constData()),
                           static_cast<uint64_t>(sprite.pixels.size()), sprite.width, sprite.height};
        }
    std::vector<VqGifCursorPoint> points;
    if (track != nullptr) {
        points.reserve(track->size());
        for (const auto& sample : *track)
            points.push_back(to_track_point(sample));
    }
    // Kept in a named variable because the engine call below takes a raw pointer into it.
    const QByteArray utf8 = path.toUtf8();
    const float pace = speed ? static_cast<float>(*speed) : 1.0f;
    ErrorText error;
    // Negative sizes and trims are raised to 0 before they become unsigned, so -3 arrives as 0. An
    // empty progress function is passed as no callback at all, as calling it would throw.
    const auto status = gifrecorder_export_gif(
        handle_, utf8.constData(), static_cast<uint32_t>(std::max(width, 0)),
        static_cast<uint32_t>(std::max(height, 0)), loop_count, static_cast<uint64_t>(std::max(trim_start, 0)),
        static_cast<uint64_t>(std::max(trim_end, 0)), progress ? export_progress_trampoline : nullptr,
        progress ? const_cast<Progress*>(&progress) : nullptr, sprites != nullptr ? overlays.data() : nullptr,
        track != nullptr ? points.data() : nullptr, points.size(), pace, error.text, sizeof error.text);
    if (status != ENGINE_OK)
        error.raise();
}

// Negative arguments count as 0. The returned decoder owns the engine's handle and frees it in its
// destructor.
std::unique_ptr<Decoder> FrameStore::start_decoder(int width, int height, int capacity, int first_frame)
{
    VqGifDecoder* handle = gifrecorder_decoder_start(
        handle_, static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)),
        static_cast<uint64_t>(std::max(capacity, 0)), static_cast<uint64_t>(std::max(first_frame, 0)));
    if (handle == nullptr)
        throw std::runtime_error("decoder thread could not be started");
    return std::make_unique<Decoder>(handle);
}

std::shared_ptr<RecordSession> RecordSession::create(bool use_hdr)
{
    install_engine_screen_source(); // the capture thread opens its reads at once
    VqGifSession* handle = gifrecorder_session_new(use_hdr ? 1 : 0);
    if (handle == nullptr)
        throw std::runtime_error("recording thread could not be started");
    try {
        return std::shared_ptr<RecordSession>(new RecordSession(handle));
    } catch (...) {
        gifrecorder_session_free(handle);
        throw;
    }
}

RecordSession::~RecordSession()
{
    // Freed in the destructor's body, so before grab_ is released: the engine holds a raw pointer
    // to that grab.
    gifrecorder_session_free(handle_);
}

// Has to come before start(), as the engine refuses a source later on. A null grab ends in the
// same exception.
void RecordSession::set_grab_source(std::shared_ptr<platform::ComposedGrab> grab)
{
    const VqGifGrabFn call = [](uint8_t* bgra, uint64_t length, void* user_data) {
        return static_cast<platform::ComposedGrab*>(user_data)->grab_into({bgra, std::size_t(length)});
    };
    if (!grab || !gifrecorder_session_set_grab_source(handle_, call, grab.get()))
        throw std::runtime_error("grab source set after the start");
    // Stored only once the engine has accepted it. This reference keeps the raw pointer given
    // above valid for the session's life.
    grab_ = std::move(grab);
}

// Failure is reported by an exception carrying the engine's text, so a normal return is always
// true.
bool RecordSession::start(FrameStore& store, int x, int y, int width, int height, int fps)
{
    ErrorText error;
    if (gifrecorder_session_start(handle_, store.handle(), x, y, width, height, fps, error.text, sizeof error.text) !=
        ENGINE_OK)
        error.raise();
    return true;
}

void RecordSession::stop()
{
    gifrecorder_session_stop(handle_);
}

// Throws once the session has stopped, as resume() does, so callers must not treat a late pause as
// harmless.
bool RecordSession::pause()
{
    if (!gifrecorder_session_pause(handle_))
        throw std::runtime_error("session already stopped");
    return true;
}

bool RecordSession::resume()
{
    if (!gifrecorder_session_resume(handle_))
        throw std::runtime_error("session already stopped");
    return true;
}

// Gives a fixed short name for how the frames are being grabbed, or an empty string for a value
// not listed here.
QString RecordSession::backend() const
{
    switch (gifrecorder_session_backend(handle_)) {
    case GIFRECORDER_BACKEND_SESSION:
        return QStringLiteral("dxgi");
    case GIFRECORDER_BACKEND_DIRECT:
        return QStringLiteral("gdi");
    case GIFRECORDER_BACKEND_SOURCE:
        return QStringLiteral("composed");
    default:
        return {};
    }
}

Decoder::~Decoder()
{
    gifrecorder_decoder_free(handle_);
}

// No frame at this moment is a normal result and gives nullopt; finished() is the separate
// question. A frame's buffer passes to the returned object without a copy. Any other engine answer
// throws, so polling after a stop needs a handler.
std::optional<PolledFrame> Decoder::poll()
{
    uint8_t* data = nullptr;
    uint64_t length = 0;
    int32_t timestamp = 0;
    switch (gifrecorder_decoder_poll(handle_, &data, &length, &timestamp)) {
    case GIFRECORDER_POLL_FRAME:
        return PolledFrame{adopt_buffer(data, length), std::size_t(length), timestamp};
    case GIFRECORDER_POLL_EMPTY:
        return std::nullopt;
    default:
        throw std::runtime_error("decoder already stopped");
    }
}

bool Decoder::finished() const
{
    return gifrecorder_decoder_finished(handle_);
}

// Stops the decoding but keeps the handle, which stays owned until the destructor frees it.
void Decoder::stop()
{
    gifrecorder_decoder_stop(handle_);
    stopped_ = true;
}

} // namespace velqa::gifrecorder
