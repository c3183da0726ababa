// Shared by the import's tests: the flat import call with its answers as a function, rows of
// generated texts, a history to import into, what a user sees of a store, and the wait for the
// removal an opening starts.
#pragma once

#include "store_test_support.h"
#include "wait_until.h"

#include <functional>
#include <string>
#include <vector>

namespace velqa::clipboard_store::testing {

struct ImportResult {
    int32_t status = VQ_CLIPBOARD_OK;
    VqClipboardImportCounts counts{-1, -1, -1, -1};
    std::string message;
};

// The answers of one import, given as a function of (removing, done, total).
using Answer = std::function<int32_t(bool removing, uint64_t done, uint64_t total)>;

inline int32_t ask_answer(bool removing, uint64_t done, uint64_t total, void* user)
{
    return (*static_cast<Answer*>(user))(removing, done, total);
}

inline ImportResult import_into(VqClipboard* store, const std::vector<VqClipboardImportRow>& rows, bool at_top = false,
                                Answer answer = {})
{
    ImportResult result;
    char err[256] = {};
    result.status = pyclipboard_import_rows(store, rows.data(), rows.size(), at_top, answer ? ask_answer : nullptr,
                                            answer ? &answer : nullptr, &result.counts, err, sizeof err);
    result.message = err;
    return result;
}

// Rows of generated texts, their strings kept alive beside them.
struct GeneratedRows {
    GeneratedRows(int count, const std::function<const char*(int)>& group_of)
    {
        texts.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            texts.push_back("row " + std::to_string(i));
        }
        for (int i = 0; i < count; ++i) {
            rows.push_back({group_of(i), texts[std::size_t(i)].c_str(), i % 7 == 0 ? "titled" : nullptr});
        }
    }
    std::vector<std::string> texts;
    std::vector<VqClipboardImportRow> rows;
};

// Everything a user sees of the store, without ids and times: the history in its order, the
// groups in theirs, and each group's items in its order.
inline std::string seen(RawDatabase& raw)
{
    return raw.query("SELECT content, COALESCE(title, '-'), is_pinned, "
                     "COALESCE((SELECT name FROM groups g WHERE g.id = c.group_id), '-') "
                     "FROM clipboard c ORDER BY is_pinned DESC, item_order DESC") +
           "\n" + raw.query("SELECT name, group_type FROM groups ORDER BY item_order") + "\n" +
           raw.query("SELECT g.name, c.content FROM clipboard c JOIN groups g ON g.id = c.group_id "
                     "ORDER BY g.item_order, c.is_pinned DESC, c.group_order") +
           "\n" + raw.query("SELECT COUNT(*) FROM clipboard_import_items") +
           raw.query("SELECT COUNT(*) FROM clipboard_import_groups");
}

// A history with loose items, a pinned one, and items in a group. The imports below walk their
// rows from the end, so their first step reaches "row 4995" (a text group A holds, for A) and
// "row 4996" (a loose text, for a group the import makes).
inline void fill(OpenStore& store)
{
    const int64_t a = store.group("A");
    store.group("Launch", 1);
    for (const char* text : {"held in A", "row 4995", "second held in A"}) {
        const int64_t id = store.add(text);
        ASSERT_EQ(pyclipboard_move_to_group(store.get(), &id, 1, &a, false, nullptr, 0), VQ_CLIPBOARD_OK);
    }
    store.add("row 4996");
    const int64_t pinned = store.add("pinned loose");
    bool now_pinned = false;
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), pinned, &now_pinned, nullptr, 0), VQ_CLIPBOARD_OK);
    store.add("newest loose");
}

// Waits, within a bound, for the removal of an unfinished import that the store's opening started.
inline bool removal_ended(VqClipboard* store)
{
    return velqa::test::wait_until([store] { return !pyclipboard_unfinished_import_removing(store); }, 60000);
}

} // namespace velqa::clipboard_store::testing
