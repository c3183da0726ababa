#include "store_schema.h"

#include "case_fold.h"
#include "import_journal.h"
#include "store_error.h"
#include "text_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <tuple>
#include <vector>

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kOpenFailed = "打开数据库失败: ";

constexpr std::string_view kCreateClipboard = "CREATE TABLE IF NOT EXISTS clipboard ("
                                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                              "title TEXT, "
                                              "content TEXT NOT NULL, "
                                              "html_content TEXT, "
                                              "content_type TEXT NOT NULL DEFAULT 'text', "
                                              "image_id TEXT, "
                                              "thumbnail TEXT, "
                                              "item_order INTEGER NOT NULL DEFAULT 0, "
                                              "is_pinned INTEGER NOT NULL DEFAULT 0, "
                                              "paste_count INTEGER NOT NULL DEFAULT 0, "
                                              "source_app TEXT, "
                                              "char_count INTEGER, "
                                              "group_id INTEGER, "
                                              "group_order INTEGER, "
                                              "created_at INTEGER NOT NULL, "
                                              "updated_at INTEGER NOT NULL)";

constexpr std::string_view kCreateFormats = "CREATE TABLE IF NOT EXISTS clipboard_formats (\n"
                                            "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                            "    event_id INTEGER NOT NULL, -- 关联 clipboard.id\n"
                                            "    format_id INTEGER NOT NULL, -- Windows CF_* 数字 ID\n"
                                            "    format_name TEXT NOT NULL, -- 格式名称（CF_UNICODETEXT / PNG / ...）\n"
                                            "    data BLOB, -- 原始内存数据（允许 NULL / 空，兼容延迟渲染格式）\n"
                                            "    compressed INTEGER NOT NULL DEFAULT 0, -- 1=zstd压缩，0=原始\n"
                                            "    FOREIGN KEY (event_id) REFERENCES clipboard(id) ON DELETE CASCADE\n"
                                            ")";

constexpr std::string_view kCreateGroups = "CREATE TABLE IF NOT EXISTS groups ("
                                           "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                           "name TEXT NOT NULL UNIQUE, "
                                           "color TEXT, "
                                           "icon TEXT, "
                                           "item_order INTEGER NOT NULL DEFAULT 0, "
                                           "created_at INTEGER NOT NULL)";

constexpr std::string_view kCreateIndexes =
    "CREATE INDEX IF NOT EXISTS idx_formats_event ON clipboard_formats(event_id);"
    "CREATE INDEX IF NOT EXISTS idx_clipboard_order ON clipboard(is_pinned DESC, item_order DESC);"
    "CREATE INDEX IF NOT EXISTS idx_clipboard_group ON clipboard(group_id);"
    "CREATE INDEX IF NOT EXISTS idx_clipboard_image_id ON clipboard(image_id);"
    "CREATE INDEX IF NOT EXISTS idx_clipboard_kind_order ON clipboard(content_type, is_pinned DESC, item_order DESC);"
    "CREATE INDEX IF NOT EXISTS idx_clipboard_sub_kind_order ON clipboard(content_type, sub_kind, is_pinned DESC, "
    "item_order DESC);";

struct AddedColumn {
    std::string_view table;
    std::string_view column;
    std::string_view declaration;
};

// Only these fixed names ever reach the ALTER TABLE text.
constexpr std::array kClipboardColumns = {AddedColumn{"clipboard", "title", "TEXT"},
                                          AddedColumn{"clipboard", "sub_kind", "TEXT"},
                                          AddedColumn{"clipboard", "group_order", "INTEGER"}};
constexpr std::array kFormatsColumns = {AddedColumn{"clipboard_formats", "compressed", "INTEGER NOT NULL DEFAULT 0"}};
constexpr std::array kGroupsColumns = {AddedColumn{"groups", "group_type", "INTEGER NOT NULL DEFAULT 0"},
                                       AddedColumn{"groups", "filter_rule", "TEXT"}};

// MAX(item_order) of the order key would otherwise read the whole of idx_clipboard_order.
constexpr std::string_view kOrderKeyIndex =
    "CREATE INDEX IF NOT EXISTS idx_clipboard_item_order ON clipboard(item_order)";

// A group's rows in their shown order, holding what the order needs: the ids of a group of
// 100 000 come straight off the index instead of from a walk of the whole history.
constexpr std::string_view kGroupOrderIndex =
    "CREATE INDEX IF NOT EXISTS idx_clipboard_group_order ON clipboard(group_id, is_pinned DESC, group_order)";

