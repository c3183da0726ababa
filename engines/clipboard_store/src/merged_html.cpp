/*
 * Each part's style text is cut into statements, and every class it styles is compared with a
 * table of the classes the earlier parts defined. A class that means something else there gets a
 * new name, and the same rename table is then applied to the part's selectors and to the class
 * attributes of its markup, so the two stay in step. Parts are handled in order because the table
 * grows with each one and the first definition keeps its name. Styles and bodies collect in
 * separate strings, and the document around them is written at the end.
 */
#include "merged_html.h"

#include "engine_utf8.hpp"
#include "text_kind.h"

#include <algorithm>
#include <unordered_map>
#include <variant>

namespace velqa::clipboard_store {
namespace {

// A rule whose selector can be renamed. Statements held as plain text instead (at-rules with their
// blocks, anything ending in a semicolon, an unfinished tail) are written back as they came.
struct CssRule {
    std::string selector;
    // The text between the braces, without them and with its own spacing.
    std::string body;
};
using CssStatement = std::variant<std::string, CssRule>;

bool is_ascii_space(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

char css_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool css_equals_ignore_case(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads b for as long as a lasts.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return css_lower(x) == css_lower(y); });
}

// Index just past a quoted string that starts at text[pos].
std::size_t skip_string(std::string_view text, std::size_t pos)
{
    const char quote = text[pos];
    for (std::size_t k = pos + 1; k < text.size(); ++k) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        if (text[k] == '\\') {
            ++k;
        } else if (text[k] == quote) {
            return k + 1;
        }
    }
    // An unclosed string reaches to the end of the text, which also ends the callers' scans.
    return text.size();
}

// Index of the '}' matching the '{' at open, or npos.
std::size_t matching_brace(std::string_view text, std::size_t open)
{
    // The character at open raises the depth to 1, so the first '}' that brings it back to 0 is
    // the match: in "{a{b}c}" that is index 6. Braces inside quoted strings do not count.
    int depth = 0;
    for (std::size_t k = open; k < text.size();) {
        const char c = text[k];
        if (c == '"' || c == '\'') {
            k = skip_string(text, k);
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return k;
        }
        ++k;
    }
    return std::string_view::npos;
}

std::vector<CssStatement> parse_css(std::string_view s)
{
    std::vector<CssStatement> out;
    std::size_t p = 0;
    // Each turn moves p past one comment or one statement, or returns, so the loop ends.
    while (true) {
        while (p < s.size() && is_ascii_space(s[p])) {
            ++p;
        }
        if (p >= s.size()) {
            return out;
        }
        // Comments between statements are dropped; one without an end swallows the rest.
        if (s.substr(p, 2) == "/*") {
            const std::size_t close = s.find("*/", p + 2);
            p = close == std::string_view::npos ? s.size() : close + 2;
            continue;
        }
        std::size_t k = p;
        bool done = false;
        while (k < s.size() && !done) {
            const char c = s[k];
            if (c == '"' || c == '\'') {
                k = skip_string(s, k);
            } else if (c == ';') {
                out.emplace_back(std::string(s.substr(p, k + 1 - p)));
                p = k + 1;
                done = true;
            } else if (c == '{') {
                // For ".a{x}" k is 2 and close is 4, so the body is the one character at 3 and the
                // next statement starts at 5. Without a closing brace both end and after become
                // the size of the text, and the body is all that remains.
                const std::size_t close = matching_brace(s, k);
                const std::size_t end = close == std::string_view::npos ? s.size() : close;
                const std::string selector(trim_white_space(s.substr(p, k - p)));
                const std::size_t after = close == std::string_view::npos ? s.size() : close + 1;
                // An at-rule's block may hold rules of its own, which do not fit one selector and
                // one body, so it stays whole.
                if (!selector.empty() && selector[0] == '@') {
                    out.emplace_back(std::string(s.substr(p, after - p)));
                } else {
                    out.emplace_back(CssRule{selector, std::string(s.substr(k + 1, end - k - 1))});
                }
                p = after;
                done = true;
            } else {
                ++k;
            }
        }
        // Neither ';' nor '{' came before the end; the tail is kept as text.
        if (!done) {
            out.emplace_back(std::string(s.substr(p)));
            return out;
        }
    }
}

