// The flat interface: argument checks, the handle's lock, and the status and message of each call.
#include "clipboard_store.h"

#include "clipboard_capture.h"
#include "clipboard_listener.h"
#include "clipboard_mime.h"
#include "clipboard_paste.h"
#include "damaged_store.h"
#include "engine_frame.hpp"
#include "engine_json.hpp"
#include "engine_utf8.hpp"
#include "group_store.h"
#include "history_pages.h"
#include "image_files.h"
#include "image_lookup.h"
#include "import_journal.h"
#include "import_rows.h"
#include "item_edits.h"
#include "item_store.h"
#include "multi_paste.h"
#include "read_cancel.h"
#include "store_error.h"
#include "store_handle.h"
#include "store_schema.h"
#include "system_clipboard.h"
#include "text_kind.h"

#include "platform/base/plain_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cs = velqa::clipboard_store;
namespace engine = velqa::engine;

namespace velqa::clipboard_store {

// The state is a function-local static, built on the first call in a way C++ makes thread-safe,
// and shared by every handle in the process. The listening flag, the capture pause, the
// private-recording flag and the history limit live in it, so a change made through one handle
// holds for the others too.
ProcessState& process_state()
{
    static ProcessState state;
    return state;
}

} // namespace velqa::clipboard_store

namespace {

constexpr std::string_view kInvalidArgument = "invalid argument";
constexpr std::string_view kInvalidPath = "invalid database path";
constexpr std::uint64_t kMaxMergedImagePixels = 60000000;

// A text argument of length bytes, NULs included: none when null or not UTF-8.
std::optional<std::string_view> text_view_arg(const char* text, std::uint64_t length)
{
    // Null and empty differ: a null pointer gives none, while a non-null pointer with length 0
    // gives an empty view. The view borrows the caller's bytes and must not outlive them.
    if (!text) {
        return std::nullopt;
    }
    const std::string_view value(text, static_cast<std::size_t>(length));
    if (!engine::is_valid_utf8(value)) {
        return std::nullopt;
    }
    return value;
}

// The same read up to the text's NUL, for the calls that take no length.
std::optional<std::string_view> text_view_arg(const char* text)
{
    // strlen must not see a null pointer, so null goes on with length 0 and the sized overload
    // turns it into none.
    return text_view_arg(text, text ? std::strlen(text) : 0);
}

// The owning form of text_view_arg, for values that are kept longer than the caller's buffer can
// be relied on.
std::optional<std::string> text_arg(const char* text, std::uint64_t length)
{
    const auto value = text_view_arg(text, length);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> text_arg(const char* text)
{
    return text_arg(text, text ? std::strlen(text) : 0);
}

// A text no valid value holds a NUL in (a colour, an icon, a word of the interface): refused
// with what it was for, never read up to its NUL. None when null or not UTF-8.
std::optional<std::string> word_arg(const char* text, std::uint64_t length, std::string_view what)
{
    // With a length given, the four bytes "ab\0c" are refused instead of being cut to "ab". A
    // length taken with strlen cannot contain a NUL, so this refusal concerns the sized calls.
    auto value = text_arg(text, length);
    if (value && value->find('\0') != std::string::npos) {
        throw cs::StoreError(std::string(what) + "不能含有空字符", cs::FailureKind::invalid_argument);
    }
    return value;
}

// Lets the calls without lengths forward to their sized forms: a null text becomes null with
// length 0, which the sized form still reads as no text.
std::size_t length_of(const char* text)
{
    return text ? std::strlen(text) : 0;
}

// Optional numbers cross the C interface as pointers. Null means none, so 0 stays an ordinary
// value.
std::optional<std::int64_t> id_arg(const std::int64_t* id)
{
    return id ? std::optional(*id) : std::nullopt;
}

// Throws instead of returning a status, so it has to run inside status_of, where failure_status
// turns the error's kind into the status of the call.
[[noreturn]] void invalid_argument()
{
    throw cs::StoreError(std::string(kInvalidArgument), cs::FailureKind::invalid_argument);
}

// Null and text that is not UTF-8 are refused, but an empty text passes: required means given, not
// filled.
std::string required_text(const char* text, std::uint64_t length)
{
    auto value = text_arg(text, length);
    if (!value) {
        invalid_argument();
    }
    return *value;
}

// Runs work and turns a store failure into its status and message.
template <class Work> std::int32_t status_of(char* err, std::size_t err_len, Work&& work)
{
    // Only StoreError is caught here. Other exceptions, such as a failed allocation, travel on to
    // the engine::guarded around the call, which is given the result to return in that case. On
    // success nothing is written to err here.
    try {
        work();
        return VQ_CLIPBOARD_OK;
    } catch (const cs::StoreError& error) {
        engine::write_error(err, err_len, error.what());
        return cs::failure_status(error);
    }
}

// Runs work on the handle's connection while holding its lock.
template <class Work> decltype(auto) locked(VqClipboard* store, Work&& work)
{
    // The check throws, so an exported function that touches the handle only through this helper
    // needs no null test of its own.
    if (!store) {
        invalid_argument();
    }
    std::lock_guard lock(store->database->lock);
    // The lock is released as this returns, so work must return something that owns its data, not
    // a reference or pointer into the connection.
    return work(*store->database->connection);
}

// Runs a read on the handle's reader, which a long write on the connection does not hold up.
template <class Work> decltype(auto) reading(VqClipboard* store, Work&& work)
{
    if (!store) {
        invalid_argument();
    }
    // The lock that locked() takes is not taken here. The result must own its data for the same
    // reason as there.
    return cs::read_with(*store->database, work);
}

// While the removal of an unfinished import runs, the reads the windows list leave out what it is
// about to remove: the items and groups that import made.
bool outside_unfinished_import(const VqClipboard* store)
{
    // The answer is a snapshot: the removal runs on while the caller acts on it and may end right
    // after. A null handle gives false, so the reads can ask before their own null check.
    return store && store->unfinished_import && store->unfinished_import->running();
}

void hand_out(char** out, const std::string& text)
{
    // A null out means that the caller does not want the text, and the conversion to a C string is
    // then skipped.
    if (out) {
        *out = engine::to_c_string_or_null(text);
    }
}

void refuse_uri_path(std::string_view path)
{
    // SQLite reads names beginning with "file:" as URIs when it was built to; such a name from
    // the settings could then open a memory database or another file than the one shown.
    const std::string_view scheme = path.substr(0, 5);
    // Setting bit 0x20 folds ASCII capitals to small letters: 'F' is 0x46 and becomes 0x66, 'f'.
    // "FILE:x" is therefore refused like "file:x". The size test comes first because substr
    // returns fewer than five characters for a shorter path, and scheme[4] would then be out of
    // range.
    if (scheme.size() == 5 && (scheme[0] | 0x20) == 'f' && (scheme[1] | 0x20) == 'i' && (scheme[2] | 0x20) == 'l' &&
        (scheme[3] | 0x20) == 'e' && scheme[4] == ':') {
        throw cs::StoreError(std::string(kInvalidPath), cs::FailureKind::invalid_argument);
    }
}

// Creates a missing database file owner-only before SQLite opens it (and its logs copy the mode).
void create_private_file(const std::string& path)
{
    // ":memory:" is SQLite's name for a database without a file. Creating a file for it would
    // leave a stray one of that name in the working folder.
    if (path.empty() || path == ":memory:") {
        return;
    }
    // An existing file (or any other entry of that name) is left as it is: the creation fails.
    velqa::platform::base::FileError ignored;
    // Mode 0600 lets the owner read and write and gives others nothing. The error is dropped
    // because a place that really cannot be written is reported by the opening that follows.
    velqa::platform::base::PlainFile::create_new(path, 0600, ignored);
}

// Why nothing can be written beside the file at path, in the system's words; empty when a file
// can be made there after all. SQLite says "unable to open database file" alike of a read-only
// mount, a denied permission and a missing folder (and blames the "-shm" it could not find on a
// read-only mount), and the user's log is where the difference is looked for.
std::string why_not_writable(const std::string& path)
{
    namespace base = velqa::platform::base;
    // The probe is made next to the database because SQLite needs to create its own files in that
    // folder too, so a refusal here is likely the one SQLite met.
    const std::string probe = path + "-write-check";
    base::FileError error;
    base::PlainFile made = base::PlainFile::create_new(probe, 0600, error);
    if (!made.is_open()) {
        // An entry of the probe's name already being there says nothing about whether the folder
        // can be written. The empty answer makes open_history_database rethrow SQLite's own error
        // unchanged.
        return error.number == EEXIST ? std::string() : error.text;
    }
    // The probe has done its work once it could be created, so it is closed and removed to leave
    // nothing behind in the user's folder.
    made.close();
    base::remove_file(probe);
    return {};
}

// The history's database at path, a failure to open or write it said with the system's reason.
std::unique_ptr<cs::Connection> open_history_database(const std::string& path)
{
    try {
        return cs::open_history_database(path);
    } catch (const cs::StoreError& error) {
        // These two codes are the ones whose message leaves the cause open. Other failures, a
        // damaged file among them, go on untouched and without a probe file being made.
        if (error.sqlite_code() != SQLITE_CANTOPEN && error.sqlite_code() != SQLITE_READONLY) {
            throw;
        }
        const std::string why = why_not_writable(path);
        if (why.empty()) {
            throw;
        }
        // The kind and the SQLite code are carried over, so the status derived from them stays the
        // same and just the message grows by the reason in brackets.
        throw cs::StoreError(std::string(error.what()) + " (" + why + ")", error.kind(), error.sqlite_code());
    }
}

// A folder where the database file belongs (itself or through a link): SQLite says of it only
// that it cannot open the file, which reads as a file that cannot be written, while it is set
// aside like a damaged file and a fresh history takes its place.
void refuse_folder_in_place(const std::string& path)
{
    std::error_code ignored;
    // is_directory follows links, so a link to a folder counts as well. With the error_code
    // overload a path that cannot be examined gives false, and the normal opening then reports
    // what is wrong with it.
    if (path.empty() || path == ":memory:" || !std::filesystem::is_directory(path, ignored)) {
        return;
    }
    // The kind decides what follows: open_or_set_aside recognises the not-a-file status and moves
    // the folder out of the way instead of failing.
    throw cs::StoreError("打开数据库失败: 数据库的位置上是一个文件夹", cs::FailureKind::not_a_file);
}

// A file whose schema is newer than this version's is never written: it is looked at read-only
// first, so that not even the opening's connection touches it.
void refuse_newer_file(const std::string& path)
{
    namespace base = velqa::platform::base;
    base::FileStatus status;
    // A missing path, something other than a regular file, or a file of 0 bytes holds no schema
    // version to compare, so there is nothing to probe. file_status converts to true when it
    // failed.
    if (path.empty() || path == ":memory:" || base::file_status(path, status) || status.kind != base::FileKind::file ||
        status.size == 0) {
        return;
    }
    std::unique_ptr<cs::Connection> probe;
    try {
        // The true opens the probe read-only. The connection is local to this function, so it is
        // closed before open_store goes on to create or open the file for writing.
        probe = std::make_unique<cs::Connection>(path, true);
        cs::refuse_newer_version(*probe);
    } catch (const cs::StoreError& error) {
        // The newer version is the one finding that stops the opening here.
        if (error.kind() == cs::FailureKind::newer_version) {
            throw;
        }
        // A file SQLite cannot read this way is told by the opening that follows, which looks
        // at the version again before it writes anything.
    }
}

// Trims the history to the limit under the store lock; a failed trim is left to the next save.
void trim_to(VqClipboard* store, std::int64_t limit)
{
    // One lock spans both steps, so no other holder of it can change rows between the trim that
    // yields the image ids and the removal of the files behind them.
    std::lock_guard lock(store->database->lock);
    cs::Connection& db = *store->database->connection;
    try {
        const std::vector<std::string> image_ids = cs::trim_history(db, limit);
        cs::remove_unreferenced_image_files(db, store->database->path, image_ids);
    } catch (const cs::StoreError&) {
        // Dropped: the next save trims again.
    }
}

// The order of the steps matters. The path is checked before a folder is made for it, the folders
// exist before the file is created in them, the look at the schema version comes before anything
// that could write to the file, and the trim comes before the removal of an unfinished import. A
// throw at any step frees what was built so far.
VqClipboard* open_store(const char* path_arg, std::uint64_t path_len, std::int64_t history_limit)
{
    const auto path = text_arg(path_arg, path_len);
    // No file system holds a NUL in a name: the part before it would be another file.
    if (!path || path->find('\0') != std::string::npos) {
        throw cs::StoreError(std::string(kInvalidPath), cs::FailureKind::invalid_argument);
    }
    refuse_uri_path(*path);
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    try {
        cs::create_private_folders(folder);
    } catch (const std::system_error& error) {
        // The system's error code is turned into a failure kind, so the caller gets a status that
        // tells the causes apart and not just a text.
        throw cs::StoreError(std::string("创建目录失败: ") + error.what(),
                             cs::system_failure_kind(error.code().value()));
    }
    refuse_folder_in_place(*path);
    refuse_newer_file(*path);
    create_private_file(*path);
    auto database = std::make_shared<cs::SharedDatabase>();
    database->path = *path;
    database->connection = open_history_database(*path);
    database->reader = cs::open_history_reader(*path);
    auto store = std::make_unique<VqClipboard>();
    store->path = *path;
    store->database = std::move(database);
    // The limit sits in a shared atomic, so a holder other than the handle can read it without a
    // lock while pyclipboard_set_history_limit changes it.
    store->history_limit = std::make_shared<std::atomic<std::int64_t>>(history_limit);
    // With 0 or less nothing is trimmed and the process-wide limit keeps the value an earlier
    // opening or setting gave it. pyclipboard_open relies on this by passing 0.
    if (history_limit > 0) {
        cs::process_state().history_limit.store(history_limit);
        // Before the removal of an unfinished import starts: what it gives back to the history
        // (the items that import had taken over) is the user's, and a trim after it would count
        // those and delete as many of the user's items.
        trim_to(store.get(), history_limit);
    }
    try {
        store->unfinished_import = cs::UnfinishedImportRemoval::start_if_needed(store->database);
    } catch (const cs::StoreError&) {
        // Tried again at the next opening; the history works on meanwhile.
    }
    // Until here the unique_ptr frees the handle if something throws. From here the caller owns it
    // and gives it back through pyclipboard_close.
    return store.release();
}

// Filled in by open_or_set_aside as it goes, so the caller can read it even after a throw. cause
// stays OK when the first opening succeeded; aside and damage are filled only on the way through
// setting something aside.
struct Opening {
    std::int32_t cause = VQ_CLIPBOARD_OK;
    std::string aside;
    std::string damage;
};

// open_store, and when SQLite finds the file damaged, or a folder stands in its place: that set
// aside, a fresh store opened in its place and the carrying over of what a damaged file still
// holds started.
VqClipboard* open_or_set_aside(const char* path, std::uint64_t path_len, std::int64_t history_limit,
                               VqClipboardSalvageDone done, void* user_data, Opening& opening)
{
    try {
        return open_store(path, path_len, history_limit);
    } catch (const cs::StoreError& error) {
        opening.cause = cs::failure_status(error);
        // Just these two causes allow the file to be moved. For the others, such as a newer schema
        // or a denied permission, the user's data is intact, so the error goes on and the file
        // stays in place.
        if (opening.cause != VQ_CLIPBOARD_DAMAGED && opening.cause != VQ_CLIPBOARD_NOT_A_FILE) {
            throw;
        }
        // The message is kept now because the second opening usually succeeds, and the first
        // failure would then be reported nowhere.
        opening.damage = error.what();
    }
    // The dereference rests on the first opening: a null path or one that is not UTF-8 is refused
    // there as an invalid argument, and that refusal was rethrown above.
    opening.aside = cs::set_aside(*text_arg(path, path_len));
    std::unique_ptr<VqClipboard> store;
    try {
        store.reset(open_store(path, path_len, history_limit));
    } catch (const cs::StoreError& error) {
        // The caller now gets no store, so the cause of the second failure replaces the first one.
        opening.cause = cs::failure_status(error);
        throw;
    }
    if (opening.cause != VQ_CLIPBOARD_DAMAGED) {
        return store.release(); // a folder holds no rows to carry over
    }
    try {
        // Started after the fresh store is open because the rows are carried into its database.
        // The salvage belongs to the handle. The standard library reports a thread that cannot be
        // started as std::system_error, which is what is caught here.
        store->salvage = cs::DamagedFileSalvage::start(store->database, opening.aside, done, user_data);
    } catch (const std::system_error&) {
        // No thread to carry the rows over: the fresh store keeps copies all the same, and the
        // damaged file stays aside for a later look.
        if (done) {
            // Called on the opening thread, before the caller has the handle, so done must not
            // count on having it. The path points into opening.aside and is valid for the length
            // of this call.
            done(opening.aside.c_str(), 0, 0, true, user_data);
        }
    }
    return store.release();
}

std::string page_json(const std::vector<cs::ItemRecord>& items)
{
    return engine::clipboard_items_json(items);
}

// A call that reads items under the handle's lock and hands them out as a JSON array.
template <class Read> int32_t rows_call(VqClipboard* store, char** out_json, char* err, size_t err_len, Read&& read)
{
    // The layering that most calls here share: guarded outside for unexpected exceptions,
    // status_of inside for store failures, and the work innermost. The output is written after the
    // read has succeeded, so a failed call leaves *out_json as it was.
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] { hand_out(out_json, page_json(reading(store, read))); });
    });
}

