// Items in and out of the history database: insert or refresh, the save of one captured change
// with its raw formats, trimming to the history limit, and reading items and formats back.
// Every function expects its caller to hold the store lock.
#pragma once

#include "engine_records.hpp"
#include "sqlite_connection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

using ItemRecord = engine::ClipboardItemRecord;

struct RawFormat {
    std::string format_name;
    std::vector<std::uint8_t> data;
    std::uint32_t format_id = 0;
    bool compressed = false; // data is zstd frames
};

inline constexpr std::string_view kItemColumns =
    "id, title, content, html_content, content_type, image_id, thumbnail, "
    "is_pinned, paste_count, source_app, char_count, created_at, updated_at, "
    "COALESCE(sub_kind, ''), group_id";

std::int64_t unix_now();
// A record of a content and content type as a new item has it.
ItemRecord new_item_record(std::string content, std::string content_type);

// The look-ups of an item by its text, both answered by the index on text, kind and time: a
// copy's untitled duplicate of the same HTML or none (the newest), and an import row's twins, the
// items of its text under its title or none, newest first.
inline constexpr std::string_view kTextDuplicateLookup =
    "SELECT id FROM clipboard WHERE content = ?1 AND content_type = ?2 AND html_content IS ?3 AND title IS NULL\n"
    "             ORDER BY created_at DESC LIMIT 1";
inline constexpr std::string_view kImportTwinLookup =
    "SELECT id, group_id FROM clipboard WHERE content = ?1 AND title IS ?2 AND content_type = 'text' "
    "AND html_content IS NULL ORDER BY created_at DESC, id DESC";

// The item an untitled record is a duplicate of (the newest of the same content, kind and HTML,
// or of the same image), none for a titled one.
std::optional<std::int64_t> find_duplicate_item(Connection& db, const ItemRecord& item);
// Brings the item to the top of the history as a new copy of item's content would.
void refresh_item(Connection& db, std::int64_t id, const ItemRecord& item);
// A new history row; its id.
std::int64_t insert_item(Connection& db, const ItemRecord& item);
// The duplicate refreshed, or a new row; the id.
std::int64_t insert_or_refresh_item(Connection& db, const ItemRecord& item);

// Formats made only once the item's row is written (a large text's own, made from the text the
// row holds), so that they and SQLite's copies of the row are never held at once.
using LaterFormats = std::function<std::vector<RawFormat>()>;

// The save of one captured change in one transaction, later's formats stored after those given;
// returns the item id.
std::int64_t save_captured_item(Connection& db, const std::string& database_path, const ItemRecord& item,
                                const std::vector<RawFormat>& formats, std::int64_t history_limit,
                                const LaterFormats& later = {});

// Deletes the oldest unpinned ungrouped items beyond limit, never keep_id; their image ids. Rows
// an unfinished import added (its removal takes them) neither count nor go.
std::vector<std::string> trim_history(Connection& db, std::int64_t limit,
                                      std::optional<std::int64_t> keep_id = std::nullopt);

// The non-empty image ids of a query whose first column is image_id.
std::vector<std::string> collect_image_ids(Connection& db, std::string_view sql,
                                           const std::vector<std::int64_t>& parameters);

// Removes the files of those image ids that no remaining row names.
void remove_unreferenced_image_files(Connection& db, const std::string& database_path,
                                     const std::vector<std::string>& image_ids);

ItemRecord read_item_row(const Statement& row, std::string_view prefix);
std::optional<ItemRecord> load_item(Connection& db, std::int64_t id);
// The formats by ascending number, compressed ones decoded.
std::vector<RawFormat> load_formats(Connection& db, std::int64_t id);
// Decodes a whole stream of zstd frames; throws the decoder's text.
std::vector<std::uint8_t> zstd_decode_stream(const std::vector<std::uint8_t>& data);

// The callback of a captured item carries both sizes of its formats in char_count: the size as
// captured in bits 32 to 62 (capped at 2^31 - 1) and the size as stored in the low 32 bits
// (capped at 2^32 - 1), so that neither size overflows into the other and the value stays positive.
std::int64_t pack_capture_sizes(std::uint64_t captured_bytes, std::uint64_t stored_bytes);

} // namespace velqa::clipboard_store
