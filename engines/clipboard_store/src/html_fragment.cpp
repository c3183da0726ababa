#include "html_fragment.h"

#include "engine_utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace velqa::clipboard_store {
namespace {

bool is_html_space(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool equals_ignore_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (lower(a[k]) != lower(b[k])) {
            return false;
        }
    }
    return true;
}

bool starts_ignore_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

std::string_view tag_name(std::string_view tag)
{
    std::size_t end = 1;
    while (end < tag.size() && !is_html_space(tag[end]) && tag[end] != '/' && tag[end] != '>') {
        ++end;
    }
    return tag.substr(1, end - 1);
}

std::string quoted_attribute(std::string_view name, std::string_view value)
{
    const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
    std::string out(name);
    out.push_back('=');
    out.push_back(quote);
    out.append(value);
    out.push_back(quote);
    return out;
}

struct Bounds {
    std::size_t start = 0;
    std::size_t end = 0;
    bool whole_text = false;
};

Bounds fragment_bounds(std::string_view html, std::optional<std::pair<std::size_t, std::size_t>> offsets)
{
    if (offsets) {
        return {offsets->first, offsets->second, false};
    }
    if (auto marker = find_ignore_case(html, "<!--StartFragment", 0)) {
        const std::size_t close = html.find("-->", *marker);
        if (close != std::string_view::npos) {
            const std::size_t start = close + 3;
            if (auto end = find_ignore_case(html, "<!--EndFragment", start)) {
                return {start, *end, false};
            }
        }
    }
    const auto body = find_ignore_case(html, "<body", 0);
    if (!body) {
        return {0, html.size(), true};
    }
    const std::size_t start = html_tag_end(html, *body + 1);
    const auto end = find_ignore_case(html, "</body", start);
    return {start, end ? *end : html.size(), false};
}

std::vector<std::string> namespace_attributes(std::string_view head)
{
    std::vector<std::string> out;
    const auto html = find_ignore_case(head, "<html", 0);
    if (!html) {
        return out;
    }
    const std::string_view tag = head.substr(*html, html_tag_end(head, *html + 1) - *html);
    for (const HtmlAttribute& attribute : html_tag_attributes(tag)) {
        if (attribute.has_value && attribute.name.size() >= 5 && starts_ignore_case(attribute.name, "xmlns")) {
            out.push_back(quoted_attribute(
                attribute.name, tag.substr(attribute.value_start, attribute.value_end - attribute.value_start)));
        }
    }
    return out;
}

