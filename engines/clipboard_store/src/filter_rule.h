// The rule of a filter group: an optional content kind and an optional source application,
// its JSON forms, its validity test and the SQL conditions it adds to a history page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velqa::clipboard_store {

struct FilterRule {
    std::optional<std::string> kind;
    std::optional<std::string> app;
};

using SqlParameter = std::variant<std::int64_t, std::string>;

// Throws "invalid filter rule: " with the reader's message when the text is unreadable.
FilterRule parse_filter_rule(std::string_view json);
// The rule, or none when the text is unreadable.
std::optional<FilterRule> read_filter_rule(std::string_view json);
// Throws the refusal message when the rule is not valid.
void validate_filter_rule(const FilterRule& rule);
std::string filter_rule_to_json(const FilterRule& rule);
void append_filter_rule_conditions(const FilterRule& rule, const std::optional<std::int64_t>& lower,
                                   const std::optional<std::int64_t>& upper, std::vector<std::string>& conditions,
                                   std::vector<SqlParameter>& parameters);

// True when the source application names the program's own processes ("velqa", ASCII case ignored).
bool is_own_program(std::string_view app);

} // namespace velqa::clipboard_store
