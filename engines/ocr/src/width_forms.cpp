/*
 * Narrows runs of full-width characters that have no CJK text on either side. The line is decoded
 * into code points, each run is judged by its nearest neighbours that are not white space, and the
 * text is encoded again only if some run was narrowed.
 */
#include "width_forms.h"

#include "utf8.h"

#include <cstddef>
#include <vector>

namespace velqa::ocr {

namespace {

constexpr char32_t FULL_WIDTH_FIRST = 0xFF01;
constexpr char32_t FULL_WIDTH_LAST = 0xFF5E;
constexpr char32_t FULL_WIDTH_OFFSET = 0xFEE0; // U+FF01 '！' is '!' (U+0021)

// The full-width signs U+FFE0..U+FFE6 and their narrow forms: the model reads a "¥" of Latin
// text as "￥", which is the full-width form it picked.
constexpr char32_t FULL_WIDTH_SIGNS[][2] = {{0xFFE0, 0x00A2}, {0xFFE1, 0x00A3}, {0xFFE2, 0x00AC}, {0xFFE3, 0x00AF},
                                            {0xFFE4, 0x00A6}, {0xFFE5, 0x00A5}, {0xFFE6, 0x20A9}};

char32_t narrow_form(char32_t c)
{
    if (c >= FULL_WIDTH_FIRST && c <= FULL_WIDTH_LAST)
        return c - FULL_WIDTH_OFFSET;
    for (const auto& sign : FULL_WIDTH_SIGNS)
        if (sign[0] == c)
            return sign[1];
    // Whatever has no narrow form maps to itself; is_full_width_ascii() relies on this.
    return c;
}

bool is_white_space(char32_t c)
{
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000;
}

// Whether the first code point that is no white space, walking from at by step, is CJK text.
bool cjk_beside(const std::vector<char32_t>& text, std::ptrdiff_t at, std::ptrdiff_t step)
{
    for (; at >= 0 && at < std::ptrdiff_t(text.size()); at += step)
        if (!is_white_space(text[std::size_t(at)]))
            return is_cjk_text(text[std::size_t(at)]);
    // The edge of the line counts as no CJK text, so a run that fills the whole line is narrowed.
    return false;
}

} // namespace

bool is_full_width_ascii(char32_t c)
{
    return narrow_form(c) != c;
}

bool is_cjk_text(char32_t c)
{
    // U+FF01..U+FF5E stay out of these ranges, so that two full-width runs parted by a space don't
    // keep each other wide.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3001 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::string narrow_stray_full_width(std::string_view text)
{
    std::vector<char32_t> points = code_points(text);
    bool changed = false;
    for (std::size_t start = 0; start < points.size();) {
        if (!is_full_width_ascii(points[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < points.size() && is_full_width_ascii(points[end]))
            ++end;
        // In "漢 １２" the left walk skips the space and finds 漢, so the run stays; "a１２b" becomes
        // "a12b". The index is signed because a run at 0 starts its left walk at -1.
        if (!cjk_beside(points, std::ptrdiff_t(start) - 1, -1) && !cjk_beside(points, std::ptrdiff_t(end), 1)) {
            for (std::size_t i = start; i < end; ++i)
                points[i] = narrow_form(points[i]);
            changed = true;
        }
        start = end;
    }
    if (!changed)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : points)
        append_utf8(out, c);
    return out;
}

} // namespace velqa::ocr
