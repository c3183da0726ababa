#pragma once
// The video-recorder worker's command line: eleven options, each "--name value" or
// "--name=value", the last value winning; only forms and integer ranges are checked here, the
// recording engine checks the values themselves.

#include <cstdint>
#include <string>
#include <vector>

namespace velqa::video {

struct WorkerOptions {
    std::string output;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 30;
    std::int64_t bitrate = 4'000'000;
    std::string audio = "system";
    std::string encoder = "auto";
    std::string cursor = "on";
    std::string capture = "dxgi";
};

// Throws std::invalid_argument with the text the error event carries.
WorkerOptions parse_worker_arguments(const std::vector<std::string>& args);

// The options in the engine's widths.
struct RecorderNumbers {
    std::int32_t left;
    std::int32_t top;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t fps;
    std::uint32_t bitrate;
};

// Throws std::overflow_error "int too large or negative to convert" for the first value, in
// the order bitrate, fps, height, width, top, left, that does not fit.
RecorderNumbers recorder_numbers(const WorkerOptions& options);

} // namespace velqa::video
