// The strict JSON reader of the model manifests and the catalogue on any text. A document it
// accepts, written out again with the engine's JSON writer, reads back as the same tree.
#include "engine_json.hpp"
#include "strict_json.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using velqa::ocr::JsonValue;

namespace {

// Walks the tree depth first, recursing one call per nesting level, and leaves the finished text
// in the writer for the caller to take.
void write(const JsonValue& value, velqa::engine::JsonWriter& json)
{
    switch (value.kind) {
    case JsonValue::Kind::null:
        json.null();
        break;
    case JsonValue::Kind::boolean:
        json.value(value.flag);
        break;
    case JsonValue::Kind::number:
        // The stored text goes out unconverted because same() compares numbers as text: 1e2 coming
        // back as 100 would count as a difference.
        json.raw(value.text);
        break;
    case JsonValue::Kind::string:
        json.value(std::string_view(value.text));
        break;
    case JsonValue::Kind::array:
        json.begin_array();
        for (const JsonValue& item : value.items) {
            write(item, json);
        }
        json.end_array();
        break;
    case JsonValue::Kind::object:
        json.begin_object();
        for (const auto& member : value.members) {
            json.key(member.first);
            write(member.second, json);
        }
        json.end_object();
        break;
    }
}

// Compares the fields whatever the kind, and members by position, so {"a":1,"b":2} and
// {"b":2,"a":1} differ.
bool same(const JsonValue& a, const JsonValue& b)
{
    // The size checks must come before the loops, which index b with the bounds of a.
    if (a.kind != b.kind || a.flag != b.flag || a.text != b.text || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.items.size(); ++k) {
        if (!same(a.items[k], b.items[k])) {
            return false;
        }
    }
    for (std::size_t k = 0; k < a.members.size(); ++k) {
        if (a.members[k].first != b.members[k].first || !same(a.members[k].second, b.members[k].second)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = velqa::ocr::parse_strict_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) {
        return 0;
    }
    // Both conversions run on a root of any kind and their results are dropped, so only a fault
    // inside them can show.
    velqa::ocr::json_u64(*parsed);
    velqa::ocr::json_u32(*parsed);
    velqa::engine::JsonWriter json;
    write(*parsed, json);
    const auto again = velqa::ocr::parse_strict_json(json.take());
    // Text the reader refuses fails just like a changed tree; testing again first keeps the
    // dereference valid.
    if (!again || !same(*parsed, *again)) {
        std::abort();
    }
    return 0;
}
