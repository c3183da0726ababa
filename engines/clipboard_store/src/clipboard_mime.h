// The targets side of the clipboard's formats: which MIME targets stand for which clipboard format
// names, turning what another program offers into captured formats, and a payload into the
// targets the owner serves. Pure functions.
#pragma once

#include "clipboard_payload.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

inline constexpr std::string_view kColorMime = "application/x-velqa-color";
inline constexpr std::string_view kSecretHintMime = "x-kde-passwordManagerHint";

// The clipboard format name a target stands for ("" for none): UTF8_STRING is CF_UNICODETEXT,
// text/html "HTML Format", a LibreOffice target its windows_formatname, and so on.
std::string format_name_of_target(std::string_view target);
// The targets to ask for a format name, best first.
std::vector<std::string> targets_of_format(std::string_view name);

// The clipboard format block of a target's bytes (CF_UNICODETEXT as UTF-16, "HTML Format" with
// its header, CF_HDROP from file URIs, CF_DIB without the BMP file header); none when the bytes
// do not convert.
std::optional<std::vector<std::uint8_t>> format_bytes_of_target(std::string_view name, std::string_view target,
                                                                const std::vector<std::uint8_t>& bytes);

// Every target the payload can be served as, with its bytes, in the payload's order.
std::map<std::string, std::vector<std::uint8_t>> targets_of_payload(const ClipboardPayload& payload);

// file URIs (text/uri-list, one a line; "copy"/"cut" lines skipped) to POSIX paths and back.
std::vector<std::string> paths_of_uri_list(std::string_view text);
std::string file_uri(std::string_view path);

} // namespace velqa::clipboard_store
