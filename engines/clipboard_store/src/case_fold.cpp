/*
 * Searches text without regard to letter case by mapping code points to lower case, and offers
 * that search to SQLite as a function. An ASCII needle takes a byte scan and a needle without
 * cased characters a plain byte search; other needles start from places where a spelling of their
 * first character occurs, then compare fold by fold. Those spellings come from the upper-case
 * table and from an exception table, which is built once on first use and only read afterwards.
 */
#include "case_fold.h"

#include "engine_utf8.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

namespace {

struct CaseMapping {
    char32_t from;
    char32_t to;
};
// A lower-case form of several code points; only the first count entries of to are used.
struct LongLowerMapping {
    char32_t from;
    char32_t to[3];
    std::uint8_t count;
};
// Both ends are inclusive.
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "case_fold_table.inc"

constexpr char32_t kMaxScalar = 0x10FFFF;

// Binary search, so the table must be sorted by from in ascending order. Gives null when c has no
// entry.
template <std::size_t N> const CaseMapping* find_mapping(const CaseMapping (&table)[N], char32_t c)
{
    const auto* end = table + N;
    const auto* it = std::lower_bound(table, end, c, [](const CaseMapping& m, char32_t v) { return m.from < v; });
    return it != end && it->from == c ? it : nullptr;
}

bool is_surrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Pairs (f, c) where c folds to something starting with f, yet f's single upper-case form is not
// c. By Unicode's mappings the ohm sign U+2126 lowers to U+03C9, whose upper case is U+03A9, so
// U+2126 can't be reached through single_upper. The first call walks the whole code point range;
// initialisation of a local static is thread-safe.
const std::vector<std::pair<char32_t, char32_t>>& exception_table()
{
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> pairs;
        for (char32_t c = 0; c <= kMaxScalar; ++c) {
            if (is_surrogate(c)) {
                continue;
            }
            // Only the first code point of a fold counts, because the table serves to find where a
            // match may begin.
            const char32_t f = fold_char(c).chars[0];
            if (f != c && single_upper(f) != c) {
                pairs.emplace_back(f, c);
            }
        }
        // fold_exception does a binary search on this order.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }();
    return table;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_ascii(std::string_view text)
{
    // Without the cast, a signed char such as 0xC3 would be negative and pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The needle must not be empty, since needle[0] is read at once. For "ab" in "xAbab", the first
// lower-case hit is 3 and the first upper-case hit is 1, so 1 is tried first and matches.
bool ascii_contains(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size()) {
        return false;
    }
    const char first_lower = ascii_lower(needle[0]);
    const char first_upper =
        first_lower >= 'a' && first_lower <= 'z' ? static_cast<char>(first_lower - 'a' + 'A') : first_lower;
    // The last position where the whole needle still fits; keeping hits at or below it keeps
    // base[pos + k] inside the text.
    const std::size_t last_start = text.size() - needle.size();
    const char* base = text.data();
    const auto matches_at = [&](std::size_t pos) {
        for (std::size_t k = 1; k < needle.size(); ++k) {
            if (ascii_lower(base[pos + k]) != ascii_lower(needle[k])) {
                return false;
            }
        }
        return true;
    };
    // Walk the places of the first byte in either case, nearest first.
    const auto next_of = [&](char byte, std::size_t from) -> std::size_t {
        if (from > last_start) {
            return std::string_view::npos;
        }
        const void* hit = std::memchr(base + from, byte, last_start + 1 - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : std::string_view::npos;
    };
    std::size_t lower_at = next_of(first_lower, 0);
    // A first byte that is no letter has one form, so the second scan is switched off.
    std::size_t upper_at = first_upper == first_lower ? std::string_view::npos : next_of(first_upper, 0);
    while (lower_at != std::string_view::npos || upper_at != std::string_view::npos) {
        const bool take_lower =
            upper_at == std::string_view::npos || (lower_at != std::string_view::npos && lower_at < upper_at);
        const std::size_t pos = take_lower ? lower_at : upper_at;
        if (matches_at(pos)) {
            return true;
        }
        // Only the scan that gave this position moves on; the other one's hit lies further ahead
        // and is still untried.
        if (take_lower) {
            lower_at = next_of(first_lower, pos + 1);
        } else {
            upper_at = next_of(first_upper, pos + 1);
        }
    }
    return false;
}

bool has_cased(const std::vector<char32_t>& chars)
{
    return std::any_of(chars.begin(), chars.end(), is_cased);
}

std::vector<char32_t> decode(std::string_view text)
{
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        out.push_back(engine::next_code_point(text, pos));
    }
    return out;
}

// Compares the folds of the text from pos on with the needle; true when the needle is used up.
bool folded_match_at(std::string_view text, std::size_t pos, const std::vector<char32_t>& needle)
{
    // The needle must not be empty. A match has to begin at the start of a character's fold but
    // may end partway through one, and text that runs out first is no match.
    std::size_t matched = 0;
    while (pos < text.size()) {
        const CharFold fold = fold_char(engine::next_code_point(text, pos));
        for (std::uint8_t k = 0; k < fold.count; ++k) {
            if (fold.chars[k] != needle[matched]) {
                return false;
            }
            if (++matched == needle.size()) {
                return true;
            }
        }
    }
    return false;
}

void contains_folded_sql(sqlite3_context* context, int, sqlite3_value** args)
{
    // Types are read before sqlite3_value_text, which may convert the value. This test comes
    // first, so a NULL or numeric text gives 0 even when the needle is unusable.
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    if (sqlite3_value_type(args[1]) != SQLITE_TEXT) {
        sqlite3_result_error(context, "contains_folded: the needle must be text", -1);
        return;
    }
    const auto* needle_bytes = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
    // The byte count is asked for after the text call, so it measures the UTF-8 form. It also
    // keeps embedded zero bytes in the needle.
    const std::string_view needle(needle_bytes ? needle_bytes : "",
                                  static_cast<std::size_t>(sqlite3_value_bytes(args[1])));
    // contains_folded checks the validity of the text but not of the needle, so that happens here.
    if (!engine::is_valid_utf8(needle)) {
        sqlite3_result_error(context, "contains_folded: the needle is not valid UTF-8", -1);
        return;
    }
    const auto* text_bytes = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const std::string_view text(text_bytes ? text_bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(args[0])));
    sqlite3_result_int(context, contains_folded(text, needle) ? 1 : 0);
}

} // namespace

