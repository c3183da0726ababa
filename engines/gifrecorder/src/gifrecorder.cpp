// The flat interface: every body is one guarded call, so nothing escapes to the caller.
#include "gifrecorder.h"

#include "engine_frame.hpp"
#include "engine_utf8.hpp"
#include "gif_export.hpp"
#include "handles.hpp"

#include <cmath>
#include <cstring>

namespace {

using namespace velqa::gif_engine;
using velqa::engine::guarded;
using velqa::engine::write_error;

void hand_out(std::vector<std::uint8_t> pixels, uint8_t** out, uint64_t* out_len)
{
    *out_len = pixels.size();
    *out = pixels.empty() ? nullptr : velqa::engine::to_buffer(pixels.data(), pixels.size());
}

GifExportRequest export_request(const char* path, uint32_t width, uint32_t height, uint16_t loop_count, uint64_t first,
                                uint64_t last, const VqGifOverlayImage* overlays, const VqGifCursorPoint* track,
                                uint64_t track_len, float speed)
{
    GifExportRequest request;
    request.path = path;
    request.width = width;
    request.height = height;
    request.loop_count = loop_count;
    request.trim_start = first;
    request.trim_end = last;
    request.speed = std::isnan(speed) || speed <= 0.0f ? 1.0f : speed;
    request.has_overlays = overlays != nullptr && track != nullptr;
    if (!request.has_overlays)
        return request;
    for (std::size_t i = 0; i < request.overlays.size(); ++i) {
        const VqGifOverlayImage& image = overlays[i];
        const std::uint64_t needed =
            image.width > 0 && image.height > 0 ? std::uint64_t(image.width) * std::uint64_t(image.height) * 4 : 0;
        if (image.data == nullptr || needed == 0 || image.data_len < needed)
            continue; // draws nothing
        request.overlays[i] = {std::vector<std::uint8_t>(image.data, image.data + needed), image.width, image.height};
    }
    request.track.reserve(track_len);
    for (uint64_t i = 0; i < track_len; ++i) {
        const VqGifCursorPoint& p = track[i];
        request.track.push_back({p.present == 1, p.x, p.y, p.buttons, p.wheel, p.click_phase, p.click_button});
    }
    return request;
}

} // namespace

static_assert(sizeof(VqGifCursorPoint) == 16, "the cursor track record is 16 bytes");

extern "C" VqGifFrameStore* gifrecorder_frame_store_new(int32_t width, int32_t height, int32_t fps, int32_t quality,
                                                        uint64_t max_frames, uint64_t max_bytes)
{
    return guarded<VqGifFrameStore*>(nullptr, [&] {
        return new VqGifFrameStore{
            std::make_shared<FrameStore>(StoreShape{width, height, fps, quality, max_frames, max_bytes})};
    });
}

extern "C" void gifrecorder_frame_store_free(VqGifFrameStore* store)
{
    guarded<int>(0, [&] {
        delete store;
        return 0;
    });
}

extern "C" void gifrecorder_frame_store_clear(VqGifFrameStore* store)
{
    guarded<int>(0, [&] {
        if (store != nullptr)
            store->store->clear();
        return 0;
    });
}

extern "C" uint64_t gifrecorder_frame_store_count(const VqGifFrameStore* store)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t { return store == nullptr ? 0 : store->store->frame_count(); });
}

extern "C" uint64_t gifrecorder_frame_store_timestamps(const VqGifFrameStore* store, uint32_t* out, uint64_t capacity)
{
    return guarded<uint64_t>(0, [&]() -> uint64_t {
        if (store == nullptr)
            return 0;
        const auto stamps = store->store->frame_timestamps();
        if (out != nullptr)
            std::copy_n(stamps.begin(), std::min<uint64_t>(capacity, stamps.size()), out);
        return stamps.size();
    });
}

extern "C" uint32_t gifrecorder_frame_store_last_timestamp(const VqGifFrameStore* store)
{
    return guarded<uint32_t>(0, [&]() -> uint32_t { return store == nullptr ? 0 : store->store->last_timestamp(); });
}

extern "C" int32_t gifrecorder_frame_store_width(const VqGifFrameStore* store)
{
    return store == nullptr ? 0 : store->store->width();
}

extern "C" int32_t gifrecorder_frame_store_height(const VqGifFrameStore* store)
{
    return store == nullptr ? 0 : store->store->height();
}

extern "C" bool gifrecorder_frame_store_set_state(VqGifFrameStore* store, uint8_t state)
{
    return guarded<bool>(false, [&] { return store != nullptr && store->store->set_state(state); });
}

extern "C" int32_t gifrecorder_frame_store_read_frame(VqGifFrameStore* store, uint64_t index, int32_t width,
                                                      int32_t height, uint8_t** out, uint64_t* out_len, char* err,
                                                      size_t err_len)
{
    return guarded<int32_t>(ENGINE_FAILED, err, err_len, [&]() -> int32_t {
        if (store == nullptr || out == nullptr || out_len == nullptr)
            return ENGINE_FAILED;
        const auto w = width > 0 && height > 0 ? static_cast<uint32_t>(width) : 0u;
        const auto h = width > 0 && height > 0 ? static_cast<uint32_t>(height) : 0u;
        auto image = store->store->read_frame(index, w, h);
        if (const auto* failure = std::get_if<Failure>(&image)) {
            write_error(err, err_len, failure->text);
            return ENGINE_FAILED;
        }
        hand_out(std::move(std::get<RgbImage>(image).pixels), out, out_len);
        return ENGINE_OK;
    });
}

