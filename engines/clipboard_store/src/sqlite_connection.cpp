/*
 * Wraps an SQLite connection, its statements and its transactions so that failures surface as
 * StoreError and handles are released by scope. Preparing takes an idle statement out of the
 * connection's cache or compiles one; the statement is then bound, stepped and read, and its
 * destructor puts it back or finalises it. Since that destructor calls into the connection, a
 * connection must outlive its statements. Errors carry SQLite's primary code, which the status
 * mapping relies on. The connection is opened without SQLite's mutex, so callers must keep threads
 * from using it at the same time.
 */
#include "sqlite_connection.h"

#include "store_error.h"

#include "engine_utf8.hpp"

namespace velqa::clipboard_store {

namespace {

// Limits idle statements only; those in use are outside the cache and not counted.
constexpr std::size_t kStatementCacheSize = 16;
constexpr int kBusyTimeoutMs = 5000;

std::string with_prefix(std::string_view prefix, std::string_view detail)
{
    std::string message(prefix);
    message += detail;
    return message;
}

} // namespace

Statement::Statement(Connection& connection, sqlite3_stmt* stmt, std::optional<std::string> cache_key)
    : connection_(&connection), stmt_(stmt), cache_key_(std::move(cache_key))
{
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_), cache_key_(std::move(other.cache_key_)),
      bind_rc_(other.bind_rc_)
{
    // Leaves one owner: the moved-from destructor sees null and neither returns nor finalises the
    // statement.
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    if (!stmt_) {
        return;
    }
    if (cache_key_) {
        // The reset ends a statement left half read, so it does not hold its read open while idle.
        // A reset keeps the bindings, so they are cleared separately; otherwise the cache could
        // hold pointers from the kept binds after the caller's data is gone, and the next user
        // would inherit old values.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        connection_->give_back(std::move(*cache_key_), stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

// Keeps the first failure, so a later bind that succeeds cannot hide it. Nothing sets the code
// back to OK, so this object refuses every later step, while the next object made for the same
// cached statement starts afresh.
void Statement::check_bind(int rc)
{
    if (rc != SQLITE_OK && bind_rc_ == SQLITE_OK) {
        bind_rc_ = rc;
    }
}

Statement& Statement::bind(int index, std::int64_t value)
{
    check_bind(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may refer to a
    // temporary.
    check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value)
{
    return value ? bind(index, *value) : bind_null(index);
}

namespace {

// An empty vector may have no storage; SQLite takes a null pointer for NULL, so use a real one.
const void* blob_data(const std::vector<std::uint8_t>& bytes)
{
    // Static storage matters for the kept bind, where SQLite holds on to this address after the
    // function returns.
    static const std::uint8_t kEmpty = 0;
    return bytes.empty() ? &kEmpty : bytes.data();
}

} // namespace

Statement& Statement::bind_blob(int index, const std::vector<std::uint8_t>& bytes)
{
    check_bind(sqlite3_bind_blob64(stmt_, index, blob_data(bytes), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind_kept(int index, std::string_view text)
{
    // SQLITE_STATIC stores only the pointer, and SQLite reads the caller's memory during each
    // later step.
    check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind_blob_kept(int index, const std::vector<std::uint8_t>& bytes)
{
    check_bind(sqlite3_bind_blob64(stmt_, index, blob_data(bytes), bytes.size(), SQLITE_STATIC));
    return *this;
}

Statement& Statement::bind_null(int index)
{
    check_bind(sqlite3_bind_null(stmt_, index));
    return *this;
}

int Statement::parameter_count() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

// A remembered bind failure is thrown before SQLite runs anything, so a statement never executes
// with a parameter missing because its bind failed.
bool Statement::step(std::string_view prefix)
{
    if (bind_rc_ != SQLITE_OK) {
        // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
        // becomes 5, SQLITE_BUSY.
        throw StoreError(with_prefix(prefix, sqlite3_errstr(bind_rc_)), FailureKind::failed, bind_rc_ & 0xff);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw connection_->failure(prefix);
}

// Rows are stepped over and dropped. The bindings survive the reset, so a repeated run needs only
// the changed parameters bound again. If a step throws, the reset here is skipped and the
// destructor does it.
void Statement::run(std::string_view prefix)
{
    while (step(prefix)) {
    }
    sqlite3_reset(stmt_); // ready to be bound and run again
}

void Statement::read_error(int column, std::string_view prefix, std::string_view expected) const
{
    std::string detail = "column ";
    detail += std::to_string(column);
    detail += " (";
    // SQLite can return null for a name, for instance for a column out of range, and a null
    // pointer must not be appended to a string.
    detail += sqlite3_column_name(stmt_, column) ? sqlite3_column_name(stmt_, column) : "?";
    detail += ") is not ";
    detail += expected;
    throw StoreError(with_prefix(prefix, detail));
}

bool Statement::is_null(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// Valid only after a step that returned true. The type is checked before the value is fetched
// because SQLite converts silently: the text "12" would otherwise read as 12.
std::int64_t Statement::integer(int column, std::string_view prefix) const
{
    if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
        read_error(column, prefix, "an integer");
    }
    return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::optional_integer(int column, std::string_view prefix) const
{
    if (is_null(column)) {
        return std::nullopt;
    }
    return integer(column, prefix);
}

std::string Statement::text(int column, std::string_view prefix) const
{
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) {
        read_error(column, prefix, "text");
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length is asked for after the text, as it then counts the bytes of that text form. Using
    // it instead of a terminator keeps embedded zero bytes.
    std::string value(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    // SQLite stores text without checking its encoding, so a TEXT value can still hold malformed
    // bytes.
    if (!engine::is_valid_utf8(value)) {
        read_error(column, prefix, "valid UTF-8");
    }
    return value;
}

std::optional<std::string> Statement::optional_text(int column, std::string_view prefix) const
{
    if (is_null(column)) {
        return std::nullopt;
    }
    return text(column, prefix);
}

std::vector<std::uint8_t> Statement::blob(int column, std::string_view prefix) const
{
    const int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL) {
        return {};
    }
    if (type != SQLITE_BLOB) {
        read_error(column, prefix, "a blob");
    }
    // For a blob of zero length SQLite gives a null pointer and a count of 0, which makes an empty
    // range and so an empty vector.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    return std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(stmt_, column));
}

Connection::Connection(const std::string& path, bool read_only)
{
    const int flags =
        (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle that holds the error. Text and code are
        // copied out before the close, and the close happens here because the destructor does not
        // run when a constructor throws.
        std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int code = db_ ? sqlite3_errcode(db_) : rc;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(detail, FailureKind::failed, code & 0xff);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Connection::~Connection()
{
    // Cached statements go first, since sqlite3_close_v2 keeps the connection open behind the
    // scenes until its last statement is finalised.
    for (auto& entry : cache_) {
        sqlite3_finalize(entry.second);
    }
    sqlite3_close_v2(db_);
}

std::string Connection::error_text() const
{
    return sqlite3_errmsg(db_);
}

// Reads the error state of the most recent call on the connection, so it must be used before any
// other SQLite call replaces it.
StoreError Connection::failure(std::string_view prefix) const
{
    return StoreError(with_prefix(prefix, error_text()), FailureKind::failed, sqlite3_errcode(db_) & 0xff);
}

sqlite3_stmt* Connection::compile(std::string_view sql, std::string_view prefix)
{
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so the view needs no terminator. No tail is requested: only the first
    // statement in the text is compiled.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        throw failure(prefix);
    }
    return stmt;
}

// Matches the exact SQL text, so a difference in spacing makes another entry. A second request
// while the first statement is live compiles a new one; both return later, and the list may then
// hold the same key twice.
Statement Connection::prepare(std::string_view sql, std::string_view prefix)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt* stmt = it->second;
            // The key is moved out before the erase destroys the entry, and goes with the
            // statement so that it can be filed again.
            std::string key = std::move(it->first);
            cache_.erase(it);
            return Statement(*this, stmt, std::move(key));
        }
    }
    return Statement(*this, compile(sql, prefix), std::string(sql));
}

Statement Connection::prepare_uncached(std::string_view sql, std::string_view prefix)
{
    return Statement(*this, compile(sql, prefix), std::nullopt);
}

// Takes ownership of a statement already reset and cleared. Adding at the front keeps the list in
// order of last use, so a seventeenth entry pushes out the one idle longest.
void Connection::give_back(std::string key, sqlite3_stmt* stmt)
{
    cache_.emplace_front(std::move(key), stmt);
    while (cache_.size() > kStatementCacheSize) {
        sqlite3_finalize(cache_.back().second);
        cache_.pop_back();
    }
}

void Connection::execute(std::string_view sql, std::string_view prefix)
{
    // sqlite3_exec needs a terminated string, which a view does not promise.
    const std::string text(sql);
    char* message = nullptr;
    if (const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
        std::string detail = message ? message : error_text();
        sqlite3_free(message);
        throw StoreError(with_prefix(prefix, detail), FailureKind::failed, rc & 0xff);
    }
}

std::int64_t Connection::last_insert_id() const
{
    return sqlite3_last_insert_rowid(db_);
}

// SQLite turns autocommit off inside a transaction, which is how nesting is found. If the opening
// statement throws, the destructor does not run and nothing is rolled back.
Transaction::Transaction(Connection& connection, std::string_view begin_prefix)
    : connection_(connection), nested_(sqlite3_get_autocommit(connection.raw()) == 0)
{
    // Inside a transaction already (a whole import around the steps that each take one), a step
    // is a savepoint: its failure undoes the step alone, and only the outer commit writes.
    if (nested_) {
        connection_.execute("SAVEPOINT step", begin_prefix);
        return;
    }
    // Every transaction of the store writes. Taking the write lock at the start lets the busy
    // timeout wait out another process's writer; a deferred one that read first fails at once
    // when that writer commits in between, because its snapshot can no longer be written.
    connection_.execute("BEGIN IMMEDIATE", begin_prefix);
}

Transaction::~Transaction()
{
    if (!open_) {
        return;
    }
    if (nested_) {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so the release
        // must follow. Nested steps share one name and SQLite picks the newest match, so they have
        // to end in reverse order. sqlite3_exec is called directly because execute would throw out
        // of a destructor.
        sqlite3_exec(connection_.raw(), "ROLLBACK TO step; RELEASE step", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(connection_.raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit(std::string_view prefix)
{
    connection_.execute(nested_ ? "RELEASE step" : "COMMIT", prefix);
    // Reached only when the statement succeeded. After a failed commit the flag is still set, so
    // the destructor rolls back.
    open_ = false;
}

} // namespace velqa::clipboard_store
