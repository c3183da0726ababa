#include "damaged_store.h"

#include "engine_utf8.hpp"
#include "platform/base/plain_files.h"
#include "store_error.h"
#include "text_kind.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

namespace {

namespace base = velqa::platform::base;
using Clock = std::chrono::steady_clock;

constexpr std::array<std::string_view, 4> kParts = {"", "-wal", "-shm", "-journal"};
// Rows read between two writes: a step holds the store's lock for a few milliseconds.
constexpr std::int64_t kRowsPerStep = 256;

bool exists(const std::string& path)
{
    base::FileStatus status;
    return !base::file_status(path, status) && status.kind != base::FileKind::missing;
}

// "20250131-235959", in UTC: the moment the damage was found.
std::string date_stamp()
{
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(now - day);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d%02u%02u-%02lld%02lld%02lld", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()), static_cast<long long>(time.seconds().count()));
    return text.data();
}

// A name beside path that none of the parts would take over from an existing file.
std::string free_aside_name(const std::string& path)
{
    const std::string stem = path + ".damaged-" + date_stamp();
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        bool taken = false;
        for (const std::string_view part : kParts) {
            taken = taken || exists(name + std::string(part));
        }
        if (!taken) {
            return name;
        }
    }
}

// One column's value as read from the damaged file.
struct OldValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    std::string bytes; // text or blob
};
using OldRow = std::vector<OldValue>;
// A row and its rowid in the damaged file.
using NumberedOldRow = std::pair<std::int64_t, OldRow>;

// What a column of the store takes: a row whose value is of another type is not carried over,
// since every read of the store trusts its columns' types.
enum class ColumnTakes { text, optional_text, integer, optional_integer, any };

struct OldColumn {
    std::string_view name;
    ColumnTakes takes;
};

OldValue read_value(sqlite3_stmt* stmt, int index)
{
    OldValue value;
    value.type = sqlite3_column_type(stmt, index);
    if (value.type == SQLITE_INTEGER) {
        value.integer = sqlite3_column_int64(stmt, index);
    } else if (value.type == SQLITE_TEXT || value.type == SQLITE_BLOB) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        value.bytes.assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
    } else if (value.type == SQLITE_FLOAT) {
        value.type = SQLITE_NULL; // no column of the store holds a real
    }
    return value;
}

bool fits(const OldValue& value, ColumnTakes takes)
{
    switch (takes) {
    case ColumnTakes::text:
        return value.type == SQLITE_TEXT && engine::is_valid_utf8(value.bytes);
    case ColumnTakes::optional_text:
        return value.type == SQLITE_NULL || (value.type == SQLITE_TEXT && engine::is_valid_utf8(value.bytes));
    case ColumnTakes::integer:
        return value.type == SQLITE_INTEGER;
    case ColumnTakes::optional_integer:
        return value.type == SQLITE_NULL || value.type == SQLITE_INTEGER;
    case ColumnTakes::any:
        return true;
    }
    return false;
}

void bind_value(Statement& statement, int index, const OldValue& value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        statement.bind(index, value.integer);
        break;
    case SQLITE_TEXT:
        statement.bind(index, std::string_view(value.bytes));
        break;
    case SQLITE_BLOB:
        statement.bind_blob(index, std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end()));
        break;
    default:
        statement.bind_null(index);
        break;
    }
}

std::optional<std::int64_t> integer_of(const OldValue& value)
{
    return value.type == SQLITE_INTEGER ? std::optional(value.integer) : std::nullopt;
}

std::optional<std::int64_t> first_integer(Connection& db, std::string_view sql)
{
    try {
        Statement statement = db.prepare_uncached(sql, "");
        if (statement.step("") && !statement.is_null(0)) {
            return statement.integer(0, "");
        }
    } catch (const StoreError&) {
        // That part of the file is damaged too.
    }
    return std::nullopt;
}

// The columns of a table of the damaged file; none when its schema cannot be read.
std::vector<std::string> column_names(Connection& old, std::string_view table)
{
    std::vector<std::string> names;
    try {
        Statement info = old.prepare_uncached("SELECT name FROM pragma_table_info(?1)", "");
        info.bind(1, table);
        while (info.step("")) {
            names.push_back(info.text(0, ""));
        }
    } catch (const StoreError&) {
        names.clear();
    }
    return names;
}