bool is_class_char(unsigned char c)
{
    // Bytes from 0x80 up belong to names, so a UTF-8 name is never cut inside a character. The
    // unsigned parameter matters here: a plain char may be negative.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c >= 0x80;
}

std::string rewrite_selector(std::string_view selector, const std::unordered_map<std::string, std::string>& renames)
{
    std::string out;
    // Everything before copied is already in out. This relies on css_class_names giving its ranges
    // in ascending order. With a renamed to a-2, ".a .b" becomes ".a-2 .b".
    std::size_t copied = 0;
    for (const auto& [start, end] : css_class_names(selector)) {
        const auto found = renames.find(std::string(selector.substr(start, end - start)));
        if (found == renames.end()) {
            continue;
        }
        out.append(selector.substr(copied, start - copied)).append(found->second);
        copied = end;
    }
    out.append(selector.substr(copied));
    return out;
}

// The tokens are views into text and live no longer than it does. Runs of spaces give no empty
// tokens.
std::vector<std::string_view> split_ascii_space(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t k = 0;
    while (k < text.size()) {
        while (k < text.size() && is_ascii_space(text[k])) {
            ++k;
        }
        const std::size_t start = k;
        while (k < text.size() && !is_ascii_space(text[k])) {
            ++k;
        }
        if (k > start) {
            tokens.push_back(text.substr(start, k - start));
        }
    }
    return tokens;
}

std::string rewrite_classes(std::string_view html, const std::unordered_map<std::string, std::string>& renames)
{
    std::string out;
    std::size_t copied = 0;
    std::size_t from = 0;
    while (auto tag = next_html_tag(html, from)) {
        // Moved on before any continue, or a skipped tag would be found again without end.
        from = tag->end;
        const std::string_view text = html.substr(tag->start, tag->end - tag->start);
        if (text.substr(0, 2) == "<!" || text.substr(0, 2) == "</") {
            continue;
        }
        for (const HtmlAttribute& attribute : html_tag_attributes(text)) {
            if (!attribute.has_value || !css_equals_ignore_case(attribute.name, "class")) {
                continue;
            }
            const std::string_view value =
                text.substr(attribute.value_start, attribute.value_end - attribute.value_start);
            const std::vector<std::string_view> tokens = split_ascii_space(value);
            // A value with no renamed class keeps its original spacing; only a changed one is
            // joined again with single spaces.
            if (std::none_of(tokens.begin(), tokens.end(),
                             [&](std::string_view t) { return renames.count(std::string(t)) != 0; })) {
                continue;
            }
            std::string replaced;
            for (const std::string_view token : tokens) {
                if (!replaced.empty()) {
                    replaced.push_back(' ');
                }
                const auto found = renames.find(std::string(token));
                replaced.append(found == renames.end() ? std::string(token) : found->second);
            }
            // Attribute positions count from the start of the tag, so tag->start is added to get
            // positions in html.
            out.append(html.substr(copied, tag->start + attribute.value_start - copied)).append(replaced);
            copied = tag->start + attribute.value_end;
        }
    }
    out.append(html.substr(copied));
    return out;
}

using ClassTable = std::unordered_map<std::string, std::string>;

// The item's class signatures against those of the items before; the renames this item needs.
ClassTable resolve_class_conflicts(const std::vector<CssStatement>& statements, std::size_t position,
                                   ClassTable& global)
{
    // A class's signature is the text of all rules whose selector names it, joined in their order.
    // Two items mean the same by a name when their signatures are equal.
    ClassTable signatures;
    for (const CssStatement& statement : statements) {
        const auto* rule = std::get_if<CssRule>(&statement);
        if (!rule) {
            continue;
        }
        // Collapsed white space keeps a mere difference in layout from counting as a conflict.
        const std::string piece =
            css_collapse_whitespace(rule->selector) + "{" + css_collapse_whitespace(rule->body) + "}";
        // Skips a name that directly repeats, so ".a.a" adds its rule once; ".a .b .a" adds it
        // twice to a.
        std::string previous;
        for (const auto& [start, end] : css_class_names(rule->selector)) {
            std::string name = rule->selector.substr(start, end - start);
            if (name == previous) {
                continue;
            }
            signatures[name] += piece;
            previous = std::move(name);
        }
    }
    // The map has no fixed order, so sorting makes the new names repeatable. It also puts a before
    // a-2: if item 2 has both and its a is renamed to a-2, its own a-2 is then found taken and, if
    // its signature differs, becomes a-2-2.
    std::vector<std::pair<std::string, std::string>> sorted(signatures.begin(), signatures.end());
    std::stable_sort(sorted.begin(), sorted.end());
    ClassTable renames;
    for (const auto& [name, signature] : sorted) {
        const auto found = global.find(name);
        if (found == global.end()) {
            global.emplace(name, signature);
            continue;
        }
        // The same definition under the same name is shared without a rename.
        if (found->second == signature) {
            continue;
        }
        // The second item's clashing a becomes a-2, or a-3 when a-2 is already in the table.
        std::size_t n = position;
        std::string candidate = name + "-" + std::to_string(n);
        while (global.count(candidate)) {
            candidate = name + "-" + std::to_string(++n);
        }
        // The new name is recorded too, so that a later item cannot take it for another meaning.
        global.emplace(candidate, signature);
        renames.emplace(name, candidate);
    }
    return renames;
}