// The look-up of an item by its text (a copy's or an import row's twin): the text and its kind
// pick the candidates, newest first, straight off the index, whatever the history's size. It
// takes the place of an index on the text alone, whose candidates had to be read from the table
// and sorted; both at once would cost every copy a second entry of its whole text.
constexpr std::string_view kTwinIndex =
    "CREATE INDEX IF NOT EXISTS idx_clipboard_twin ON clipboard(content, content_type, created_at)";
constexpr std::string_view kTwinIndexBefore = "DROP INDEX IF EXISTS idx_clipboard_content";
// A file that already holds statistics gets a line for the new index, and loses the old one's.
constexpr std::string_view kTwinIndexHint =
    "DELETE FROM sqlite_stat1 WHERE tbl = 'clipboard' AND idx = 'idx_clipboard_content';"
    "INSERT INTO sqlite_stat1 (tbl, idx, stat) SELECT 'clipboard', 'idx_clipboard_twin', '100000 1 1 1' "
    "WHERE EXISTS(SELECT 1 FROM sqlite_stat1 WHERE tbl = 'clipboard') "
    "AND NOT EXISTS(SELECT 1 FROM sqlite_stat1 WHERE tbl = 'clipboard' AND idx = 'idx_clipboard_twin');"
    "ANALYZE sqlite_schema;";

// The number of ungrouped items, kept by the database for every connection that writes it, so a
// save at the history limit need not count the whole history. Counted afresh on every open.
constexpr std::string_view kUngroupedCount =
    "CREATE TABLE IF NOT EXISTS clipboard_ungrouped_count (total INTEGER NOT NULL);"
    "CREATE TRIGGER IF NOT EXISTS clipboard_ungrouped_added AFTER INSERT ON clipboard WHEN NEW.group_id IS NULL "
    "BEGIN UPDATE clipboard_ungrouped_count SET total = total + 1; END;"
    "CREATE TRIGGER IF NOT EXISTS clipboard_ungrouped_removed AFTER DELETE ON clipboard WHEN OLD.group_id IS NULL "
    "BEGIN UPDATE clipboard_ungrouped_count SET total = total - 1; END;"
    "CREATE TRIGGER IF NOT EXISTS clipboard_ungrouped_moved AFTER UPDATE OF group_id ON clipboard "
    "WHEN (OLD.group_id IS NULL) <> (NEW.group_id IS NULL) "
    "BEGIN UPDATE clipboard_ungrouped_count SET total = total + (CASE WHEN NEW.group_id IS NULL THEN 1 ELSE -1 END); "
    "END;"
    "DELETE FROM clipboard_ungrouped_count;"
    "INSERT INTO clipboard_ungrouped_count (total) SELECT COUNT(*) FROM clipboard WHERE group_id IS NULL;";

// Planner statistics for a history of typical shape. Without any, SQLite weighs an equality on
// content_type like one on content and answers the duplicate look-up of every add by walking
// all text items. Written only while the file holds no statistics of its own.
constexpr std::string_view kPlannerHints =
    "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES"
    " ('clipboard', 'idx_clipboard_twin', '100000 1 1 1'),"
    " ('clipboard', 'idx_clipboard_order', '100000 50000 1'),"
    " ('clipboard', 'idx_clipboard_item_order', '100000 1'),"
    " ('clipboard', 'idx_clipboard_group', '100000 50000'),"
    " ('clipboard', 'idx_clipboard_group_order', '100000 50000 25000 1'),"
    " ('clipboard', 'idx_clipboard_image_id', '100000 2'),"
    " ('clipboard', 'idx_clipboard_kind_order', '100000 30000 20000 1'),"
    " ('clipboard', 'idx_clipboard_sub_kind_order', '100000 30000 10000 5000 1'),"
    " ('clipboard_formats', 'idx_formats_event', '300000 3'),"
    " ('clipboard_formats', 'ux_formats_event_format', '300000 3 1');"
    "ANALYZE sqlite_schema;";

// Made in one transaction with the old index's removal: a failure keeps the old index, and the
// look-up works on with it.
void ensure_twin_index(Connection& db)
{
    try {
        Transaction transaction(db, "");
        db.execute(kTwinIndex, "");
        db.execute(kTwinIndexBefore, "");
        transaction.commit("");
    } catch (const StoreError&) {
    }
}