// rows_call for a read its caller may cancel: a cancel set while it waited for the reader ends it
// before it reads, one set while it runs ends its statement.
template <class Read>
int32_t cancellable_rows_call(VqClipboard* store, const VqClipboardReadCancel* cancel, char** out_json, char* err,
                              size_t err_len, Read&& read)
{
    // The watch is made inside the read, when the reader has already been obtained, and lives
    // until the rows are in hand. Each read thus has its own watch on the connection.
    return rows_call(store, out_json, err, err_len, [&](cs::Connection& db) {
        const cs::CancelWatch watch(db, cancel);
        try {
            return read(db);
        } catch (const cs::StoreError&) {
            // A statement ended by a cancel surfaces as an ordinary StoreError. The watch is asked
            // first, so that the caller hears of a cancel and not of a failed read; without a
            // cancel the original error goes on.
            watch.throw_if_cancelled();
            throw;
        }
    });
}

// The texts of a page's search and filter, each with its length in bytes.
struct PageTexts {
    // Null means that the text was not given, whatever length stands beside it.
    const char* search;
    std::uint64_t search_len;
    const char* kind;
    std::uint64_t kind_len;
    const char* app;
    std::uint64_t app_len;
};

// Measures NUL-terminated texts so that the calls without lengths share the row functions with the
// sized ones.
PageTexts page_texts(const char* search, const char* kind, const char* app)
{
    return {search, length_of(search), kind, length_of(kind), app, length_of(app)};
}

