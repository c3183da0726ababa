#include "group_store.h"

#include "engine_json.hpp"
#include "item_store.h"
#include "store_error.h"

namespace velqa::clipboard_store {

namespace {

// The stored text of a definition's rule: canonical JSON for a filter group, NULL otherwise.
std::optional<std::string> checked_rule_text(const GroupDefinition& group)
{
    if (group.group_type < 0 || group.group_type > kFilterGroup) {
        refuse("未知的分组类型: " + std::to_string(group.group_type));
    }
    if (group.group_type != kFilterGroup) {
        return std::nullopt;
    }
    if (!group.rule) {
        refuse("筛选分组缺少筛选规则");
    }
    validate_filter_rule(*group.rule);
    if (!group.rule->kind && !group.rule->app) {
        refuse("筛选规则至少要有一项条件");
    }
    return filter_rule_to_json(*group.rule);
}

// A stored rule read leniently: unreadable, invalid or empty rules list as none.
std::optional<FilterRule> listed_rule(std::int64_t group_type, const std::optional<std::string>& text)
{
    if (group_type != kFilterGroup || !text) {
        return std::nullopt;
    }
    auto rule = read_filter_rule(*text);
    if (!rule || (!rule->kind && !rule->app)) {
        return std::nullopt;
    }
    try {
        validate_filter_rule(*rule);
    } catch (const StoreError&) {
        return std::nullopt;
    }
    return rule;
}

} // namespace

std::vector<GroupRecord> list_groups(Connection& db)
{
    constexpr std::string_view kPrefix = "查询分组失败: ";
    Statement query = db.prepare("SELECT id, name, color, icon, item_order, created_at, group_type, filter_rule FROM "
                                 "groups ORDER BY item_order ASC",
                                 kPrefix);
    std::vector<GroupRecord> groups;
    while (query.step(kPrefix)) {
        GroupRecord group;
        group.id = query.integer(0, kPrefix);
        group.name = query.text(1, kPrefix);
        group.color = query.optional_text(2, kPrefix);
        group.icon = query.optional_text(3, kPrefix);
        group.item_order = query.integer(4, kPrefix);
        group.created_at = query.integer(5, kPrefix);
        group.group_type = query.integer(6, kPrefix);
        group.rule = listed_rule(group.group_type, query.optional_text(7, kPrefix));
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string groups_json(const std::vector<GroupRecord>& groups)
{
    engine::JsonWriter json;
    json.begin_array();
    for (const GroupRecord& group : groups) {
        json.begin_object()
            .key("color")
            .value(group.color)
            .key("created_at")
            .value(group.created_at)
            .key("filter_rule");
        if (group.rule) {
            json.begin_object();
            if (group.rule->app) {
                json.key("app").value(std::string_view(*group.rule->app));
            }
            if (group.rule->kind) {
                json.key("kind").value(std::string_view(*group.rule->kind));
            }
            json.end_object();
        } else {
            json.null();
        }
        json.key("group_type")
            .value(group.group_type)
            .key("icon")
            .value(group.icon)
            .key("id")
            .value(group.id)
            .key("item_order")
            .value(group.item_order)
            .key("name")
            .value(std::string_view(group.name))
            .end_object();
    }
    return json.end_array().take();
}

std::int64_t create_group(Connection& db, const GroupDefinition& group)
{
    constexpr std::string_view kPrefix = "创建分组失败: ";
    const std::optional<std::string> rule = checked_rule_text(group);
    Statement insert = db.prepare(
        "INSERT INTO groups (name, color, icon, item_order, created_at, group_type, filter_rule)\n"
        "                 VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(item_order), 0) + 1000 FROM groups), ?4, ?5, ?6)",
        kPrefix);
    insert.bind(1, std::string_view(group.name))
        .bind(2, group.color)
        .bind(3, group.icon)
        .bind(4, unix_now())
        .bind(5, group.group_type)
        .bind(6, rule);
    insert.run(kPrefix);
    return db.last_insert_id();
}

void update_group(Connection& db, std::int64_t id, const GroupDefinition& group)
{
    constexpr std::string_view kPrefix = "更新分组失败: ";
    const std::optional<std::string> rule = checked_rule_text(group);
    if (group.group_type == kFilterGroup) {
        Statement count = db.prepare("SELECT COUNT(*) FROM clipboard WHERE group_id = ?", kPrefix);
        count.bind(1, id);
        count.step(kPrefix);
        if (count.integer(0, kPrefix) > 0) {
            refuse("分组里还有内容，不能改成筛选分组");
        }
    }
    Statement update = db.prepare(
        "UPDATE groups SET name = ?, color = ?, icon = ?, group_type = ?, filter_rule = ? WHERE id = ?", kPrefix);
    update.bind(1, std::string_view(group.name))
        .bind(2, group.color)
        .bind(3, group.icon)
        .bind(4, group.group_type)
        .bind(5, rule)
        .bind(6, id);
    update.run(kPrefix);
}

void delete_group(Connection& db, std::int64_t id)
{
    constexpr std::string_view kPrefix = "删除分组失败: ";
    Transaction transaction(db, kPrefix);
    Statement detach =
        db.prepare("UPDATE clipboard SET group_id = NULL, group_order = NULL WHERE group_id = ?", "更新项目失败: ");
    detach.bind(1, id).run("更新项目失败: ");
    Statement remove = db.prepare("DELETE FROM groups WHERE id = ?", kPrefix);
    remove.bind(1, id).run(kPrefix);
    transaction.commit(kPrefix);
}

bool group_type_accepts(std::int64_t group_type, const std::optional<std::string>& content_type,
                        const std::optional<std::string>& sub_kind)
{
    if (!content_type) {
        return false;
    }
    if (group_type == kFilterGroup) {
        return false;
    }
    if (group_type != 1) {
        return true;
    }
    if (*content_type == "file") {
        return true;
    }
    return *content_type == "text" && sub_kind && (*sub_kind == "url" || *sub_kind == "path");
}

} // namespace velqa::clipboard_store
