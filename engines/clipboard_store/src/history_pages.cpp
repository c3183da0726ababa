#include "history_pages.h"

#include "case_fold.h"
#include "store_error.h"
#include "text_kind.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include <unordered_map>

namespace velqa::clipboard_store {

namespace {

// An item an unfinished import made, whose removal is still to come: a page that listed it would
// offer a row the store is about to drop. Looked up by the journal's key for each candidate row.
constexpr std::string_view kOutsideUnfinishedImport =
    "NOT EXISTS (SELECT 1 FROM clipboard_import_items AS journal WHERE journal.item_id = clipboard.id "
    "AND journal.added = 1)";

constexpr std::string_view kPrepareFailed = "准备查询失败: ";
constexpr std::string_view kQueryFailed = "查询失败: ";

bool narrows(const std::optional<std::string>& search)
{
    return search && !trim_white_space(*search).empty();
}

// A group's own order (idx_clipboard_group_order walks it), or the ungrouped items' oldest first.
std::string_view group_order(std::optional<std::int64_t> group_id)
{
    return group_id ? "ORDER BY is_pinned DESC, group_order ASC" : "ORDER BY is_pinned DESC, item_order ASC";
}

// The item columns of a list row: a text's content and HTML come empty (an HTML that is there as
// "", its absence as NULL; typeof reads no value) and are read by their first bytes instead.
constexpr std::string_view kRowColumns =
    "id, title, CASE WHEN content_type = 'text' THEN '' ELSE content END, "
    "CASE WHEN content_type <> 'text' THEN html_content WHEN typeof(html_content) = 'null' THEN NULL ELSE '' END, "
    "content_type, image_id, thumbnail, is_pinned, paste_count, source_app, char_count, created_at, updated_at, "
    "COALESCE(sub_kind, ''), group_id";

std::string_view columns_for(std::int64_t shown_text)
{
    return shown_text > 0 ? kRowColumns : kItemColumns;
}

// The bytes of the first limit code points of a stored text, through SQLite's incremental
// reading, which walks only the first pages of a long value; true when the value goes on.
bool read_text_prefix(Connection& db, std::int64_t id, const char* column, std::int64_t limit, std::string& out)
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db.raw(), "main", "clipboard", column, id, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        throw StoreError(std::string(kQueryFailed) + sqlite3_errmsg(db.raw()));
    }
    const std::unique_ptr<sqlite3_blob, decltype(&sqlite3_blob_close)> closer(blob, sqlite3_blob_close);
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    // A code point is at most four bytes.
    const std::size_t wanted = std::min(size, static_cast<std::size_t>(limit) * 4);
    out.resize(wanted);
    if (wanted > 0 && sqlite3_blob_read(blob, out.data(), static_cast<int>(wanted), 0) != SQLITE_OK) {
        throw StoreError(std::string(kQueryFailed) + sqlite3_errmsg(db.raw()));
    }
    std::int64_t points = 0;
    for (std::size_t pos = 0; pos < out.size(); ++pos) {
        if ((static_cast<unsigned char>(out[pos]) & 0xC0) != 0x80 && points++ == limit) {
            out.resize(pos);
            return true;
        }
    }
    if (wanted == size) {
        return false;
    }
    // limit code points of four bytes each filled the read: none was cut through.
    return true;
}

// A row read with kRowColumns gets the first shown_text code points of its text.
void read_shown_text(Connection& db, ItemRecord& item, std::int64_t shown_text)
{
    if (shown_text <= 0 || item.content_type != "text") {
        return;
    }
    bool cut = read_text_prefix(db, item.id, "content", shown_text, item.content);
    if (item.html_content) {
        cut = read_text_prefix(db, item.id, "html_content", shown_text, *item.html_content) || cut;
    }
    item.content_cut = cut;
}