void ensure_planner_hints(Connection& db)
{
    try {
        db.execute("ANALYZE sqlite_schema", "");
        Statement present = db.prepare_uncached("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'clipboard'", "");
        present.step("");
        if (present.integer(0, "") == 0) {
            present.run("");
            db.execute(kPlannerHints, "");
        } else {
            present.run("");
            db.execute(kTwinIndexHint, "");
        }
    } catch (const StoreError&) {
        // Only speed depends on the hints.
    }
}

template <std::size_t N> void ensure_columns(Connection& db, const std::array<AddedColumn, N>& columns)
{
    for (const AddedColumn& added : columns) {
        bool present = false;
        {
            Statement check =
                db.prepare("SELECT COUNT(*) > 0 FROM pragma_table_info(?1) WHERE name = ?2", "检查表结构失败: ");
            check.bind(1, added.table).bind(2, added.column);
            check.step("检查表结构失败: ");
            present = check.integer(0, "检查表结构失败: ") != 0;
        }
        if (present) {
            continue;
        }
        std::string sql = "ALTER TABLE ";
        sql.append(added.table).append(" ADD COLUMN ").append(added.column).append(" ").append(added.declaration);
        db.execute(sql, "升级表结构失败: ");
    }
}

void upgrade_legacy_filter_groups(Connection& db)
{
    constexpr std::string_view kPrefix = "升级筛选分组失败: ";
    const std::array<std::pair<int, std::string_view>, 3> legacy = {{{3, "text"}, {4, "image"}, {5, "file"}}};
    for (const auto& [type, kind] : legacy) {
        Statement update = db.prepare(
            "UPDATE groups SET group_type = ?1, filter_rule = ?2 WHERE group_type = ?3 AND filter_rule IS NULL",
            kPrefix);
        const std::string rule = "{\"kind\":\"" + std::string(kind) + "\"}";
        update.bind(1, std::int64_t{3}).bind(2, std::string_view(rule)).bind(3, std::int64_t{type});
        update.run(kPrefix);
    }
}

void determine_sub_kinds(Connection& db)
{
    constexpr std::string_view kPrefix = "补判内容类型失败: ";
    Transaction transaction(db, kPrefix);
    Statement version = db.prepare("PRAGMA user_version", kPrefix);
    version.step(kPrefix);
    const std::int64_t user_version = version.integer(0, kPrefix);
    version.run(kPrefix);
    if (user_version < kSchemaVersion) {
        db.execute("UPDATE clipboard SET sub_kind = NULL WHERE content_type IN ('text', 'file')", kPrefix);
        db.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion), kPrefix);
    }
    db.execute("UPDATE clipboard SET sub_kind = '' WHERE sub_kind IS NULL AND content_type NOT IN ('text', 'file')",
               kPrefix);

    std::vector<std::tuple<std::int64_t, std::string, std::string, bool>> rows;
    {
        Statement pending = db.prepare(
            "SELECT id, content_type, content,\n"
            "EXISTS(SELECT 1 FROM clipboard_formats f WHERE f.event_id = clipboard.id AND f.format_name = ?1)\n"
            "FROM clipboard WHERE sub_kind IS NULL",
            kPrefix);
        pending.bind(1, std::string_view(kColorFormatName));
        while (pending.step(kPrefix)) {
            rows.emplace_back(pending.integer(0, kPrefix), pending.text(1, kPrefix), pending.text(2, kPrefix),
                              pending.integer(3, kPrefix) != 0);
        }
    }
    Statement store = db.prepare("UPDATE clipboard SET sub_kind = ?1 WHERE id = ?2", kPrefix);
    for (const auto& [id, content_type, content, colour_hint] : rows) {
        const std::string sub_kind = classify_sub_kind(content_type, content, colour_hint);
        store.bind(1, std::string_view(sub_kind)).bind(2, id);
        store.run(kPrefix);
    }
    transaction.commit(kPrefix);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string journal_mode(Connection& db, std::string_view sql, std::string_view prefix)
{
    Statement statement = db.prepare_uncached(sql, prefix);
    if (!statement.step(prefix) || statement.is_null(0)) {
        return "";
    }
    return statement.text(0, prefix);
}

} // namespace

