/*
 * Classifies a clipboard item as a short sub-kind string, with an empty string meaning that no
 * class fits. Control enters at classify_sub_kind: text goes through text_sub_kind, which tries
 * link, then colour, then path list, while a file item is decoded from JSON and each path is
 * classed by its extension. The colour parsers work on views into the caller's text and report bad
 * input as an empty optional, so one bad component rejects the whole colour. White space is judged
 * by Unicode code point, so the helpers decode UTF-8 instead of testing single bytes. The only
 * shared state is the constant extension table.
 */
#include "text_kind.h"

#include "engine_utf8.hpp"
#include "strict_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velqa::clipboard_store {

namespace {

// Counted in bytes of the trimmed text, not in characters; a text of exactly 4096 bytes is still
// classified.
constexpr std::size_t kLongestClassifiedText = 4096;
// An exclusive bound: file_kind turns away an extension of 16 bytes or more, so 15 bytes is the
// longest that is looked up.
constexpr std::size_t kLongestExtension = 16;

struct FileKindRow {
    const char* kind;
    std::vector<std::string_view> extensions;
};

// Extensions must be entered in lower case and without the dot, because file_kind lower-cases what
// it looks up and compares whole strings. The table is built on the first call, and C++ guarantees
// that concurrent first calls build it once.
const std::vector<FileKindRow>& file_kind_table()
{
    static const std::vector<FileKindRow> table = {
        {"image", {"png", "jpg", "jpeg", "gif", "webp", "bmp", "tif", "tiff", "ico", "heic"}},
        {"spreadsheet", {"xls", "xlsx", "xlsm", "xlsb", "csv", "ods", "et"}},
        {"document", {"doc", "docx", "rtf", "odt", "wps"}},
        {"presentation", {"ppt", "pptx", "pps", "ppsx", "odp", "dps"}},
        {"pdf", {"pdf"}},
        {"markdown", {"md", "markdown"}},
        {"text", {"txt", "log"}},
        {"archive", {"zip", "7z", "rar", "tar", "gz", "tgz", "bz2", "xz"}},
        {"audio", {"mp3", "wav", "flac", "aac", "m4a", "ogg", "wma"}},
        {"video", {"mp4", "mkv", "mov", "avi", "wmv", "webm", "flv", "m4v"}},
    };
    return table;
}

// Changes only the bytes A to Z, so multi-byte UTF-8 characters pass through unaltered and the
// result does not depend on the locale.
std::string text_kind_ascii_lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    // substr clamps the count to the text's length, so a text shorter than the prefix compares
    // unequal instead of reading past its end.
    return text.substr(0, prefix.size()) == prefix;
}

bool contains_white_space(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // next_code_point moves pos past the character it decodes, which is what advances this
        // loop.
        if (is_white_space(engine::next_code_point(text, pos))) {
            return true;
        }
    }
    return false;
}

// Expects text that is already lower-cased, since the schemes are compared byte for byte.
bool is_link(std::string_view lower)
{
    for (const std::string_view scheme : {"http://", "https://", "ftp://", "file://"}) {
        if (starts_with(lower, scheme)) {
            return lower.size() > scheme.size();
        }
    }
    if (!starts_with(lower, "www.")) {
        return false;
    }
    const std::string_view rest = lower.substr(4);
    const std::size_t dot = rest.find('.');
    return dot != std::string_view::npos && dot != 0 && dot + 1 != rest.size();
}

