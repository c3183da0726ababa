// The import of backed-up rows through the flat interface: one transaction, so a stop or a bad row
// leaves the history exactly as it was, and a finished import puts each group's rows in file order.
#include "store_test_support.h"

namespace velqa::clipboard_store::testing {
namespace {

class StoreImport : public ::testing::Test {
  protected:
    struct Result {
        int32_t status = VQ_CLIPBOARD_OK;
        int64_t imported = -1;
        std::string message;
    };
    Result import(const std::vector<VqClipboardImportRow>& rows, VqClipboardImportStop stop = nullptr,
                  void* user = nullptr)
    {
        Result result;
        char err[256] = {};
        result.status = pyclipboard_import_rows(store.get(), rows.data(), rows.size(), false, stop, user,
                                                &result.imported, err, sizeof err);
        result.message = err;
        return result;
    }
    // Everything an import may change.
    std::string contents()
    {
        return raw.query("SELECT id, content, title, group_id, group_order, item_order FROM clipboard ORDER BY id") +
               raw.query("SELECT id, name, group_type FROM groups ORDER BY id");
    }

    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    OpenStore store{path};
    RawDatabase raw{path};
};

TEST_F(StoreImport, RowsLandInTheirGroupsInFileOrderAndKnownTextsStayWhereTheyAre)
{
    const int64_t a = store.group("A");
    const int64_t held = store.add("already in A");
    ASSERT_EQ(pyclipboard_move_to_group(store.get(), &held, 1, &a, false, nullptr, 0), VQ_CLIPBOARD_OK);
    store.group("Launch", 1);
    const Result result = import({{"A", "first", nullptr},
                                  {"B", "other", "T"},
                                  {"A", "second", nullptr},
                                  {"A", "already in A", nullptr},
                                  {"Launch", "not a link", nullptr},
                                  {"A", "first", nullptr}});
    ASSERT_EQ(result.status, VQ_CLIPBOARD_OK) << result.message;
    // "first" given twice is moved once, where its last row puts it.
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(
        raw.query("SELECT content FROM clipboard WHERE group_id = " + std::to_string(a) + " ORDER BY group_order"),
        "already in A,second,first");
    EXPECT_EQ(raw.query("SELECT g.name, c.content, c.title FROM clipboard c JOIN groups g ON g.id = c.group_id "
                        "WHERE g.name = 'B'"),
              "B|other|T");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE content = 'not a link'"), "0");
}

bool stop_at_once(uint64_t, void* asked)
{
    ++*static_cast<int*>(asked);
    return true;
}

TEST_F(StoreImport, AStoppedOrRefusedImportLeavesTheHistoryAsItWas)
{
    store.group("A");
    store.add("loose");
    const std::string before = contents();

    // Enough rows for the stop to be asked after several have been written.
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        texts.push_back("row " + std::to_string(i));
    }
    std::vector<VqClipboardImportRow> rows;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rows.push_back({i % 2 ? "A" : "New group", texts[i].c_str(), nullptr});
    }
    int asked = 0;
    const Result stopped = import(rows, stop_at_once, &asked);
    EXPECT_EQ(stopped.status, VQ_CLIPBOARD_REFUSED);
    EXPECT_EQ(stopped.message, "import cancelled");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(contents(), before);

    rows.push_back({"A", "\xff not text", nullptr});
    EXPECT_EQ(import(rows).status, VQ_CLIPBOARD_INVALID_ARGUMENT);
    EXPECT_EQ(contents(), before);

    // The same rows, unstopped, all land; the store is usable afterwards.
    rows.pop_back();
    const Result done = import(rows);
    ASSERT_EQ(done.status, VQ_CLIPBOARD_OK) << done.message;
    EXPECT_EQ(done.imported, 2000);
    EXPECT_NE(store.add("after"), 0);
}

} // namespace
} // namespace velqa::clipboard_store::testing
