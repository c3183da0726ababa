// The import of backed-up rows through the flat interface: a finished import puts each group's
// rows in file order; it commits in steps marked as one import, so a cancel, a failure or a
// leave followed by the next opening removes exactly what it added and keeps what the user did
// between two steps; a second import, or a second opening, never touches a live one.
#include "import_fixture.h"

namespace velqa::clipboard_store::testing {
namespace {

class StoreImport : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    OpenStore store{path};
    RawDatabase raw{path};
};

TEST_F(StoreImport, RowsLandInTheirGroupsInFileOrderAndTextsTheGroupHoldsStayWhereTheyAre)
{
    struct Case {
        bool at_top;
        const char* group_a;
    };
    const Case cases[] = {{false, "already in A,second,first"}, {true, "second,first,already in A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at_top ? "at the top" : "at the bottom");
        ScratchFolder folder;
        const std::string file = folder.file("clipboard.db");
        OpenStore fresh(file);
        RawDatabase look(file);
        const int64_t a = fresh.group("A");
        const int64_t held = fresh.add("already in A");
        ASSERT_EQ(pyclipboard_move_to_group(fresh.get(), &held, 1, &a, false, nullptr, 0), VQ_CLIPBOARD_OK);
        fresh.group("Launch", 1);
        const ImportResult result = import_into(fresh.get(),
                                                {{"A", "first", nullptr},
                                                 {"B", "other", "T"},
                                                 {"A", "second", nullptr},
                                                 {"A", "already in A", nullptr},
                                                 {"Launch", "not a link", nullptr},
                                                 {"A", "first", nullptr}},
                                                c.at_top);
        ASSERT_EQ(result.status, VQ_CLIPBOARD_OK) << result.message;
        // "first" given twice is moved once, where its last row puts it; the text A held is
        // already there; the launch group refuses plain words.
        EXPECT_EQ(result.counts.added, 3);
        EXPECT_EQ(result.counts.merged, 1);
        EXPECT_EQ(result.counts.present, 1);
        EXPECT_EQ(result.counts.skipped, 1);
        EXPECT_EQ(
            look.query("SELECT content FROM clipboard WHERE group_id = " + std::to_string(a) + " ORDER BY group_order"),
            c.group_a);
        EXPECT_EQ(look.query("SELECT g.name, c.content, c.title FROM clipboard c JOIN groups g ON g.id = c.group_id "
                             "WHERE g.name = 'B'"),
                  "B|other|T");
        EXPECT_EQ(look.query("SELECT COUNT(*) FROM clipboard WHERE content = 'not a link'"), "0");
        EXPECT_EQ(look.query("SELECT COUNT(*) FROM clipboard_import_items"), "0") << "a whole import leaves no journal";
    }
}

// Between two steps the user copies a new text, a text the import has just added and a text the
// import took over; a cancel then leaves the store as those copies alone would have.
TEST_F(StoreImport, ACancelRemovesWhatTheImportAddedAndKeepsTheUsersCopies)
{
    fill(store);
    // The same history and the same copies without any import.
    const std::string twin_path = scratch.file("twin.db");
    OpenStore twin(twin_path);
    fill(twin);
    const auto copies = [](OpenStore& into) {
        into.add("copied meanwhile");
        into.add("row 4999");
        into.add("row 4996");
    };
    copies(twin);
    RawDatabase twin_raw(twin_path);

    const GeneratedRows file(5000, [](int i) { return i % 3 == 0 ? "A" : i % 3 == 1 ? "New group" : "Launch"; });
    int asked = 0;
    bool removing_seen = false;
    const ImportResult result = import_into(store.get(), file.rows, false, [&](bool removing, uint64_t, uint64_t) {
        if (removing) {
            removing_seen = true;
            return VQ_CLIPBOARD_IMPORT_GO_ON;
        }
        if (++asked == 1) {
            // The last rows come first: row 4999 is in the store now, and row 4996 in its group.
            EXPECT_NE(raw.query("SELECT group_id FROM clipboard WHERE content = 'row 4999'"), "NULL");
            EXPECT_EQ(raw.query("SELECT g.name FROM clipboard c JOIN groups g ON g.id = c.group_id "
                                "WHERE c.content = 'row 4996'"),
                      "New group");
            copies(store);
        }
        return asked == 2 ? VQ_CLIPBOARD_IMPORT_CANCEL : VQ_CLIPBOARD_IMPORT_GO_ON;
    });
    EXPECT_EQ(result.status, VQ_CLIPBOARD_CANCELLED);
    EXPECT_EQ(result.message, "import cancelled");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(removing_seen);
    EXPECT_EQ(seen(raw), seen(twin_raw));
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
}

TEST_F(StoreImport, AFailedStepOrABadRowLeavesTheHistoryAsItWas)
{
    fill(store);
    const std::string before = seen(raw);
    const GeneratedRows file(6000, [](int i) { return i % 2 ? "A" : "New group"; });
    // A step past the first fails: the steps before it are removed again.
    raw.exec("CREATE TRIGGER planted BEFORE INSERT ON clipboard WHEN NEW.content = 'row 10' "
             "BEGIN SELECT RAISE(ABORT, 'planted failure'); END");
    int asked = 0;
    const ImportResult failed = import_into(store.get(), file.rows, false, [&](bool removing, uint64_t, uint64_t) {
        asked += removing ? 0 : 1;
        return VQ_CLIPBOARD_IMPORT_GO_ON;
    });
    EXPECT_EQ(failed.status, VQ_CLIPBOARD_FAILED);
    EXPECT_NE(failed.message.find("planted failure"), std::string::npos) << failed.message;
    EXPECT_GE(asked, 1) << "the failure came after a committed step";
    EXPECT_EQ(seen(raw), before);
    raw.exec("DROP TRIGGER planted");

    std::vector<VqClipboardImportRow> rows = file.rows;
    rows.push_back({"A", "\xff not text", nullptr});
    EXPECT_EQ(import_into(store.get(), rows).status, VQ_CLIPBOARD_INVALID_ARGUMENT);
    EXPECT_EQ(seen(raw), before);

    // The same rows, unstopped, all land; the store is usable afterwards.
    const ImportResult done = import_into(store.get(), file.rows);
    ASSERT_EQ(done.status, VQ_CLIPBOARD_OK) << done.message;
    EXPECT_EQ(done.counts.added + done.counts.merged + done.counts.present, 6000);
    EXPECT_NE(store.add("after"), 0);
}

// A left import stays until the next opening, which removes it; while it runs, a second opening
// of the database (here, another handle) leaves it alone, and a second import is refused.
TEST_F(StoreImport, ALeftImportIsRemovedByTheNextOpeningButALiveOneIsNot)
{
    fill(store);
    const std::string before = seen(raw);
    const GeneratedRows file(5000, [](int i) { return i % 2 ? "A" : "New group"; });

    int asked = 0;
    const ImportResult live = import_into(store.get(), file.rows, false, [&](bool, uint64_t, uint64_t) {
        if (++asked == 1) {
            OpenStore second(path);
            EXPECT_EQ(pyclipboard_unfinished_import_found(second.get()), 0);
            const ImportResult refused = import_into(second.get(), {{"A", "other", nullptr}});
            EXPECT_EQ(refused.status, VQ_CLIPBOARD_BUSY);
            EXPECT_EQ(refused.message, "another import is running");
        }
        return VQ_CLIPBOARD_IMPORT_GO_ON;
    });
    ASSERT_EQ(live.status, VQ_CLIPBOARD_OK) << live.message;
    EXPECT_GE(asked, 2);
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE content LIKE 'row %'"), "5000");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE content = 'other'"), "0");

