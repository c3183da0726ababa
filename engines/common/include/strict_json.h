// A strict JSON reader for manifests and the catalogue: duplicate keys, trailing text, invalid
// UTF-8 and lone surrogates are errors; numbers keep their text so that integer ranges can be checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::ocr {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool flag = false;
    std::string text; // a string's value, or a number's source text
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member named key, or null when absent.
    const JsonValue* find(std::string_view key) const;
};

// The document, or none when it is not strict JSON (white space around it is space, tab, LF, CR).
std::optional<JsonValue> parse_strict_json(std::string_view text);

// Typed access for the record readers; none for another type or an out-of-range number.
std::optional<uint64_t> json_u64(const JsonValue& value);
std::optional<uint32_t> json_u32(const JsonValue& value);

} // namespace velqa::ocr
