/*
 * Generates repeatable backup rows and fills SQLite stores with them or with history items. Texts
 * come from seeded generators, so a history item can be rebuilt from its serial number alone:
 * make_store writes history_text(i), and each_backup_row later recreates some of the same texts as
 * duplicates without reading the store. The store library creates the schema and sets the file
 * mode, while the bulk rows go through Db, a thin wrapper that turns SQLite errors into
 * exceptions. A store has to exist before copy_store, floor_seconds or query_text can use it.
 */
#include "bench/clipboard_import/import_bench_rows.h"

#include "clipboard_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace velqa::bench {

namespace {

const std::vector<std::string>& vocabulary()
{
    // Words are picked by index, so adding, removing or reordering entries changes the generated
    // texts of history and backups alike.
    static const std::vector<std::string> words = {
        "the",  "data",   "report", "meeting", "Clipboard", "screen", "capture",    "note",  "window", "image",
        "file", "budget", "review", "Quarter", "draft",     "\"hi\"", "line\nnext", "today", "数据",   "会议",
        "报告", "截图",   "剪贴板", "項目",    "東京",      "資料",   "Straße",     "naïve", "café",   "RÉSUMÉ"};
    return words;
}

// Advances the caller's generator, so a text depends on how many were drawn before it. The tail
// carries a serial number, which keeps two texts with the same words distinct.
std::string words(std::mt19937& random, const std::string& tail)
{
    const std::vector<std::string>& vocabulary_words = vocabulary();
    // 3 to 16 words: everyday texts, some 70 bytes a row in the backup.
    const int count = 3 + static_cast<int>(random() % 14);
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            text += ' ';
        text += vocabulary_words[random() % vocabulary_words.size()];
    }
    return text + tail;
}

std::string history_text(std::int64_t serial)
{
    // A fresh generator per serial makes the text independent of call order. The "#h" tail keeps
    // it apart from the plain "#" tail of the other backup rows.
    std::mt19937 random(static_cast<std::uint32_t>(serial));
    return words(random, " #h" + std::to_string(serial));
}

class Db {
  public:
    explicit Db(const std::string& path)
    {
        // Opened without SQLITE_OPEN_CREATE, so a missing file is an error rather than a new,
        // empty database.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(db_, 5000);
        // Foreign key enforcement is a setting of the connection, not of the file, so it is set on
        // each open.
        exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite and must be copied before it is freed.
            const std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }
    // The caller owns the statement and finalizes it.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return statement;
    }
    // For statements that return no rows: a row counts as a failure here. The reset allows new
    // bindings, but keeps the old ones until they are replaced.
    void run(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(statement);
    }
    std::int64_t last_id() const { return sqlite3_last_insert_rowid(db_); }
    sqlite3* raw() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

void bind_text(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_STATIC makes no copy, so the string must stay alive and unchanged until the statement
    // has run.
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

} // namespace

void each_backup_row(std::int64_t count, bool titled, std::int64_t history_items,
                     const std::function<void(const BackupRow&)>& take)
{
    std::mt19937 random(20261231);
    // One row is reused for the whole run, so a callback that keeps it must copy it.
    BackupRow row;
    for (std::int64_t i = 0; i < count; ++i) {
        row.group = "Group " + std::to_string(i % kGroups);
        // With 200 history items, rows 0, 50, 100 and 150 repeat items 0, 50, 100 and 150, and row
        // 200 repeats item 0 again. These rows draw nothing from the shared generator, so the
        // later texts differ from those of a run without history.
        row.content = history_items > 0 && i % 50 == 0 ? history_text(i % history_items)
                                                       : words(random, " #" + std::to_string(i));
        row.title = titled ? "title " + std::to_string(i) : std::string();
        take(row);
    }
}

std::vector<BackupRow> backup_rows(std::int64_t count, bool titled, std::int64_t history_items)
{
    std::vector<BackupRow> rows;
    rows.reserve(std::size_t(count));
    each_backup_row(count, titled, history_items, [&rows](const BackupRow& row) { rows.push_back(row); });
    return rows;
}

