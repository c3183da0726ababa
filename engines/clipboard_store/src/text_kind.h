// The sub-kind classification of history items: what a text is (a link, a colour, a list of
// Windows paths) and what kind of files a file list holds. Pure functions, safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// R, G, B, A.
using Rgba = std::array<std::uint8_t, 4>;

std::string classify_sub_kind(std::string_view content_type, std::string_view content, bool colour_hint);
std::string text_sub_kind(std::string_view text, bool colour_hint);
std::vector<std::string> file_list_paths(std::string_view content);
std::string file_kind(std::string_view path);
bool is_path_list(std::string_view text);
bool is_windows_path(std::string_view line);
// An absolute POSIX path ("/home/me/a.txt"), the paths of this platform.
bool is_posix_path(std::string_view line);

std::optional<Rgba> parse_hex_color(std::string_view digits);
std::optional<Rgba> parse_css_color(std::string_view text);

// Unicode White_Space, and text without it at both ends.
bool is_white_space(char32_t c);
std::string_view trim_white_space(std::string_view text);

} // namespace velqa::clipboard_store
