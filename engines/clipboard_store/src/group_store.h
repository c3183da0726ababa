// Groups: their listing, creation, change and deletion, the type acceptance rule, the order
// of groups and of the items inside a group, and moves of items into and out of groups.
#pragma once

#include "filter_rule.h"
#include "sqlite_connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard_store {

inline constexpr std::int64_t kFilterGroup = 3;

struct GroupDefinition {
    std::string name;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::int64_t group_type = 0;
    std::optional<FilterRule> rule;
};

struct GroupRecord {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::int64_t item_order = 0;
    std::int64_t created_at = 0;
    std::int64_t group_type = 0;
    std::optional<FilterRule> rule;
};

std::vector<GroupRecord> list_groups(Connection& db);
std::string groups_json(const std::vector<GroupRecord>& groups);
std::int64_t create_group(Connection& db, const GroupDefinition& group);
void update_group(Connection& db, std::int64_t id, const GroupDefinition& group);
void delete_group(Connection& db, std::int64_t id);
bool group_type_accepts(std::int64_t group_type, const std::optional<std::string>& content_type,
                        const std::optional<std::string>& sub_kind);

void reorder_group(Connection& db, std::int64_t id, std::optional<std::int64_t> upper,
                   std::optional<std::int64_t> lower);
void reorder_item(Connection& db, std::int64_t id, std::optional<std::int64_t> upper,
                  std::optional<std::int64_t> lower);
void move_to_group(Connection& db, const std::vector<std::int64_t>& ids, std::optional<std::int64_t> group,
                   bool at_top);

} // namespace velqa::clipboard_store
