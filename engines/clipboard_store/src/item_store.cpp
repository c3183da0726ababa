#include "item_store.h"

#include "engine_utf8.hpp"
#include "image_files.h"
#include "import_journal.h"
#include "store_error.h"
#include "text_kind.h"

#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kOrderKey = "(SELECT COALESCE(MAX(item_order), 0) + 1000 FROM clipboard)";
// The victims leave out any row an unfinished import added, which its removal takes away; it is
// outside any group only when the user moved it there between two of the import's steps. Such a
// row neither counts against the limit nor is trimmed: counted, it would push out a row of the
// user's that stays.
constexpr std::string_view kTrimVictims =
    "SELECT id FROM clipboard WHERE is_pinned = 0 AND group_id IS NULL AND id IS NOT ?2 AND NOT EXISTS "
    "(SELECT 1 FROM clipboard_import_items AS journal WHERE journal.item_id = clipboard.id AND journal.added = 1) "
    "ORDER BY item_order ASC LIMIT ?1";
// Those rows among the ungrouped ones, looked for only while the journal holds an added row: the
// history's rows are walked then, each looked up in the journal by its id.
constexpr std::string_view kImportAddedUngrouped =
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM clipboard_import_items WHERE added = 1) THEN (SELECT COUNT(*) FROM "
    "clipboard WHERE group_id IS NULL AND EXISTS (SELECT 1 FROM clipboard_import_items AS journal "
    "WHERE journal.item_id = clipboard.id AND journal.added = 1)) ELSE 0 END";

std::string sub_kind_to_write(const ItemRecord& item)
{
    if (!item.sub_kind.empty()) {
        return item.sub_kind;
    }
    return classify_sub_kind(item.content_type, item.content, false);
}

std::string zstd_failure(std::string_view name, std::string_view detail)
{
    std::string message = "解压 ";
    message.append(name).append(" 失败: ").append(detail);
    return message;
}

} // namespace

std::int64_t unix_now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

ItemRecord new_item_record(std::string content, std::string content_type)
{
    ItemRecord item;
    item.content = std::move(content);
    item.content_type = std::move(content_type);
    item.created_at = item.updated_at = unix_now();
    return item;
}

std::optional<std::int64_t> find_duplicate_item(Connection& db, const ItemRecord& item)
{
    constexpr std::string_view kPrefix = "查重失败: ";
    if (item.title) {
        return std::nullopt;
    }
    if (item.content_type == "image") {
        if (!item.image_id) {
            return std::nullopt;
        }
        Statement look = db.prepare(
            "SELECT id FROM clipboard WHERE image_id = ?1 AND content_type = 'image' ORDER BY created_at DESC LIMIT 1",
            kPrefix);
        look.bind(1, std::string_view(*item.image_id));
        return look.step(kPrefix) ? std::optional(look.integer(0, kPrefix)) : std::nullopt;
    }
    Statement look = db.prepare(kTextDuplicateLookup, kPrefix);
    look.bind_kept(1, item.content).bind(2, std::string_view(item.content_type)).bind(3, item.html_content);
    return look.step(kPrefix) ? std::optional(look.integer(0, kPrefix)) : std::nullopt;
}

void refresh_item(Connection& db, std::int64_t id, const ItemRecord& item)
{
    constexpr std::string_view kPrefix = "更新失败: ";
    std::string sql = "UPDATE clipboard SET updated_at = ?1, item_order = ";
    sql.append(kOrderKey).append(
        ", source_app = COALESCE(?2, source_app),\n                     sub_kind = ?3 WHERE id = ?4");
    Statement refresh = db.prepare(sql, kPrefix);
    refresh.bind(1, unix_now()).bind(2, item.source_app).bind(3, std::string_view(sub_kind_to_write(item))).bind(4, id);
    refresh.run(kPrefix);
}

std::int64_t insert_item(Connection& db, const ItemRecord& item)
{
    constexpr std::string_view kPrefix = "插入失败: ";
    const std::int64_t now = unix_now();
    std::string sql =
        "INSERT INTO clipboard (title, content, html_content, content_type, image_id, thumbnail, item_order,\n"
        "                 is_pinned, paste_count, source_app, char_count, created_at, updated_at, sub_kind)\n"
        "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ";
    sql.append(kOrderKey).append(", ?7, ?8, ?9, ?10, ?11, ?11, ?12)");
    Statement insert = db.prepare(sql, kPrefix);
    insert.bind(1, item.title)
        .bind_kept(2, item.content)
        .bind(3, item.html_content)
        .bind(4, std::string_view(item.content_type))
        .bind(5, item.image_id)
        .bind(6, item.thumbnail)
        .bind(7, std::int64_t{item.is_pinned ? 1 : 0})
        .bind(8, item.paste_count)
        .bind(9, item.source_app)
        .bind(10, static_cast<std::int64_t>(engine::code_point_count(item.content)))
        .bind(11, now)
        .bind(12, std::string_view(sub_kind_to_write(item)));
    insert.run(kPrefix);
    return db.last_insert_id();
}

