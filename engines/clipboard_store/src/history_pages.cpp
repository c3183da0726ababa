#include "history_pages.h"

#include "case_fold.h"
#include "store_error.h"
#include "text_kind.h"

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kPrepareFailed = "准备查询失败: ";
constexpr std::string_view kQueryFailed = "查询失败: ";

bool narrows(const std::optional<std::string>& search)
{
    return search && !trim_white_space(*search).empty();
}

std::vector<ItemRecord> run_page(Connection& db, const std::string& sql, const std::vector<SqlParameter>& parameters)
{
    Statement query = db.prepare_uncached(sql, kPrepareFailed);
    if (query.parameter_count() != static_cast<int>(parameters.size())) {
        throw StoreError(std::string(kQueryFailed) + "the query has " + std::to_string(query.parameter_count()) +
                         " parameters, " + std::to_string(parameters.size()) + " given");
    }
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const int index = static_cast<int>(k + 1);
        if (const auto* number = std::get_if<std::int64_t>(&parameters[k])) {
            query.bind(index, *number);
        } else {
            query.bind(index, std::string_view(std::get<std::string>(parameters[k])));
        }
    }
    std::vector<ItemRecord> items;
    while (query.step(kQueryFailed)) {
        items.push_back(read_item_row(query, kQueryFailed));
    }
    return items;
}

std::vector<ItemRecord> narrowed_page(Connection& db, std::optional<std::int64_t> group_id, bool hide_grouped,
                                      const PageRequest& request, std::string_view order)
{
    validate_filter_rule(request.rule);
    std::vector<std::string> conditions;
    std::vector<SqlParameter> parameters;
    if (group_id) {
        conditions.emplace_back("group_id = ?");
        parameters.emplace_back(*group_id);
    } else if (hide_grouped) {
        conditions.emplace_back("group_id IS NULL");
    }
    if (narrows(request.search)) {
        const std::string needle = search_fold(*request.search);
        conditions.emplace_back("(contains_folded(content, ?) OR contains_folded(title, ?))");
        parameters.emplace_back(needle);
        parameters.emplace_back(needle);
    }
    append_filter_rule_conditions(request.rule, request.lower, request.upper, conditions, parameters);
    std::string sql = "SELECT ";
    sql.append(kItemColumns).append(" FROM clipboard ");
    for (std::size_t k = 0; k < conditions.size(); ++k) {
        sql.append(k == 0 ? "WHERE " : " AND ").append(conditions[k]);
    }
    sql.append(" ").append(order).append(" LIMIT ? OFFSET ?");
    parameters.emplace_back(request.limit);
    parameters.emplace_back(request.offset);
    return run_page(db, sql, parameters);
}

} // namespace

std::vector<ItemRecord> history_page(Connection& db, const PageRequest& request, bool hide_grouped)
{
    return narrowed_page(db, std::nullopt, hide_grouped, request, "ORDER BY is_pinned DESC, item_order DESC");
}

std::vector<ItemRecord> group_search_page(Connection& db, std::int64_t group_id, const PageRequest& request)
{
    return narrowed_page(db, group_id, false, request, "ORDER BY is_pinned DESC, group_order ASC");
}

std::vector<ItemRecord> group_page(Connection& db, std::optional<std::int64_t> group_id, std::int64_t offset,
                                   std::int64_t limit)
{
    std::string sql = "SELECT ";
    sql.append(kItemColumns)
        .append(" FROM clipboard WHERE group_id IS ?1 ")
        .append(group_id ? "ORDER BY is_pinned DESC, group_order ASC" : "ORDER BY is_pinned DESC, item_order ASC")
        .append(" LIMIT ?2 OFFSET ?3");
    Statement query = db.prepare_uncached(sql, kPrepareFailed);
    query.bind(1, group_id).bind(2, limit).bind(3, offset);
    std::vector<ItemRecord> items;
    while (query.step(kQueryFailed)) {
        items.push_back(read_item_row(query, kQueryFailed));
    }
    return items;
}

std::vector<std::pair<std::string, std::int64_t>> source_apps(Connection& db)
{
    constexpr std::string_view kPrefix = "查询来源失败: ";
    Statement query =
        db.prepare("SELECT CASE WHEN source_app LIKE 'velqa%' THEN ?1 ELSE source_app END AS app, COUNT(*) AS n\n"
                   "             FROM clipboard WHERE source_app IS NOT NULL AND source_app != ''\n"
                   "             GROUP BY app COLLATE NOCASE ORDER BY n DESC, app COLLATE NOCASE",
                   kPrefix);
    query.bind(1, std::string_view("velqa"));
    std::vector<std::pair<std::string, std::int64_t>> apps;
    while (query.step(kPrefix)) {
        apps.emplace_back(query.text(0, kPrefix), query.integer(1, kPrefix));
    }
    return apps;
}

} // namespace velqa::clipboard_store