// Looks at one code point alone, so a capital sigma folds the same at a word's end as elsewhere.
// Results of one code point leave count at its CharFold default.
CharFold fold_char(char32_t c)
{
    CharFold fold;
    fold.chars[0] = c;
    if (c < 0x80) {
        fold.chars[0] = static_cast<char32_t>(ascii_lower(static_cast<char>(c)));
        return fold;
    }
    if (const CaseMapping* single = find_mapping(kLowerSingle, c)) {
        fold.chars[0] = single->to;
        return fold;
    }
    for (const LongLowerMapping& entry : kLowerLong) {
        if (entry.from == c) {
            std::copy(entry.to, entry.to + entry.count, fold.chars);
            fold.count = entry.count;
        }
    }
    return fold;
}

std::string search_fold(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CharFold fold = fold_char(engine::next_code_point(text, pos));
        for (std::uint8_t k = 0; k < fold.count; ++k) {
            engine::append_utf8(out, fold.chars[k]);
        }
    }
    return out;
}

bool is_cased(char32_t c)
{
    const auto* end = std::end(kCased);
    // Finds the first range starting after c, so only the one before it can hold c. With ranges
    // 10-20 and 30-40, 25 lands on the second, and the first ends too early. This needs sorted
    // ranges that don't overlap.
    const auto* it =
        std::upper_bound(std::begin(kCased), end, c, [](char32_t v, const CodeRange& r) { return v < r.first; });
    return it != std::begin(kCased) && c <= (it - 1)->last;
}

char32_t single_upper(char32_t c)
{
    const CaseMapping* upper = find_mapping(kUpperSingle, c);
    return upper ? upper->to : c;
}

std::optional<char32_t> fold_exception(char32_t f)
{
    const auto& table = exception_table();
    // Zero is the smallest second value, so this lands on the first pair for f. If several
    // characters share f, only the lowest is returned.
    const auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(f, char32_t{0}));
    if (it == table.end() || it->first != f) {
        return std::nullopt;
    }
    return it->second;
}

std::size_t fold_exception_count()
{
    return exception_table().size();
}

// An index at or past fold_exception_count() throws std::out_of_range.
std::pair<char32_t, char32_t> fold_exception_at(std::size_t index)
{
    return exception_table().at(index);
}

// Outside the ASCII branch the needle is compared as given, so it must already be folded, for
// instance by search_fold. An empty needle matches before the text is looked at.
bool contains_folded(std::string_view text, std::string_view needle)
{
    if (needle.empty()) {
        return true;
    }
    if (is_ascii(needle)) {
        return ascii_contains(text, needle);
    }
    const std::vector<char32_t> needle_chars = decode(needle);
    if (!has_cased(needle_chars)) {
        return text.find(needle) != std::string_view::npos && engine::is_valid_utf8(text);
    }
    // The candidates' UTF-8 forms are found as bytes: UTF-8 never matches inside another
    // character, so every hit is a character position. Validity is checked only for a match.
    const char32_t lead = needle_chars[0];
    std::vector<std::string> candidates;
    for (const char32_t c : {lead, single_upper(lead), fold_exception(lead).value_or(lead)}) {
        std::string encoded;
        engine::append_utf8(encoded, c);
        // Equal spellings are dropped, so a lead with no upper case and no exception is searched
        // for once.
        if (std::find(candidates.begin(), candidates.end(), encoded) == candidates.end()) {
            candidates.push_back(std::move(encoded));
        }
    }
    std::vector<std::size_t> next(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        next[k] = text.find(candidates[k]);
    }
    while (true) {
        // npos is the largest size_t, so it is the minimum only when every candidate has run out.
        const auto nearest = std::min_element(next.begin(), next.end());
        if (*nearest == std::string_view::npos) {
            return false;
        }
        const std::size_t pos = *nearest;
        if (folded_match_at(text, pos, needle_chars)) {
            return engine::is_valid_utf8(text);
        }
        const auto k = static_cast<std::size_t>(nearest - next.begin());
        // Other entries stay valid because they lie beyond pos. For "éa" in "Éb éa", É at byte 0
        // fails on b and its next search gives npos, then é at byte 4 matches.
        next[k] = text.find(candidates[k], pos + 1);
    }
}

// Returns SQLite's result code, and the function exists only on this connection. The deterministic
// flag allows use in indexes, so a change to the fold tables can make such stored indexes stale.
int register_contains_folded(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "contains_folded", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      contains_folded_sql, nullptr, nullptr, nullptr);
}

} // namespace velqa::clipboard_store
