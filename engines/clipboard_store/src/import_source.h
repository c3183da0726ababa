// Where an import's rows come from, read a few thousand at a time from the end: the caller's rows
// in memory, or a backup's rows gathered into a private temporary database, so that a file of any
// size is imported holding only a few thousand of its rows at once.
#pragma once

#include "sqlite_connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velqa::clipboard_store {

// A row's texts, read in place from the caller's, which outlive the import.
struct ImportRow {
    std::string_view group_name;
    std::string_view content;
    std::optional<std::string_view> title;
};

// A row as a source hands it over, with its place among the rows of its group name (0 for the
// first in file order).
struct SourcedRow {
    std::string group_name;
    std::string content;
    std::optional<std::string> title;
    std::int64_t place_in_name = 0;
    ImportRow view() const
    {
        return {group_name, content, title ? std::optional<std::string_view>(*title) : std::nullopt};
    }
};

class ImportSource {
  public:
    virtual ~ImportSource() = default;
    virtual std::uint64_t size() const = 0;
    // How many rows name the group.
    virtual std::int64_t rows_of_name(const std::string& name) const = 0;
    // Rows first to first + count - 1, in file order, replacing what out held.
    virtual void read(std::uint64_t first, std::uint64_t count, std::vector<SourcedRow>& out) = 0;
};

// Counts the rows of each group name as they come, giving each its place among them.
class NamePlaces {
  public:
    std::int64_t next_place(std::string_view name);
    std::int64_t rows_of(const std::string& name) const;
    void clear() { counts_.clear(); }

  private:
    std::unordered_map<std::string, std::int64_t> counts_;
};

// The caller's rows, which outlive the import.
class RowsInMemory : public ImportSource {
  public:
    explicit RowsInMemory(const std::vector<ImportRow>& rows);
    std::uint64_t size() const override { return rows_.size(); }
    std::int64_t rows_of_name(const std::string& name) const override { return places_.rows_of(name); }
    void read(std::uint64_t first, std::uint64_t count, std::vector<SourcedRow>& out) override;

  private:
    const std::vector<ImportRow>& rows_;
    std::vector<std::int64_t> place_in_name_;
    NamePlaces places_;
};

// A backup's rows handed over in batches as its file is read, kept in a private temporary
// database of their own (SQLite writes its pages out beyond a small cache and removes the file
// when it closes), read back a step at a time by the import.
class GatheredRows : public ImportSource {
  public:
    // Throws StoreError when the temporary database cannot be made.
    GatheredRows();
    // In one transaction; throws StoreError (a full disk among the reasons).
    void add(const std::vector<ImportRow>& rows);
    // Drops every row added so far.
    void clear();
    std::uint64_t size() const override { return size_; }
    std::int64_t rows_of_name(const std::string& name) const override { return places_.rows_of(name); }
    void read(std::uint64_t first, std::uint64_t count, std::vector<SourcedRow>& out) override;

  private:
    std::unique_ptr<Connection> db_;
    std::uint64_t size_ = 0;
    NamePlaces places_;
};

// The ids an import has taken, one bit each: ids are dense, so a million rows take a few
// hundred kilobytes where a hash set of them took tens of megabytes.
class TakenIds {
  public:
    bool contains(std::int64_t id) const;
    void insert(std::int64_t id);

  private:
    std::vector<std::uint64_t> bits_;
};

} // namespace velqa::clipboard_store