// Turns the raw arguments into a request that owns its texts. A search, kind or app that is null
// or not UTF-8 becomes none and is not refused here.
cs::PageRequest page_request(const VqClipboard* store, std::int64_t offset, std::int64_t limit, const PageTexts& texts,
                             const std::int64_t* lower, const std::int64_t* upper, std::int64_t content_limit)
{
    cs::PageRequest request;
    request.offset = offset;
    request.limit = limit;
    request.search = text_arg(texts.search, texts.search_len);
    // Kept whole: the page's check of the rule refuses a NUL in them.
    request.rule.kind = text_arg(texts.kind, texts.kind_len);
    request.rule.app = text_arg(texts.app, texts.app_len);
    // id_arg serves for the bounds too: the callers pass created_from and created_before, and null
    // leaves that side open.
    request.lower = id_arg(lower);
    request.upper = id_arg(upper);
    request.shown_text = content_limit;
    // Asked while the request is built, which the row functions do inside their read, so the
    // answer is taken after the wait for the reader and not before it.
    request.outside_unfinished_import = outside_unfinished_import(store);
    return request;
}

cs::GroupDefinition group_definition(const char* name, std::uint64_t name_len, const char* color,
                                     std::uint64_t color_len, const char* icon, std::uint64_t icon_len,
                                     std::int64_t group_type, const char* filter_rule, std::uint64_t filter_rule_len)
{
    cs::GroupDefinition group;
    // The name is the one text that must be given. The rule, colour and icon may be null, and the
    // rule then keeps its default.
    group.name = required_text(name, name_len);
    // Read whole: JSON writes a NUL of the rule's texts escaped, and the rule's check refuses it.
    if (const auto rule_text = text_arg(filter_rule, filter_rule_len)) {
        group.rule = cs::parse_filter_rule(*rule_text);
    }
    // The last argument names the field in the message, so the user learns which of the texts held
    // the NUL.
    group.color = word_arg(color, color_len, "分组颜色");
    group.icon = word_arg(icon, icon_len, "分组图标");
    group.group_type = group_type;
    return group;
}

int32_t history_rows(VqClipboard* store, std::int64_t offset, std::int64_t limit, const PageTexts& texts,
                     const std::int64_t* created_from, const std::int64_t* created_before, bool hide_grouped,
                     std::int64_t content_limit, const VqClipboardReadCancel* cancel, char** out_json, char* err,
                     std::size_t err_len)
{
    // The lambda captures by reference, which holds because the read runs to its end before this
    // function returns.
    return cancellable_rows_call(store, cancel, out_json, err, err_len, [&](cs::Connection& db) {
        return cs::history_page(
            db, page_request(store, offset, limit, texts, created_from, created_before, content_limit), hide_grouped);
    });
}

int32_t group_rows(VqClipboard* store, std::int64_t group_id, std::int64_t offset, std::int64_t limit,
                   const PageTexts& texts, const std::int64_t* created_from, const std::int64_t* created_before,
                   std::int64_t content_limit, const VqClipboardReadCancel* cancel, char** out_json, char* err,
                   std::size_t err_len)
{
    // Differs from history_rows in the group that is searched; paging, bounds, cancel and the
    // unfinished import are treated alike.
    return cancellable_rows_call(store, cancel, out_json, err, err_len, [&](cs::Connection& db) {
        return cs::group_search_page(
            db, group_id, page_request(store, offset, limit, texts, created_from, created_before, content_limit));
    });
}

} // namespace