// Reads a table of the damaged file in rowid order, kRowsPerStep rows at a time, handing each
// range read to take (rows of the columns asked, in order; a column the file lacks is null). A
// read that fails is passed over in jumps that double until a read succeeds again, up to the
// largest rowid the file still tells, so that one damaged page loses the rows near it only.
// Returns false when it stopped before the end.
template <class Take>
bool walk_table(Connection& old, std::string_view table, const std::vector<OldColumn>& columns,
                const std::atomic<bool>& stop, Clock::time_point deadline, Take&& take)
{
    const std::vector<std::string> present = column_names(old, table);
    if (present.empty()) {
        return true;
    }
    // Only the store's own column names reach the statement's text, never one the file holds.
    std::string sql = "SELECT rowid";
    for (const OldColumn& column : columns) {
        const bool has = std::find(present.begin(), present.end(), column.name) != present.end();
        sql += has ? ", \"" + std::string(column.name) + "\"" : std::string(", NULL");
    }
    sql += " FROM \"" + std::string(table) + "\" WHERE rowid > ?1 ORDER BY rowid LIMIT " + std::to_string(kRowsPerStep);
    std::optional<std::int64_t> last = first_integer(old, "SELECT MAX(rowid) FROM \"" + std::string(table) + "\"");
    if (!last) {
        last = first_integer(old, "SELECT seq FROM sqlite_sequence WHERE name = '" + std::string(table) + "'");
    }
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    std::int64_t jump = 1;
    while (!stop.load()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::vector<NumberedOldRow> rows;
        bool failed = false;
        try {
            Statement range = old.prepare(sql, "");
            range.bind(1, after);
            while (range.step("")) {
                OldRow row;
                row.reserve(columns.size());
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    row.push_back(read_value(range.raw(), static_cast<int>(k) + 1));
                }
                after = sqlite3_column_int64(range.raw(), 0);
                rows.emplace_back(after, std::move(row));
            }
        } catch (const StoreError&) {
            failed = true;
        }
        if (!rows.empty() && !take(rows)) {
            return false;
        }
        if (!failed) {
            if (static_cast<std::int64_t>(rows.size()) < kRowsPerStep) {
                return true;
            }
            jump = 1;
            continue;
        }
        // Past the damage: a jump beyond the last rowid the file tells, or beyond any rowid it
        // could hold when it tells none, ends the table.
        const std::int64_t limit = last.value_or(std::int64_t{1} << 40);
        if (after == std::numeric_limits<std::int64_t>::min()) {
            after = 0;
        }
        if (after >= limit || jump > limit) {
            return true;
        }
        after += jump;
        jump *= 2;
    }
    return false;
}

const std::vector<OldColumn> kSalvagedGroupColumns = {{"id", ColumnTakes::integer},
                                                      {"name", ColumnTakes::text},
                                                      {"color", ColumnTakes::optional_text},
                                                      {"icon", ColumnTakes::optional_text},
                                                      {"item_order", ColumnTakes::optional_integer},
                                                      {"created_at", ColumnTakes::integer},
                                                      {"group_type", ColumnTakes::optional_integer},
                                                      {"filter_rule", ColumnTakes::optional_text}};

const std::vector<OldColumn> kSalvagedItemColumns = {{"id", ColumnTakes::integer},
                                                     {"title", ColumnTakes::optional_text},
                                                     {"content", ColumnTakes::text},
                                                     {"html_content", ColumnTakes::optional_text},
                                                     {"content_type", ColumnTakes::optional_text},
                                                     {"image_id", ColumnTakes::optional_text},
                                                     {"thumbnail", ColumnTakes::optional_text},
                                                     {"item_order", ColumnTakes::optional_integer},
                                                     {"is_pinned", ColumnTakes::optional_integer},
                                                     {"paste_count", ColumnTakes::optional_integer},
                                                     {"source_app", ColumnTakes::optional_text},
                                                     {"char_count", ColumnTakes::optional_integer},
                                                     {"group_id", ColumnTakes::optional_integer},
                                                     {"group_order", ColumnTakes::optional_integer},
                                                     {"created_at", ColumnTakes::integer},
                                                     {"updated_at", ColumnTakes::integer},
                                                     {"sub_kind", ColumnTakes::optional_text}};