std::optional<std::string> prog_id_of(std::string_view head)
{
    std::size_t from = 0;
    while (auto tag = next_html_tag(head, from)) {
        from = tag->end;
        const std::string_view text = head.substr(tag->start, tag->end - tag->start);
        const std::string_view name = tag_name(text);
        if (name.empty() || !equals_ignore_case(name, "meta")) {
            continue;
        }
        const auto meta_name = html_attribute_value(text, "name");
        if (meta_name && equals_ignore_case(*meta_name, "progid")) {
            const auto content = html_attribute_value(text, "content");
            return content ? std::optional<std::string>(std::string(*content)) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::string styles_of(std::string_view head)
{
    std::string styles;
    std::size_t from = 0;
    while (auto style = find_ignore_case(head, "<style", from)) {
        const std::size_t start = std::min(html_tag_end(head, *style + 1), head.size());
        const auto close = find_ignore_case(head, "</style", start);
        const std::size_t end = close ? *close : head.size();
        styles.append(head.substr(start, end - start)).append("\r\n");
        if (!close) {
            break;
        }
        from = *close;
    }
    return styles;
}

std::string without_markers(std::string_view fragment)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t from = 0;
    while (auto tag = next_html_tag(fragment, from)) {
        from = tag->end;
        const std::string_view text = fragment.substr(tag->start);
        if (starts_ignore_case(text, "<!--StartFragment") || starts_ignore_case(text, "<!--EndFragment")) {
            out.append(fragment.substr(copied, tag->start - copied));
            copied = tag->end;
        }
    }
    out.append(fragment.substr(copied));
    return out;
}

// Elements whose content a reader never sees.
bool is_hidden_element(std::string_view name)
{
    for (std::string_view hidden : {"head", "script", "style", "template", "title", "noscript"}) {
        if (equals_ignore_case(name, hidden)) {
            return true;
        }
    }
    return false;
}

// Elements that begin and end a line of their own.
bool is_block_element(std::string_view name)
{
    for (std::string_view block :
         {"address", "article", "aside", "blockquote", "br", "dd",  "div",     "dl",    "dt",     "figcaption",
          "figure",  "footer",  "h1",    "h2",         "h3", "h4",  "h5",      "h6",    "header", "hr",
          "li",      "main",    "nav",   "ol",         "p",  "pre", "section", "table", "tr",     "ul"}) {
        if (equals_ignore_case(name, block)) {
            return true;
        }
    }
    return false;
}

struct NamedReference {
    const char* name;
    const char* value;
};

// The standard's whole table, names in byte order.
constexpr NamedReference kNamedReferences[] = {
#include "html_named_references.inc"
};

std::optional<std::string_view> named_reference(std::string_view name)
{
    const auto* end = std::end(kNamedReferences);
    const auto* found = std::lower_bound(
        std::begin(kNamedReferences), end, name,
        [](const NamedReference& entry, std::string_view wanted) { return std::string_view(entry.name) < wanted; });
    if (found == end || std::string_view(found->name) != name) {
        return std::nullopt;
    }
    return std::string_view(found->value);
}

bool is_ascii_alphanumeric(char c)
{
    return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// What a numeric reference to 0x80 ... 0x9F stands for: the windows-1252 character a page
// written in that encoding meant (0 where that code has none, and the code point stays).
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t numeric_reference_character(std::uint32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0xFFFD;
    }
    if (code >= 0x80 && code <= 0x9F && kWindows1252[code - 0x80] != 0) {
        return kWindows1252[code - 0x80];
    }
    return code;
}

// "&#233;", "&#xE9;", with or without the ";".
std::optional<std::pair<std::string, std::size_t>> numeric_reference(std::string_view text)
{
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    std::size_t k = hex ? 3 : 2;
    const std::size_t first = k;
    std::uint32_t code = 0;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        const int digit = (c >= '0' && c <= '9')          ? c - '0'
                          : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                          : -1;
        if (digit < 0) {
            break;
        }
        // Past the last code point the value only needs to stay past it.
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
    }
    if (k == first) {
        return std::nullopt;
    }
    if (k < text.size() && text[k] == ';') {
        ++k;
    }
    std::string out;
    engine::append_utf8(out, numeric_reference_character(code));
    return std::pair(std::move(out), k);
}

// The character a reference at text[0] ("&amp;", "&eacute;", "&#233;", "&#x1F600;") stands for,
// with the length it takes, as a browser reads one in a text: any name of the standard's table,
// a legacy name without its ";" (the longest one that begins the name), a number with or
// without its ";". None for an ampersand that begins no reference.
std::optional<std::pair<std::string, std::size_t>> character_reference(std::string_view text)
{
    if (text.size() > 1 && text[1] == '#') {
        return numeric_reference(text);
    }
    constexpr std::size_t kLongestName = 32;
    std::size_t end = 1;
    while (end < text.size() && end <= kLongestName && is_ascii_alphanumeric(text[end])) {
        ++end;
    }
    if (end < text.size() && text[end] == ';') {
        if (auto value = named_reference(text.substr(1, end))) {
            return std::pair(std::string(*value), end + 1);
        }
    }
    for (std::size_t length = end; length > 2; --length) {
        if (auto value = named_reference(text.substr(1, length - 1))) {
            return std::pair(std::string(*value), length);
        }
    }
    return std::nullopt;
}

// The text as a browser's parser takes it in: every CR LF and every lone CR a line feed.
std::string with_line_feeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r') {
            out.push_back(text[k]);
            continue;
        }
        out.push_back('\n');
        if (k + 1 < text.size() && text[k + 1] == '\n') {
            ++k;
        }
    }
    return out;
}

