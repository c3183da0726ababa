#include "cf_html.h"

#include "clipboard_formats.h"
#include "merged_html.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

namespace velqa::clipboard_store {
namespace {

constexpr std::size_t kHeaderSize = 105;
constexpr std::string_view kStartMarker = "<!--StartFragment-->";
constexpr std::string_view kEndMarker = "<!--EndFragment-->";

std::string_view trim_ascii(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::uint64_t> parse_decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

bool on_boundary(std::string_view text, std::uint64_t offset)
{
    return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

std::string cf_html_ascii_lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<std::pair<std::size_t, std::size_t>> bounds_from_tags(std::string_view text)
{
    const std::string lower = cf_html_ascii_lower(text);
    const std::size_t start = lower.find("<html");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t close = lower.rfind("</html>");
    const std::size_t end = close == std::string::npos ? text.size() : close + 7;
    if (end <= start) {
        return std::nullopt;
    }
    return std::pair{start, end};
}

std::vector<std::uint8_t> with_header(std::string_view document, std::size_t fragment_start, std::size_t fragment_end)
{
    char header[kHeaderSize + 1];
    std::snprintf(header, sizeof header,
                  "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n",
                  kHeaderSize, kHeaderSize + document.size(), kHeaderSize + fragment_start, kHeaderSize + fragment_end);
    // Sized once, the terminating zero included, and filled in place.
    std::vector<std::uint8_t> out(kHeaderSize + document.size() + 1, 0);
    std::copy_n(header, kHeaderSize, out.data());
    std::copy(document.begin(), document.end(), out.data() + kHeaderSize);
    return out;
}

std::vector<std::uint8_t> with_marker_offsets(std::string_view document)
{
    const std::size_t marker = document.find(kStartMarker);
    const std::size_t start = marker == std::string_view::npos ? 0 : marker + kStartMarker.size();
    const std::size_t end = document.find(kEndMarker, start);
    return with_header(document, start, end == std::string_view::npos ? document.size() : end);
}

// A header line's value and where its line ends: the document may begin right behind the last
// line read, whatever its first characters are.
struct HeaderField {
    std::uint64_t value = 0;
    std::size_t line_end = 0;
};

std::optional<HeaderField> header_field(std::string_view text, std::string_view name)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty() && line.front() == '<') {
            return std::nullopt;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && trim_ascii(line.substr(0, colon)) == name) {
            const auto value = parse_decimal(trim_ascii(line.substr(colon + 1)));
            if (!value) {
                return std::nullopt;
            }
            return HeaderField{*value, std::min(end + 1, text.size())};
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> cf_html_header_value(std::string_view text, std::string_view name)
{
    const auto field = header_field(text, name);
    return field ? std::optional(field->value) : std::nullopt;
}

std::optional<CfHtml> parse_cf_html(std::string_view data)
{
    const std::string text = lossy_utf8(data);
    std::string_view unterminated = text;
    while (!unterminated.empty() && unterminated.back() == '\0') {
        unterminated.remove_suffix(1);
    }
    const auto start_field = header_field(text, "StartHTML");
    const auto end_field = header_field(text, "EndHTML");
    std::size_t doc_start = 0;
    std::size_t doc_end = 0;
    if (start_field && end_field && start_field->value >= std::max(start_field->line_end, end_field->line_end) &&
        start_field->value < end_field->value && end_field->value <= text.size() &&
        on_boundary(text, start_field->value) && on_boundary(text, end_field->value)) {
        doc_start = static_cast<std::size_t>(start_field->value);
        doc_end = static_cast<std::size_t>(end_field->value);
    } else if (auto bounds = bounds_from_tags(unterminated)) {
        std::tie(doc_start, doc_end) = *bounds;
    } else {
        return std::nullopt;
    }
    CfHtml result;
    result.document = text.substr(doc_start, doc_end - doc_start);
    const auto start_fragment = cf_html_header_value(text, "StartFragment");
    const auto end_fragment = cf_html_header_value(text, "EndFragment");
    if (start_fragment && end_fragment && doc_start <= *start_fragment && *start_fragment <= *end_fragment &&
        *end_fragment <= doc_end && on_boundary(text, *start_fragment) && on_boundary(text, *end_fragment)) {
        result.has_fragment = true;
        result.fragment_start = *start_fragment - doc_start;
        result.fragment_end = *end_fragment - doc_start;
    }
    return result;
}

std::vector<std::uint8_t> build_cf_html(std::string_view html)
{
    std::string document;
    if (html.find("<html") != std::string_view::npos && html.find(kStartMarker) != std::string_view::npos) {
        document = std::string(html);
    } else if (html.find("<html") != std::string_view::npos) {
        document = replace_all(html, "<body>", "<body>\n" + std::string(kStartMarker));
        document = replace_all(document, "</body>", std::string(kEndMarker) + "\n</body>");
    } else {
        // The fragment's own bounds, never a search: the fragment may hold the markers' text.
        document = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n";
        document.append(kStartMarker);
        const std::size_t start = document.size();
        document.append(html).append(kEndMarker).append("\n</body>\n</html>");
        return with_header(document, start, start + html.size());
    }
    return with_marker_offsets(document);
}

std::vector<std::uint8_t> wrap_cf_html_document(std::string_view document)
{
    return with_marker_offsets(document);
}

} // namespace velqa::clipboard_store