extern "C" {

// The 0 means no trimming at opening, and the null status pointer that the caller learns of a
// failure from the null handle and the message.
VqClipboard* pyclipboard_open(const char* path, char* err, size_t err_len)
{
    return pyclipboard_open_with_status(path, 0, nullptr, err, err_len);
}

VqClipboard* pyclipboard_open_with_history_limit(const char* path, int64_t history_limit, char* err, size_t err_len)
{
    return pyclipboard_open_with_status(path, history_limit, nullptr, err, err_len);
}

VqClipboard* pyclipboard_open_with_status(const char* path, int64_t history_limit, int32_t* out_status, char* err,
                                          size_t err_len)
{
    // Starts as an internal fault and is overwritten once status_of returns. If an exception other
    // than StoreError leaves the work, the assignment does not happen and the caller still gets a
    // fitting status.
    std::int32_t status = VQ_CLIPBOARD_INTERNAL_FAULT;
    VqClipboard* opened = engine::guarded<VqClipboard*>(nullptr, err, err_len, [&]() -> VqClipboard* {
        VqClipboard* store = nullptr;
        // store is assigned as the last act of the opening, so it stays null whenever the status
        // is not OK.
        status = status_of(err, err_len, [&] { store = open_store(path, length_of(path), history_limit); });
        return store;
    });
    if (out_status) {
        *out_status = status;
    }
    return opened;
}

VqClipboard* pyclipboard_open_or_set_aside(const char* path, int64_t history_limit, VqClipboardSalvageDone done,
                                           void* user_data, int32_t* out_cause, char** out_aside_path,
                                           char** out_damage, char* err, size_t err_len)
{
    return pyclipboard_open_or_set_aside_n(path, length_of(path), history_limit, done, user_data, out_cause,
                                           out_aside_path, out_damage, err, err_len);
}

// Three outcomes can be told apart. A handle with cause OK is a normal opening. A handle with the
// damaged or not-a-file cause is a fresh store, with the old entry moved to *out_aside_path. A
// null handle comes with the status of the failure in *out_cause.
VqClipboard* pyclipboard_open_or_set_aside_n(const char* path, uint64_t path_len, int64_t history_limit,
                                             VqClipboardSalvageDone done, void* user_data, int32_t* out_cause,
                                             char** out_aside_path, char** out_damage, char* err, size_t err_len)
{
    // Set beforehand for the case that an unexpected exception skips the assignment further down.
    if (out_cause) {
        *out_cause = VQ_CLIPBOARD_INTERNAL_FAULT;
    }
    return engine::guarded<VqClipboard*>(nullptr, err, err_len, [&]() -> VqClipboard* {
        Opening opening;
        VqClipboard* store = nullptr;
        const std::int32_t status = status_of(
            err, err_len, [&] { store = open_or_set_aside(path, path_len, history_limit, done, user_data, opening); });
        // On success the cause of the first opening is reported, which may be a failure that was
        // got over. Otherwise it is the status of the call itself.
        if (out_cause) {
            *out_cause = status == VQ_CLIPBOARD_OK ? opening.cause : status;
        }
        // The two texts are written just when something was set aside. After a normal opening or a
        // failed one they keep what the caller put there, so the caller should start them at null.
        if (store && opening.cause != VQ_CLIPBOARD_OK) {
            hand_out(out_aside_path, opening.aside);
            hand_out(out_damage, opening.damage);
        }
        return store;
    });
}

void pyclipboard_close(VqClipboard* store)
{
    // Deleting a null handle does nothing, so closing one is harmless. The guard keeps an
    // exception from crossing into C.
    engine::guarded(0, [&] {
        delete store;
        return 0;
    });
}

char* pyclipboard_database_path(const VqClipboard* store)
{
    // Reads the handle's own copy of the path, not the one in the shared database, so no lock is
    // needed. Null for a null handle.
    return engine::guarded<char*>(
        nullptr, [&]() -> char* { return store ? engine::to_c_string_or_null(store->path) : nullptr; });
}

char* pyclipboard_images_dir(VqClipboard* store)
{
    return engine::guarded<char*>(nullptr, [&]() -> char* {
        if (!store) {
            return nullptr;
        }
        // The path is set before the handle is handed out; the database path passed the UTF-8 check at opening, so the
        // folder beside it is UTF-8 too.
        const std::string text = cs::images_folder(store->database->path).string();
        return engine::to_c_string_or_null(text);
    });
}

bool pyclipboard_is_listening(const VqClipboard* store)
{
    // The flag belongs to the process: with two handles open, both report true while a listener
    // runs, whichever of them started it.
    return engine::guarded(false, [&] { return store && cs::process_state().listening.load(); });
}

uint64_t pyclipboard_max_format_bytes(void)
{
    return cs::kFormatLimit;
}

uint64_t pyclipboard_max_merged_image_pixels(void)
{
    // Reported so that a caller can judge a picture beforehand: 10000 by 6000 pixels is exactly
    // the 60000000 named here.
    return kMaxMergedImagePixels;
}

const char* pyclipboard_color_format_name(void)
{
    // The text belongs to the library and must not be freed, unlike the char* results of this
    // interface.
    return cs::kColorFormatName;
}

bool pyclipboard_try_pause_capture(VqClipboard* store)
{
    return engine::guarded(false, [&] {
        if (!store) {
            return false;
        }
        cs::CapturePause& pause = cs::process_state().capture_pause;
        std::lock_guard lock(pause.lock);
        // The count and the flag are looked at under one lock, so a capture that keeps its count
        // under that lock cannot begin between the test and the pause. With a capture under way
        // the flag is left alone and the caller has to try again.
        if (pause.in_progress != 0) {
            return false;
        }
        // A flag and not a counter: pausing twice succeeds twice, and a single resume ends both.
        // The pause holds for the process, whichever handle was passed.
        pause.paused = true;
        return true;
    });
}

size_t pyclipboard_capture_in_progress(VqClipboard* store)
{
    return engine::guarded<size_t>(0, [&]() -> size_t {
        if (!store) {
            return 0;
        }
        cs::CapturePause& pause = cs::process_state().capture_pause;
        std::lock_guard lock(pause.lock);
        // Lets a caller whose pause was refused see how many captures it is still waiting for. The
        // number can be out of date as soon as the lock is released.
        return pause.in_progress;
    });
}

void pyclipboard_resume_capture(VqClipboard* store)
{
    engine::guarded(0, [&] {
        if (store) {
            cs::CapturePause& pause = cs::process_state().capture_pause;
            std::lock_guard lock(pause.lock);
            // Resuming without a pause before it changes nothing.
            pause.paused = false;
        }
        return 0;
    });
}

void pyclipboard_set_record_private(VqClipboard* store, uint8_t flag)
{
    engine::guarded(0, [&] {
        if (store) {
            // Applies to the process; the handle is tested for null and otherwise unused. Any flag
            // other than 0 counts as true.
            cs::process_state().record_private.store(flag != 0);
        }
        return 0;
    });
}

int32_t pyclipboard_set_single_file_mode(VqClipboard* store, bool single_file, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The locks are nested here, the connection's first and the reader's second. Code that
            // needs both at once has to keep this order, or two threads could wait for each other.
            locked(store, [&](cs::Connection& db) {
                // Our own reader must not count as another program holding the file open.
                std::lock_guard reading(store->database->reader_lock);
                // Closed under the reader's lock, so no read can be using it. Other reads wait
                // until the reader has been opened again below.
                store->database->reader.reset();
                try {
                    cs::set_single_file_mode(db, single_file);
                } catch (const cs::StoreError&) {
                    // The mode was not changed, but the reader is already gone and must come back
                    // before the error goes on, or later reads would find none.
                    store->database->reader = cs::open_history_reader(store->database->path);
                    throw;
                }
                // Opened after the switch, so that the reader meets the file in its new mode.
                store->database->reader = cs::open_history_reader(store->database->path);
            });
        });
    });
}

bool pyclipboard_is_single_file_mode(VqClipboard* store)
{
    return engine::guarded(false, [&] {
        if (!store) {
            return false;
        }
        // The question goes to the reader, so it does not wait for a long write. A null handle is
        // answered with false above because reading() would throw, and this call has no way to
        // return a message.
        return reading(store, [&](cs::Connection& db) { return cs::is_single_file_mode(db); });
    });
}

int32_t pyclipboard_add_item(VqClipboard* store, const char* content, const char* content_type, const char* title,
                             int64_t* out_id, char* err, size_t err_len)
{
    // The lengths are measured here, so a text handed to this call ends at its first NUL. Texts
    // with NULs in them need the sized call.
    return pyclipboard_add_item_n(store, content, content ? std::strlen(content) : 0, content_type, title,
                                  title ? std::strlen(title) : 0, out_id, err, err_len);
}

int32_t pyclipboard_add_item_n(VqClipboard* store, const char* content, uint64_t content_len, const char* content_type,
                               const char* title, uint64_t title_len, int64_t* out_id, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // The record is made before the lock is taken, so a refused content costs no waiting.
            // A content type that is null or not UTF-8 counts as "text".
            cs::ItemRecord item =
                cs::new_item_record(required_text(content, content_len), text_arg(content_type).value_or("text"));
            item.title = text_arg(title, title_len);
            // Both steps share one lock, so no other holder of it can touch the item between its
            // insertion or refresh and the step that follows. The id may be that of an item that
            // was already there.
            const std::int64_t id = locked(store, [&](cs::Connection& db) {
                const std::int64_t added = cs::insert_or_refresh_item(db, item);
                cs::keep_outside_refresh(db, added);
                return added;
            });
            // Reached after both steps succeeded. On a failure *out_id keeps its value, so the
            // status has to be looked at first.
            if (out_id) {
                *out_id = id;
            }
        });
    });
}

void pyclipboard_set_history_limit(VqClipboard* store, int64_t limit)
{
    engine::guarded(0, [&] {
        if (!store) {
            return 0;
        }
        // The limit is kept twice, for this handle and for the process. Unlike at opening, a value
        // of 0 or less is stored as well.
        store->history_limit->store(limit);
        cs::process_state().history_limit.store(limit);
        // A limit below 1 is no instruction to delete everything: it ends here before the trim.
        if (limit < 1) {
            return 0;
        }
        // Trimmed now even beside an import, whose steps are short and leave the history alone:
        // a limit the user lowered must not wait for the next copy, nor for the import's end.
        trim_to(store, limit);
        return 0;
    });
}

int32_t pyclipboard_get_item(VqClipboard* store, int64_t id, char** out_json, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // An unknown id is not a failure: the JSON is then written from a null item and the
            // call returns OK.
            const auto item = reading(store, [&](cs::Connection& db) { return cs::load_item(db, id); });
            hand_out(out_json, engine::clipboard_item_json(item ? &*item : nullptr));
        });
    });
}

int32_t pyclipboard_get_image(VqClipboard* store, const char* image_id, uint8_t** out_data, uint64_t* out_len,
                              char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            const auto id = text_arg(image_id);
            if (!store || !id) {
                invalid_argument();
            }
            // Both outputs are cleared before the search, so a caller can tell the cases apart
            // with the status OK: null data means there is no such image, while non-null data with
            // length 0 is an image that holds no bytes.
            if (out_data) {
                *out_data = nullptr;
            }
            if (out_len) {
                *out_len = 0;
            }
            // Searched without locked() or reading(), since the function is given the shared
            // database itself and not one of its connections.
            const auto bytes = cs::find_image_bytes(*store->database, *id);
            if (!bytes) {
                return;
            }
            if (out_data) {
                // An empty image still gets a pointer, one that owns no bytes.
                static std::uint8_t empty_image = 0;
                *out_data = bytes->empty() ? &empty_image : engine::to_buffer(bytes->data(), bytes->size());
            }
            if (out_len) {
                *out_len = bytes->size();
            }
        });
    });
}

VqClipboardReadCancel* pyclipboard_read_cancel_new(void)
{
    // The caller owns the object and gives it back through pyclipboard_read_cancel_free. It has to
    // stay alive until the reads it was passed to have returned.
    return engine::guarded<VqClipboardReadCancel*>(nullptr, [] { return new VqClipboardReadCancel; });
}