bool is_hex_letter(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_colour(std::string_view text)
{
    if (starts_with(text, "#")) {
        const std::string_view digits = text.substr(1);
        if (!parse_hex_color(digits)) {
            return false;
        }
        // The size includes the '#', so more than 5 means the 6 or 8 digit forms, which are
        // accepted even when all decimal. The 3 and 4 digit forms need at least one letter: "#12a"
        // is a colour, "#123" is not.
        return text.size() > 5 || std::any_of(digits.begin(), digits.end(), is_hex_letter);
    }
    return parse_css_color(text).has_value();
}

// A whole-text decimal number; inf and nan are read but are never finite.
std::optional<double> parse_number(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    std::string_view body = text;
    // from_chars does not accept a leading plus, so it is removed here. A second sign must then be
    // refused, or "+-5" would be read as -5.
    if (body[0] == '+') {
        body.remove_prefix(1);
        if (body.empty() || body[0] == '-' || body[0] == '+') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Requiring the end to be reached rejects trailing characters, as in "12px"; a value outside
    // the range of double fails through ec.
    if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return value;
}

// Rounds halves away from zero, so 127.5 gives 128, and clamps before the cast because converting
// an out-of-range double to an integer is undefined. The value must not be NaN, which clamp would
// let through.
std::uint8_t to_byte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

std::optional<double> number_in(std::string_view text, double low, double high)
{
    const auto value = parse_number(trim_white_space(text));
    // The finite test is needed besides the bounds, because NaN compares false with both of them
    // and would pass.
    if (!value || !std::isfinite(*value) || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// No alpha at all means opaque, but an alpha that is present and empty or malformed is an error.
// "50%" and "0.5" both become 0.5 * 255 = 127.5, stored as 128.
std::optional<std::uint8_t> parse_alpha(const std::optional<std::string_view>& text)
{
    if (!text) {
        return 255;
    }
    std::optional<double> fraction;
    if (!text->empty() && text->back() == '%') {
        const auto percent = number_in(text->substr(0, text->size() - 1), 0, 100);
        if (percent) {
            fraction = *percent / 100;
        }
    } else {
        fraction = number_in(*text, 0, 1);
    }
    if (!fraction) {
        return std::nullopt;
    }
    return to_byte(*fraction * 255);
}

// Both members are views into the argument text given to split_color_args and must not outlive it.
// Stored channels are never empty.
struct ColourArgs {
    std::vector<std::string_view> channels;
    std::optional<std::string_view> alpha;
};

// Accepts commas, white space or a mix between channels, with alpha either after a slash or as a
// fourth piece. "255, 0, 0, 0.5" and "255 0 0 / 0.5" give the same three channels and the alpha
// "0.5". A second slash stays in the alpha text, where the number parser later refuses it.
std::optional<ColourArgs> split_color_args(std::string_view args)
{
    ColourArgs out;
    const std::size_t slash = args.find('/');
    std::string_view channels = args;
    if (slash != std::string_view::npos) {
        out.alpha = trim_white_space(args.substr(slash + 1));
        channels = args.substr(0, slash);
    }
    std::size_t pos = 0;
    std::size_t piece_start = 0;
    // The pass with pos equal to the size reads no character; it only stores the last piece, then
    // moves pos past the size to end the loop.
    while (pos <= channels.size()) {
        std::size_t next = pos;
        const bool at_end = pos == channels.size();
        const bool separator =
            !at_end && (channels[pos] == ',' || is_white_space(engine::next_code_point(channels, next)));
        if (at_end || separator) {
            // Adjacent separators leave an empty piece, which is dropped, so the comma and space
            // in "1, 2" act as one separator.
            if (pos > piece_start) {
                out.channels.push_back(channels.substr(piece_start, pos - piece_start));
            }
            // For a comma the test above short-circuits before decoding, leaving next equal to
            // pos, so the step must be pos + 1; using next there would never advance. White space
            // may take several bytes, so it steps to next.
            pos = at_end ? pos + 1 : (channels[pos] == ',' ? pos + 1 : next);
            piece_start = pos;
        } else {
            engine::next_code_point(channels, pos);
        }
    }
    // A fourth piece counts as alpha only without a slash; "1 2 3 4 / 0.5" keeps four channels and
    // fails the count below.
    if (out.channels.size() == 4 && slash == std::string_view::npos) {
        out.alpha = out.channels.back();
        out.channels.pop_back();
    }
    if (out.channels.size() != 3) {
        return std::nullopt;
    }
    return out;
}

std::optional<Rgba> parse_rgb_args(std::string_view args)
{
    const auto parts = split_color_args(args);
    if (!parts) {
        return std::nullopt;
    }
    Rgba rgba{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string_view part = parts->channels[k];
        std::optional<double> value;
        // back() relies on split_color_args never storing an empty piece.
        if (part.back() == '%') {
            const auto percent = number_in(part.substr(0, part.size() - 1), 0, 100);
            if (percent) {
                // Percentages scale to the byte range, so "50%" gives 127.5 and then 128. Each
                // channel chooses its own form, so numbers and percentages may be mixed.
                value = *percent / 100 * 255;
            }
        } else {
            value = number_in(part, 0, 255);
        }
        if (!value) {
            return std::nullopt;
        }
        rgba[k] = to_byte(*value);
    }
    const auto alpha = parse_alpha(parts->alpha);
    if (!alpha) {
        return std::nullopt;
    }
    rgba[3] = *alpha;
    return rgba;
}

// The percent sign is optional: "50" and "50%" both give 50.
std::optional<double> percentage(std::string_view part)
{
    if (!part.empty() && part.back() == '%') {
        part.remove_suffix(1);
    }
    return number_in(part, 0, 100);
}

std::optional<Rgba> parse_hsl_args(std::string_view args)
{
    const auto parts = split_color_args(args);
    if (!parts) {
        return std::nullopt;
    }
    std::string_view hue_text = parts->channels[0];
    if (hue_text.size() >= 3 && hue_text.substr(hue_text.size() - 3) == "deg") {
        hue_text.remove_suffix(3);
    }
    const auto hue = parse_number(hue_text);
    const auto saturation = percentage(parts->channels[1]);
    const auto lightness = percentage(parts->channels[2]);
    const auto alpha = parse_alpha(parts->alpha);
    // Hue has no range limit because it wraps below, but it must be finite, since fmod of an
    // infinity is NaN.
    if (!hue || !std::isfinite(*hue) || !saturation || !lightness || !alpha) {
        return std::nullopt;
    }
    const double s = *saturation / 100;
    const double l = *lightness / 100;
    double h = std::fmod(*hue, 360.0);
    // fmod keeps the sign of its first argument, so a hue of -30 stays -30 and becomes 330 here.
    if (h < 0) {
        h += 360;
    }
    // The standard HSL conversion: c is the spread between the largest and smallest channel, x the
    // middle channel, and m the amount added to all three to reach the lightness. For hue 120,
    // saturation 100% and lightness 50%, c = 1, p = 2, x = 0 and m = 0; sector 2 picks {0, c, x},
    // giving 0, 255, 0.
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double p = h / 60;
    const double x = c * (1 - std::abs(std::fmod(p, 2.0) - 1));
    const int sector = static_cast<int>(p);
    const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    // A tiny negative hue plus 360 can round to exactly 360, making the sector 6. The clamp keeps
    // the index inside the table, and as x is then 0, row 5 still gives the right red.
    const double* rgb = table[std::clamp(sector, 0, 5)];
    const double m = l - c / 2;
    return Rgba{to_byte((rgb[0] + m) * 255), to_byte((rgb[1] + m) * 255), to_byte((rgb[2] + m) * 255), *alpha};
}

int text_kind_hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (is_hex_letter(c)) {
        // Setting bit 0x20 turns an upper-case ASCII letter into lower case, so 'F' and 'f' both
        // give 15.
        return (c | 0x20) - 'a' + 10;
    }
    // parse_hex_color uses the negative result to reject a character that is not a hex digit.
    return -1;
}

} // namespace

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Returns a view into the given text, empty when it is all white space, so the result lives only
// as long as the caller's storage.
std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_white_space(engine::next_code_point(text, next))) {
            break;
        }
        begin = next;
    }
    // From the end backwards, so that a text of millions of characters is not decoded whole to
    // find the white space after its last word.
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // UTF-8 continuation bytes have the form 10xxxxxx; stepping back over them finds the first
        // byte of the last character, never going before begin.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t next = start;
        // If decoding from start does not stop exactly at end, the last bytes are not one whole
        // character, and trimming stops rather than cut into them.
        if (!is_white_space(engine::next_code_point(text, next)) || next != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Takes the digits without the '#'. Three or six digits leave alpha at 255; four or eight supply
// it.
std::optional<Rgba> parse_hex_color(std::string_view digits)
{
    const std::size_t n = digits.size();
    if ((n != 3 && n != 4 && n != 6 && n != 8) ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return text_kind_hex_value(c) >= 0; })) {
        return std::nullopt;
    }
    Rgba rgba{0, 0, 0, 255};
    const bool short_form = n <= 4;
    const std::size_t channels = short_form ? n : n / 2;
    for (std::size_t k = 0; k < channels; ++k) {
        // Multiplying by 17 repeats the digit: 'a' is 10, and 10 * 17 = 170, the same as "aa" (10
        // * 16 + 10).
        rgba[k] = short_form ? static_cast<std::uint8_t>(text_kind_hex_value(digits[k]) * 17)
                             : static_cast<std::uint8_t>(text_kind_hex_value(digits[2 * k]) * 16 +
                                                         text_kind_hex_value(digits[2 * k + 1]));
    }
    return rgba;
}