extern "C" int32_t gifrecorder_export_gif(VqGifFrameStore* store, const char* path, uint32_t width, uint32_t height,
                                          uint16_t loop_count, uint64_t first, uint64_t last,
                                          VqGifExportProgressFn progress, void* user_data,
                                          const VqGifOverlayImage* overlays, const VqGifCursorPoint* track,
                                          uint64_t track_len, float speed, char* err, size_t err_len)
{
    return guarded<int32_t>(ENGINE_FAILED, err, err_len, [&]() -> int32_t {
        if (store == nullptr || path == nullptr ||
            !velqa::engine::is_valid_utf8(std::string_view(path, std::strlen(path)))) {
            write_error(err, err_len, "invalid arguments");
            return ENGINE_FAILED;
        }
        const auto request =
            export_request(path, width, height, loop_count, first, last, overlays, track, track_len, speed);
        ExportProgress report;
        if (progress != nullptr)
            report = [&](uint64_t written, uint64_t total) { return progress(written, total, user_data); };
        const std::string failure = export_gif(*store->store, request, report);
        if (failure.empty())
            return ENGINE_OK;
        write_error(err, err_len, failure);
        return ENGINE_FAILED;
    });
}

extern "C" VqGifDecoder* gifrecorder_decoder_start(VqGifFrameStore* store, uint32_t width, uint32_t height,
                                                   uint64_t capacity, uint64_t first)
{
    return guarded<VqGifDecoder*>(nullptr, [&]() -> VqGifDecoder* {
        if (store == nullptr)
            return nullptr;
        return new VqGifDecoder{PlaybackDecoder(store->store, width, height, capacity, first)};
    });
}

extern "C" int32_t gifrecorder_decoder_poll(VqGifDecoder* decoder, uint8_t** out, uint64_t* out_len, int32_t* timestamp)
{
    return guarded<int32_t>(GIFRECORDER_POLL_STOPPED, [&]() -> int32_t {
        if (decoder == nullptr || out == nullptr || out_len == nullptr)
            return GIFRECORDER_POLL_STOPPED;
        DecodedFrame frame;
        switch (decoder->decoder.poll(frame)) {
        case PlaybackDecoder::Poll::stopped:
            return GIFRECORDER_POLL_STOPPED;
        case PlaybackDecoder::Poll::empty:
            return GIFRECORDER_POLL_EMPTY;
        case PlaybackDecoder::Poll::frame:
            break;
        }
        if (timestamp != nullptr)
            *timestamp = static_cast<int32_t>(frame.timestamp);
        hand_out(std::move(frame.pixels), out, out_len);
        return GIFRECORDER_POLL_FRAME;
    });
}

extern "C" bool gifrecorder_decoder_finished(const VqGifDecoder* decoder)
{
    return guarded<bool>(true, [&] { return decoder == nullptr || decoder->decoder.finished(); });
}

extern "C" void gifrecorder_decoder_stop(VqGifDecoder* decoder)
{
    guarded<int>(0, [&] {
        if (decoder != nullptr)
            decoder->decoder.stop();
        return 0;
    });
}

extern "C" void gifrecorder_decoder_free(VqGifDecoder* decoder)
{
    guarded<int>(0, [&] {
        delete decoder;
        return 0;
    });
}

extern "C" VqGifSession* gifrecorder_session_new(uint8_t prefer_session)
{
    return guarded<VqGifSession*>(nullptr, [&] { return new VqGifSession{RecordSession(prefer_session != 0)}; });
}

extern "C" int32_t gifrecorder_session_start(VqGifSession* session, VqGifFrameStore* store, int32_t x, int32_t y,
                                             int32_t width, int32_t height, int32_t fps, char* err, size_t err_len)
{
    return guarded<int32_t>(ENGINE_FAILED, err, err_len, [&]() -> int32_t {
        const std::string failure = session == nullptr || store == nullptr
                                        ? std::string("session already stopped")
                                        : session->session.start(store->store, x, y, width, height, fps);
        if (failure.empty())
            return ENGINE_OK;
        write_error(err, err_len, failure);
        return ENGINE_FAILED;
    });
}

extern "C" bool gifrecorder_session_pause(VqGifSession* session)
{
    return guarded<bool>(false, [&] { return session != nullptr && session->session.pause(); });
}

extern "C" bool gifrecorder_session_resume(VqGifSession* session)
{
    return guarded<bool>(false, [&] { return session != nullptr && session->session.resume(); });
}

extern "C" void gifrecorder_session_stop(VqGifSession* session)
{
    guarded<int>(0, [&] {
        if (session != nullptr)
            session->session.stop();
        return 0;
    });
}

extern "C" bool gifrecorder_session_set_grab_source(VqGifSession* session, VqGifGrabFn grab, void* user_data)
{
    return guarded<bool>(false, [&] {
        return session != nullptr && grab != nullptr && session->session.set_grab_source({grab, user_data});
    });
}

extern "C" int32_t gifrecorder_session_backend(const VqGifSession* session)
{
    return guarded<int32_t>(0, [&] { return session == nullptr ? 0 : session->session.backend(); });
}

extern "C" void gifrecorder_session_free(VqGifSession* session)
{
    guarded<int>(0, [&] {
        delete session;
        return 0;
    });
}