// The visible text, built up with the white-space rules of a reader.
class VisibleText {
  public:
    void text(std::string_view run, bool preformatted)
    {
        // A line feed right after a pre's start tag only puts its text on a line of its own.
        if (std::exchange(pre_started_, false) && !run.empty() && run.front() == '\n') {
            run.remove_prefix(1);
        }
        for (std::size_t k = 0; k < run.size(); ++k) {
            const char c = run[k];
            if (c == '&') {
                if (auto reference = character_reference(run.substr(k))) {
                    k += reference->second - 1;
                    character(reference->first, preformatted);
                    continue;
                }
            }
            character(std::string_view(&c, 1), preformatted);
        }
    }
    void pre_started() { pre_started_ = true; }
    void line_break()
    {
        space_ = false;
        if (!out_.empty() && out_.back() != '\n') {
            out_.push_back('\n');
        }
    }
    void cell()
    {
        space_ = false;
        if (!out_.empty() && out_.back() != '\n') {
            out_.push_back('\t');
        }
    }
    std::string take()
    {
        constexpr std::string_view kSpaces = " \t\n\f\r";
        const std::size_t first = out_.find_first_not_of(kSpaces);
        if (first == std::string::npos) {
            return {};
        }
        const std::size_t last = out_.find_last_not_of(kSpaces);
        return out_.substr(first, last - first + 1);
    }

  private:
    void character(std::string_view piece, bool preformatted)
    {
        if (piece.size() == 1 && is_html_space(piece.front()) && !preformatted) {
            space_ = !out_.empty() && out_.back() != '\n' && out_.back() != '\t';
            return;
        }
        put(piece);
    }
    void put(std::string_view piece)
    {
        if (space_) {
            out_.push_back(' ');
            space_ = false;
        }
        out_.append(piece);
    }
    std::string out_;
    bool space_ = false;
    bool pre_started_ = false;
};

} // namespace

std::optional<std::size_t> find_ignore_case(std::string_view text, std::string_view needle, std::size_t from)
{
    if (needle.empty()) {
        return from <= text.size() ? std::optional(from) : std::nullopt;
    }
    for (std::size_t k = from; k + needle.size() <= text.size(); ++k) {
        if (lower(text[k]) == lower(needle[0]) && equals_ignore_case(text.substr(k, needle.size()), needle)) {
            return k;
        }
    }
    return std::nullopt;
}

std::size_t html_tag_end(std::string_view text, std::size_t from)
{
    bool after_equals = false;
    for (std::size_t k = from; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '=') {
            after_equals = true;
        } else if (is_html_space(c)) {
        } else if ((c == '"' || c == '\'') && after_equals) {
            const std::size_t close = text.find(c, k + 1);
            if (close == std::string_view::npos) {
                return text.size();
            }
            k = close;
            after_equals = false;
        } else if (c == '>') {
            return k + 1;
        } else {
            after_equals = false;
        }
    }
    return text.size();
}

std::optional<HtmlTag> next_html_tag(std::string_view text, std::size_t from)
{
    std::size_t pos = from;
    while (true) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        if (text.substr(open, 4) == "<!--") {
            const std::size_t close = text.find("-->", open + 4);
            return HtmlTag{open, close == std::string_view::npos ? text.size() : close + 3};
        }
        if (open + 1 < text.size()) {
            const char next = text[open + 1];
            if (is_ascii_letter(next) || next == '!' || next == '/' || next == '?') {
                return HtmlTag{open, html_tag_end(text, open + 1)};
            }
        }
        pos = open + 1;
    }
}

std::vector<HtmlAttribute> html_tag_attributes(std::string_view tag)
{
    std::vector<HtmlAttribute> out;
    std::size_t k = 1;
    while (k < tag.size() && !is_html_space(tag[k]) && tag[k] != '/' && tag[k] != '>') {
        ++k;
    }
    while (true) {
        while (k < tag.size() && (is_html_space(tag[k]) || tag[k] == '/')) {
            ++k;
        }
        if (k >= tag.size() || tag[k] == '>') {
            return out;
        }
        const std::size_t name_start = k;
        while (k < tag.size() && !is_html_space(tag[k]) && tag[k] != '/' && tag[k] != '=' && tag[k] != '>') {
            ++k;
        }
        HtmlAttribute attribute{tag.substr(name_start, k - name_start)};
        std::size_t after = k;
        while (after < tag.size() && is_html_space(tag[after])) {
            ++after;
        }
        if (after >= tag.size() || tag[after] != '=') {
            out.push_back(attribute);
            k = after;
            continue;
        }
        k = after + 1;
        while (k < tag.size() && is_html_space(tag[k])) {
            ++k;
        }
        attribute.has_value = true;
        if (k >= tag.size()) {
            attribute.value_start = attribute.value_end = tag.size();
        } else if (tag[k] == '"' || tag[k] == '\'') {
            const std::size_t close = tag.find(tag[k], k + 1);
            attribute.value_start = k + 1;
            attribute.value_end = close == std::string_view::npos ? tag.size() : close;
            k = close == std::string_view::npos ? tag.size() : close + 1;
        } else {
            attribute.value_start = k;
            while (k < tag.size() && !is_html_space(tag[k]) && tag[k] != '>') {
                ++k;
            }
            attribute.value_end = k;
        }
        out.push_back(attribute);
    }
}

