// The clipboard's formats in the program's own vocabulary: format ids and names (the fixed ones
// and those registered by name), UTF-16 text blocks and CF_HDROP file lists. Pure functions and
// one process-wide name registry; nothing here touches the display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kCfText = 1;
inline constexpr std::uint32_t kCfOemText = 7;
inline constexpr std::uint32_t kCfDib = 8;
inline constexpr std::uint32_t kCfUnicodeText = 13;
inline constexpr std::uint32_t kCfHdrop = 15;
inline constexpr std::uint32_t kCfLocale = 16;
inline constexpr std::uint32_t kCfDibV5 = 17;
// Registered names get ids from here on, as the system hands them out.
inline constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;

inline constexpr std::string_view kHtmlFormat = "HTML Format";
inline constexpr std::string_view kRtfFormat = "Rich Text Format";
inline constexpr std::string_view kPngFormat = "PNG";

// The id of a format name, the same for the whole process; 0 for the empty name.
std::uint32_t register_format(std::string_view name);
// The fixed name of a predefined id, the registered name, or "UNKNOWN_" and the id.
std::string format_name(std::uint32_t id);

// UTF-16 code units of a text with one terminating 0.
std::u16string utf16_nul(std::string_view text);
// UTF-8 of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
// Little-endian UTF-16 bytes with a 16-bit NUL at the end (the CF_UNICODETEXT block).
Bytes unicode_text_bytes(std::string_view text);
// The text of a CF_UNICODETEXT block without the 0 units that end it; a 0 unit within it stays.
std::string unicode_text_of(const std::uint8_t* data, std::size_t size);
inline std::string unicode_text_of(const Bytes& data)
{
    return unicode_text_of(data.data(), data.size());
}
// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// Appends the little-endian UTF-16 units of a code point (a surrogate pair past U+FFFF).
void append_utf16le(Bytes& out, char32_t cp);
// The size of unicode_text_bytes(lossy_utf8(bytes)), counted without making it.
std::uint64_t unicode_text_size(std::string_view bytes);

// True for a path a file list may hold: absolute, without NUL, and valid UTF-8, since the
// history keeps names as text and a name with replacement characters names no existing file.
bool is_file_list_path(std::string_view path);

// The paths of a CF_HDROP block (empty for a short or malformed one).
std::vector<std::string> parse_hdrop(const std::uint8_t* data, std::size_t size);
inline std::vector<std::string> parse_hdrop(const Bytes& data)
{
    return parse_hdrop(data.data(), data.size());
}
// The CF_HDROP block of the paths: header, each path in UTF-16 with its NUL, one more NUL. The
// paths are kept as written: here they are POSIX paths, whose "/" is no separator to translate.
Bytes build_hdrop(const std::vector<std::string>& paths);

} // namespace velqa::clipboard_store