std::vector<ItemRecord> run_page(Connection& db, const std::string& sql, const std::vector<SqlParameter>& parameters,
                                 std::int64_t shown_text)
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
        read_shown_text(db, items.back(), shown_text);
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
    if (request.outside_unfinished_import) {
        conditions.emplace_back(kOutsideUnfinishedImport);
    }
    std::string sql = "SELECT ";
    sql.append(columns_for(request.shown_text)).append(" FROM clipboard ");
    for (std::size_t k = 0; k < conditions.size(); ++k) {
        sql.append(k == 0 ? "WHERE " : " AND ").append(conditions[k]);
    }
    sql.append(" ").append(order).append(" LIMIT ? OFFSET ?");
    parameters.emplace_back(request.limit);
    parameters.emplace_back(request.offset);
    return run_page(db, sql, parameters, request.shown_text);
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
                                   std::int64_t limit, bool outside_unfinished_import)
{
    std::string sql = "SELECT ";
    sql.append(kItemColumns).append(" FROM clipboard WHERE group_id IS ?1 ");
    if (outside_unfinished_import) {
        sql.append("AND ").append(kOutsideUnfinishedImport).append(" ");
    }
    sql.append(group_order(group_id));
    sql.append(" LIMIT ?2 OFFSET ?3");
    Statement query = db.prepare_uncached(sql, kPrepareFailed);
    query.bind(1, group_id).bind(2, limit).bind(3, offset);
    std::vector<ItemRecord> items;
    while (query.step(kQueryFailed)) {
        items.push_back(read_item_row(query, kQueryFailed));
    }
    return items;
}

std::vector<std::int64_t> group_item_ids(Connection& db, std::optional<std::int64_t> group_id, std::int64_t limit,
                                         bool outside_unfinished_import)
{
    std::string sql = "SELECT id FROM clipboard WHERE group_id IS ?1 ";
    if (outside_unfinished_import) {
        sql.append("AND ").append(kOutsideUnfinishedImport).append(" ");
    }
    sql.append(group_order(group_id)).append(" LIMIT ?2");
    Statement query = db.prepare_uncached(sql, kPrepareFailed);
    query.bind(1, group_id).bind(2, limit);
    std::vector<std::int64_t> ids;
    while (query.step(kQueryFailed)) {
        ids.push_back(query.integer(0, kQueryFailed));
    }
    return ids;
}

std::int64_t group_item_count(Connection& db, std::optional<std::int64_t> group_id, bool outside_unfinished_import)
{
    // Counted off the index on group_id alone: a group of millions of rows is counted without
    // reading one of them.
    std::string sql = "SELECT COUNT(*) FROM clipboard WHERE group_id IS ?1";
    if (outside_unfinished_import) {
        sql.append(" AND ").append(kOutsideUnfinishedImport);
    }
    Statement query = db.prepare_uncached(sql, kPrepareFailed);
    query.bind(1, group_id);
    return query.step(kQueryFailed) ? query.integer(0, kQueryFailed) : 0;
}

std::vector<ItemRecord> items_by_ids(Connection& db, std::span<const std::int64_t> ids, std::int64_t shown_text,
                                     bool outside_unfinished_import)
{
    // Well below SQLite's bound on the parameters of one statement.
    constexpr std::size_t kChunk = 500;
    std::unordered_map<std::int64_t, ItemRecord> found;
    for (std::size_t first = 0; first < ids.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, ids.size() - first);
        std::string sql = "SELECT ";
        sql.append(columns_for(shown_text)).append(" FROM clipboard WHERE id IN (");
        for (std::size_t k = 0; k < count; ++k) {
            sql.append(k == 0 ? "?" : ",?");
        }
        sql.append(")");
        if (outside_unfinished_import) {
            sql.append(" AND ").append(kOutsideUnfinishedImport);
        }
        Statement query = db.prepare_uncached(sql, kPrepareFailed);
        for (std::size_t k = 0; k < count; ++k) {
            query.bind(static_cast<int>(k + 1), ids[first + k]);
        }
        while (query.step(kQueryFailed)) {
            ItemRecord item = read_item_row(query, kQueryFailed);
            read_shown_text(db, item, shown_text);
            const std::int64_t id = item.id;
            found.insert_or_assign(id, std::move(item));
        }
    }
    std::vector<ItemRecord> items;
    items.reserve(found.size());
    for (const std::int64_t id : ids) {
        if (const auto it = found.find(id); it != found.end()) {
            items.push_back(it->second);
        }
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