    // Again, into a fresh copy of the history, and left after two steps.
    ScratchFolder again;
    const std::string left_path = again.file("clipboard.db");
    {
        OpenStore left(left_path);
        fill(left);
        asked = 0;
        const ImportResult result = import_into(left.get(), file.rows, false, [&](bool, uint64_t, uint64_t) {
            return ++asked == 2 ? VQ_CLIPBOARD_IMPORT_LEAVE : VQ_CLIPBOARD_IMPORT_GO_ON;
        });
        EXPECT_EQ(result.status, VQ_CLIPBOARD_INTERRUPTED);
        EXPECT_EQ(result.message, "import interrupted");
        EXPECT_EQ(pyclipboard_unfinished_import_found(left.get()), 0);
    }
    RawDatabase left_raw(left_path);
    const std::string left_seen = seen(left_raw);
    EXPECT_NE(left_seen, before) << "the steps done stay until the next opening";
    // An opening closed at once stops its removal after a step, or before one; the next goes on.
    {
        OpenStore closed_at_once(left_path);
        EXPECT_GT(pyclipboard_unfinished_import_found(closed_at_once.get()), 0);
    }
    OpenStore reopened(left_path);
    // An import on the reopened handle waits for the removal, then runs whole.
    const ImportResult after = import_into(reopened.get(), {{"A", "imported after the removal", nullptr}});
    ASSERT_EQ(after.status, VQ_CLIPBOARD_OK) << after.message;
    EXPECT_FALSE(pyclipboard_unfinished_import_removing(reopened.get())) << "the import did not wait for the removal";
    EXPECT_EQ(left_raw.query("SELECT COUNT(*) FROM clipboard WHERE content = 'imported after the removal'"), "1");
    left_raw.exec("DELETE FROM clipboard WHERE content = 'imported after the removal'");
    EXPECT_EQ(seen(left_raw), before);
}

// A large file is asked about while it is still handed over, before its first step: the
// program's end that stops it does not wait for the whole file to be copied and walked.
TEST_F(StoreImport, AStopIsHeardWhileALargeFileIsHandedOver)
{
    const GeneratedRows file(200000, [](int) { return "A"; });
    std::vector<uint64_t> done_when_asked;
    const ImportResult result = import_into(store.get(), file.rows, false, [&](bool, uint64_t done, uint64_t) {
        done_when_asked.push_back(done);
        return VQ_CLIPBOARD_IMPORT_LEAVE;
    });
    EXPECT_EQ(result.status, VQ_CLIPBOARD_INTERRUPTED);
    EXPECT_EQ(result.message, "import interrupted");
    ASSERT_EQ(done_when_asked.size(), 1u);
    EXPECT_EQ(done_when_asked.front(), 0u) << "asked only after a step";
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard"), "0");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard_import_items"), "0");
}

