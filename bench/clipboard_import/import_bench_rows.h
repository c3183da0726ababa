#pragma once
// The rows and stores the import benchmark shares between its roads: the rows of a backup, the
// history of 200 000 items they go into, a fresh copy of a store per run, and the floor, a bare
// INSERT loop of the same rows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velqa::bench {

struct BackupRow {
    std::string group;
    std::string content;
    std::string title; // empty: untitled
};

inline constexpr int kGroups = 10;
inline constexpr int kFloorStep = 2000;

// Rows in ten groups, texts of 3 to 16 words (Latin and CJK, some quoted or on several lines), each
// titled or none. Over a history (history_items > 0) one row in fifty holds one of its texts.
std::vector<BackupRow> backup_rows(std::int64_t count, bool titled, std::int64_t history_items);
// The same rows handed over one at a time, none kept.
void each_backup_row(std::int64_t count, bool titled, std::int64_t history_items,
                     const std::function<void(const BackupRow&)>& take);

// A store at path in the given mode holding history_items loose items (0: an empty store),
// written by bare inserts after the store's own opening made its schema.
void make_store(const std::string& path, std::int64_t history_items, bool single_file);
// A copy of a closed store (its write-ahead log folded in), for one run.
void copy_store(const std::string& from, const std::string& to);

// Seconds the rows take as bare INSERTs, kFloorStep a transaction, into the store at path, with
// their groups made beforehand: the least any import of them into that store can cost.
double floor_seconds(const std::string& path, const std::vector<BackupRow>& rows);

// A line of the SQL text's result of a store, for checks after a run.
std::string query_text(const std::string& path, const std::string& sql);

} // namespace velqa::bench