const std::vector<OldColumn> kSalvagedFormatColumns = {{"event_id", ColumnTakes::integer},
                                                       {"format_id", ColumnTakes::integer},
                                                       {"format_name", ColumnTakes::text},
                                                       {"data", ColumnTakes::any},
                                                       {"compressed", ColumnTakes::optional_integer}};

bool fits_columns(const OldRow& row, const std::vector<OldColumn>& columns)
{
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!fits(row[k], columns[k].takes)) {
            return false;
        }
    }
    return true;
}

// The offset that puts the carried items below every item the store holds: their order among
// themselves is kept. Without the damaged file's largest order (its index damaged too) it takes
// one far beyond any a history reaches, a copy adding 1000.
std::int64_t order_offset(Connection& store, Connection& old)
{
    const std::int64_t lowest = first_integer(store, "SELECT MIN(item_order) FROM clipboard").value_or(0);
    const std::int64_t highest =
        first_integer(old, "SELECT MAX(item_order) FROM clipboard").value_or(std::int64_t{1} << 50);
    std::int64_t offset = 0;
    if (__builtin_sub_overflow(lowest - 1000, highest, &offset)) {
        return 0;
    }
    return offset;
}

// What has been carried over: the store's ids of the damaged file's groups and items.
struct CarriedOver {
    std::unordered_map<std::int64_t, std::int64_t> group_ids;
    std::unordered_map<std::int64_t, std::int64_t> item_ids;
    std::int64_t order_offset = 0;
    std::uint64_t items = 0;
    std::uint64_t groups = 0;
};

void add_group(Connection& db, const OldRow& row, CarriedOver& carried)
{
    Statement add =
        db.prepare("INSERT INTO groups (name, color, icon, item_order, created_at, group_type, filter_rule) "
                   "VALUES (?1, ?2, ?3, COALESCE(?4, 0), ?5, COALESCE(?6, 0), ?7) "
                   "ON CONFLICT(name) DO NOTHING",
                   "");
    for (int k = 1; k < 8; ++k) {
        bind_value(add, k, row[static_cast<std::size_t>(k)]);
    }
    add.run("");
    // A group of that name made meanwhile (a starter group) takes its items.
    Statement id = db.prepare("SELECT id FROM groups WHERE name = ?1", "");
    id.bind(1, std::string_view(row[1].bytes));
    if (id.step("")) {
        carried.group_ids[row[0].integer] = id.integer(0, "");
        ++carried.groups;
    }
}

// An item whose group was not carried over comes back to the history.
void add_item(Connection& db, const OldRow& row, CarriedOver& carried)
{
    const std::string type = row[4].type == SQLITE_TEXT ? row[4].bytes : "text";
    const std::string sub_kind =
        row[16].type == SQLITE_TEXT ? row[16].bytes : classify_sub_kind(type, row[2].bytes, false);
    std::optional<std::int64_t> group;
    if (const auto old_group = integer_of(row[12])) {
        if (const auto found = carried.group_ids.find(*old_group); found != carried.group_ids.end()) {
            group = found->second;
        }
    }
    const std::int64_t old_order = integer_of(row[7]).value_or(0);
    std::int64_t order = old_order;
    if (__builtin_add_overflow(old_order, carried.order_offset, &order)) {
        order = old_order;
    }
    Statement add =
        db.prepare("INSERT INTO clipboard (title, content, html_content, content_type, image_id, thumbnail, "
                   "item_order, is_pinned, paste_count, source_app, char_count, group_id, group_order, "
                   "created_at, updated_at, sub_kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, COALESCE(?8, 0), "
                   "COALESCE(?9, 0), ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
                   "");
    for (int k = 1; k < 16; ++k) {
        bind_value(add, k, row[static_cast<std::size_t>(k)]);
    }
    add.bind(4, std::string_view(type));
    add.bind(7, order);
    add.bind(12, group);
    add.bind(13, group ? integer_of(row[13]) : std::nullopt);
    add.bind(16, std::string_view(sub_kind));
    add.run("");
    carried.item_ids[row[0].integer] = db.last_insert_id();
    ++carried.items;
}