// Rows gathered batch by batch as a file is read import exactly as the same rows handed over
// at once: over more rows than the import reads back at a time, with untitled texts given again
// in other batches and other groups, titled ones, and texts the history already holds. Rows
// dropped with a clear (a file read again in another encoding) leave no trace.
TEST_F(StoreImport, GatheredRowsImportAsTheSameRowsHandedOverAtOnce)
{
    std::vector<std::string> texts;
    std::vector<VqClipboardImportRow> rows;
    const char* groups[] = {"A", "B", "New"};
    for (int i = 0; i < 5000; ++i) {
        texts.push_back("row " + std::to_string(i % 1700 == 0 ? 4996 : i % 2300));
    }
    for (int i = 0; i < 5000; ++i) {
        rows.push_back({groups[i % 3], texts[std::size_t(i)].c_str(), i % 11 == 0 ? "titled" : nullptr});
    }
    for (const bool at_top : {false, true}) {
        SCOPED_TRACE(at_top ? "at the top" : "at the bottom");
        std::string expected;
        VqClipboardImportCounts expected_counts{};
        {
            ScratchFolder folder;
            const std::string file = folder.file("clipboard.db");
            OpenStore reference(file);
            ASSERT_NO_FATAL_FAILURE(fill(reference));
            const ImportResult result = import_into(reference.get(), rows, at_top);
            ASSERT_EQ(result.status, VQ_CLIPBOARD_OK) << result.message;
            expected_counts = result.counts;
            RawDatabase look(file);
            expected = seen(look);
        }
        ScratchFolder folder;
        const std::string file = folder.file("clipboard.db");
        OpenStore gathered_into(file);
        ASSERT_NO_FATAL_FAILURE(fill(gathered_into));
        char err[256] = {};
        VqClipboardBackupRows* gathered = pyclipboard_backup_rows_new(err, sizeof err);
        ASSERT_NE(gathered, nullptr) << err;
        const VqClipboardImportRow dropped[] = {{"Dropped", "read in the wrong encoding", nullptr}};
        ASSERT_EQ(pyclipboard_backup_rows_add(gathered, dropped, 1, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        ASSERT_EQ(pyclipboard_backup_rows_clear(gathered, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        for (std::size_t first = 0; first < rows.size(); first += 777) {
            const std::size_t count = std::min<std::size_t>(777, rows.size() - first);
            ASSERT_EQ(pyclipboard_backup_rows_add(gathered, rows.data() + first, count, err, sizeof err),
                      VQ_CLIPBOARD_OK)
                << err;
        }
        EXPECT_EQ(pyclipboard_backup_rows_count(gathered), rows.size());
        VqClipboardImportCounts counts{};
        EXPECT_EQ(pyclipboard_import_backup_rows(gathered_into.get(), gathered, at_top, nullptr, nullptr, &counts, err,
                                                 sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        pyclipboard_backup_rows_free(gathered);
        EXPECT_EQ(counts.added, expected_counts.added);
        EXPECT_EQ(counts.merged, expected_counts.merged);
        EXPECT_EQ(counts.present, expected_counts.present);
        EXPECT_EQ(counts.skipped, expected_counts.skipped);
        RawDatabase look(file);
        EXPECT_EQ(seen(look), expected);
        EXPECT_EQ(look.query("SELECT COUNT(*) FROM groups WHERE name = 'Dropped'"), "0");
    }
}

// A batch with a row the store cannot take adds none of it.
TEST_F(StoreImport, AGatheredBatchWithABadRowAddsNoneOfIt)
{
    char err[256] = {};
    VqClipboardBackupRows* gathered = pyclipboard_backup_rows_new(err, sizeof err);
    ASSERT_NE(gathered, nullptr) << err;
    const VqClipboardImportRow good[] = {{"A", "kept", nullptr}};
    ASSERT_EQ(pyclipboard_backup_rows_add(gathered, good, 1, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    const VqClipboardImportRow bad[] = {{"A", "fine", nullptr}, {"A", "\xff\xfe", nullptr}, {nullptr, "x", nullptr}};
    for (const VqClipboardImportRow& row : {bad[1], bad[2]}) {
        const VqClipboardImportRow batch[] = {bad[0], row};
        EXPECT_EQ(pyclipboard_backup_rows_add(gathered, batch, 2, err, sizeof err), VQ_CLIPBOARD_INVALID_ARGUMENT);
    }
    EXPECT_EQ(pyclipboard_backup_rows_count(gathered), 1u);
    VqClipboardImportCounts counts{};
    ASSERT_EQ(pyclipboard_import_backup_rows(store.get(), gathered, false, nullptr, nullptr, &counts, err, sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    pyclipboard_backup_rows_free(gathered);
    EXPECT_EQ(raw.query("SELECT content FROM clipboard"), "kept");
}

} // namespace
} // namespace velqa::clipboard_store::testing
