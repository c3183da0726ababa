#include "item_edits.h"

#include "engine_utf8.hpp"
#include "item_store.h"
#include "store_error.h"
#include "text_kind.h"

namespace velqa::clipboard_store {

bool toggle_pin(Connection& db, std::int64_t id)
{
    constexpr std::string_view kReadFailed = "查询失败: ";
    bool pinned = false;
    {
        Statement read = db.prepare("SELECT is_pinned FROM clipboard WHERE id = ?", kReadFailed);
        read.bind(1, id);
        if (!read.step(kReadFailed)) {
            // The text a typed single-row query gives when no row came back.
            throw StoreError(std::string(kReadFailed) + "Query returned no rows", FailureKind::not_found);
        }
        pinned = read.integer(0, kReadFailed) == 0;
    }
    Statement write = db.prepare("UPDATE clipboard SET is_pinned = ?, updated_at = ? WHERE id = ?", "更新失败: ");
    write.bind(1, std::int64_t{pinned ? 1 : 0}).bind(2, unix_now()).bind(3, id).run("更新失败: ");
    return pinned;
}

void update_item(Connection& db, std::int64_t id, const std::string& content, const std::optional<std::string>& title)
{
    constexpr std::string_view kPrefix = "更新内容失败: ";
    const std::int64_t now = unix_now();
    std::optional<std::string> stored;
    {
        Statement read = db.prepare("SELECT content FROM clipboard WHERE id = ?", kPrefix);
        read.bind(1, id);
        if (read.step(kPrefix)) {
            stored = read.text(0, kPrefix);
        }
    }
    if (!stored) {
        return;
    }
    if (*stored == content) {
        Statement write = db.prepare("UPDATE clipboard SET title = ?, updated_at = ? WHERE id = ?", kPrefix);
        write.bind(1, title).bind(2, now).bind(3, id).run(kPrefix);
        return;
    }
    Transaction transaction(db, kPrefix);
    const auto char_count = static_cast<std::int64_t>(engine::code_point_count(content));
    const std::string text_kind = classify_sub_kind("text", content, false);
    const std::string file_kind = classify_sub_kind("file", content, false);
    Statement write =
        db.prepare("UPDATE clipboard SET title = ?, content = ?, html_content = NULL, char_count = ?, updated_at = ?,\n"
                   "                 sub_kind = CASE content_type WHEN 'text' THEN ? WHEN 'file' THEN ? ELSE sub_kind "
                   "END WHERE id = ?",
                   kPrefix);
    write.bind(1, title)
        .bind(2, std::string_view(content))
        .bind(3, char_count)
        .bind(4, now)
        .bind(5, std::string_view(text_kind))
        .bind(6, std::string_view(file_kind))
        .bind(7, id)
        .run(kPrefix);
    Statement formats = db.prepare("DELETE FROM clipboard_formats WHERE event_id = ?", "删除 formats 失败: ");
    formats.bind(1, id).run("删除 formats 失败: ");
    transaction.commit(kPrefix);
}

void delete_item(Connection& db, const std::string& database_path, std::int64_t id)
{
    const std::vector<std::string> image_ids =
        collect_image_ids(db, "SELECT image_id FROM clipboard WHERE id = ?", {id});
    Statement remove = db.prepare("DELETE FROM clipboard WHERE id = ?", "删除失败: ");
    remove.bind(1, id).run("删除失败: ");
    remove_unreferenced_image_files(db, database_path, image_ids);
}

void delete_items_where(Connection& db, const std::string& database_path, std::optional<std::string_view> condition,
                        bool vacuum)
{
    std::string where;
    if (condition) {
        where.append("WHERE ").append(*condition);
    }
    const std::vector<std::string> image_ids = collect_image_ids(db, "SELECT image_id FROM clipboard " + where, {});
    db.execute("DELETE FROM clipboard " + where, "清空失败: ");
    remove_unreferenced_image_files(db, database_path, image_ids);
    if (!vacuum) {
        return;
    }
    db.execute("VACUUM;", "VACUUM 失败: ");
    try {
        db.execute("PRAGMA wal_checkpoint(TRUNCATE);", "");
    } catch (const StoreError&) {
        // The log shrinks at the next checkpoint instead.
    }
}

} // namespace velqa::clipboard_store