void append_styles(std::string& out, const std::vector<CssStatement>& statements, const ClassTable& renames)
{
    for (const CssStatement& statement : statements) {
        if (const auto* verbatim = std::get_if<std::string>(&statement)) {
            out.append(*verbatim).append("\r\n");
            continue;
        }
        const CssRule& rule = std::get<CssRule>(statement);
        out.append(renames.empty() ? rule.selector : rewrite_selector(rule.selector, renames));
        out.append("\r\n\t{").append(rule.body).append("}\r\n");
    }
}

std::string_view attribute_name(std::string_view attribute)
{
    // Without '=' find gives npos and the whole attribute is the name.
    return attribute.substr(0, attribute.find('='));
}

std::optional<std::string> common_prog_id(const std::vector<HtmlFragmentParts>& parts)
{
    std::optional<std::string> chosen;
    for (const HtmlFragmentParts& part : parts) {
        // Parts without a ProgId do not vote; two different ones, compared exactly, give none.
        if (!part.prog_id) {
            continue;
        }
        if (!chosen) {
            chosen = part.prog_id;
        } else if (*chosen != *part.prog_id) {
            return std::nullopt;
        }
    }
    return chosen;
}

} // namespace

std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern would match at every position without moving pos, and the loop would not
    // end.
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t found = text.find(pattern, pos);
        if (found == std::string_view::npos) {
            break;
        }
        out.append(text.substr(pos, found - pos)).append(replacement);
        // The search goes on behind the match in the original text, so a replacement is not
        // searched again: "aaa" with "aa" replaced by "a" gives "aa".
        pos = found + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string text_to_html(std::string_view text)
{
    const std::string unix_text = replace_all(text, "\r\n", "\n");
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        // The last line has no line feed; min turns npos into the end of the text. A text ending
        // in a line feed has an empty last line and so ends in "<br>".
        const std::size_t end = std::min(unix_text.find('\n', start), unix_text.size());
        if (!first) {
            out.append("<br>");
        }
        first = false;
        // HTML drops a space at the start of a line, so the first one is written as "&nbsp;".
        bool nbsp_next = true;
        const std::string_view line = std::string_view(unix_text).substr(start, end - start);
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t at = pos;
            const char32_t c = engine::next_code_point(line, pos);
            switch (c) {
            case '\t':
                out.append("&nbsp;&nbsp;&nbsp;&nbsp;");
                nbsp_next = false;
                break;
            case ' ':
                out.append(nbsp_next ? "&nbsp;" : " ");
                // Spaces in a run alternate, since HTML folds plain ones together: "a", two
                // spaces, "b" becomes "a &nbsp;b". The test looks at what was just written, so a
                // plain space follows each "&nbsp;".
                nbsp_next = !(out.size() >= 6 && out.compare(out.size() - 6, 6, "&nbsp;") == 0);
                break;
            case '"':
                out.append("&quot;");
                nbsp_next = false;
                break;
            case '&':
                out.append("&amp;");
                nbsp_next = false;
                break;
            case '<':
                out.append("&lt;");
                nbsp_next = false;
                break;
            case '>':
                out.append("&gt;");
                nbsp_next = false;
                break;
            default:
                // next_code_point moved pos past the character, so at to pos are its original
                // bytes.
                out.append(line.substr(at, pos - at));
                nbsp_next = false;
            }
        }
        if (end >= unix_text.size()) {
            return out;
        }
        start = end + 1;
    }
}

