/*
 * Translates between X11 selection targets (MIME types and older atoms) and Windows-style
 * clipboard formats, in both directions. For incoming data, a target is first turned into a format
 * name, then its bytes are rebuilt in that format's layout. For outgoing data, a whole payload
 * becomes a map from target to bytes, with one format often filling several targets. Both
 * directions read the same constant table, and the functions keep no state between calls.
 */
#include "clipboard_mime.h"

#include "cf_html.h"
#include "clipboard_formats.h"
#include "clipboard_image.h"

#include <array>

namespace velqa::clipboard_store {
namespace {

// Both views point at string literals in the table below, so a row owns nothing and never dangles.
struct TargetName {
    std::string_view target;
    std::string_view name;
};

// One table for both directions: the first target of a name is the one served first.
constexpr std::array<TargetName, 11> kTargets = {{
    {"UTF8_STRING", "CF_UNICODETEXT"},
    {"text/plain;charset=utf-8", "CF_UNICODETEXT"},
    {"text/plain", "CF_UNICODETEXT"},
    {"TEXT", "CF_UNICODETEXT"},
    {"text/html", "HTML Format"},
    {"text/rtf", "Rich Text Format"},
    {"application/rtf", "Rich Text Format"},
    {"image/png", "PNG"},
    {"image/bmp", "CF_DIB"},
    {"text/uri-list", "CF_HDROP"},
    {"x-special/gnome-copied-files", "CF_HDROP"},
}};

// Takes the text between the quotes, so windows_formatname="Abc" gives Abc. A missing key or
// closing quote gives an empty string.
std::string windows_formatname(std::string_view target)
{
    constexpr std::string_view key = "windows_formatname=\"";
    const std::size_t at = target.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t start = at + key.size();
    const std::size_t end = target.find('"', start);
    return end == std::string_view::npos ? std::string() : std::string(target.substr(start, end - start));
}

// The value of one hexadecimal digit in either case, or -1, which callers must test before doing
// arithmetic with it.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percent_decoded(std::string_view text)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // An escape needs two more characters, and both must be hexadecimal digits. Otherwise the
        // percent sign is kept as it stands: "%20" becomes a space, while "%4G" and a final "%"
        // pass through unchanged.
        if (text[k] == '%' && k + 2 < text.size()) {
            const int high = hex_value(text[k + 1]);
            const int low = hex_value(text[k + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                k += 2;
                continue;
            }
        }
        out.push_back(text[k]);
    }
    return out;
}

std::string as_text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> as_bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Browsers offer text/html as UTF-16 with a byte order mark.
std::string html_text(const std::vector<std::uint8_t>& bytes)
{
    // The mark itself is skipped, as it is not part of the text. Bytes without it are read as
    // UTF-8.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return unicode_text_of(bytes.data() + 2, bytes.size() - 2);
    }
    return lossy_utf8(as_text(bytes));
}

// An entry without bytes counts as absent, so the search goes on past it. The pointer refers into
// payload and holds only while that is unchanged.
const ClipboardWriteEntry* entry_of(const ClipboardPayload& payload, std::uint32_t id)
{
    for (const ClipboardWriteEntry& entry : payload) {
        if (entry.format_id == id && !entry.bytes.empty()) {
            return &entry;
        }
    }
    return nullptr;
}

void put(std::map<std::string, std::vector<std::uint8_t>>& targets, std::string_view name,
         std::vector<std::uint8_t> bytes)
{
    // Every target of the format gets its own copy of the bytes. A name the table does not know
    // puts nothing, and a target already present keeps its first bytes.
    for (const std::string& target : targets_of_format(name)) {
        targets.emplace(target, bytes);
    }
}

} // namespace

// The match is exact, including case and parameters. The table goes first, then the colour type,
// then a name embedded in the target; an empty result means that no format was found.
std::string format_name_of_target(std::string_view target)
{
    for (const TargetName& row : kTargets) {
        if (row.target == target) {
            return std::string(row.name);
        }
    }
    if (target == kColorMime) {
        return "Velqa.Color";
    }
    return windows_formatname(target);
}

// Keeps the table's order, so "CF_UNICODETEXT" gives UTF8_STRING first and TEXT last. An unknown
// name gives an empty list.
std::vector<std::string> targets_of_format(std::string_view name)
{
    std::vector<std::string> out;
    for (const TargetName& row : kTargets) {
        if (row.name == name) {
            out.emplace_back(row.target);
        }
    }
    if (name == "Velqa.Color") {
        out.emplace_back(kColorMime);
    }
    return out;
}

