/*
 * Turns a stretch of RTF into nested tokens and turns tokens back into RTF. The parser walks the
 * bytes with one shared position: a brace recurses, a backslash goes to the control reader, and
 * the rest up to the next special byte becomes one text token. Each step leaves the position just
 * past what it consumed, which keeps the loop moving forward. The writer walks the same tree and
 * puts back the braces, backslashes and delimiters that parsing removed, while the destination
 * lookup only inspects the front of a child list.
 */
#include "rtf_tokens.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace velqa::clipboard_store {
namespace {

RtfToken rtf_token_of(RtfToken::Kind kind)
{
    RtfToken token;
    token.kind = kind;
    return token;
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// An empty text token counts as space too, because all_of holds for an empty range.
bool is_rtf_space_text(const RtfToken& token)
{
    return token.kind == RtfToken::Kind::text && std::all_of(token.bytes.begin(), token.bytes.end(), [](char c) {
               return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
           });
}

// Expects k on a backslash and moves it past the whole control, by at least one byte, so the
// caller's loop cannot stall. For "\fs24 x" it returns the word "fs" with number 24 and leaves k
// on the "x".
RtfToken read_control(std::string_view rtf, std::size_t& k)
{
    // rtf[k] is the backslash.
    if (k + 1 >= rtf.size()) {
        // A backslash as the very last byte becomes a symbol of its own, so writing gives it back.
        ++k;
        RtfToken symbol = rtf_token_of(RtfToken::Kind::control_symbol);
        symbol.bytes = "\\";
        return symbol;
    }
    if (!is_letter(rtf[k + 1])) {
        // A hex escape such as \'e9 takes four bytes as one symbol, any other symbol two. At the
        // end of the input substr shortens the token and the min below stops k at the size.
        const std::size_t length = rtf[k + 1] == '\'' ? 4 : 2;
        RtfToken symbol = rtf_token_of(RtfToken::Kind::control_symbol);
        symbol.bytes = std::string(rtf.substr(k, length));
        k = std::min(k + length, rtf.size());
        return symbol;
    }
    std::size_t pos = k + 1;
    while (pos < rtf.size() && is_letter(rtf[pos])) {
        ++pos;
    }
    RtfToken word = RtfToken::word(std::string(rtf.substr(k + 1, pos - k - 1)));
    const std::size_t number_start = pos;
    // A minus belongs to the number only when a digit follows. With none, pos stays on the minus,
    // which then starts the next text token.
    std::size_t digits = pos + (pos < rtf.size() && rtf[pos] == '-' ? 1 : 0);
    std::size_t digits_end = digits;
    while (digits_end < rtf.size() && is_digit(rtf[digits_end])) {
        ++digits_end;
    }
    if (digits_end > digits) {
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(rtf.data() + number_start, rtf.data() + digits_end, value);
        if (error == std::errc() && end == rtf.data() + digits_end) {
            // Parsing in 64 bits first lets a number beyond 32 bits be clamped rather than lost:
            // 99999999999 becomes 2147483647.
            value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max());
            word.number = static_cast<std::int32_t>(value);
        }
        pos = digits_end;
    }
    // One space after a control word is its delimiter and not text. A second space stays in the
    // input and is read as text.
    if (pos < rtf.size() && rtf[pos] == ' ') {
        ++pos;
    }
    if (word.name == "bin") {
        // The bytes after \bin are raw and may hold braces or backslashes, so they are taken by
        // count and never scanned. A missing, zero or negative count gives an empty block, and a
        // count past the end takes what is left.
        const std::size_t count = word.number && *word.number > 0 ? static_cast<std::size_t>(*word.number) : 0;
        RtfToken block = rtf_token_of(RtfToken::Kind::bin_block);
        block.bytes = std::string(rtf.substr(pos, count));
        k = std::min(pos + count, rtf.size());
        return block;
    }
    k = pos;
    return word;
}

} // namespace

RtfToken RtfToken::word(std::string name, std::optional<std::int32_t> number)
{
    RtfToken token = rtf_token_of(Kind::control_word);
    token.name = std::move(name);
    token.number = number;
    return token;
}

RtfToken RtfToken::group(std::vector<RtfToken> children)
{
    RtfToken token = rtf_token_of(Kind::group);
    token.children = std::move(children);
    return token;
}

RtfToken RtfToken::text(std::string bytes)
{
    RtfToken token = rtf_token_of(Kind::text);
    token.bytes = std::move(bytes);
    return token;
}

// On success cursor ends just past the closing brace, or at the end of the input when the group is
// never closed; the children read so far are still returned then. Started at depth 0, it accepts
// 513 nested levels, and one more makes every enclosing call return none with the outer cursor
// unmoved.
std::optional<RtfTokens> parse_rtf_group(std::string_view rtf, std::size_t& cursor, int depth)
{
    if (depth >= kRtfDepthLimit) {
        return std::nullopt;
    }
    RtfTokens children;
    std::size_t k = cursor + 1;
    while (k < rtf.size()) {
        const char c = rtf[k];
        if (c == '}') {
            ++k;
            cursor = k;
            return children;
        }
        if (c == '{') {
            auto nested = parse_rtf_group(rtf, k, depth + 1);
            if (!nested) {
                return std::nullopt;
            }
            children.push_back(RtfToken::group(std::move(*nested)));
            continue;
        }
        if (c == '\\') {
            children.push_back(read_control(rtf, k));
            continue;
        }
        // The byte at k is not a special one here, so the text token has at least one byte.
        const std::size_t end = std::min(rtf.find_first_of("\\{}", k), rtf.size());
        children.push_back(RtfToken::text(std::string(rtf.substr(k, end - k))));
        k = end;
    }
    cursor = k;
    return children;
}

void write_rtf_tokens(const RtfTokens& tokens, std::string& out)
{
    for (const RtfToken& token : tokens) {
        switch (token.kind) {
        case RtfToken::Kind::group:
            out.push_back('{');
            write_rtf_tokens(token.children, out);
            out.push_back('}');
            break;
        case RtfToken::Kind::control_word:
            out.push_back('\\');
            out.append(token.name);
            if (token.number) {
                out.append(std::to_string(*token.number));
            }
            // The space keeps following text from joining the word: "b" before the text "old"
            // would otherwise read back as \bold. The reader drops this one space again.
            out.push_back(' ');
            break;
        case RtfToken::Kind::bin_block:
            // The count comes from the bytes held and not from the number once read, so a block
            // cut short by the end of input is written with a matching length.
            out.append("\\bin").append(std::to_string(token.bytes.size())).append(" ").append(token.bytes);
            break;
        case RtfToken::Kind::control_symbol:
        case RtfToken::Kind::text:
            out.append(token.bytes);
            break;
        }
    }
}

// Looks past leading white space and an optional \* mark: the children of {\*\generator x;} give
// "generator". A group that starts with other text, a nested group or another symbol has no
// destination.
std::optional<std::string> rtf_group_destination(const RtfTokens& children)
{
    std::size_t k = 0;
    const auto skip_space = [&] {
        while (k < children.size() && is_rtf_space_text(children[k])) {
            ++k;
        }
    };
    skip_space();
    if (k >= children.size()) {
        return std::nullopt;
    }
    if (children[k].kind == RtfToken::Kind::control_word) {
        return children[k].name;
    }
    if (children[k].kind == RtfToken::Kind::control_symbol && children[k].bytes == "\\*") {
        ++k;
        skip_space();
        if (k < children.size() && children[k].kind == RtfToken::Kind::control_word) {
            return children[k].name;
        }
    }
    return std::nullopt;
}

} // namespace velqa::clipboard_store
