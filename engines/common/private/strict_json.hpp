// A strict JSON reader for manifests and the catalogue: duplicate keys, trailing text, invalid
// UTF-8 and lone surrogates are errors; numbers keep their text so that integer ranges can be checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::ocr {

struct JsonMember;

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool flag = false;
    std::string text; // a string's value, or a number's source text
    std::vector<JsonValue> items;
    // In document order. A vector of a type completed below is standard since C++17; a
    // std::pair of JsonValue inside JsonValue itself is not, and some compilers refuse it.
    std::vector<JsonMember> members;

    // The member named key, or null when absent.
    const JsonValue* find(std::string_view key) const;
};

// One member of an object: its name and its value, in the order a pair would hold them.
struct JsonMember {
    std::string first;
    JsonValue second;
};

// The document, or none when it is not strict JSON (white space around it is space, tab, LF, CR).
std::optional<JsonValue> parse_strict_json(std::string_view text);

// Typed access for the record readers; none for another type or an out-of-range number.
std::optional<uint64_t> json_u64(const JsonValue& value);
std::optional<uint32_t> json_u32(const JsonValue& value);

} // namespace velqa::ocr
