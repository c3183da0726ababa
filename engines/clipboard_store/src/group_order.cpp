// Order keys of groups and of the items inside a group, and moves into and out of groups.
#include "group_store.h"
#include "item_store.h"
#include "store_error.h"

#include <algorithm>
#include <limits>

namespace velqa::clipboard_store {

namespace {

constexpr std::int64_t kKeyStep = 1000;
constexpr std::int64_t kSmallestGap = 9;
constexpr std::string_view kReadFailed = "读取排序失败: ";
constexpr std::string_view kMoveFailed = "移动失败: ";
constexpr std::string_view kRenumberFailed = "重新编号失败: ";

// One ordered set of rows: every group, or the items of one group.
struct OrderScope {
    std::string_view read_key;
    std::string_view key_above_top;
    std::string_view key_below_bottom;
    std::string_view list;
    std::string_view renumber;
    std::string_view write_key;
    std::optional<std::int64_t> group; // bound as ?1 where the scope condition needs it
};

const OrderScope kGroupsScope{"SELECT item_order FROM groups WHERE id = ?",
                              "SELECT COALESCE(MIN(item_order), 1000) - 1000 FROM groups WHERE 1",
                              "SELECT COALESCE(MAX(item_order), 0) + 1000 FROM groups WHERE 1",
                              "SELECT id FROM groups WHERE 1 ORDER BY item_order ASC",
                              "UPDATE groups SET item_order = ? WHERE id = ?",
                              "UPDATE groups SET item_order = ? WHERE id = ?",
                              std::nullopt};

OrderScope items_scope(std::int64_t group)
{
    return OrderScope{"SELECT group_order FROM clipboard WHERE id = ?",
                      "SELECT COALESCE(MIN(group_order), 1000) - 1000 FROM clipboard WHERE group_id = ?1",
                      "SELECT COALESCE(MAX(group_order), 0) + 1000 FROM clipboard WHERE group_id = ?1",
                      "SELECT id FROM clipboard WHERE group_id = ?1 ORDER BY group_order ASC",
                      "UPDATE clipboard SET group_order = ? WHERE id = ?",
                      "UPDATE clipboard SET group_order = ?, updated_at = ? WHERE id = ?",
                      group};
}

std::optional<std::int64_t> read_order_key(Connection& db, const OrderScope& scope, std::int64_t id)
{
    Statement query = db.prepare(scope.read_key, kReadFailed);
    query.bind(1, id);
    if (!query.step(kReadFailed)) {
        return std::nullopt;
    }
    return query.optional_integer(0, kReadFailed);
}

std::int64_t boundary_order_key(Connection& db, const OrderScope& scope, std::string_view sql)
{
    Statement query = db.prepare(sql, kReadFailed);
    if (scope.group) {
        query.bind(1, *scope.group);
    }
    query.step(kReadFailed);
    return query.integer(0, kReadFailed);
}

std::int64_t neighbour_key(Connection& db, const OrderScope& scope, std::optional<std::int64_t> id,
                           std::string_view fallback)
{
    if (id) {
        if (const auto key = read_order_key(db, scope, *id)) {
            return *key;
        }
    }
    return boundary_order_key(db, scope, fallback);
}

std::int64_t saturating_difference(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

void renumber(Connection& db, const OrderScope& scope)
{
    Transaction transaction(db, kRenumberFailed);
    std::vector<std::int64_t> ids;
    {
        Statement list = db.prepare(scope.list, kRenumberFailed);
        if (scope.group) {
            list.bind(1, *scope.group);
        }
        while (list.step(kRenumberFailed)) {
            ids.push_back(list.integer(0, kRenumberFailed));
        }
    }
    Statement update = db.prepare(scope.renumber, kRenumberFailed);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        update.bind(1, static_cast<std::int64_t>(k + 1) * kKeyStep).bind(2, ids[k]).run(kRenumberFailed);
    }
    transaction.commit(kRenumberFailed);
}

void place_between(Connection& db, const OrderScope& scope, std::int64_t id, std::optional<std::int64_t> upper_id,
                   std::optional<std::int64_t> lower_id)
{
    for (bool renumbered = false;; renumbered = true) {
        const std::int64_t upper = neighbour_key(db, scope, upper_id, scope.key_above_top);
        const std::int64_t lower = neighbour_key(db, scope, lower_id, scope.key_below_bottom);
        const std::int64_t gap = saturating_difference(lower, upper);
        if (gap > kSmallestGap) {
            Statement write = db.prepare(scope.write_key, kMoveFailed);
            write.bind(1, upper + gap / 2);
            if (scope.group) {
                write.bind(2, unix_now()).bind(3, id);
            } else {
                write.bind(2, id);
            }
            write.run(kMoveFailed);
            return;
        }
        if (renumbered) {
            refuse("移动失败：上方那项排在下方那项后面");
        }
        renumber(db, scope);
    }
}

} // namespace

void reorder_group(Connection& db, std::int64_t id, std::optional<std::int64_t> upper,
                   std::optional<std::int64_t> lower)
{
    place_between(db, kGroupsScope, id, upper, lower);
}

void reorder_item(Connection& db, std::int64_t id, std::optional<std::int64_t> upper, std::optional<std::int64_t> lower)
{
    std::optional<std::int64_t> group;
    {
        Statement query = db.prepare("SELECT group_id FROM clipboard WHERE id = ?", kMoveFailed);
        query.bind(1, id);
        if (query.step(kMoveFailed)) {
            group = query.optional_integer(0, kMoveFailed);
        }
    }
    if (!group) {
        refuse("只能在分组内移动内容");
    }
    place_between(db, items_scope(*group), id, upper, lower);
}

void move_to_group(Connection& db, const std::vector<std::int64_t>& ids, std::optional<std::int64_t> group, bool at_top)
{
    constexpr std::string_view kPrefix = "移动到分组失败: ";
    Transaction transaction(db, kPrefix);
    const std::int64_t now = unix_now();
    if (!group) {
        Statement update = db.prepare(
            "UPDATE clipboard SET group_id = NULL, group_order = NULL, updated_at = ? WHERE id = ?", kPrefix);
        for (const std::int64_t id : ids) {
            update.bind(1, now).bind(2, id).run(kPrefix);
        }
        transaction.commit(kPrefix);
        return;
    }
    std::int64_t group_type = 0;
    {
        Statement type = db.prepare("SELECT group_type FROM groups WHERE id = ?", kPrefix);
        type.bind(1, *group);
        if (!type.step(kPrefix)) {
            refuse("分组不存在", FailureKind::not_found);
        }
        group_type = type.integer(0, kPrefix);
    }
    std::vector<std::int64_t> taken;
    Statement read =
        db.prepare("SELECT content_type, COALESCE(sub_kind, ''), group_id IS ?2 FROM clipboard WHERE id = ?1", kPrefix);
    for (const std::int64_t id : ids) {
        read.bind(1, id).bind(2, *group);
        if (!read.step(kPrefix)) {
            read.run(kPrefix);
            continue;
        }
        const std::optional<std::string> content_type = read.text(0, kPrefix);
        const std::optional<std::string> sub_kind = read.text(1, kPrefix);
        const bool already_there = read.integer(2, kPrefix) != 0;
        read.run(kPrefix);
        if (!group_type_accepts(group_type, content_type, sub_kind)) {
            refuse("该分组不接受这类内容");
        }
        if (!already_there && std::find(taken.begin(), taken.end(), id) == taken.end()) {
            taken.push_back(id);
        }
    }
    std::int64_t base = 0;
    {
        Statement query =
            db.prepare(at_top ? "SELECT COALESCE(MIN(group_order), 1000) - 1000 FROM clipboard WHERE group_id = ?1"
                              : "SELECT COALESCE(MAX(group_order), 0) + 1000 FROM clipboard WHERE group_id = ?1",
                       kPrefix);
        query.bind(1, *group);
        query.step(kPrefix);
        base = query.integer(0, kPrefix);
    }
    Statement write =
        db.prepare("UPDATE clipboard SET group_id = ?, group_order = ?, updated_at = ? WHERE id = ?", kPrefix);
    const auto n = static_cast<std::int64_t>(taken.size());
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int64_t key = at_top ? base - kKeyStep * (n - 1 - j) : base + kKeyStep * j;
        write.bind(1, *group).bind(2, key).bind(3, now).bind(4, taken[static_cast<std::size_t>(j)]).run(kPrefix);
    }
    transaction.commit(kPrefix);
}

} // namespace velqa::clipboard_store
