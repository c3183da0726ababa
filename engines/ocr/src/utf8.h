// UTF-8 helpers of the OCR engine: validation, code points, and the full Unicode lower-case form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::ocr {

bool is_valid_utf8(std::string_view text);
// The code points of valid UTF-8 text.
std::vector<char32_t> code_points(std::string_view text);
std::size_t code_point_count(std::string_view text);
void append_utf8(std::string& out, char32_t cp);
// The first n code points of valid UTF-8 text.
std::string utf8_prefix(std::string_view text, std::size_t n);
// The full lower-case mapping of valid UTF-8 text (special casings that add code points included).
std::string unicode_lower(std::string_view text);
// Text without Unicode white space at both ends.
std::string trim_unicode_space(std::string_view text);

} // namespace velqa::ocr