void make_store(const std::string& path, std::int64_t history_items, bool single_file)
{
    char err[512] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store)
        throw std::runtime_error(err);
    pyclipboard_close(store);
    {
        Db db(path);
        sqlite3_stmt* insert =
            db.prepare("INSERT INTO clipboard (content, content_type, item_order, char_count, created_at, updated_at, "
                       "sub_kind) VALUES (?1, 'text', ?2, ?3, ?4, ?4, '')");
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // One transaction spans the whole fill, which spares a commit per row.
        db.exec("BEGIN");
        for (std::int64_t i = 0; i < history_items; ++i) {
            const std::string text = history_text(i);
            bind_text(insert, 1, text);
            sqlite3_bind_int64(insert, 2, (i + 1) * 1000);
            sqlite3_bind_int64(insert, 3, std::int64_t(text.size()));
            // Items lie one second apart and end just before now: three items get now-3, now-2 and
            // now-1.
            sqlite3_bind_int64(insert, 4, now - history_items + i);
            db.run(insert);
        }
        db.exec("COMMIT");
        sqlite3_finalize(insert);
        // Recounted from the table once the rows are in, so the stored total matches the loose
        // items.
        db.exec("UPDATE clipboard_ungrouped_count SET total = (SELECT COUNT(*) FROM clipboard WHERE group_id IS NULL)");
    }
    store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store || pyclipboard_set_single_file_mode(store, single_file, err, sizeof err) != VQ_CLIPBOARD_OK)
        throw std::runtime_error(err);
    pyclipboard_close(store);
}

void copy_store(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    // The empty suffix removes the database itself, since copy_file fails on an existing target. A
    // log left from an earlier run must go too, or SQLite could take it for the new copy's.
    // Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", "-import.lock"})
        fs::remove(to + suffix);
    fs::copy_file(from, to);
}

double floor_seconds(const std::string& path, const std::vector<BackupRow>& rows)
{
    Db db(path);
    std::vector<std::int64_t> groups;
    sqlite3_stmt* group = db.prepare("INSERT INTO groups (name, item_order, created_at) VALUES (?1, ?2, 0)");
    for (int g = 0; g < kGroups; ++g) {
        const std::string name = "Floor group " + std::to_string(g);
        bind_text(group, 1, name);
        sqlite3_bind_int64(group, 2, g);
        db.run(group);
        groups.push_back(db.last_id());
    }
    sqlite3_finalize(group);
    sqlite3_stmt* insert = db.prepare(
        "INSERT INTO clipboard (title, content, content_type, item_order, group_id, group_order, char_count, "
        "created_at, updated_at, sub_kind) VALUES (?1, ?2, 'text', ?3, ?4, ?5, ?6, ?7, ?7, '')");
    const auto start = std::chrono::steady_clock::now();
    // Starts at about 1.1e12, far above the orders make_store hands out, which reach 200 000 000
    // for 200 000 items.
    std::int64_t order = 1LL << 40;
    // 5000 rows commit as 2000, 2000 and 1000; the min() below cuts the last step short.
    for (std::size_t first = 0; first < rows.size(); first += kFloorStep) {
        db.exec("BEGIN");
        for (std::size_t i = first; i < std::min(rows.size(), first + kFloorStep); ++i) {
            const BackupRow& row = rows[i];
            if (row.title.empty())
                sqlite3_bind_null(insert, 1);
            else
                bind_text(insert, 1, row.title);
            bind_text(insert, 2, row.content);
            sqlite3_bind_int64(insert, 3, order += 1000);
            // Follows the i % kGroups rule of each_backup_row, so row 23 goes to group 3. The
            // order bound next grows with i and so rises within each group.
            sqlite3_bind_int64(insert, 4, groups[i % kGroups]);
            sqlite3_bind_int64(insert, 5, std::int64_t(i) * 1000);
            sqlite3_bind_int64(insert, 6, std::int64_t(row.content.size()));
            sqlite3_bind_int64(insert, 7, 1767225600);
            db.run(insert);
        }
        db.exec("COMMIT");
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_finalize(insert);
    return seconds;
}

std::string query_text(const std::string& path, const std::string& sql)
{
    Db db(path);
    sqlite3_stmt* statement = db.prepare(sql.c_str());
    std::string out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            // A row holding 3 and a null comes out as "3|NULL" and a line break; a result without
            // rows gives an empty string.
            out += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        out += '\n';
    }
    sqlite3_finalize(statement);
    return out;
}

} // namespace velqa::bench