void pyclipboard_read_cancel_set(VqClipboardReadCancel* cancel)
{
    engine::guarded(0, [&] {
        if (cancel) {
            // Meant to be called from another thread than the one that reads. Relaxed order is
            // enough because the flag announces no other data. It is not cleared here, so a read
            // that is started later with the same object is cancelled too.
            cancel->set.store(true, std::memory_order_relaxed);
        }
        return 0;
    });
}

void pyclipboard_read_cancel_free(VqClipboardReadCancel* cancel)
{
    engine::guarded(0, [&] {
        // Must not run while a read still holds the object, which the read sees through a bare
        // pointer.
        delete cancel;
        return 0;
    });
}

int32_t pyclipboard_get_history_rows(VqClipboard* store, int64_t offset, int64_t limit, const char* search,
                                     const char* kind, const char* app, const int64_t* created_from,
                                     const int64_t* created_before, bool hide_grouped, int64_t content_limit,
                                     const VqClipboardReadCancel* cancel, char** out_json, char* err, size_t err_len)
{
    // The strlen form of the call below. Both end in history_rows, so a change to the paging
    // belongs there.
    return history_rows(store, offset, limit, page_texts(search, kind, app), created_from, created_before, hide_grouped,
                        content_limit, cancel, out_json, err, err_len);
}

int32_t pyclipboard_get_history_rows_n(VqClipboard* store, int64_t offset, int64_t limit, const char* search,
                                       uint64_t search_len, const char* kind, uint64_t kind_len, const char* app,
                                       uint64_t app_len, const int64_t* created_from, const int64_t* created_before,
                                       bool hide_grouped, int64_t content_limit, const VqClipboardReadCancel* cancel,
                                       char** out_json, char* err, size_t err_len)
{
    return history_rows(store, offset, limit, {search, search_len, kind, kind_len, app, app_len}, created_from,
                        created_before, hide_grouped, content_limit, cancel, out_json, err, err_len);
}

int32_t pyclipboard_get_history(VqClipboard* store, int64_t offset, int64_t limit, const char* search, const char* kind,
                                const char* app, const int64_t* created_from, const int64_t* created_before,
                                bool hide_grouped, char** out_json, char* err, size_t err_len)
{
    // The older shape of the call: the content limit is 0 and there is nothing to cancel it with.
    return pyclipboard_get_history_rows(store, offset, limit, search, kind, app, created_from, created_before,
                                        hide_grouped, 0, nullptr, out_json, err, err_len);
}

int32_t pyclipboard_search_group_rows(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                      const char* search, const char* kind, const char* app,
                                      const int64_t* created_from, const int64_t* created_before, int64_t content_limit,
                                      const VqClipboardReadCancel* cancel, char** out_json, char* err, size_t err_len)
{
    // Shares group_rows with the sized form, as the history calls share history_rows.
    return group_rows(store, group_id, offset, limit, page_texts(search, kind, app), created_from, created_before,
                      content_limit, cancel, out_json, err, err_len);
}

int32_t pyclipboard_search_group_rows_n(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                        const char* search, uint64_t search_len, const char* kind, uint64_t kind_len,
                                        const char* app, uint64_t app_len, const int64_t* created_from,
                                        const int64_t* created_before, int64_t content_limit,
                                        const VqClipboardReadCancel* cancel, char** out_json, char* err, size_t err_len)
{
    return group_rows(store, group_id, offset, limit, {search, search_len, kind, kind_len, app, app_len}, created_from,
                      created_before, content_limit, cancel, out_json, err, err_len);
}

int32_t pyclipboard_search_items_by_group(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                          const char* search, const char* kind, const char* app,
                                          const int64_t* created_from, const int64_t* created_before, char** out_json,
                                          char* err, size_t err_len)
{
    return pyclipboard_search_group_rows(store, group_id, offset, limit, search, kind, app, created_from,
                                         created_before, 0, nullptr, out_json, err, err_len);
}

int32_t pyclipboard_get_group_item_ids(VqClipboard* store, const int64_t* group_id, int64_t* out_ids, size_t capacity,
                                       size_t* out_count, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // A null buffer is accepted when the capacity is 0, since nothing is then to be
            // written to it.
            if (capacity > 0 && !out_ids) {
                invalid_argument();
            }
            const auto ids = reading(store, [&](cs::Connection& db) {
                // The capacity goes in as the limit of the query, so the ids are bounded by the
                // caller's buffer before they are copied into it.
                return cs::group_item_ids(db, id_arg(group_id), static_cast<std::int64_t>(capacity),
                                          outside_unfinished_import(store));
            });
            std::copy(ids.begin(), ids.end(), out_ids);
            // This is the number of ids copied, not the size of the group. With a capacity of 100
            // and 250 items the caller sees at most 100 and asks pyclipboard_count_group_items for
            // the total.
            if (out_count) {
                *out_count = ids.size();
            }
        });
    });
}

int32_t pyclipboard_count_group_items(VqClipboard* store, const int64_t* group_id, int64_t* out_count, char* err,
                                      size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // Unlike the optional outputs elsewhere, the count is the whole purpose of this call,
            // so a null pointer is refused.
            if (!out_count) {
                invalid_argument();
            }
            *out_count = reading(store, [&](cs::Connection& db) {
                return cs::group_item_count(db, id_arg(group_id), outside_unfinished_import(store));
            });
        });
    });
}

int32_t pyclipboard_get_item_rows(VqClipboard* store, const int64_t* ids, size_t id_count, int64_t content_limit,
                                  char** out_json, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // Null with a count of 0 is an empty request. Null with a count above 0 would have the
            // span read from address zero.
            if (id_count > 0 && !ids) {
                invalid_argument();
            }
            const auto items = reading(store, [&](cs::Connection& db) {
                return cs::items_by_ids(db, std::span<const std::int64_t>(ids, id_count), content_limit,
                                        outside_unfinished_import(store));
            });
            hand_out(out_json, page_json(items));
        });
    });
}

int32_t pyclipboard_get_items_by_group(VqClipboard* store, const int64_t* group_id, int64_t offset, int64_t limit,
                                       char** out_json, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            const auto items = reading(store, [&](cs::Connection& db) {
                // The group is optional here and goes on as none when the pointer is null, in
                // contrast to the search call, which takes a plain group id.
                return cs::group_page(db, id_arg(group_id), offset, limit, outside_unfinished_import(store));
            });
            hand_out(out_json, page_json(items));
        });
    });
}

int32_t pyclipboard_get_groups(VqClipboard* store, char** out_json, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // Taken once, before the groups are listed, so the filter applies if the removal was
            // running when the call began, even if it ends meanwhile.
            const bool outside = outside_unfinished_import(store);
            const auto groups = reading(store, [&](cs::Connection& db) {
                std::vector<cs::GroupRecord> listed = cs::list_groups(db);
                if (outside) {
                    // Read through the same connection as the list itself, within one read. The
                    // groups named there are the ones the unfinished import made and its removal
                    // is about to delete.
                    const std::vector<std::int64_t> made = cs::import_journal_groups(db);
                    std::erase_if(listed, [&](const cs::GroupRecord& group) {
                        return std::find(made.begin(), made.end(), group.id) != made.end();
                    });
                }
                return listed;
            });
            hand_out(out_json, cs::groups_json(groups));
        });
    });
}

int32_t pyclipboard_get_source_apps(VqClipboard* store, char** out_json, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            const auto apps = reading(store, [&](cs::Connection& db) { return cs::source_apps(db); });
            // Builds an array of objects such as {"app":"editor","count":3}, in the order in which
            // the source apps were returned. With none the result is an empty array.
            engine::JsonWriter json;
            json.begin_array();
            for (const auto& [app, count] : apps) {
                json.begin_object().key("app").value(std::string_view(app)).key("count").value(count).end_object();
            }
            hand_out(out_json, json.end_array().str());
        });
    });
}

int32_t pyclipboard_create_group(VqClipboard* store, const char* name, const char* color, const char* icon,
                                 int64_t group_type, const char* filter_rule, int64_t* out_id, char* err,
                                 size_t err_len)
{
    return pyclipboard_create_group_n(store, name, length_of(name), color, length_of(color), icon, length_of(icon),
                                      group_type, filter_rule, length_of(filter_rule), out_id, err, err_len);
}

int32_t pyclipboard_create_group_n(VqClipboard* store, const char* name, uint64_t name_len, const char* color,
                                   uint64_t color_len, const char* icon, uint64_t icon_len, int64_t group_type,
                                   const char* filter_rule, uint64_t filter_rule_len, int64_t* out_id, char* err,
                                   size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // Converted and checked before the lock is taken, so a bad name, colour or rule is
            // refused without waiting for a write in progress. The null test stands ahead of it so
            // that a missing handle is reported first.
            const cs::GroupDefinition group = group_definition(name, name_len, color, color_len, icon, icon_len,
                                                               group_type, filter_rule, filter_rule_len);
            const std::int64_t id = locked(store, [&](cs::Connection& db) { return cs::create_group(db, group); });
            if (out_id) {
                *out_id = id;
            }
        });
    });
}

