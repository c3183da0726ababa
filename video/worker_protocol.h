#pragma once
// The worker's two line channels: command lines it reads ({"protocol":1,"command":"stop"}) and
// event lines it writes ({"protocol":1,"event":"...","data":{...}}).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::video {

inline constexpr std::size_t kLongestCommand = 2048;
inline constexpr std::size_t kLongestEventLine = 16384;

enum class RecorderCommand { pause, resume, stop, cancel };

// The top-level members of a JSON object line: each key decoded, each value's raw text with
// ASCII white space trimmed, in the order they appear.
std::vector<std::pair<std::string, std::string>> scan_top_level_fields(std::string_view line);

// One command line without its line feed; throws std::invalid_argument with the parser's own
// text, "Duplicate command field" or "Invalid recording command".
RecorderCommand parse_command(std::string_view line);

// The whole event line, line feed included; throws std::invalid_argument "Recording event
// exceeds 16384 bytes".
std::string event_line(std::string_view event, std::string_view data);

// The data of the error event: code, then the message cut to 1024 UTF-16 units.
std::string error_event_data(const std::string& code, const std::string& message);

} // namespace velqa::video
