// Which output paths a recording accepts: absolute, UTF-8 without NUL, a last component with a
// name before the dot and the three-letter extension "mp4" in any letter case.
#pragma once

#include <string_view>

namespace velqa::video_recorder {

// "C:\..." or "C:/...", or a UNC, device or verbatim prefix.
bool is_windows_mp4_path(std::string_view path);
// "/...".
bool is_posix_mp4_path(std::string_view path);
// The form of the system the recorder runs on.
bool is_mp4_output_path(std::string_view path);

} // namespace velqa::video_recorder
