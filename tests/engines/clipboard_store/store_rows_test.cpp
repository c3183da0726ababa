// Items read as list rows: a text only by the part a row shows, a group by its ids alone, and
// rows by the ids a list asks for.
#include "store_test_support.h"

#include <algorithm>

namespace velqa::clipboard_store::testing {
namespace {

// The limit counts code points, not bytes: nine four-byte characters come back as the first eight,
// which are 32 bytes.
constexpr int64_t kShown = 8;

class StoreRows : public ::testing::Test {
  protected:
    // A json left null turns into "<null>" in take, so a failed call shows up as a text without
    // the expected members instead of stopping the test here.
    std::string history_rows(int64_t limit = -1)
    {
        char* json = nullptr;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_get_history_rows(store.get(), 0, limit, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               false, kShown, nullptr, &json, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        return take(json);
    }
    std::string item_rows(const std::vector<int64_t>& ids)
    {
        char* json = nullptr;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_get_item_rows(store.get(), ids.data(), ids.size(), kShown, &json, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        return take(json);
    }
    // Reads the ids into exactly capacity slots. The count starts at 99 so that a call that never
    // writes it is noticed: with 5000 slots, 99 ids would come back instead of 1200. The smaller
    // of count and capacity is kept because resizing to a larger count would add zeros that the
    // store never wrote.
    std::vector<int64_t> group_ids(int64_t group, std::size_t capacity)
    {
        std::vector<int64_t> ids(capacity);
        std::size_t count = 99;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_get_group_item_ids(store.get(), &group, ids.data(), ids.size(), &count, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        ids.resize(std::min(count, capacity));
        return ids;
    }

    // The order of these members matters. The folder must exist before path names a file in it,
    // and the store opens that file before raw attaches to it. Destruction runs backwards, so both
    // connections are closed before the folder is removed.
    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    OpenStore store{path};
    RawDatabase raw{path};
};

// One row's JSON with its content and cut mark, as the row reads it and as the whole item.
struct RowCase {
    const char* name;
    const char* content_type;
    std::string content;
    const char* html; // null: none
    // The expected content of the row. The shortened HTML is not kept here but written out in the
    // test's loop.
    std::string shown;
    // True when the text or the HTML was shortened, so it can be true while shown equals content.
    bool cut;
};

TEST_F(StoreRows, ARowHoldsOnlyTheShownStartOfATextAndTheItemStaysWhole)
{
    const std::string four_bytes = "\xF0\x9F\x98\x80"; // U+1F600
    const std::string three_bytes = "\xE4\xBD\xA0";    // U+4F60
    std::string faces, mixed;
    // Nine rounds alternate "a" with the three-byte character, beginning with "a". The first eight
    // code points are therefore four of each, 4 + 4 * 3 = 16 bytes.
    for (int k = 0; k < 9; ++k) {
        faces += four_bytes;
        mixed += k % 2 ? three_bytes : "a";
    }
    // Eight code points fit and a ninth sets the mark. In the HTML case the text "ab" is complete,
    // but the HTML is cut to its first eight characters, "<b>ab</b", and that alone sets the mark.
    // The image description has 17 characters and still comes back whole.
    const std::vector<RowCase> cases = {
        {"short text", "text", "abc", nullptr, "abc", false},
        {"exactly the shown length", "text", "abcdefgh", nullptr, "abcdefgh", false},
        {"one code point more", "text", "abcdefghi", nullptr, "abcdefgh", true},
        {"four-byte code points", "text", faces, nullptr, faces.substr(0, 8 * 4), true},
        {"mixed widths", "text", mixed, nullptr, mixed.substr(0, 4 + 4 * 3), true},
        {"a short text with a long HTML", "text", "ab", "<b>ab</b><i>more</i>", "ab", true},
        {"an image description is never cut", "image", "[1920x1080 image]", nullptr, "[1920x1080 image]", false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // history_rows does not ask for one item, so a row left from the case before could satisfy
        // the searches below.
        raw.exec("DELETE FROM clipboard");
        const int64_t id = store.add(c.content.c_str(), c.content_type);
        // The add helper takes no HTML, so it is written through the second connection. The value
        // is pasted between single quotes, so a case's HTML must not contain one.
        if (c.html)
            raw.exec("UPDATE clipboard SET html_content = '" + std::string(c.html) +
                     "' WHERE id = " + std::to_string(id));
        const std::string whole = store.item(id);
        // Both ways of reading rows must agree. The closing quote in the searched text fixes where
        // the content ends, so a row that shows too much fails as well.
        for (const std::string& row : {history_rows(), item_rows({id})}) {
            EXPECT_NE(row.find("\"content\":\"" + c.shown + "\""), std::string::npos) << row;
            // Only a mark that is true is looked for, so a row with a false mark and a row with
            // none both count as not cut.
            EXPECT_EQ(row.find("\"content_cut\":true") != std::string::npos, c.cut) << row;
            if (c.html)
                EXPECT_NE(row.find("\"html_content\":\"<b>ab</b\""), std::string::npos) << row;
            else
                EXPECT_NE(row.find("\"html_content\":null"), std::string::npos) << row;
        }
        EXPECT_NE(whole.find("\"content\":\"" + c.content + "\""), std::string::npos) << whole;
        EXPECT_EQ(whole.find("content_cut"), std::string::npos) << whole;
        // What a row shows beside its text is the whole item's.
        const auto members = [](const std::string& json) {
            // Takes the slice from content_type up to group_id, which relies on the members being
            // written in that order. If content_type is missing, substr throws and the test fails.
            // The slice also drops the array brackets that a row list has and a single item lacks.
            const std::size_t from = json.find("\"content_type\"");
            return json.substr(from, json.find("\"group_id\"") - from);
        };
        EXPECT_EQ(members(item_rows({id})), members(whole));
    }
}

TEST_F(StoreRows, AGroupGivesItsIdsInItsOrderAndRowsComeInTheOrderAsked)
{
    const int64_t group = store.group("Kept");
    std::vector<int64_t> added;
    for (int k = 0; k < 1200; ++k)
        added.push_back(store.add(("item " + std::to_string(k)).c_str()));
    char err[1024] = {};
    ASSERT_EQ(pyclipboard_move_to_group(store.get(), added.data(), added.size(), &group, false, err, sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    bool pinned = false;
    // Pinning an item from the middle moves it to the front, so the group's order differs from the
    // order of adding and a read that ignores pins is noticed.
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), added[700], &pinned, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    store.add("outside the group");

    char* json = nullptr;
    // The limit of 5000 lies above the 1200 items, so listed holds the whole group and serves as
    // the expected order for the id reads.
    ASSERT_EQ(pyclipboard_get_items_by_group(store.get(), &group, 0, 5000, &json, err, sizeof err), VQ_CLIPBOARD_OK);
    const std::vector<int64_t> listed = ids_of(take(json));
    ASSERT_EQ(listed.size(), added.size());
    EXPECT_EQ(listed.front(), added[700]);
    EXPECT_EQ(group_ids(group, 5000), listed);
    // Never past the caller's slots.
    EXPECT_EQ(group_ids(group, 3), std::vector<int64_t>(listed.begin(), listed.begin() + 3));

    // Over several of the store's reads, an unknown id left out, the order the caller's.
    std::vector<int64_t> asked(listed.rbegin(), listed.rend());
    // The unknown id sits between known ones, so the rows on both sides of it must close up
    // without a gap. Erasing the same position afterwards gives back the expected list.
    asked.insert(asked.begin() + 600, 999999);
    const std::vector<int64_t> rows = ids_of(item_rows(asked));
    asked.erase(asked.begin() + 600);
    EXPECT_EQ(rows, asked);
    // Asking for no ids is a valid request and gives an empty array, not an error.
    EXPECT_EQ(item_rows({}), "[]");
    // A null id pointer with a count of 2 is refused by status, unlike the empty list above.
    const Failure failure = failure_of([&](char* e, size_t len) {
        return pyclipboard_get_item_rows(store.get(), nullptr, 2, kShown, nullptr, e, len);
    });
    EXPECT_EQ(failure.status, VQ_CLIPBOARD_INVALID_ARGUMENT);
}

// A page read given a cancel: one set before it ends the read with its own status and hands out
// nothing, one not set reads the page as without one (a cancel set mid-walk: read_cancel_test).
TEST_F(StoreRows, ACancelledPageReadEndsWithItsStatusAndHandsOutNothing)
{
    store.add("needle one");
    store.add("needle two");
    // Freed when the test body ends, which is before the fixture closes its store.
    const std::unique_ptr<VqClipboardReadCancel, decltype(&pyclipboard_read_cancel_free)> cancel(
        pyclipboard_read_cancel_new(), pyclipboard_read_cancel_free);
    ASSERT_NE(cancel, nullptr);
    // One lambda makes both calls with the same search, limits and cancel, so the two differ only
    // in which read is run.
    const auto read = [&](bool grouped, char** json, char* err, size_t len) {
        const int64_t group = 0;
        return grouped ? pyclipboard_search_group_rows(store.get(), group, 0, 38, "needle", nullptr, nullptr, nullptr,
                                                       nullptr, kShown, cancel.get(), json, err, len)
                       : pyclipboard_get_history_rows(store.get(), 0, 38, "needle", nullptr, nullptr, nullptr, nullptr,
                                                      false, kShown, cancel.get(), json, err, len);
    };
    char* json = nullptr;
    char err[1024] = {};
    ASSERT_EQ(read(false, &json, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(ids_of(take(json)).size(), 2u);
    // The cancel is not reset between the rounds below, so one setting has to end both reads.
    pyclipboard_read_cancel_set(cancel.get());
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "a group's search" : "the history's search");
        // The pointer still holds the text released above, so without this reset the null check
        // could not show that the call handed out nothing.
        json = nullptr;
        EXPECT_EQ(read(grouped, &json, err, sizeof err), VQ_CLIPBOARD_CANCELLED);
        EXPECT_EQ(json, nullptr);
    }
    // Null is accepted by both calls. There is no result to compare; it is enough that they
    // return.
    pyclipboard_read_cancel_set(nullptr);
    pyclipboard_read_cancel_free(nullptr);
}

// A file made before the group order had its index gains it when opened, and a group's ids are
// then read from it alone.
TEST_F(StoreRows, AnOlderFileGainsTheGroupOrderIndex)
{
    store.add("one");
    // Dropped through raw while the fixture's store stays open. The second opening of the same
    // path is what has to build the index again.
    raw.exec("DROP INDEX idx_clipboard_group_order");
    OpenStore reopened{path};
    ASSERT_NE(reopened.get(), nullptr) << reopened.open_error();
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_clipboard_group_order'"), "1");
    // COVERING in the plan means SQLite takes the ids from the index without reading table rows.
    // The statement is only explained, not run, so no group 1 is needed.
    EXPECT_NE(raw.query("EXPLAIN QUERY PLAN SELECT id FROM clipboard WHERE group_id IS 1 ORDER BY is_pinned DESC, "
                        "group_order ASC")
                  .find("COVERING INDEX idx_clipboard_group_order"),
              std::string::npos);
}

} // namespace
} // namespace velqa::clipboard_store::testing
