// Opening, preparing and closing the history database through the flat interface.
#include "store_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace velqa::clipboard_store::testing {
namespace {

// Drives the clipboard store through its C calls on databases in scratch folders, then checks both
// the answers and what is left on disk. OpenStore holds a handle for the length of its scope, so
// the inner blocks decide when a store closes before its file is inspected, cut or opened again.
// RawDatabase is a second connection to the same file; it reads schema and rows past the store's
// own code and builds the old file for the upgrade. Failures are judged by status and by the text
// in the caller's buffer.
mode_t mode_of(const fs::path& path)
{
    // Starts zeroed, so a path that stat cannot read gives mode 0, which matches neither 0700 nor
    // 0600 and fails the comparison.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600.
    return info.st_mode & 0777;
}

TEST(StoreLifecycle, NewDatabaseHasTheCurrentSchemaInWriteAheadMode)
{
    ScratchFolder scratch;
    // Neither "a" nor "b" exists yet, so opening has to create two levels of folder, and the mode
    // of each is checked below.
    const fs::path db = scratch.path() / "a" / "b" / "clipboard.db";
    {
        // The store closes at the end of this block, so the checks after it see the finished file
        // and not a live connection's state.
        OpenStore store(db.string());
        ASSERT_NE(store.get(), nullptr) << store.open_error();
        EXPECT_FALSE(pyclipboard_is_single_file_mode(store.get()));
        EXPECT_EQ(take(pyclipboard_database_path(store.get())), db.string());
        EXPECT_EQ(take(pyclipboard_images_dir(store.get())), (db.parent_path() / "images").string());
        EXPECT_TRUE(fs::is_directory(db.parent_path() / "images"));
    }
    // Under a common umask of 022 a plainly created folder would come out as 0755; 0700 on both
    // levels shows that the outer folder is narrowed as well as the one holding the database.
    EXPECT_EQ(mode_of(scratch.path() / "a"), 0700u);
    EXPECT_EQ(mode_of(db.parent_path()), 0700u);
    EXPECT_EQ(mode_of(db), 0600u);
    RawDatabase raw(db.string());
    EXPECT_EQ(raw.query("PRAGMA user_version"), "2");
    // SQLite records write-ahead mode in the database file itself, so a fresh connection still
    // reports it after the store has closed.
    EXPECT_EQ(raw.query("PRAGMA journal_mode"), "wal");
    // The names come back in table order, so this pins the position of each column as well as its
    // presence. An upgraded file has a different order, checked in
    // OlderDatabasesAreUpgradedOnOpening.
    EXPECT_EQ(
        raw.query("SELECT group_concat(name) FROM pragma_table_info('clipboard')"),
        "id,title,content,html_content,content_type,image_id,thumbnail,item_order,is_pinned,paste_count,source_app,"
        "char_count,group_id,group_order,created_at,updated_at,sub_kind");
    EXPECT_EQ(raw.query("SELECT group_concat(name) FROM pragma_table_info('clipboard_formats')"),
              "id,event_id,format_id,format_name,data,compressed");
    EXPECT_EQ(raw.query("SELECT group_concat(name) FROM pragma_table_info('groups')"),
              "id,name,color,icon,item_order,created_at,group_type,filter_rule");
    // The inner ORDER BY makes the joined list independent of the order of creation, and the
    // filter leaves out the indexes SQLite makes by itself for UNIQUE constraints.
    EXPECT_EQ(
        raw.query(
            "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
            "'sqlite_autoindex%' ORDER BY name)"),
        "idx_clipboard_group,idx_clipboard_group_order,idx_clipboard_image_id,idx_clipboard_item_order,"
        "idx_clipboard_kind_order,idx_clipboard_order,idx_clipboard_sub_kind_order,idx_clipboard_twin,"
        "idx_formats_event,ux_formats_event_format");
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
}

TEST(StoreLifecycle, ReopeningKeepsItemsGroupsAndTheStorageMode)
{
    ScratchFolder scratch;
    const std::string db = scratch.file("clipboard.db");
    int64_t item = 0;
    int64_t group = 0;
    {
        OpenStore store(db);
        item = store.add("kept");
        group = store.group("Work");
        char err[64] = {};
        // The switch is made after the writes, so the item and the group have to survive both the
        // change of storage mode and the reopening.
        ASSERT_EQ(pyclipboard_set_single_file_mode(store.get(), true, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        EXPECT_TRUE(pyclipboard_is_single_file_mode(store.get()));
    }
    OpenStore again(db);
    ASSERT_NE(again.get(), nullptr) << again.open_error();
    EXPECT_TRUE(pyclipboard_is_single_file_mode(again.get()));
    EXPECT_EQ(ids_of(again.item(item)).front(), item);
    char* json = nullptr;
    char err[64] = {};
    ASSERT_EQ(pyclipboard_get_groups(again.get(), &json, err, sizeof err), VQ_CLIPBOARD_OK);
    // Compares the whole list: reopening must neither lose the group nor add another beside it.
    EXPECT_EQ(ids_of(take(json)), std::vector<int64_t>{group});
    // Switches back on a handle that was opened in single-file mode, so the mode found at opening
    // can still be changed.
    ASSERT_EQ(pyclipboard_set_single_file_mode(again.get(), false, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_FALSE(pyclipboard_is_single_file_mode(again.get()));
}

// The write-ahead log goes with the last close: its pages are in the database and neither
// "-wal" nor "-shm" stays beside it.
TEST(StoreLifecycle, ClosingTheStoreFoldsItsLogIntoTheDatabase)
{
    ScratchFolder scratch;
    const std::string db = scratch.file("clipboard.db");
    int64_t item = 0;
    {
        OpenStore store(db);
        ASSERT_NE(store.get(), nullptr) << store.open_error();
        item = store.add("kept");
        store.group("Work");
        // Shows that a log exists while the store is open; without this, its absence after the
        // block would prove nothing about closing.
        EXPECT_TRUE(fs::exists(db + "-wal"));
    }
    EXPECT_FALSE(fs::exists(db + "-wal"));
    EXPECT_FALSE(fs::exists(db + "-shm"));
    // With the log gone, the item can come only from the database file, so finding it shows that
    // closing copied the pages before removing the log.
    OpenStore again(db);
    EXPECT_EQ(ids_of(again.item(item)).front(), item);
}

TEST(StoreLifecycle, SwitchingToSingleFileFailsWhileAnotherConnectionHoldsTheLog)
{
    ScratchFolder scratch;
    const std::string db = scratch.file("clipboard.db");
    OpenStore store(db);
    RawDatabase other(db);
    // SQLite opens files lazily. This read makes the second connection really attach to the log,
    // which is what blocks the switch; leaving write-ahead mode needs the database to itself.
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM clipboard"), "0");
    const Failure failure = failure_of(
        [&](char* err, size_t len) { return pyclipboard_set_single_file_mode(store.get(), true, err, len); });
    // rfind with position 0 can match only at the start, so this is a "starts with" test. The text
    // after the prefix is left open.
    EXPECT_EQ(failure.message.rfind("切换存储方式失败（数据库可能正被其他程序使用）: ", 0), 0u) << failure.message;
    // A failed switch must leave the reported mode as it was.
    EXPECT_FALSE(pyclipboard_is_single_file_mode(store.get()));
}

TEST(StoreLifecycle, BadPathsAndBadFilesFailWithTheirMessages)
{
    ScratchFolder scratch;
    const std::string random_file = scratch.file("random.db");
    {
        // The fixed seed writes the same 8192 bytes on each run, so a failure can be repeated.
        std::mt19937 bytes(7);
        std::ofstream out(random_file, std::ios::binary);
        for (int k = 0; k < 8192; ++k) {
            out.put(static_cast<char>(bytes()));
        }
    }
    const std::string truncated = scratch.file("truncated.db");
    {
        OpenStore store(truncated);
        // Each item holds over 200 characters, so 300 of them put more than 60,000 into the file,
        // and cutting it to a third removes pages that are in use.
        for (int k = 0; k < 300; ++k) {
            store.add(("item " + std::to_string(k) + std::string(200, 'x')).c_str());
        }
        char err[64] = {};
        // Single-file mode keeps the content in the main file, with no write-ahead log from which
        // the lost pages could be recovered.
        ASSERT_EQ(pyclipboard_set_single_file_mode(store.get(), true, err, sizeof err), VQ_CLIPBOARD_OK);
    }
    // Has to follow the block above: the store must be closed before its file is cut.
    fs::resize_file(truncated, fs::file_size(truncated) / 3);
    const fs::path locked = scratch.path() / "locked";
    fs::create_directory(locked);
    // Read and execute without write: the folder can be entered, but nothing can be created in it.
    // A database directly inside fails at opening, one in a new subfolder already fails at making
    // the folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

    struct Case {
        std::string path;
        std::string prefix;
    };
    // The cases cover three stages: the path is refused, its folder cannot be made, or SQLite
    // cannot open the file. URIs are refused whatever the case of "file:". The last path is not
    // UTF-8: C3 starts a two-byte character, but 28 is not a continuation byte.
    const std::vector<Case> cases = {
        {random_file, "打开数据库失败: "},
        {truncated, "打开数据库失败: "},
        // Read-only even for root: a folder SQLite cannot create a file in, and one no folder can be made in.
        {"/proc/velqa-clipboard.db", "打开数据库失败: "},
        {"/proc/velqa/clipboard.db", "创建目录失败: "},
        {(locked / "clipboard.db").string(), "打开数据库失败: "},
        {(locked / "sub" / "clipboard.db").string(), "创建目录失败: "},
        {"file:" + scratch.file("uri.db") + "?mode=memory", "invalid database path"},
        {"FILE:clipboard.db", "invalid database path"},
        {"\xC3\x28.db", "invalid database path"},
    };
    for (const Case& c : cases) {
        if (::geteuid() == 0 && c.path.find("locked") != std::string::npos) {
            continue; // root writes into read-only folders
        }
        char err[1024] = {};
        VqClipboard* store = pyclipboard_open(c.path.c_str(), err, sizeof err);
        EXPECT_EQ(store, nullptr) << c.path;
        // Does nothing for the expected null, and releases the handle if an opening succeeds
        // against expectation, since EXPECT_EQ lets the loop go on.
        pyclipboard_close(store);
        EXPECT_EQ(std::string(err).rfind(c.prefix, 0), 0u) << c.path << ": " << err;
    }
    char err[64] = {};
    EXPECT_EQ(pyclipboard_open(nullptr, err, sizeof err), nullptr);
    EXPECT_STREQ(err, "invalid database path");
    EXPECT_FALSE(fs::exists(scratch.file("uri.db")));
}

TEST(StoreLifecycle, MessagesAreCutOnCharacterBoundaries)
{
    // The length is the buffer size given to the call and includes the closing zero: 1 leaves room
    // for no text, 5 for "inva", and 17 just fits the sixteen characters of "invalid argument".
    struct Case {
        size_t length;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{1, ""}, {5, "inva"}, {17, "invalid argument"}}) {
        char err[32];
        // Filled with a visible character so that the closing zero must come from the call;
        // without it the string would run on into the '#' signs.
        std::fill(std::begin(err), std::end(err), '#');
        EXPECT_EQ(pyclipboard_delete_item(nullptr, 1, err, c.length), VQ_CLIPBOARD_INVALID_ARGUMENT);
        EXPECT_EQ(std::string(err), c.expected);
    }
    ScratchFolder scratch;
    OpenStore store(scratch.file("clipboard.db"));
    // "分组不存在" is five three-byte characters: eight bytes of room keep two of them.
    const int64_t item = store.add("x");
    // No group has been created in this new database, so the id cannot exist.
    const int64_t missing = 999;
    // Nine bytes less the closing zero leave eight. Two characters take six; a cut by bytes alone
    // would add two bytes of the third and leave broken UTF-8.
    char err[9];
    EXPECT_EQ(pyclipboard_move_to_group(store.get(), &item, 1, &missing, false, err, sizeof err),
              VQ_CLIPBOARD_NOT_FOUND);
    EXPECT_EQ(std::string(err), "分组");
    // The message buffer is optional: with null and size 0 the status is still returned.
    EXPECT_EQ(pyclipboard_move_to_group(store.get(), &item, 1, &missing, false, nullptr, 0), VQ_CLIPBOARD_NOT_FOUND);
}

TEST(StoreLifecycle, EveryCallOnANullHandleGivesItsNullResult)
{
    char err[64] = {};
    // The call runs as the argument, so err is already filled when the body reads it. Clearing it
    // afterwards makes the next call write its own message instead of passing on the previous one.
    const auto expect_invalid = [&](int32_t status) {
        EXPECT_EQ(status, VQ_CLIPBOARD_INVALID_ARGUMENT);
        EXPECT_STREQ(err, "invalid argument");
        err[0] = 0;
    };
    // A marker that is compared but not dereferenced. Being other than null, it also reveals a
    // call that clears the result on failure.
    char* json = reinterpret_cast<char*>(1);
    const int64_t id = 1;
    expect_invalid(pyclipboard_add_item(nullptr, "x", nullptr, nullptr, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_get_item(nullptr, 1, &json, err, sizeof err));
    expect_invalid(pyclipboard_get_image(nullptr, "a", nullptr, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_get_history(nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, false, &json,
                                           err, sizeof err));
    expect_invalid(pyclipboard_search_items_by_group(nullptr, 1, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     &json, err, sizeof err));
    expect_invalid(pyclipboard_get_items_by_group(nullptr, &id, 0, 1, &json, err, sizeof err));
    expect_invalid(pyclipboard_get_groups(nullptr, &json, err, sizeof err));
    expect_invalid(pyclipboard_get_source_apps(nullptr, &json, err, sizeof err));
    expect_invalid(pyclipboard_create_group(nullptr, "g", nullptr, nullptr, 0, nullptr, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_update_group(nullptr, 1, "g", nullptr, nullptr, 0, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_delete_group(nullptr, 1, err, sizeof err));
    expect_invalid(pyclipboard_reorder_group(nullptr, 1, nullptr, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_reorder_item(nullptr, 1, nullptr, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_move_to_group(nullptr, &id, 1, nullptr, false, err, sizeof err));
    expect_invalid(pyclipboard_toggle_pin(nullptr, 1, nullptr, err, sizeof err));
    expect_invalid(pyclipboard_update_item(nullptr, 1, "x", nullptr, err, sizeof err));
    expect_invalid(pyclipboard_delete_item(nullptr, 1, err, sizeof err));
    expect_invalid(pyclipboard_clear_history(nullptr, false, err, sizeof err));
    expect_invalid(pyclipboard_clear_unpinned_ungrouped(nullptr, false, err, sizeof err));
    expect_invalid(pyclipboard_set_single_file_mode(nullptr, true, err, sizeof err));
    EXPECT_EQ(json, reinterpret_cast<char*>(1)) << "no result is written on failure";
    EXPECT_EQ(pyclipboard_database_path(nullptr), nullptr);
    EXPECT_EQ(pyclipboard_images_dir(nullptr), nullptr);
    EXPECT_FALSE(pyclipboard_is_listening(nullptr));
    EXPECT_FALSE(pyclipboard_is_single_file_mode(nullptr));
    EXPECT_FALSE(pyclipboard_try_pause_capture(nullptr));
    EXPECT_EQ(pyclipboard_capture_in_progress(nullptr), 0u);
    // These calls return nothing, so the check is that they come back without crashing on null.
    pyclipboard_resume_capture(nullptr);
    pyclipboard_set_record_private(nullptr, 1);
    pyclipboard_set_history_limit(nullptr, 5);
    pyclipboard_close(nullptr);
    engine_string_free(nullptr);
    engine_buffer_free(nullptr, 0);
}

TEST(StoreLifecycle, CapturePauseAndProcessConstants)
{
    ScratchFolder scratch;
    OpenStore store(scratch.file("clipboard.db"));
    EXPECT_EQ(pyclipboard_capture_in_progress(store.get()), 0u);
    EXPECT_TRUE(pyclipboard_try_pause_capture(store.get()));
    // Undoes the successful pause above before the store closes.
    pyclipboard_resume_capture(store.get());
    EXPECT_FALSE(pyclipboard_is_listening(store.get()));
    EXPECT_STREQ(pyclipboard_color_format_name(), "Velqa.Color");
    // Compares addresses, not text as the line above does: repeated calls must return the same
    // string.
    EXPECT_EQ(pyclipboard_color_format_name(), pyclipboard_color_format_name());
    EXPECT_EQ(pyclipboard_max_merged_image_pixels(), 60000000u);
}

TEST(StoreLifecycle, OlderDatabasesAreUpgradedOnOpening)
{
    ScratchFolder scratch;
    const std::string db = scratch.file("clipboard.db");
    {
        RawDatabase raw(db);
        // The version 1 layout: it lacks title, sub_kind, group_order and compressed, which the
        // upgrade has to add.
        raw.exec(
            "CREATE TABLE clipboard (id INTEGER PRIMARY KEY AUTOINCREMENT, content TEXT NOT NULL, html_content TEXT,"
            " content_type TEXT NOT NULL DEFAULT 'text', image_id TEXT, thumbnail TEXT, item_order INTEGER NOT NULL "
            "DEFAULT 0,"
            " is_pinned INTEGER NOT NULL DEFAULT 0, paste_count INTEGER NOT NULL DEFAULT 0, source_app TEXT, "
            "char_count INTEGER,"
            " group_id INTEGER, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
            "CREATE TABLE clipboard_formats (id INTEGER PRIMARY KEY AUTOINCREMENT, event_id INTEGER NOT NULL,"
            " format_id INTEGER NOT NULL, format_name TEXT NOT NULL, data BLOB);"
            "CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, color TEXT, icon "
            "TEXT,"
            " item_order INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);"
            "PRAGMA user_version = 1;");
        // Each row exercises one rule: a link, a text in a group, an image, files whose extensions
        // differ in case, and a text marked as a colour only by its format row. Item 1 also has
        // two rows for format 13, so the upgrade meets duplicates. After C++ and JSON unescaping
        // the first file is C:\a.pdf.
        raw.exec(
            "INSERT INTO clipboard (id, content, content_type, item_order, group_id, created_at, updated_at) VALUES"
            " (1, 'https://example.org', 'text', 1000, NULL, 1, 1),"
            " (2, 'plain words', 'text', 2000, 7, 1, 1),"
            " (3, 'photo', 'image', 3000, NULL, 1, 1),"
            " (4, '{\"files\":[\"C:\\\\a.pdf\",\"C:\\\\b.PDF\"]}', 'file', 4000, NULL, 1, 1),"
            " (5, 'anything', 'text', 5000, NULL, 1, 1);"
            "INSERT INTO clipboard_formats (event_id, format_id, format_name, data) VALUES"
            " (5, 49999, 'Velqa.Color', x'00'), (1, 13, 'CF_UNICODETEXT', x'00'), (1, 13, 'CF_UNICODETEXT', x'01');");
        // Groups here already have a type but no filter_rule column, so the upgrade must cope with
        // a table that is partly extended.
        raw.exec("ALTER TABLE groups ADD COLUMN group_type INTEGER NOT NULL DEFAULT 0;"
                 "INSERT INTO groups (name, item_order, created_at, group_type) VALUES ('old images', 1000, 1, 4), "
                 "('old texts', 2000, 1, 3);");
    }
    OpenStore store(db);
    ASSERT_NE(store.get(), nullptr) << store.open_error();
    RawDatabase raw(db);
    EXPECT_EQ(raw.query("PRAGMA user_version"), "2");
    // Added columns land at the end of an existing table, so the order differs from that of a new
    // database; code reading this table must not rely on column positions.
    EXPECT_EQ(raw.query("SELECT group_concat(name) FROM pragma_table_info('clipboard')"),
              "id,content,html_content,content_type,image_id,thumbnail,item_order,is_pinned,paste_count,source_app,"
              "char_count,"
              "group_id,created_at,updated_at,title,sub_kind,group_order");
    // Item 2 is in a group and takes its item_order, 2000, as group_order; the others have no
    // group and stay NULL. Item 4 gives "pdf" because .pdf and .PDF count as the same. Item 5 is
    // "color" though its text is "anything", so the format row decides.
    EXPECT_EQ(raw.query("SELECT id, sub_kind, COALESCE(group_order, 'NULL') FROM clipboard ORDER BY id"),
              "1|url|NULL,2||2000,3||NULL,4|pdf|NULL,5|color|NULL");
    // Old types 4 and 3 both become type 3, and the difference between them moves into the rule:
    // image for the first, text for the second.
    EXPECT_EQ(raw.query("SELECT name, group_type, filter_rule FROM groups ORDER BY id"),
              "old images|3|{\"kind\":\"image\"},old texts|3|{\"kind\":\"text\"}");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM pragma_table_info('clipboard_formats') WHERE name = 'compressed'"), "1");
    // The import's journal, which an older file lacks, and an import into the upgraded file.
    EXPECT_EQ(raw.query("SELECT group_concat(name) FROM pragma_table_info('clipboard_import_items')"),
              "item_id,added,item_order,updated_at,group_id,group_order,sub_kind");
    EXPECT_EQ(raw.query("SELECT group_concat(name) FROM pragma_table_info('clipboard_import_groups')"), "group_id");
    const VqClipboardImportRow row{"old texts 2", "imported into an old file", nullptr};
    VqClipboardImportCounts counts{};
    EXPECT_EQ(pyclipboard_import_rows(store.get(), &row, 1, false, nullptr, nullptr, &counts, nullptr, 0),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");

    // A current database keeps a stored sub-kind that a fresh classification would change.
    raw.exec("UPDATE clipboard SET sub_kind = 'path' WHERE id = 1");
    // The file is already at version 2, so this opening must not classify again; doing so would
    // turn the link in item 1 back from "path" to "url".
    OpenStore reopened(db);
    ASSERT_NE(reopened.get(), nullptr) << reopened.open_error();
    EXPECT_EQ(raw.query("SELECT sub_kind FROM clipboard WHERE id = 1"), "path");
}

} // namespace
} // namespace velqa::clipboard_store::testing
