// Shared by the store's tests: a scratch folder, an open store, the released texts of the flat
// interface, and a second look at the database file through SQLite itself.
#pragma once

#include "clipboard_store.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace velqa::clipboard_store::testing {

namespace fs = std::filesystem;

// Gives a test a folder of its own and removes it with its contents when the object goes. Objects
// that keep files open in it should be declared after it, so that they are destroyed first.
class ScratchFolder {
  public:
    ScratchFolder()
    {
        // mkdtemp replaces the X characters inside the string it is given, which is why it gets a
        // writable string and why pattern holds the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "velqa-store-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~ScratchFolder()
    {
        // The overloads with an error code are used so that a failed cleanup does not throw out of
        // the destructor.
        std::error_code ec;
        // A test may have taken rights away from the folder, and without the owner's write
        // permission its entries could not be removed. The add option leaves the other permission
        // bits as they are.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// A text returned by the store, released at once; "<null>" for a null result.
inline std::string take(char* text)
{
    // The text is copied before it is released. The marker keeps a null result apart from an empty
    // text.
    std::string value = text ? text : "<null>";
    engine_string_free(text);
    return value;
}

struct Failure {
    int32_t status = VQ_CLIPBOARD_OK;
    std::string message;
};

// Owns one store handle and closes it at the end. Copying is deleted because two owners would
// close the same handle.
class OpenStore {
  public:
    explicit OpenStore(const std::string& path)
    {
        char err[1024] = {};
        // A failed opening is not reported here: the handle is then checked through get() and the
        // reason read from open_error().
        store_ = pyclipboard_open(path.c_str(), err, sizeof err);
        open_error_ = err;
    }
    ~OpenStore() { pyclipboard_close(store_); }
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;

    VqClipboard* get() const { return store_; }
    const std::string& open_error() const { return open_error_; }

    // Uses EXPECT because ASSERT needs a function that returns void. After a failed call the test
    // goes on, with id 0 if the store wrote none.
    int64_t add(const char* content, const char* content_type = "text", const char* title = nullptr)
    {
        char err[1024] = {};
        int64_t id = 0;
        EXPECT_EQ(pyclipboard_add_item(store_, content, content_type, title, &id, err, sizeof err), VQ_CLIPBOARD_OK)
            << err;
        return id;
    }
    std::string item(int64_t id)
    {
        char* json = nullptr;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_get_item(store_, id, &json, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        return take(json);
    }
    // The two time bounds are pointers, so leaving one out is different from passing zero.
    std::string history(const char* search = nullptr, const char* kind = nullptr, const char* app = nullptr,
                        const int64_t* from = nullptr, const int64_t* before = nullptr, bool hide_grouped = false,
                        int64_t offset = 0, int64_t limit = -1)
    {
        char* json = nullptr;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_get_history(store_, offset, limit, search, kind, app, from, before, hide_grouped, &json,
                                          err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        return take(json);
    }
    int64_t group(const char* name, int64_t type = 0, const char* rule = nullptr)
    {
        char err[1024] = {};
        int64_t id = 0;
        EXPECT_EQ(pyclipboard_create_group(store_, name, nullptr, nullptr, type, rule, &id, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        return id;
    }

  private:
    VqClipboard* store_ = nullptr;
    std::string open_error_;
};

// Runs a call that must fail and returns its status and message.
template <class Call> Failure failure_of(Call&& call)
{
    // The buffer ends with this function, so the message is copied into the result. An unexpected
    // success is recorded as a test failure and still returned with its status.
    char err[1024] = {};
    Failure failure;
    failure.status = call(err, sizeof err);
    failure.message = err;
    EXPECT_NE(failure.status, VQ_CLIPBOARD_OK);
    return failure;
}

// Every "id" member in a JSON text, in order.
inline std::vector<int64_t> ids_of(const std::string& json, const std::string& member = "id")
{
    std::vector<int64_t> ids;
    // The quote before the name keeps longer names out: {"id":7,"group_id":3} gives only 7. A null
    // value has no digits and is skipped. A quoted "id" inside a text has its quotes escaped in
    // JSON and does not match.
    const std::regex pattern("\"" + member + "\":(-?[0-9]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern); it != std::sregex_iterator(); ++it) {
        ids.push_back(std::stoll((*it)[1]));
    }
    return ids;
}

// The database file as SQLite itself sees it, for checks and fixtures.
class RawDatabase {
  public:
    explicit RawDatabase(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Waits up to 5000 ms for a lock held by another connection, such as the store's own on
        // the same file.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDatabase() { sqlite3_close_v2(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // The rows' values joined with "|" between columns and "," between rows ("NULL" for null).
    std::string query(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            // The error becomes the result, so the caller's comparison fails and shows SQLite's
            // reason.
            return std::string("error: ") + sqlite3_errmsg(db_);
        }
        std::string out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!out.empty()) {
                out += ',';
            }
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c > 0) {
                    out += '|';
                }
                const auto* text = sqlite3_column_text(stmt, c);
                // The pointer is valid only until the next step or finalize, so the value is
                // appended at once.
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
        }
        sqlite3_finalize(stmt);
        return out;
    }
    void exec(const std::string& sql)
    {
        char* message = nullptr;
        // ASSERT leaves only this function; the test that called exec goes on after the recorded
        // failure.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    }

  private:
    sqlite3* db_ = nullptr;
};

} // namespace velqa::clipboard_store::testing