std::optional<Rgba> parse_css_color(std::string_view text)
{
    const std::size_t open = text.find('(');
    // With an opening bracket found and a closing one as the last character, the size is at least
    // open + 2, so the length computed for args cannot wrap below zero.
    if (open == std::string_view::npos || open + 1 == text.size() || text.back() != ')') {
        return std::nullopt;
    }
    const std::string name = text_kind_ascii_lower(trim_white_space(text.substr(0, open)));
    const std::string_view args = text.substr(open + 1, text.size() - open - 2);
    // The names with and without the final "a" are handled alike, so either may carry an alpha or
    // omit it.
    if (name == "rgb" || name == "rgba") {
        return parse_rgb_args(args);
    }
    if (name == "hsl" || name == "hsla") {
        return parse_hsl_args(args);
    }
    return std::nullopt;
}

// Tests the form of the line only and never looks at the disk. One pair of surrounding double
// quotes is removed first; an opening quote without a closing one fails.
bool is_windows_path(std::string_view line)
{
    if (starts_with(line, "\"")) {
        if (line.size() < 2 || line.back() != '"') {
            return false;
        }
        line = line.substr(1, line.size() - 2);
    }
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char32_t c = engine::next_code_point(line, pos);
        // Control characters and the characters Windows forbids in file names rule the line out,
        // and a quote left inside does too. The colon is checked later, because the drive prefix
        // needs one.
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == '"' || c == '*' || c == '<' || c == '>' || c == '?' ||
            c == '|') {
            return false;
        }
    }
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (line.size() >= 3 && is_letter(line[0]) && line[1] == ':' && (line[2] == '\\' || line[2] == '/')) {
        // The search starts after the drive's colon, so "C:\a" passes and a second colon, as in
        // "C:\a:b", fails.
        return line.substr(2).find(':') == std::string_view::npos;
    }
    if (!starts_with(line, "\\\\")) {
        return false;
    }
    const std::string_view rest = line.substr(2);
    if (rest.find(':') != std::string_view::npos) {
        return false;
    }
    const std::size_t slash = rest.find('\\');
    if (slash == std::string_view::npos || slash == 0) {
        return false;
    }
    const std::string_view share = rest.substr(slash + 1);
    // A network path needs a server and a share: "\\srv\data" leaves "srv\data", with the
    // backslash at 3 and the share "data". An empty share, or one starting with another backslash,
    // fails.
    return !share.empty() && share[0] != '\\';
}

