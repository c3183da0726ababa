// One SQLite connection of the store with its cache of prepared statements, the statement
// wrapper that reads typed columns, and the deferred transaction that rolls back unless committed.
#pragma once

#include "store_error.h"

#include <sqlite3.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

class Connection;

class Statement {
  public:
    // With a cache key the statement returns to the connection's cache; without one it is finalised.
    Statement(Connection& connection, sqlite3_stmt* stmt, std::optional<std::string> cache_key);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Binding never reports by itself: a failed bind is remembered and raised by the next step.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind(int index, const std::optional<std::int64_t>& value);
    Statement& bind_blob(int index, const std::vector<std::uint8_t>& bytes);
    // The same binds without the copy, for a value of megabytes: the caller keeps it alive and
    // unchanged until the statement is bound anew or goes.
    Statement& bind_kept(int index, std::string_view text);
    Statement& bind_blob_kept(int index, const std::vector<std::uint8_t>& bytes);
    Statement& bind_null(int index);
    int parameter_count() const;

    // True with a row, false when done; any failure throws prefix followed by the error text.
    bool step(std::string_view prefix);
    // Runs to completion and resets, so the statement can be bound and run again.
    void run(std::string_view prefix);

    // Typed reads: a value of another storage type throws prefix followed by a read error.
    std::int64_t integer(int column, std::string_view prefix) const;
    std::optional<std::int64_t> optional_integer(int column, std::string_view prefix) const;
    std::string text(int column, std::string_view prefix) const;
    std::optional<std::string> optional_text(int column, std::string_view prefix) const;
    // A blob; NULL reads as empty bytes.
    std::vector<std::uint8_t> blob(int column, std::string_view prefix) const;
    bool is_null(int column) const;
    // For reads of a value whatever its type (the rows of a damaged file).
    sqlite3_stmt* raw() const { return stmt_; }

  private:
    void check_bind(int rc);
    [[noreturn]] void read_error(int column, std::string_view prefix, std::string_view expected) const;

    Connection* connection_;
    sqlite3_stmt* stmt_;
    std::optional<std::string> cache_key_;
    int bind_rc_ = SQLITE_OK;
};

class Connection {
  public:
    // Opens read-write, creating the file (or read only, never writing it), without URI names and
    // without SQLite's own mutex; extended result codes and a busy timeout of 5000 ms. Throws the
    // SQLite error text.
    explicit Connection(const std::string& path, bool read_only = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* raw() const { return db_; }
    std::string error_text() const;
    // The last failure on the connection: prefix and SQLite's text, with its code.
    StoreError failure(std::string_view prefix) const;

    // A statement from the cache of up to 16, prepared on first use.
    Statement prepare(std::string_view sql, std::string_view prefix);
    // A statement of its own, finalised when it goes out of scope.
    Statement prepare_uncached(std::string_view sql, std::string_view prefix);
    // Runs one or several statements without results.
    void execute(std::string_view sql, std::string_view prefix);
    std::int64_t last_insert_id() const;

    void give_back(std::string key, sqlite3_stmt* stmt); // for Statement

  private:
    sqlite3_stmt* compile(std::string_view sql, std::string_view prefix);

    sqlite3* db_ = nullptr;
    // Idle statements, most recently used first; a statement in use is out of the list, so two
    // live uses of one text never share a statement.
    std::list<std::pair<std::string, sqlite3_stmt*>> cache_;
};

// "BEGIN IMMEDIATE" on construction; "ROLLBACK" on destruction unless committed. Inside an open
// transaction, a savepoint released on commit and rolled back to otherwise.
class Transaction {
  public:
    Transaction(Connection& connection, std::string_view begin_prefix);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit(std::string_view prefix);

  private:
    Connection& connection_;
    bool nested_ = false;
    bool open_ = true;
};

} // namespace velqa::clipboard_store
