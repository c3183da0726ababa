/*
 * Parses a whole JSON text into a tree of JsonValue by recursive descent, or gives nothing at the
 * first error. parse_strict_json validates the UTF-8 and then runs a Parser, whose methods share
 * one position, i_, and move it forward as they consume text. A false result passes straight up
 * through the callers, and document then drops the partly filled tree. Numbers stay as text until
 * json_u64 or json_u32 converts them, which is where range is checked.
 */
#include "strict_json.hpp"

#include "engine_utf8.hpp"

#include <charconv>

namespace velqa::ocr {

using engine::append_utf8;
using engine::is_valid_utf8;

namespace {

// Bounds the recursion, and with it the stack used for deeply nested input. The root has depth 0,
// so a value at depth 128 is accepted and one at 129 is refused.
constexpr int kMaxDepth = 128;

// Keeps a view, not a copy, so the text must outlive the parser. Each instance parses one
// document, as i_ is not reset.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::optional<JsonValue> document()
    {
        JsonValue v;
        skip_space();
        if (!value(v, 0))
            return std::nullopt;
        skip_space();
        // Anything left after the root value and its white space is an error, so "1 2" is refused.
        if (i_ != s_.size())
            return std::nullopt;
        return v;
    }

  private:
    void skip_space()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    // Does not look at what follows the word: "truex" matches here, and the leftover x is refused
    // by whoever expects a comma, a bracket or the end.
    bool literal(std::string_view word)
    {
        if (s_.substr(i_, word.size()) != word)
            return false;
        i_ += word.size();
        return true;
    }

    // Picks the reader by the first character, with i_ on it; white space must already be skipped.
    bool value(JsonValue& v, int depth)
    {
        if (i_ >= s_.size() || depth > kMaxDepth)
            return false;
        switch (s_[i_]) {
        case '{':
            return object(v, depth);
        case '[':
            return array(v, depth);
        case '"':
            v.kind = JsonValue::Kind::string;
            return string(v.text);
        case 't':
            v.kind = JsonValue::Kind::boolean, v.flag = true;
            return literal("true");
        case 'f':
            v.kind = JsonValue::Kind::boolean, v.flag = false;
            return literal("false");
        case 'n':
            v.kind = JsonValue::Kind::null;
            return literal("null");
        default:
            // Any other character lands here too, and number refuses what does not start as a
            // number, such as a stray bracket or a plus sign.
            return number(v);
        }
    }

    bool object(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::object;
        ++i_;
        skip_space();
        // An empty object is accepted only here. After a comma the loop insists on a key, so
        // {"a":1,} fails.
        if (i_ < s_.size() && s_[i_] == '}')
            return ++i_, true;
        while (true) {
            skip_space();
            std::string key;
            if (i_ >= s_.size() || s_[i_] != '"' || !string(key))
                return false;
            if (v.find(key))
                return false; // a key given twice
            skip_space();
            if (i_ >= s_.size() || s_[i_++] != ':')
                return false;
            skip_space();
            JsonValue member;
            if (!value(member, depth + 1))
                return false;
            v.members.push_back(JsonMember{std::move(key), std::move(member)});
            skip_space();
            if (i_ >= s_.size())
                return false;
            if (s_[i_] == '}')
                return ++i_, true;
            if (s_[i_++] != ',')
                return false;
        }
    }

    bool array(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::array;
        ++i_;
        skip_space();
        // As in object, the empty form is handled before the loop; in [1,] the closing bracket
        // reaches value and is refused as a number.
        if (i_ < s_.size() && s_[i_] == ']')
            return ++i_, true;
        while (true) {
            skip_space();
            JsonValue item;
            if (!value(item, depth + 1))
                return false;
            v.items.push_back(std::move(item));
            skip_space();
            if (i_ >= s_.size())
                return false;
            if (s_[i_] == ']')
                return ++i_, true;
            if (s_[i_++] != ',')
                return false;
        }
    }

    bool hex4(uint32_t& out)
    {
        // Checked once up front, so the loop can read four characters without further tests.
        if (i_ + 4 > s_.size())
            return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            // Each digit shifts the earlier ones up by four bits: 00e9 builds 0, 0, 0xE, then
            // 0xE9.
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Expects i_ on the opening quote and appends the decoded text to out; on success i_ is just
    // past the closing quote.
    bool string(std::string& out)
    {
        ++i_;
        while (i_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return is_valid_utf8(out);
            }
            // Raw control characters are refused; a line feed inside a string has to be written as
            // \n.
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                ++i_;
                continue;
            }
            if (++i_ >= s_.size())
                return false;
            const char e = s_[i_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = 0;
                if (!hex4(cp))
                    return false;
                // A low surrogate is valid only as the second half of a pair, which the next
                // branch consumes, so one met here stands alone.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Checks the grammar and keeps the source text, so no precision is lost and 1.0 stays distinct
    // from 1.
    bool number(JsonValue& v)
    {
        v.kind = JsonValue::Kind::number;
        const std::size_t begin = i_;
        const auto digits = [&] {
            const std::size_t start = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
                ++i_;
            return i_ > start;
        };
        if (i_ < s_.size() && s_[i_] == '-')
            ++i_;
        // A leading zero must stand alone: for "01" the number ends after 0, and the 1 left over
        // makes the caller fail.
        if (i_ < s_.size() && s_[i_] == '0')
            ++i_;
        else if (!digits())
            return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits())
                return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'))
                ++i_;
            if (!digits())
                return false;
        }
        v.text = std::string(s_.substr(begin, i_ - begin));
        return true;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

// Gives null for kinds other than object too, as the parser fills members only for objects. The
// pointer is into members, so it lasts only while that vector is unchanged.
const JsonValue* JsonValue::find(std::string_view key) const
{
    for (const auto& [name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

std::optional<JsonValue> parse_strict_json(std::string_view text)
{
    if (!is_valid_utf8(text))
        return std::nullopt;
    return Parser(text).document();
}

std::optional<uint64_t> json_u64(const JsonValue& value)
{
    // Only plain digits pass, so -1, 1.0 and 1e3 give none even where the value would be whole.
    if (value.kind != JsonValue::Kind::number || value.text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt; // negative, fractional or with an exponent
    uint64_t out = 0;
    const auto [end, ec] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), out);
    // from_chars reports overflow through ec: 18446744073709551615 fits, and one more gives none.
    if (ec != std::errc() || end != value.text.data() + value.text.size())
        return std::nullopt;
    return out;
}

std::optional<uint32_t> json_u32(const JsonValue& value)
{
    const auto wide = json_u64(value);
    // Compared while still 64 bits wide, since the cast below would turn 4294967296 into 0.
    if (!wide || *wide > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*wide);
}

} // namespace velqa::ocr
