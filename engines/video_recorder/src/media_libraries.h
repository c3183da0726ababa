// The media libraries a recording runs on (FFmpeg's encoders and muxer, the sound server's simple
// client), loaded at run time when the first recording asks for them instead of linked into the
// executable. The executable also serves every start of the application, the one-shot commands
// among them, and linking these libraries made each of those starts map and relocate them and
// their hundred dependencies for nothing.
//
// Every entry point the recording uses is one member of MediaLibraries, typed by the library's
// own header, so a call reads like the library's and the compiler checks its arguments.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <pulse/error.h>
#include <pulse/simple.h>
}

#include <string>
#include <vector>

// The entry points, by the library that exports them.
#define VELQA_AVUTIL_ENTRIES(X)                                                                                        \
    X(av_strerror)                                                                                                     \
    X(av_opt_get)                                                                                                      \
    X(av_opt_set)                                                                                                      \
    X(av_malloc)                                                                                                       \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_frame_clone)                                                                                                  \
    X(av_frame_get_buffer)                                                                                             \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_copy)                                                                                          \
    X(av_buffer_alloc)                                                                                                 \
    X(av_buffer_is_writable)                                                                                           \
    X(av_buffer_ref)                                                                                                   \
    X(av_buffer_unref)                                                                                                 \
    X(av_hwdevice_ctx_create)                                                                                          \
    X(av_hwframe_ctx_alloc)                                                                                            \
    X(av_hwframe_ctx_init)                                                                                             \
    X(av_hwframe_get_buffer)                                                                                           \
    X(av_hwframe_transfer_data)
#define VELQA_AVCODEC_ENTRIES(X)                                                                                       \
    X(avcodec_find_encoder)                                                                                            \
    X(avcodec_find_encoder_by_name)                                                                                    \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_from_context)                                                                                 \
    X(avcodec_send_frame)                                                                                              \
    X(avcodec_receive_packet)                                                                                          \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_rescale_ts)
#define VELQA_AVFORMAT_ENTRIES(X)                                                                                      \
    X(avformat_alloc_output_context2)                                                                                  \
    X(avformat_free_context)                                                                                           \
    X(avformat_new_stream)                                                                                             \
    X(avformat_write_header)                                                                                           \
    X(av_interleaved_write_frame)                                                                                      \
    X(av_write_trailer)                                                                                                \
    X(avio_alloc_context)                                                                                              \
    X(avio_context_free)                                                                                               \
    X(avio_flush)
#define VELQA_PULSE_ENTRIES(X) X(pa_strerror)
#define VELQA_PULSE_SIMPLE_ENTRIES(X)                                                                                  \
    X(pa_simple_new)                                                                                                   \
    X(pa_simple_free)                                                                                                  \
    X(pa_simple_read)                                                                                                  \
    X(pa_simple_get_latency)

namespace velqa::video_recorder {

#define VELQA_MEDIA_MEMBER(name) decltype(&::name) name = nullptr;
struct MediaLibraries {
    VELQA_AVUTIL_ENTRIES(VELQA_MEDIA_MEMBER)
    VELQA_AVCODEC_ENTRIES(VELQA_MEDIA_MEMBER)
    VELQA_AVFORMAT_ENTRIES(VELQA_MEDIA_MEMBER)
    VELQA_PULSE_ENTRIES(VELQA_MEDIA_MEMBER)
    VELQA_PULSE_SIMPLE_ENTRIES(VELQA_MEDIA_MEMBER)
};
#undef VELQA_MEDIA_MEMBER

// The file names of the libraries in the order they load (each before those that use it), from
// the major versions of the headers this engine is built against: the development packages'
// unversioned links are not installed on a user's system.
struct MediaLibraryNames {
    std::string avutil;
    std::string avcodec;
    std::string avformat;
    std::string pulse;
    std::string pulse_simple;
};
MediaLibraryNames media_library_names();

// Loads the libraries of names and binds every entry point; false with the loader's message (or
// "<library> has no <entry point>") in error. Libraries that loaded stay loaded.
bool load_media_libraries(const MediaLibraryNames& names, MediaLibraries& entries, std::string& error);

// The process's libraries, loaded once by the first call from any thread; null with the
// first attempt's message in error when they could not be loaded.
const MediaLibraries* loaded_media_libraries(std::string& error);

// The process's libraries for a recording step; fails with "helper_missing" when they cannot
// be loaded.
const MediaLibraries& media();

} // namespace velqa::video_recorder