int32_t pyclipboard_update_group(VqClipboard* store, int64_t group_id, const char* name, const char* color,
                                 const char* icon, int64_t group_type, const char* filter_rule, char* err,
                                 size_t err_len)
{
    return pyclipboard_update_group_n(store, group_id, name, length_of(name), color, length_of(color), icon,
                                      length_of(icon), group_type, filter_rule, length_of(filter_rule), err, err_len);
}

int32_t pyclipboard_update_group_n(VqClipboard* store, int64_t group_id, const char* name, uint64_t name_len,
                                   const char* color, uint64_t color_len, const char* icon, uint64_t icon_len,
                                   int64_t group_type, const char* filter_rule, uint64_t filter_rule_len, char* err,
                                   size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // Built from the same arguments as at creation, and the definition goes over as a
            // whole: a text passed as null arrives as none, so a caller that changes one field has
            // to pass the others too.
            const cs::GroupDefinition group = group_definition(name, name_len, color, color_len, icon, icon_len,
                                                               group_type, filter_rule, filter_rule_len);
            locked(store, [&](cs::Connection& db) { cs::update_group(db, group_id, group); });
        });
    });
}

int32_t pyclipboard_delete_group(VqClipboard* store, int64_t group_id, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len,
                         [&] { locked(store, [&](cs::Connection& db) { cs::delete_group(db, group_id); }); });
    });
}

bool pyclipboard_group_type_accepts(int64_t group_type, const char* content_type, const char* sub_kind)
{
    // Needs no handle and touches no database. A text that is null or not UTF-8 goes in as none.
    return engine::guarded(
        false, [&] { return cs::group_type_accepts(group_type, text_arg(content_type), text_arg(sub_kind)); });
}

const char* pyclipboard_text_sub_kind(const char* text)
{
    return pyclipboard_text_sub_kind_n(text, length_of(text));
}

const char* pyclipboard_text_sub_kind_n(const char* text, uint64_t text_len)
{
    // The result points to a literal and must not be freed. The empty text stands for null, for
    // text that is not UTF-8 and for a kind that is not listed below.
    return engine::guarded<const char*>("", [&]() -> const char* {
        const auto value = text_arg(text, text_len);
        if (!value) {
            return "";
        }
        const std::string kind = cs::text_sub_kind(*value, false);
        // kind is a local string, so a pointer into it would dangle after the return. The matching
        // literal is returned instead, as it lives as long as the program. A new kind has to be
        // added to this list, or it is reported as "".
        for (const char* known : {"url", "path", "color"}) {
            if (kind == known) {
                return known;
            }
        }
        return "";
    });
}

int32_t pyclipboard_reorder_group(VqClipboard* store, int64_t group_id, const int64_t* upper_id,
                                  const int64_t* lower_id, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The two neighbours are optional, and null says that there is none given on that
            // side.
            locked(store,
                   [&](cs::Connection& db) { cs::reorder_group(db, group_id, id_arg(upper_id), id_arg(lower_id)); });
        });
    });
}

int32_t pyclipboard_reorder_item(VqClipboard* store, int64_t item_id, const int64_t* upper_id, const int64_t* lower_id,
                                 char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            locked(store,
                   [&](cs::Connection& db) { cs::reorder_item(db, item_id, id_arg(upper_id), id_arg(lower_id)); });
        });
    });
}

int32_t pyclipboard_move_to_group(VqClipboard* store, const int64_t* item_ids, size_t item_count,
                                  const int64_t* group_id, bool at_top, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // A null list counts as empty whatever item_count says, where
            // pyclipboard_get_item_rows refuses the same input. The ids are copied before the lock
            // is taken.
            const std::vector<std::int64_t> ids =
                item_ids ? std::vector<std::int64_t>(item_ids, item_ids + item_count) : std::vector<std::int64_t>{};
            locked(store, [&](cs::Connection& db) { cs::move_to_group(db, ids, id_arg(group_id), at_top); });
        });
    });
}

// Opaque to C callers, who hold just a pointer to it. It gathers the rows of a backup over several
// calls until one import takes them together.
struct VqClipboardBackupRows {
    cs::GatheredRows rows;
};

// The import's helpers are templates, which only C++ linkage has.
extern "C++" {
namespace {

// Wraps the C callback for the importer. The pointer user_data is captured as it is, so what it
// points to must live for as long as the import may ask.
cs::ImportAsk import_ask(VqClipboardImportAsk ask, void* user_data)
{
    return [ask, user_data](bool removing, std::uint64_t done, std::uint64_t total) {
        // Without a callback there is nobody to stop the import, so it goes on.
        if (!ask) {
            return cs::ImportAnswer::go_on;
        }
        switch (ask(removing, done, total, user_data)) {
        case VQ_CLIPBOARD_IMPORT_CANCEL:
            return cs::ImportAnswer::cancel;
        case VQ_CLIPBOARD_IMPORT_LEAVE:
            return cs::ImportAnswer::leave;
        // An answer that is neither cancel nor leave counts as going on, so an unexpected number
        // from the caller does not stop an import.
        default:
            return cs::ImportAnswer::go_on;
        }
    };
}

// The caller's rows read in place (it keeps the texts for the whole call), in slices, asking
// between two when asked is set: a stop is heard long before the first step of a million rows.
template <class Row> cs::ImportRow import_row_view(const Row& row);

// A row without a group name or content, or with either not in UTF-8, fails the whole call. A
// faulty title is merely left out. The views point into the caller's texts.
template <> cs::ImportRow import_row_view(const VqClipboardImportRow& row)
{
    const auto group_name = text_view_arg(row.group_name);
    const auto content = text_view_arg(row.content);
    if (!group_name || !content) {
        invalid_argument();
    }
    return {*group_name, *content, text_view_arg(row.title)};
}

// The same rules with lengths given, so that a text with NULs in it arrives whole.
template <> cs::ImportRow import_row_view(const VqClipboardSizedImportRow& row)
{
    const auto group_name = text_view_arg(row.group_name, row.group_name_len);
    const auto content = text_view_arg(row.content, row.content_len);
    if (!group_name || !content) {
        invalid_argument();
    }
    return {*group_name, *content, text_view_arg(row.title, row.title_len)};
}

template <class Row>
std::vector<cs::ImportRow> import_row_views(const Row* rows, size_t row_count, const cs::ImportAsk* asked)
{
    // Null rows are accepted together with a count of 0, as an empty import.
    if (!rows && row_count > 0) {
        invalid_argument();
    }
    // 1 << 15 is 32768 rows. The caller is asked before rows at index 32767, 65535 and so on, so
    // fewer than 32768 rows bring no question, and a million bring 30.
    constexpr size_t kSlice = size_t{1} << 15;
    std::vector<cs::ImportRow> imported;
    imported.reserve(row_count);
    for (size_t at = 0; at < row_count; ++at) {
        if (asked && at % kSlice == kSlice - 1) {
            // Reported as not removing and with 0 of row_count done, because nothing has been
            // written yet. A stop given here leaves by a throw, so the database is untouched by
            // this call.
            cs::answer_before_steps((*asked)(false, 0, row_count));
        }
        imported.push_back(import_row_view(rows[at]));
    }
    return imported;
}

void write_counts(const cs::ImportCounts& counts, VqClipboardImportCounts* out_counts)
{
    if (out_counts) {
        *out_counts = {counts.added, counts.merged, counts.skipped, counts.present};
    }
}

// Whatever SQLite cached for the import goes back to the heap once it ends.
void release_import_caches(VqClipboard* store)
{
    // The two locks are taken one after the other and not nested, so this cannot take part in a
    // deadlock over their order and holds up each connection just briefly.
    cs::SharedDatabase& database = *store->database;
    {
        std::lock_guard guard(database.lock);
        sqlite3_db_release_memory(database.connection->raw());
    }
    std::lock_guard reading(database.reader_lock);
    // The reader is replaced in pyclipboard_set_single_file_mode and can be absent, so it is
    // tested under its lock.
    if (database.reader) {
        sqlite3_db_release_memory(database.reader->raw());
    }
}

// The rows of a batch read in place and gathered.
template <class Row>
int32_t add_backup_rows(VqClipboardBackupRows* rows, const Row* batch, size_t count, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!rows) {
                invalid_argument();
            }
            // The views of the whole batch are made before add is called. A bad row in the middle
            // therefore throws while rows still holds what it held before, and no part of the
            // batch is taken in. No question is asked here, as there is no callback.
            rows->rows.add(import_row_views(batch, count, nullptr));
        });
    });
}

} // namespace
} // extern "C++"

