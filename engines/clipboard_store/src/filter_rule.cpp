#include "filter_rule.h"

#include "engine_json.hpp"
#include "store_error.h"
#include "strict_json.hpp"
#include "text_kind.h"

#include <algorithm>
#include <array>

namespace velqa::clipboard_store {

namespace {

constexpr std::array<std::string_view, 6> kPlainKinds = {"text", "image", "file", "url", "path", "color"};
constexpr std::array<std::string_view, 11> kFileSubKinds = {"pdf",      "text",        "image",       "audio",
                                                            "video",    "folder",      "archive",     "document",
                                                            "markdown", "spreadsheet", "presentation"};
constexpr std::string_view kFilePrefix = "file:";

template <std::size_t N> bool is_one_of(const std::array<std::string_view, N>& values, std::string_view value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool is_known_kind(std::string_view kind)
{
    if (is_one_of(kPlainKinds, kind)) {
        return true;
    }
    return kind.substr(0, kFilePrefix.size()) == kFilePrefix &&
           is_one_of(kFileSubKinds, kind.substr(kFilePrefix.size()));
}

// A string or null member value; false for any other type.
bool optional_string(const ocr::JsonValue& value, std::optional<std::string>& out)
{
    if (value.kind == ocr::JsonValue::Kind::null) {
        out.reset();
        return true;
    }
    if (value.kind != ocr::JsonValue::Kind::string) {
        return false;
    }
    out = value.text;
    return true;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

std::optional<FilterRule> read_filter_rule(std::string_view json)
{
    const auto doc = ocr::parse_strict_json(json);
    if (!doc) {
        return std::nullopt;
    }
    FilterRule rule;
    if (doc->kind == ocr::JsonValue::Kind::array) {
        if (doc->items.size() != 2 || !optional_string(doc->items[0], rule.kind) ||
            !optional_string(doc->items[1], rule.app)) {
            return std::nullopt;
        }
        return rule;
    }
    if (doc->kind != ocr::JsonValue::Kind::object) {
        return std::nullopt;
    }
    const ocr::JsonValue* kind = doc->find("kind");
    const ocr::JsonValue* app = doc->find("app");
    if ((kind && !optional_string(*kind, rule.kind)) || (app && !optional_string(*app, rule.app))) {
        return std::nullopt;
    }
    return rule;
}

FilterRule parse_filter_rule(std::string_view json)
{
    auto rule = read_filter_rule(json);
    if (!rule) {
        refuse(
            "invalid filter rule: expected an object with \"kind\" and \"app\" as strings or null, or an array of the "
            "two, in strict JSON");
    }
    return *rule;
}

void validate_filter_rule(const FilterRule& rule)
{
    // No kind and no program's name holds a NUL; one said in a message would cut it where it is shown.
    if (rule.kind && rule.kind->find('\0') != std::string::npos) {
        refuse("内容类型不能含有空字符");
    }
    if (rule.kind && !is_known_kind(*rule.kind)) {
        refuse("未知的内容类型: " + *rule.kind);
    }
    if (rule.app && trim_white_space(*rule.app).empty()) {
        refuse("来源应用不能为空");
    }
    if (rule.app && rule.app->find('\0') != std::string::npos) {
        refuse("来源应用不能含有空字符");
    }
}

std::string filter_rule_to_json(const FilterRule& rule)
{
    engine::JsonWriter json;
    json.begin_object();
    if (rule.kind) {
        json.key("kind").value(std::string_view(*rule.kind));
    }
    if (rule.app) {
        json.key("app").value(std::string_view(*rule.app));
    }
    return json.end_object().take();
}

bool is_own_program(std::string_view app)
{
    return ascii_equal_ignoring_case(app, "velqa");
}

void append_filter_rule_conditions(const FilterRule& rule, const std::optional<std::int64_t>& lower,
                                   const std::optional<std::int64_t>& upper, std::vector<std::string>& conditions,
                                   std::vector<SqlParameter>& parameters)
{
    if (rule.kind) {
        const std::string& kind = *rule.kind;
        if (kind == "url" || kind == "path" || kind == "color") {
            conditions.emplace_back("(content_type = 'text' AND sub_kind = ?)");
            parameters.emplace_back(kind);
        } else if (kind.rfind(kFilePrefix, 0) == 0) {
            conditions.emplace_back("(content_type = 'file' AND sub_kind = ?)");
            parameters.emplace_back(kind.substr(kFilePrefix.size()));
        } else {
            conditions.emplace_back("(content_type = ?)");
            parameters.emplace_back(kind);
        }
    }
    if (rule.app) {
        if (is_own_program(*rule.app)) {
            conditions.emplace_back("(source_app LIKE 'velqa%')");
        } else {
            conditions.emplace_back("(source_app = ? COLLATE NOCASE)");
            parameters.emplace_back(std::string(trim_white_space(*rule.app)));
        }
    }
    if (lower) {
        conditions.emplace_back("created_at >= ?");
        parameters.emplace_back(*lower);
    }
    if (upper) {
        conditions.emplace_back("created_at < ?");
        parameters.emplace_back(*upper);
    }
}

} // namespace velqa::clipboard_store