std::int64_t insert_or_refresh_item(Connection& db, const ItemRecord& item)
{
    if (const auto duplicate = find_duplicate_item(db, item)) {
        refresh_item(db, *duplicate, item);
        return *duplicate;
    }
    return insert_item(db, item);
}

std::int64_t save_captured_item(Connection& db, const std::string& database_path, const ItemRecord& item,
                                const std::vector<RawFormat>& formats, std::int64_t history_limit,
                                const LaterFormats& later)
{
    constexpr std::string_view kSaveFailed = "保存失败: ";
    Transaction transaction(db, kSaveFailed);
    const std::int64_t id = insert_or_refresh_item(db, item);
    keep_outside_refresh(db, id);
    {
        Statement clear = db.prepare("DELETE FROM clipboard_formats WHERE event_id = ?", "删除 formats 失败: ");
        clear.bind(1, id).run("删除 formats 失败: ");
    }
    constexpr std::string_view kFormatFailed = "插入 format 失败: ";
    Statement insert =
        db.prepare("INSERT OR IGNORE INTO clipboard_formats (event_id, format_id, format_name, data, compressed)\n"
                   "                 VALUES (?1, ?2, ?3, ?4, ?5)",
                   kFormatFailed);
    const auto store_format = [&](const RawFormat& format) {
        insert.bind(1, id)
            .bind(2, static_cast<std::int64_t>(format.format_id))
            .bind(3, std::string_view(format.format_name))
            .bind_blob_kept(4, format.data)
            .bind(5, std::int64_t{format.compressed ? 1 : 0});
        insert.run(kFormatFailed);
    };
    for (const RawFormat& format : formats) {
        store_format(format);
    }
    if (later) {
        for (const RawFormat& format : later()) {
            store_format(format);
        }
    }
    std::vector<std::string> trimmed;
    try {
        trimmed = trim_history(db, history_limit, id);
    } catch (const StoreError&) {
        // A failed trim never costs the capture; the next save trims again.
    }
    transaction.commit(kSaveFailed);
    remove_unreferenced_image_files(db, database_path, trimmed);
    return id;
}

std::vector<std::string> trim_history(Connection& db, std::int64_t limit, std::optional<std::int64_t> keep_id)
{
    if (limit <= 0) {
        return {};
    }
    std::int64_t count = 0;
    bool counted = false;
    try {
        // Kept by the database's triggers; without its row the history is counted here.
        Statement kept = db.prepare("SELECT total FROM clipboard_ungrouped_count", "");
        if (kept.step("")) {
            count = kept.integer(0, "");
            counted = true;
        }
    } catch (const StoreError&) {
    }
    if (!counted) {
        Statement counting = db.prepare("SELECT COUNT(*) FROM clipboard WHERE group_id IS NULL", "查询失败: ");
        counting.step("查询失败: ");
        count = counting.integer(0, "查询失败: ");
    }
    {
        Statement leaving = db.prepare(kImportAddedUngrouped, "查询失败: ");
        leaving.step("查询失败: ");
        count -= leaving.integer(0, "查询失败: ");
    }
    const std::int64_t excess = count - limit;
    if (excess <= 0) {
        return {};
    }
    // The item a save has just written is never among the victims: a save reports its id, so
    // that id must still name a row.
    const std::int64_t kept = keep_id.value_or(0);
    std::string select = "SELECT image_id FROM clipboard WHERE id IN (";
    select.append(kTrimVictims).append(")");
    std::vector<std::string> image_ids = collect_image_ids(db, select, {excess, kept});
    std::string remove = "DELETE FROM clipboard WHERE id IN (";
    remove.append(kTrimVictims).append(")");
    Statement deleting = db.prepare(remove, "清理失败: ");
    deleting.bind(1, excess).bind(2, kept).run("清理失败: ");
    return image_ids;
}