// The formats of an item that was carried over; of any other, none.
void add_format(Connection& db, const OldRow& row, CarriedOver& carried)
{
    const auto item = carried.item_ids.find(row[0].integer);
    if (item == carried.item_ids.end()) {
        return;
    }
    Statement add = db.prepare("INSERT OR IGNORE INTO clipboard_formats (event_id, format_id, format_name, data, "
                               "compressed) VALUES (?1, ?2, ?3, ?4, COALESCE(?5, 0))",
                               "");
    add.bind(1, item->second);
    for (int k = 2; k < 6; ++k) {
        bind_value(add, k, row[static_cast<std::size_t>(k) - 1]);
    }
    add.run("");
}

} // namespace

std::string set_aside(const std::string& path)
{
    const std::string aside = free_aside_name(path);
    std::vector<std::string_view> moved;
    for (const std::string_view part : kParts) {
        const std::string from = path + std::string(part);
        if (!exists(from)) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(from, aside + std::string(part), error);
        if (!error) {
            moved.push_back(part);
            continue;
        }
        for (const std::string_view back : moved) {
            std::error_code ignored;
            std::filesystem::rename(aside + std::string(back), path + std::string(back), ignored);
        }
        throw StoreError("移开损坏的数据库失败: " + error.message(), system_failure_kind(error.value()));
    }
    return aside;
}

DamagedFileSalvage::DamagedFileSalvage(std::shared_ptr<SharedDatabase> database, std::string damaged)
    : database_(std::move(database)), damaged_(std::move(damaged))
{
}

std::shared_ptr<DamagedFileSalvage> DamagedFileSalvage::start(std::shared_ptr<SharedDatabase> database,
                                                              std::string damaged, VqClipboardSalvageDone done,
                                                              void* user_data, std::chrono::milliseconds budget)
{
    std::shared_ptr<DamagedFileSalvage> salvage(new DamagedFileSalvage(std::move(database), std::move(damaged)));
    const Clock::time_point deadline = Clock::now() + budget;
    salvage->thread_ =
        std::thread([self = salvage.get(), deadline, done, user_data] { self->run(deadline, done, user_data); });
    return salvage;
}

DamagedFileSalvage::~DamagedFileSalvage()
{
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DamagedFileSalvage::run(Clock::time_point deadline, VqClipboardSalvageDone done, void* user_data)
{
    CarriedOver carried;
    bool whole = false;
    try {
        // Read only: the damaged file is kept as it was found, its logs never folded into it.
        Connection old(damaged_, true);
        // A cut file names tables whose first pages lie past its end; SQLite then refuses the
        // whole schema unless it is told to take it as written, which lets the rest be read.
        old.execute("PRAGMA writable_schema = ON", "");
        // Each range is written in one step; a row the store refuses is left out, and a step
        // that cannot be committed (the disk full) ends the carrying over.
        const auto in_steps = [&](std::string_view table, const std::vector<OldColumn>& columns, auto add) {
            return walk_table(old, table, columns, stop_, deadline, [&](const std::vector<NumberedOldRow>& rows) {
                std::lock_guard lock(database_->lock);
                Connection& db = *database_->connection;
                Transaction step(db, "");
                for (const NumberedOldRow& row : rows) {
                    if (fits_columns(row.second, columns)) {
                        try {
                            add(db, row.second);
                        } catch (const StoreError&) {
                        }
                    }
                }
                step.commit("");
                return true;
            });
        };
        bool went_on = in_steps("groups", kSalvagedGroupColumns,
                                [&](Connection& db, const OldRow& row) { add_group(db, row, carried); });
        {
            std::lock_guard lock(database_->lock);
            carried.order_offset = order_offset(*database_->connection, old);
        }
        went_on = went_on && in_steps("clipboard", kSalvagedItemColumns,
                                      [&](Connection& db, const OldRow& row) { add_item(db, row, carried); });
        went_on = went_on && in_steps("clipboard_formats", kSalvagedFormatColumns,
                                      [&](Connection& db, const OldRow& row) { add_format(db, row, carried); });
        whole = went_on;
    } catch (const std::exception&) {
        // The damaged file cannot be read at all, or the store could not take a step: what was
        // carried over so far stays.
    }
    if (done) {
        done(damaged_.c_str(), carried.items, carried.groups, !whole, user_data);
    }
}

} // namespace velqa::clipboard_store