int32_t pyclipboard_import_rows(VqClipboard* store, const VqClipboardImportRow* rows, size_t row_count, bool at_top,
                                VqClipboardImportAsk ask, void* user_data, VqClipboardImportCounts* out_counts,
                                char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // One wrapped callback serves both phases, the reading of the rows and the import, so
            // the caller can stop either with the same function.
            const cs::ImportAsk asked = import_ask(ask, user_data);
            // These are views, so the caller's rows and their texts must stay unchanged until the
            // call returns.
            const std::vector<cs::ImportRow> imported = import_row_views(rows, row_count, &asked);
            const cs::ImportCounts counts =
                cs::import_rows(*store->database, store->unfinished_import.get(), imported, at_top, asked);
            // Runs before the counts are written, and both are passed over when the import throws.
            // After a failure or a stop *out_counts therefore keeps its old values.
            release_import_caches(store);
            write_counts(counts, out_counts);
        });
    });
}

VqClipboardBackupRows* pyclipboard_backup_rows_new(char* err, size_t err_len)
{
    return engine::guarded<VqClipboardBackupRows*>(nullptr, err, err_len, [&]() -> VqClipboardBackupRows* {
        VqClipboardBackupRows* rows = nullptr;
        // The status is dropped because the null result already says that it failed; a message, if
        // there is one, is in err. The caller frees the object with pyclipboard_backup_rows_free.
        status_of(err, err_len, [&] { rows = new VqClipboardBackupRows(); });
        return rows;
    });
}

void pyclipboard_backup_rows_free(VqClipboardBackupRows* rows)
{
    engine::guarded(0, [&] {
        // Null is accepted and does nothing.
        delete rows;
        return 0;
    });
}

int32_t pyclipboard_backup_rows_add(VqClipboardBackupRows* rows, const VqClipboardImportRow* batch, size_t count,
                                    char* err, size_t err_len)
{
    // Both add calls share one template, which picks the row reader by the type of the batch, so
    // they differ just in how the lengths are found.
    return add_backup_rows(rows, batch, count, err, err_len);
}

int32_t pyclipboard_backup_rows_add_n(VqClipboardBackupRows* rows, const VqClipboardSizedImportRow* batch, size_t count,
                                      char* err, size_t err_len)
{
    return add_backup_rows(rows, batch, count, err, err_len);
}

int32_t pyclipboard_backup_rows_clear(VqClipboardBackupRows* rows, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!rows) {
                invalid_argument();
            }
            // Empties the object for another use; it still has to be freed afterwards.
            rows->rows.clear();
        });
    });
}

uint64_t pyclipboard_backup_rows_count(const VqClipboardBackupRows* rows)
{
    // Null counts as no rows, since this call has no status to report an error with.
    return engine::guarded<uint64_t>(0, [&]() -> uint64_t { return rows ? rows->rows.size() : 0; });
}

int32_t pyclipboard_import_backup_rows(VqClipboard* store, VqClipboardBackupRows* rows, bool at_top,
                                       VqClipboardImportAsk ask, void* user_data, VqClipboardImportCounts* out_counts,
                                       char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store || !rows) {
                invalid_argument();
            }
            // The rows were checked as they were added, so there is no reading phase here and the
            // first question comes from the import itself. The rows are not cleared here.
            const cs::ImportCounts counts = cs::import_rows(*store->database, store->unfinished_import.get(),
                                                            rows->rows, at_top, import_ask(ask, user_data));
            release_import_caches(store);
            write_counts(counts, out_counts);
        });
    });
}

int64_t pyclipboard_unfinished_import_found(const VqClipboard* store)
{
    return engine::guarded<int64_t>(0, [&]() -> int64_t {
        // 0 covers a null handle, a store that opened without an unfinished import and one whose
        // removal could not be started.
        return store && store->unfinished_import ? static_cast<int64_t>(store->unfinished_import->found()) : 0;
    });
}

bool pyclipboard_unfinished_import_removing(const VqClipboard* store)
{
    return engine::guarded(false,
                           [&] { return store && store->unfinished_import && store->unfinished_import->running(); });
}

int32_t pyclipboard_toggle_pin(VqClipboard* store, int64_t item_id, bool* out_pinned, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The value returned is handed out after the lock is released, so another thread may
            // have toggled the pin again by the time the caller reads it.
            const bool pinned = locked(store, [&](cs::Connection& db) { return cs::toggle_pin(db, item_id); });
            if (out_pinned) {
                *out_pinned = pinned;
            }
        });
    });
}

int32_t pyclipboard_update_item(VqClipboard* store, int64_t item_id, const char* content, const char* title, char* err,
                                size_t err_len)
{
    return pyclipboard_update_item_n(store, item_id, content, content ? std::strlen(content) : 0, title,
                                     title ? std::strlen(title) : 0, err, err_len);
}

int32_t pyclipboard_update_item_n(VqClipboard* store, int64_t item_id, const char* content, uint64_t content_len,
                                  const char* title, uint64_t title_len, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // Copied and checked before the lock, so a null or badly encoded content leaves the
            // item alone. A title that is null or not UTF-8 is passed on as none.
            const std::string text = required_text(content, content_len);
            locked(store, [&](cs::Connection& db) { cs::update_item(db, item_id, text, text_arg(title, title_len)); });
        });
    });
}

int32_t pyclipboard_delete_item(VqClipboard* store, int64_t item_id, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The path goes along with the connection because deleting an item can concern files
            // kept beside the database and not just its row.
            locked(store, [&](cs::Connection& db) { cs::delete_item(db, store->database->path, item_id); });
        });
    });
}

int32_t pyclipboard_clear_history(VqClipboard* store, bool keep_grouped, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The condition is a fixed piece of SQL and holds no text from the caller. With
            // keep_grouped it limits the deletion to items outside a group; without it no
            // condition is passed.
            const std::optional<std::string_view> condition =
                keep_grouped ? std::optional<std::string_view>("group_id IS NULL") : std::nullopt;
            // The last argument is the one that the call below names vacuum. It is always on here,
            // so the lock can be held for longer than the deletion alone takes.
            locked(store,
                   [&](cs::Connection& db) { cs::delete_items_where(db, store->database->path, condition, true); });
        });
    });
}

int32_t pyclipboard_clear_unpinned_ungrouped(VqClipboard* store, bool vacuum, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            locked(store, [&](cs::Connection& db) {
                // Both conditions must hold: an item that is pinned or sits in a group stays. The
                // caller decides on the vacuum, which rewrites the database and can take long on a
                // large one.
                cs::delete_items_where(db, store->database->path, "is_pinned = 0 AND group_id IS NULL", vacuum);
            });
        });
    });
}

} // extern "C"

namespace {

cs::MergedPasteOptions merged_options(bool with_html, bool move_to_top, const char* separator,
                                      std::uint64_t separator_len, bool plain_text, const char* direction,
                                      std::uint64_t direction_len, bool keep_merged)
{
    cs::MergedPasteOptions options;
    // The separator is the user's text, NULs and all; the direction is one of two words.
    options.separator = text_arg(separator, separator_len).value_or("\n");
    // The line end follows the clipboard in use and not the separator, which stays exactly as the
    // caller gave it. A null separator becomes a newline, while an empty one stays empty and joins
    // the items directly.
    options.line_end = cs::system_clipboard_line_end();
    options.rich = with_html;
    options.move_to_top = move_to_top;
    options.plain_text = plain_text;
    options.keep_merged = keep_merged;
    // Null and "vertical" both leave the default of the options in place, "horizontal" switches it
    // off, and another word is refused, so a misspelt direction does not silently give the wrong
    // layout.
    const auto layout = word_arg(direction, direction_len, "拼接方向");
    if (layout && *layout != "vertical") {
        if (*layout != "horizontal") {
            throw cs::StoreError("未知的拼接方向: " + *layout);
        }
        options.vertical = false;
    }
    return options;
}

// Called with the finished result, so when the paste throws, *out keeps the value the caller gave
// it.
void set_pasted(bool* out, bool value)
{
    if (out) {
        *out = value;
    }
}

} // namespace

int32_t pyclipboard_start_listener(VqClipboard* store, VqClipboardItemCallback callback, void* user_data, char* err,
                                   size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // The receiver has a place for either kind of callback. This call fills the first and
            // leaves the other null; the call below does the reverse.
            cs::start_listener(*store, cs::ItemReceiver{callback, nullptr, user_data});
        });
    });
}

