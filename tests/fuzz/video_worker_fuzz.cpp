// The video-recorder worker's readers of its parent's input: a command line and the command line
// arguments (the input split at NUL bytes). Each either reads or throws its own error; options
// that read convert to the engine's widths or fail with the overflow error, never anything else.
#include "video/worker_arguments.h"
#include "video/worker_protocol.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace velqa::video;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)scan_top_level_fields(text);
    try {
        (void)parse_command(text);
    } catch (const std::invalid_argument&) {
    }

    std::vector<std::string> args;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\0', start);
        args.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    try {
        const WorkerOptions options = parse_worker_arguments(args);
        try {
            (void)recorder_numbers(options);
        } catch (const std::overflow_error&) {
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
