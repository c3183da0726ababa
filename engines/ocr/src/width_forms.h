// The recognition model's dictionary holds the full-width forms of ASCII (U+FF01..U+FF5E) beside
// the ASCII characters themselves, and it picks them for digits, letters and signs that the
// screen showed in their ASCII form. A run of such forms keeps its width only where CJK text
// stands right before or after it (skipping white space), as CJK text does set full-width
// punctuation and, now and then, full-width digits; a run anywhere else becomes ASCII. The
// full-width signs (U+FFE0..U+FFE6: "￥", "￠", ...) go by the same rule to their narrow forms.
#pragma once

#include <string>
#include <string_view>

namespace velqa::ocr {

// A full-width form of ASCII or a full-width sign.
bool is_full_width_ascii(char32_t c);
// Ideographs, kana, hangul and the CJK symbols and punctuation (not the full-width ASCII forms).
bool is_cjk_text(char32_t c);
// The valid UTF-8 line with its full-width ASCII forms that stand apart from CJK text made ASCII;
// code point for code point, so the characters' positions stay.
std::string narrow_stray_full_width(std::string_view text);

} // namespace velqa::ocr
