/*
 * Turns UTF-8 into code points and back, so that text can be counted, cut, lower-cased and trimmed
 * by code point and not by byte. code_points() does the decoding for these helpers and puts U+FFFD
 * in place of bytes that are not UTF-8, while validation and encoding go to the engine namespace.
 * Lower-casing and the white space test come from ICU.
 */
#include "utf8.h"

#include "engine_utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace velqa::ocr {

namespace {

// Decodes one code point at text[i]; returns its length, or 0 when the bytes are not UTF-8.
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    // Surrogates and values past U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool is_valid_utf8(std::string_view text)
{
    return engine::is_valid_utf8(text);
}

std::vector<char32_t> code_points(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = decode_one(text, i, cp);
        if (len == 0) { // not UTF-8: one replacement per byte keeps counts defined
            out.push_back(0xFFFD);
            // Going on by one byte, whatever length the lead byte claimed, keeps a valid character
            // behind a broken one: E2 41 gives U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::size_t code_point_count(std::string_view text)
{
    return code_points(text).size();
}

void append_utf8(std::string& out, char32_t cp)
{
    engine::append_utf8(out, cp);
}

std::string utf8_prefix(std::string_view text, std::size_t n)
{
    std::string out;
    for (char32_t cp : code_points(text)) {
        if (n-- == 0)
            break;
        append_utf8(out, cp);
    }
    return out;
}

std::string unicode_lower(std::string_view text)
{
    std::u16string wide;
    for (char32_t cp : code_points(text)) {
        if (cp >= 0x10000) {
            // ICU's case mapping takes UTF-16, so a code point past U+FFFF becomes a surrogate
            // pair: U+1F600 gives D83D DE00.
            wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
    }
    // Special casings can lengthen the text, hence three units of room for each input unit; the 4
    // spare ones keep the buffer non-empty for empty text.
    std::u16string lower(wide.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<int32_t>(lower.size()),
                     reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), "", &status);
    if (U_FAILURE(status))
        return std::string(text);
    lower.resize(static_cast<std::size_t>(n));
    std::string out;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char32_t cp = lower[i];
        // The inner ++i steps over the low surrogate, so that a pair yields one code point.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < lower.size())
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lower[++i] - 0xDC00);
        append_utf8(out, cp);
    }
    return out;
}

std::string trim_unicode_space(std::string_view text)
{
    std::vector<char32_t> cps = code_points(text);
    std::size_t begin = 0, end = cps.size();
    // In text of white space alone begin reaches end here, the second loop stops at once and the
    // result is empty.
    while (begin < end && u_isUWhiteSpace(static_cast<UChar32>(cps[begin])))
        ++begin;
    while (end > begin && u_isUWhiteSpace(static_cast<UChar32>(cps[end - 1])))
        --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i)
        append_utf8(out, cps[i]);
    return out;
}

} // namespace velqa::ocr