void refuse_newer_version(Connection& db)
{
    Statement read = db.prepare_uncached("PRAGMA user_version", kOpenFailed);
    const std::int64_t version = read.step(kOpenFailed) ? read.integer(0, kOpenFailed) : 0;
    if (version > kSchemaVersion) {
        throw StoreError(std::string(kOpenFailed) + "数据库由更新的版本创建 (user_version " + std::to_string(version) +
                             ")，本版本不写入它",
                         FailureKind::newer_version);
    }
}

std::unique_ptr<Connection> open_history_database(const std::string& path)
{
    std::unique_ptr<Connection> db;
    try {
        db = std::make_unique<Connection>(path);
    } catch (const StoreError& error) {
        throw StoreError(std::string(kOpenFailed) + error.what(), error.kind(), error.sqlite_code());
    }
    if (register_contains_folded(db->raw()) != SQLITE_OK) {
        throw StoreError(std::string(kOpenFailed) + db->error_text());
    }
    refuse_newer_version(*db);
    Statement fresh = db->prepare_uncached("SELECT COUNT(*) = 0 FROM sqlite_master", kOpenFailed);
    fresh.step(kOpenFailed);
    const bool is_new = fresh.integer(0, kOpenFailed) != 0;
    fresh.run(kOpenFailed);

    db->execute(kCreateClipboard, "创建表失败: ");
    ensure_columns(*db, kClipboardColumns);
    db->execute(kCreateFormats, "创建 clipboard_formats 表失败: ");
    ensure_columns(*db, kFormatsColumns);
    db->execute(kCreateGroups, "创建分组表失败: ");
    ensure_columns(*db, kGroupsColumns);
    db->execute(kImportJournalTables, "创建导入记录表失败: ");
    db->execute(kCreateIndexes, "创建索引失败: ");
    try {
        db->execute(
            "CREATE UNIQUE INDEX IF NOT EXISTS ux_formats_event_format ON clipboard_formats(event_id, format_id)", "");
    } catch (const StoreError&) {
        // An older file may hold duplicate pairs; it works on without the index.
    }
    ensure_twin_index(*db);
    try {
        db->execute(kOrderKeyIndex, "");
    } catch (const StoreError&) {
        // Without it each new order key costs a scan; nothing else changes.
    }
    try {
        db->execute(kGroupOrderIndex, "");
    } catch (const StoreError&) {
        // Without it a group's rows are sorted at each read; nothing else changes.
    }
    try {
        db->execute(kUngroupedCount, "");
    } catch (const StoreError&) {
        // The trim then counts the history itself.
        try {
            db->execute("DELETE FROM clipboard_ungrouped_count", "");
        } catch (const StoreError&) {
        }
    }
    ensure_planner_hints(*db);
    db->execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;", "设置参数失败: ");
    if (is_new) {
        try {
            journal_mode(*db, "PRAGMA journal_mode = WAL", "");
        } catch (const StoreError&) {
            // The file stays in the mode SQLite chose.
        }
    }
    upgrade_legacy_filter_groups(*db);
    db->execute("UPDATE clipboard SET group_order = item_order WHERE group_id IS NOT NULL AND group_order IS NULL",
                "补全分组顺序失败: ");
    determine_sub_kinds(*db);
    return db;
}

std::unique_ptr<Connection> open_history_reader(const std::string& path)
{
    try {
        auto reader = std::make_unique<Connection>(path);
        if (register_contains_folded(reader->raw()) != SQLITE_OK || is_single_file_mode(*reader)) {
            return nullptr;
        }
        reader->execute("PRAGMA query_only = ON;", "");
        return reader;
    } catch (const StoreError&) {
        return nullptr; // the reads then share the writer's connection
    }
}

void set_single_file_mode(Connection& connection, bool single_file)
{
    constexpr std::string_view kPrefix = "切换存储方式失败（数据库可能正被其他程序使用）: ";
    const std::string wanted = single_file ? "delete" : "wal";
    const std::string mode = journal_mode(connection, "PRAGMA journal_mode = " + wanted, kPrefix);
    if (lowered(mode) != wanted) {
        throw StoreError(std::string(kPrefix) + mode);
    }
}

bool is_single_file_mode(Connection& connection)
{
    try {
        const std::string mode = journal_mode(connection, "PRAGMA journal_mode", "");
        return !mode.empty() && lowered(mode) != "wal";
    } catch (const StoreError&) {
        return false;
    }
}

} // namespace velqa::clipboard_store