std::vector<std::string> collect_image_ids(Connection& db, std::string_view sql,
                                           const std::vector<std::int64_t>& parameters)
{
    Statement query = db.prepare(sql, "准备查询失败: ");
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        query.bind(static_cast<int>(k + 1), parameters[k]);
    }
    std::vector<std::string> ids;
    while (query.step("查询失败: ")) {
        if (query.is_null(0)) {
            continue;
        }
        std::string id = query.text(0, "查询失败: ");
        if (!id.empty()) {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

void remove_unreferenced_image_files(Connection& db, const std::string& database_path,
                                     const std::vector<std::string>& image_ids)
{
    std::vector<std::string> orphans;
    for (const std::string& id : image_ids) {
        try {
            Statement named = db.prepare("SELECT EXISTS(SELECT 1 FROM clipboard WHERE image_id = ?1)", "");
            named.bind(1, std::string_view(id));
            if (named.step("") && named.integer(0, "") == 0 &&
                std::find(orphans.begin(), orphans.end(), id) == orphans.end()) {
                orphans.push_back(id);
            }
        } catch (const StoreError&) {
            // When in doubt the file stays: a missing image cannot be brought back.
        }
    }
    remove_image_files(database_path, orphans);
}

ItemRecord read_item_row(const Statement& row, std::string_view prefix)
{
    ItemRecord item;
    item.id = row.integer(0, prefix);
    item.title = row.optional_text(1, prefix);
    item.content = row.text(2, prefix);
    item.html_content = row.optional_text(3, prefix);
    item.content_type = row.text(4, prefix);
    item.image_id = row.optional_text(5, prefix);
    item.thumbnail = row.optional_text(6, prefix);
    item.is_pinned = row.integer(7, prefix) != 0;
    item.paste_count = row.integer(8, prefix);
    item.source_app = row.optional_text(9, prefix);
    item.char_count = row.optional_integer(10, prefix);
    item.created_at = row.integer(11, prefix);
    item.updated_at = row.integer(12, prefix);
    item.sub_kind = row.text(13, prefix);
    item.group_id = row.optional_integer(14, prefix);
    return item;
}

std::optional<ItemRecord> load_item(Connection& db, std::int64_t id)
{
    constexpr std::string_view kPrefix = "查询失败: ";
    std::string sql = "SELECT ";
    sql.append(kItemColumns).append(" FROM clipboard WHERE id = ?");
    Statement query = db.prepare(sql, kPrefix);
    query.bind(1, id);
    if (!query.step(kPrefix)) {
        return std::nullopt;
    }
    return read_item_row(query, kPrefix);
}

std::vector<std::uint8_t> zstd_decode_stream(const std::vector<std::uint8_t>& data)
{
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context) {
        throw std::runtime_error("out of memory");
    }
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(ZSTD_DStreamOutSize());
    ZSTD_inBuffer input{data.data(), data.size(), 0};
    std::size_t pending = 0;
    while (input.pos < input.size) {
        ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
        pending = ZSTD_decompressStream(context.get(), &output, &input);
        if (ZSTD_isError(pending)) {
            throw std::runtime_error(ZSTD_getErrorName(pending));
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(output.pos));
    }
    // Drain what the last frame still holds back.
    while (pending != 0) {
        ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
        pending = ZSTD_decompressStream(context.get(), &output, &input);
        if (ZSTD_isError(pending)) {
            throw std::runtime_error(ZSTD_getErrorName(pending));
        }
        if (output.pos == 0) {
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(output.pos));
    }
    if (pending != 0) {
        throw std::runtime_error("incomplete frame");
    }
    return out;
}

std::vector<RawFormat> load_formats(Connection& db, std::int64_t id)
{
    constexpr std::string_view kRowFailed = "查询 formats 失败: ";
    Statement query = db.prepare("SELECT format_id, format_name, data, compressed FROM clipboard_formats WHERE "
                                 "event_id = ? ORDER BY format_id ASC",
                                 "准备查询 formats 失败: ");
    query.bind(1, id);
    std::vector<RawFormat> formats;
    while (query.step(kRowFailed)) {
        RawFormat format;
        format.format_id = static_cast<std::uint32_t>(query.integer(0, kRowFailed));
        format.format_name = query.text(1, kRowFailed);
        format.data = query.blob(2, kRowFailed);
        format.compressed = query.integer(3, kRowFailed) != 0;
        formats.push_back(std::move(format));
    }
    for (RawFormat& format : formats) {
        if (!format.compressed) {
            continue;
        }
        try {
            format.data = zstd_decode_stream(format.data);
        } catch (const std::runtime_error& error) {
            throw StoreError(zstd_failure(format.format_name, error.what()));
        }
        format.compressed = false;
    }
    return formats;
}

std::int64_t pack_capture_sizes(std::uint64_t captured_bytes, std::uint64_t stored_bytes)
{
    constexpr std::uint64_t kCapturedCap = 0x7FFFFFFFu; // keeps the packed value positive
    constexpr std::uint64_t kStoredCap = 0xFFFFFFFFu;
    const std::uint64_t packed = (std::min(captured_bytes, kCapturedCap) << 32) | std::min(stored_bytes, kStoredCap);
    return static_cast<std::int64_t>(packed);
}

} // namespace velqa::clipboard_store