bool is_posix_path(std::string_view line)
{
    if (starts_with(line, "\"")) {
        if (line.size() < 2 || line.back() != '"') {
            return false;
        }
        line = line.substr(1, line.size() - 2);
    }
    // A lone "/" is too short, and a second slash is refused, so a line starting with "//" is not
    // taken for a path.
    if (line.size() < 2 || line[0] != '/' || line[1] == '/') {
        return false;
    }
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char32_t c = engine::next_code_point(line, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
            return false;
        }
    }
    return true;
}

// Every line that is not blank must be a path, though Windows and POSIX forms may be mixed. Blank
// lines are skipped, and a text with nothing else yields false.
bool is_path_list(std::string_view text)
{
    bool any = false;
    std::size_t start = 0;
    // The last line has no newline after it, so end becomes the size and start then passes it,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = trim_white_space(line);
        if (!line.empty()) {
            if (!is_windows_path(line) && !is_posix_path(line)) {
                return false;
            }
            any = true;
        }
        start = end + 1;
    }
    return any;
}

std::string text_sub_kind(std::string_view text, bool colour_hint)
{
    // The hint wins before any look at the text, so even an empty or invalid text is reported as a
    // colour.
    if (colour_hint) {
        return "color";
    }
    // Must come before the steps below, which decode the text by code point.
    if (!engine::is_valid_utf8(text)) {
        return "";
    }
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty() || trimmed.size() > kLongestClassifiedText) {
        return "";
    }
    // White space rules out a link but not the later classes, since colours and paths may contain
    // spaces.
    if (!contains_white_space(trimmed) && is_link(text_kind_ascii_lower(trimmed))) {
        return "url";
    }
    if (is_colour(trimmed)) {
        return "color";
    }
    return is_path_list(trimmed) ? "path" : "";
}

