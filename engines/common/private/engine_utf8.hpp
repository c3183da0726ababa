// UTF-8 primitives shared by the engines: validation, decoding one code point, encoding one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velqa::engine {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool is_valid_utf8(std::string_view text);
// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t cp);
// Decodes the code point at text[pos] of valid UTF-8 and moves pos past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);
// The number of code points of valid UTF-8 text.
std::size_t code_point_count(std::string_view text);

} // namespace velqa::engine