std::optional<std::string_view> html_attribute_value(std::string_view tag, std::string_view name)
{
    for (const HtmlAttribute& attribute : html_tag_attributes(tag)) {
        if (equals_ignore_case(attribute.name, name)) {
            if (!attribute.has_value) {
                return std::nullopt;
            }
            return tag.substr(attribute.value_start, attribute.value_end - attribute.value_start);
        }
    }
    return std::nullopt;
}

std::string html_tags_only(std::string_view text)
{
    std::string out;
    std::size_t from = 0;
    while (auto tag = next_html_tag(text, from)) {
        from = tag->end;
        if (text.substr(tag->start, 2) != "<!") {
            out.append(text.substr(tag->start, tag->end - tag->start));
        }
    }
    return out;
}

std::string html_visible_text(std::string_view original)
{
    const std::string normalised = with_line_feeds(original);
    const std::string_view html = normalised;
    const auto body = find_ignore_case(html, "<body", 0);
    const std::string_view shown = body ? html.substr(html_tag_end(html, *body + 1)) : html;
    VisibleText out;
    int preformatted = 0;
    std::size_t copied = 0;
    std::size_t from = 0;
    while (auto tag = next_html_tag(shown, from)) {
        out.text(shown.substr(copied, tag->start - copied), preformatted > 0);
        copied = from = tag->end;
        const std::string_view text = shown.substr(tag->start, tag->end - tag->start);
        const bool closing = text.size() > 1 && text[1] == '/';
        const std::string_view name = tag_name(closing ? text.substr(1) : text);
        if (text.substr(0, 2) == "<!" || text.substr(0, 2) == "<?") {
            continue;
        }
        if (!closing && is_hidden_element(name)) {
            const std::string close = "</" + std::string(name);
            const auto end = find_ignore_case(shown, close, tag->end);
            copied = from = end ? html_tag_end(shown, *end + 1) : shown.size();
        } else if (equals_ignore_case(name, "td") || equals_ignore_case(name, "th")) {
            if (!closing) {
                out.cell();
            }
        } else if (is_block_element(name)) {
            out.line_break();
            if (equals_ignore_case(name, "pre")) {
                preformatted = closing ? std::max(0, preformatted - 1) : preformatted + 1;
                if (!closing) {
                    out.pre_started();
                }
            }
        }
    }
    out.text(shown.substr(copied), preformatted > 0);
    return out.take();
}

HtmlFragmentParts extract_html_fragment(std::string_view html,
                                        std::optional<std::pair<std::size_t, std::size_t>> offsets)
{
    const Bounds bounds = fragment_bounds(html, offsets);
    HtmlFragmentParts parts;
    std::string_view head;
    if (!bounds.whole_text) {
        const auto body = find_ignore_case(html, "<body", 0);
        if (body && *body < bounds.start) {
            head = html.substr(0, *body);
            const std::size_t body_end = html_tag_end(html, *body + 1);
            const std::size_t from = std::min(body_end, bounds.start);
            parts.prefix = html_tags_only(html.substr(from, bounds.start - from));
            const auto close = find_ignore_case(html, "</body", bounds.end);
            const std::size_t until = close ? *close : html.size();
            parts.suffix = html_tags_only(html.substr(bounds.end, until - bounds.end));
        } else {
            head = html.substr(0, bounds.start);
        }
    }
    parts.xmlns_attributes = namespace_attributes(head);
    parts.prog_id = prog_id_of(head);
    parts.styles = styles_of(head);
    parts.fragment = without_markers(html.substr(bounds.start, bounds.end - bounds.start));
    return parts;
}

} // namespace velqa::clipboard_store