// Expects a JSON object with a "files" array. Anything else gives an empty list, and array entries
// that are not strings are skipped. The paths are copied out, so they outlive the parsed document.
std::vector<std::string> file_list_paths(std::string_view content)
{
    const auto doc = ocr::parse_strict_json(content);
    std::vector<std::string> paths;
    if (!doc || doc->kind != ocr::JsonValue::Kind::object) {
        return paths;
    }
    const ocr::JsonValue* files = doc->find("files");
    if (!files || files->kind != ocr::JsonValue::Kind::array) {
        return paths;
    }
    for (const ocr::JsonValue& item : files->items) {
        if (item.kind == ocr::JsonValue::Kind::string) {
            paths.push_back(item.text);
        }
    }
    return paths;
}

// Judges by the name alone, without touching the disk. Trailing separators are dropped and both
// slash styles are recognised on every platform. Only the last extension counts: "a.tar.gz" is
// looked up as "gz" and gives "archive".
std::string file_kind(std::string_view path)
{
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view component = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = component.rfind('.');
    // A name with no dot, or whose last dot is its first or last character, counts as a folder; so
    // does an empty path. This differs from an unknown extension, which gives an empty string.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == component.size()) {
        return "folder";
    }
    const std::string_view extension = component.substr(dot + 1);
    if (extension.size() >= kLongestExtension) {
        return "";
    }
    const std::string lower = text_kind_ascii_lower(extension);
    for (const FileKindRow& row : file_kind_table()) {
        if (std::find(row.extensions.begin(), row.extensions.end(), lower) != row.extensions.end()) {
            return row.kind;
        }
    }
    return "";
}

// The colour hint matters only for text. A file list gets a kind only when all its paths agree:
// "a.png" with "b.jpg" gives "image", but "a.png" with "b.txt" gives an empty string.
std::string classify_sub_kind(std::string_view content_type, std::string_view content, bool colour_hint)
{
    if (content_type == "text") {
        return text_sub_kind(content, colour_hint);
    }
    if (content_type != "file") {
        return "";
    }
    const std::vector<std::string> paths = file_list_paths(content);
    if (paths.empty()) {
        return "";
    }
    const std::string first = file_kind(paths.front());
    for (std::size_t k = 1; k < paths.size(); ++k) {
        if (file_kind(paths[k]) != first) {
            return "";
        }
    }
    return first;
}

} // namespace velqa::clipboard_store