int32_t pyclipboard_start_listener_with_text(VqClipboard* store, VqClipboardItemTextCallback callback, void* user_data,
                                             char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // For callers that want the text along with the item. They read it with
            // pyclipboard_item_text_bytes.
            cs::start_listener(*store, cs::ItemReceiver{nullptr, callback, user_data});
        });
    });
}

int32_t pyclipboard_item_text_bytes(const VqClipboardItemText* text, const char** out_data, uint64_t* out_len,
                                    char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // The pointer comes back from the caller, so it is checked to be a text the library
            // knows before its fields are read.
            if (!cs::is_item_text(text)) {
                invalid_argument();
            }
            // The pointer handed out is the text's own and not a copy, so it must not be freed.
            // The length is needed with it because the text may contain NULs.
            if (out_data) {
                *out_data = text->data;
            }
            if (out_len) {
                *out_len = text->size;
            }
        });
    });
}

void pyclipboard_set_refusal_callback(VqClipboardRefusalCallback callback, void* user_data)
{
    engine::guarded(0, [&] {
        // Takes no handle: one callback serves the process, and setting another replaces it.
        cs::set_refusal_callback(callback, user_data);
        return 0;
    });
}

void pyclipboard_stop_listener(VqClipboard* store)
{
    engine::guarded(0, [&] {
        if (store) {
            // The listener belongs to the process, so this stops it even when another handle
            // started it. The handle is tested for null and otherwise unused.
            cs::stop_listener();
        }
        return 0;
    });
}

int32_t pyclipboard_paste_item(VqClipboard* store, int64_t id, bool with_html, bool move_to_top, bool* pasted,
                               char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // False in *pasted with the status OK means that the item is gone, has nothing to
            // offer or was not accepted by the clipboard. A picture that does not decode is a
            // failure with its message instead.
            set_pasted(pasted,
                       cs::paste_item(*store->database, id, with_html, move_to_top, cs::system_clipboard_writer()));
        });
    });
}

int32_t pyclipboard_paste_as_file(VqClipboard* store, int64_t id, bool* pasted, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // False also covers an item that is not a text of the path kind and a list from which
            // no path was left.
            set_pasted(pasted, cs::paste_as_file(*store->database, id, cs::system_clipboard_writer()));
        });
    });
}

int32_t pyclipboard_paste_merged(VqClipboard* store, const int64_t* ids, size_t count, bool with_html, bool move_to_top,
                                 const char* separator, bool plain_text, const char* direction, bool keep_merged,
                                 int64_t** out_ids, size_t* out_count, char* err, size_t err_len)
{
    return pyclipboard_paste_merged_n(store, ids, count, with_html, move_to_top, separator, length_of(separator),
                                      plain_text, direction, length_of(direction), keep_merged, out_ids, out_count, err,
                                      err_len);
}

int32_t pyclipboard_paste_merged_n(VqClipboard* store, const int64_t* ids, size_t count, bool with_html,
                                   bool move_to_top, const char* separator, uint64_t separator_len, bool plain_text,
                                   const char* direction, uint64_t direction_len, bool keep_merged, int64_t** out_ids,
                                   size_t* out_count, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            if (!store) {
                invalid_argument();
            }
            // Copied in the caller's order. A null list counts as empty whatever count says.
            const std::vector<std::int64_t> wanted =
                ids ? std::vector<std::int64_t>(ids, ids + count) : std::vector<std::int64_t>{};
            const cs::MergedPasteOptions options = merged_options(with_html, move_to_top, separator, separator_len,
                                                                  plain_text, direction, direction_len, keep_merged);
            const cs::MergeOutcome outcome =
                cs::multi_paste_merge(*store->database, wanted, options, cs::system_clipboard_writer());
            // The merge returns its error as a value. Thrown here, it gets its status and message
            // like other store failures, and the outputs below are not written.
            if (outcome.error) {
                throw *outcome.error;
            }
            // Counts ids, while the buffer is sized in bytes: three ids make a buffer of 24. The
            // buffer belongs to the caller, who has to free it.
            if (out_count) {
                *out_count = outcome.ids.size();
            }
            if (out_ids) {
                *out_ids = reinterpret_cast<int64_t*>(
                    engine::to_buffer(outcome.ids.data(), outcome.ids.size() * sizeof(std::int64_t)));
            }
        });
    });
}

namespace {

int32_t write_text(const char* text, std::uint64_t text_len, bool recorded, char* err, size_t err_len)
{
    return engine::guarded<int32_t>(VQ_CLIPBOARD_INTERNAL_FAULT, err, err_len, [&] {
        return status_of(err, err_len, [&] {
            // Needs no handle, since nothing is read from a store. A write the clipboard turns
            // down is thrown and comes back as a status, where the paste calls report false.
            cs::set_clipboard_text(required_text(text, text_len), recorded, cs::system_clipboard_writer());
        });
    });
}

} // namespace

int32_t pyclipboard_set_clipboard_text(const char* text, char* err, size_t err_len)
{
    // The true has the text come back through the listener as a history item, like a copy made in
    // another program.
    return write_text(text, text ? std::strlen(text) : 0, true, err, err_len);
}

int32_t pyclipboard_set_clipboard_text_n(const char* text, uint64_t text_len, char* err, size_t err_len)
{
    return write_text(text, text_len, true, err, err_len);
}

int32_t pyclipboard_set_clipboard_text_unrecorded(const char* text, char* err, size_t err_len)
{
    // The false marks the write as the program's own, so that the listener skips it and the text
    // does not enter the history.
    return write_text(text, text ? std::strlen(text) : 0, false, err, err_len);
}

int32_t pyclipboard_set_clipboard_text_unrecorded_n(const char* text, uint64_t text_len, char* err, size_t err_len)
{
    return write_text(text, text_len, false, err, err_len);
}

bool pyclipboard_owns_clipboard(void)
{
    // Asks about the clipboard of the process, so no handle is needed.
    return engine::guarded(false, [] { return cs::system_clipboard_owns(); });
}

void pyclipboard_set_system_clipboard(const VqSystemClipboard* clipboard)
{
    engine::guarded(0, [&] {
        // The struct is copied, so the caller's own need not outlive the call, though what its
        // members point to must. Null takes the caller's clipboard away again.
        cs::set_system_clipboard(clipboard ? std::optional(*clipboard) : std::nullopt);
        return 0;
    });
}

bool pyclipboard_is_text_target(const char* target)
{
    // Settled through the format name, so the text targets are kept in one place, in the functions
    // of clipboard_mime.h. The null test comes first because a string_view cannot be made from
    // null.
    return engine::guarded(false, [&] { return target && cs::format_name_of_target(target) == "CF_UNICODETEXT"; });
}

bool pyclipboard_parse_color(const char* text, uint8_t* out)
{
    return pyclipboard_parse_color_n(text, length_of(text), out);
}

bool pyclipboard_parse_color_n(const char* text, uint64_t text_len, uint8_t* out)
{
    return engine::guarded(false, [&] {
        const auto value = text_arg(text, text_len);
        if (!value || !out) {
            return false;
        }
        const std::string_view trimmed = cs::trim_white_space(*value);
        std::optional<cs::Rgba> colour;
        // A leading '#' settles the notation: what follows has to be a hex colour, and the CSS
        // reading is not tried after a failure.
        if (!trimmed.empty() && trimmed.front() == '#') {
            colour = cs::parse_hex_color(trimmed.substr(1));
        } else {
            // Without '#' the readings are tried from the most explicit to the loosest: CSS
            // notation, then hex digits alone, then bare numbers. The first that succeeds wins, so
            // changing the order can change the colour a text stands for.
            colour = cs::parse_css_color(trimmed);
            if (!colour) {
                colour = cs::parse_hex_color(trimmed);
            }
            if (!colour) {
                // Bare numbers are wrapped and read as CSS: "255, 0, 0" becomes "rgb(255, 0, 0)".
                colour = cs::parse_css_color("rgb(" + std::string(trimmed) + ")");
            }
        }
        if (!colour) {
            return false;
        }
        // Written only on success, one byte for each element of Rgba, so out must have room for
        // the whole colour and keeps its content when the text is none.
        std::copy(colour->begin(), colour->end(), out);
        return true;
    });
}

char* pyclipboard_item_file_paths(const char* text)
{
    return engine::guarded<char*>(nullptr, [&] {
        const auto value = text_arg(text);
        engine::JsonWriter json;
        json.begin_array();
        // A null text, one that is not UTF-8 and one that is no list of paths all give the empty
        // array "[]", so the caller can parse the result without a special case. The result is
        // null only when the guard steps in.
        if (value) {
            for (const std::string& path : cs::parse_path_list(*value)) {
                json.value(std::string_view(path));
            }
        }
        json.end_array();
        return engine::to_c_string(json.str());
    });
}
