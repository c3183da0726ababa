/*
 * Compares the configured pause point with the moment or file a caller names; a match at a named
 * moment halts the process for good, while a copy point only yields an offset.
 */
#include "updater/pause_point.h"

#include "platform/base/process_table.h"
#include "updater/updater_paths.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace velqa::updater {

namespace {

[[noreturn]] void stop_here(const UpdaterConfig& config, std::string_view name)
{
    // The file tells a waiting test which point was reached and which process to end, so it must
    // be written before the endless sleep.
    if (!config.paused_file.empty()) {
        Json paused;
        paused["point"] = std::string(name);
        paused["pid"] = platform::base::current_process_id();
        write_json_file(config.paused_file, paused);
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

void pause_point(const UpdaterConfig& config, std::string_view name)
{
    if (!config.pause_point.empty() && config.pause_point == name)
        stop_here(config, name);
}

std::optional<std::uint64_t> copy_pause_offset(const UpdaterConfig& config, std::string_view file_name)
{
    const std::string& point = config.pause_point;
    // The last colon separates the offset: "copy:vel:4096" gives the start "vel" and 4096. In
    // "copy:vel" the only colon is at index 4, so there is no offset.
    const std::size_t colon = point.rfind(':');
    if (point.compare(0, 5, "copy:") != 0 || colon == std::string::npos || colon < 5)
        return std::nullopt;
    const std::string_view start = std::string_view(point).substr(5, colon - 5);
    if (start.empty() || file_name.substr(0, start.size()) != start)
        return std::nullopt;
    return std::strtoull(point.c_str() + colon + 1, nullptr, 10);
}

} // namespace velqa::updater