std::string css_collapse_whitespace(std::string_view text)
{
    std::string out;
    std::size_t pos = 0;
    std::size_t piece_start = 0;
    bool in_piece = false;
    // One extra turn at pos == size closes a piece that runs to the end; the ++pos below then ends
    // the loop. Spaces at either end leave nothing behind.
    while (pos <= text.size()) {
        const std::size_t at = pos;
        const bool end = pos == text.size();
        const bool space = !end && is_white_space(engine::next_code_point(text, pos));
        if (end) {
            ++pos;
        }
        if (space || end) {
            if (in_piece) {
                if (!out.empty()) {
                    out.push_back(' ');
                }
                out.append(text.substr(piece_start, at - piece_start));
                in_piece = false;
            }
        } else if (!in_piece) {
            piece_start = at;
            in_piece = true;
        }
    }
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> css_class_names(std::string_view selector)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t k = 0;
    while (k < selector.size()) {
        const char c = selector[k];
        // Dots in quoted strings and in attribute selectors do not start a class name.
        if (c == '"' || c == '\'') {
            k = skip_string(selector, k);
        } else if (c == '[') {
            const std::size_t close = selector.find(']', k);
            k = close == std::string_view::npos ? selector.size() : close + 1;
        } else if (c == '.') {
            std::size_t end = k + 1;
            while (end < selector.size() && is_class_char(static_cast<unsigned char>(selector[end]))) {
                ++end;
            }
            // A name cannot be empty or start with a digit. ".a td.b" gives the ranges 1 to 2 and
            // 6 to 7, the end exclusive.
            if (end > k + 1 && !(selector[k + 1] >= '0' && selector[k + 1] <= '9')) {
                out.emplace_back(k + 1, end);
            }
            k = end;
        } else {
            ++k;
        }
    }
    return out;
}

std::string compose_merged_html(const std::vector<HtmlFragmentParts>& parts, std::string_view separator)
{
    ClassTable global;
    std::string styles;
    std::string body;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const HtmlFragmentParts& part = parts[index];
        // The merged style element gets one comment pair of its own, so the parts' markers go;
        // otherwise they would end up inside selectors.
        std::string cleaned = replace_all(part.styles, "<!--", " ");
        cleaned = replace_all(cleaned, "-->", " ");
        const std::vector<CssStatement> statements = parse_css(cleaned);
        // Counting from 1 makes the second part's suffix "-2". The first part meets an empty table
        // and is not renamed.
        const ClassTable renames = resolve_class_conflicts(statements, index + 1, global);
        append_styles(styles, statements, renames);
        if (index > 0 && !separator.empty()) {
            body.append(text_to_html(separator));
        }
        // Joined before the rewrite, so that classes on tags in the prefix are renamed as well.
        const std::string html = part.prefix + part.fragment + part.suffix;
        body.append(renames.empty() ? html : rewrite_classes(html, renames));
    }
    // The first attribute of each name is kept, whatever value a later part gives it; names are
    // compared without ASCII case.
    std::vector<std::string> namespaces;
    for (const HtmlFragmentParts& part : parts) {
        for (const std::string& attribute : part.xmlns_attributes) {
            const bool seen = std::any_of(namespaces.begin(), namespaces.end(), [&](const std::string& kept) {
                return css_equals_ignore_case(attribute_name(kept), attribute_name(attribute));
            });
            if (!seen) {
                namespaces.push_back(attribute);
            }
        }
    }
    std::string out = "<html";
    for (const std::string& attribute : namespaces) {
        out.append(" ").append(attribute);
    }
    out.append(">\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n");
    if (const auto prog_id = common_prog_id(parts)) {
        out.append("<meta name=ProgId content=").append(*prog_id).append(">\r\n");
    }
    if (!styles.empty()) {
        out.append("<style>\r\n<!--\r\n").append(styles).append("-->\r\n</style>\r\n");
    }
    // The two comments mark the fragment as the HTML clipboard format does, with the bodies of all
    // parts between them.
    out.append("</head>\r\n<body>\r\n<!--StartFragment-->").append(body);
    out.append("<!--EndFragment-->\r\n</body>\r\n</html>");
    return out;
}

} // namespace velqa::clipboard_store