// Formats without a branch here, such as "PNG", pass through unchanged. No value comes back when a
// file list holds no usable path or the BMP data yields no DIB.
std::optional<std::vector<std::uint8_t>> format_bytes_of_target(std::string_view name, std::string_view target,
                                                                const std::vector<std::uint8_t>& bytes)
{
    if (name == "CF_UNICODETEXT") {
        return unicode_text_bytes(lossy_utf8(as_text(bytes)));
    }
    if (name == kHtmlFormat) {
        return wrap_cf_html_document(html_text(bytes));
    }
    if (name == "CF_HDROP") {
        const std::vector<std::string> paths = paths_of_uri_list(as_text(bytes));
        if (paths.empty()) {
            return std::nullopt;
        }
        return build_hdrop(paths);
    }
    if (name == "CF_DIB") {
        return dib_of_bmp_file(ByteView(bytes.data(), bytes.size()));
    }
    (void)target;
    return bytes;
}

std::map<std::string, std::vector<std::uint8_t>> targets_of_payload(const ClipboardPayload& payload)
{
    std::map<std::string, std::vector<std::uint8_t>> targets;
    if (const auto* text = entry_of(payload, kCfUnicodeText)) {
        put(targets, "CF_UNICODETEXT", as_bytes(unicode_text_of(text->bytes)));
    }
    if (const auto* html = entry_of(payload, register_format(kHtmlFormat))) {
        const std::string data = as_text(html->bytes);
        const auto parsed = parse_cf_html(data);
        // Only the document goes out, without the CF_HTML header; data that does not parse is
        // offered whole as UTF-8.
        put(targets, kHtmlFormat, as_bytes(parsed ? parsed->document : lossy_utf8(data)));
    }
    if (const auto* rtf = entry_of(payload, register_format(kRtfFormat))) {
        std::vector<std::uint8_t> bytes = rtf->bytes;
        // Windows data may end in zero bytes, which are not part of the RTF text.
        while (!bytes.empty() && bytes.back() == 0) {
            bytes.pop_back();
        }
        put(targets, kRtfFormat, std::move(bytes));
    }
    if (const auto* png = entry_of(payload, register_format(kPngFormat))) {
        put(targets, kPngFormat, png->bytes);
    }
    // The V5 block is preferred, and a missing or empty one falls back to CF_DIB. Either goes out
    // under the name "CF_DIB", the one the table ties to image/bmp.
    const auto* dib = entry_of(payload, kCfDibV5);
    if (!dib) {
        dib = entry_of(payload, kCfDib);
    }
    if (dib) {
        put(targets, "CF_DIB", bmp_file_of_dib(ByteView(dib->bytes.data(), dib->bytes.size())));
    }
    if (const auto* hdrop = entry_of(payload, kCfHdrop)) {
        std::string uris;
        // The two lists differ in form: each URI ends in CRLF in the first, while the second opens
        // with the word copy and puts a newline before each URI, with none at the end.
        std::string gnome = "copy";
        for (const std::string& path : parse_hdrop(hdrop->bytes)) {
            uris.append(file_uri(path)).append("\r\n");
            gnome.append("\n").append(file_uri(path));
        }
        targets.emplace("text/uri-list", as_bytes(uris));
        targets.emplace("x-special/gnome-copied-files", as_bytes(gnome));
    }
    if (const auto* colour = entry_of(payload, register_format("Velqa.Color"))) {
        targets.emplace(std::string(kColorMime), colour->bytes);
    }
    return targets;
}

std::vector<std::string> paths_of_uri_list(std::string_view text)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) {
            line.remove_suffix(1);
        }
        // Skips whatever is not a file URI, including comment lines and the "copy" line, so one
        // parser serves both file list targets.
        if (line.rfind("file://", 0) != 0) {
            continue;
        }
        line.remove_prefix(7);
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos) {
            continue;
        }
        const std::string_view host = line.substr(0, slash);
        if (!host.empty() && host != "localhost") {
            continue;
        }
        // Decoding comes after the line and host are split off, so an escaped newline or slash
        // cannot move those borders. The path check must see the decoded form, since escapes can
        // produce any byte.
        std::string path = percent_decoded(line.substr(slash));
        if (is_file_list_path(path)) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string file_uri(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : path) {
        // Where char is signed, a byte above 127 would be negative and index outside hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

} // namespace velqa::clipboard_store
