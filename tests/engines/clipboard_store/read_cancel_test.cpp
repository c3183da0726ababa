// A read's cancel: one set before the read ends it before anything is read, one set while a
// statement walks its rows ends the walk soon after, with the cancel's failure rather than
// SQLite's; a read without one, or with one never set, goes to its end.
#include "read_cancel.h"
#include "sqlite_connection.h"
#include "store_error.h"

#include <gtest/gtest.h>

#include <optional>

namespace velqa::clipboard_store::testing {
namespace {

// Counts the rows a statement visits and sets the cancel at one of them.
struct Walk {
    VqClipboardReadCancel* cancel = nullptr;
    int set_at = 0;
    int visited = 0;
};

void visit(sqlite3_context* context, int, sqlite3_value**)
{
    auto* walk = static_cast<Walk*>(sqlite3_user_data(context));
    if (++walk->visited == walk->set_at)
        walk->cancel->set.store(true);
    sqlite3_result_int(context, 0);
}

constexpr int kRows = 200000;
constexpr const char* kWalk = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) "
                              "SELECT count(*) FROM n WHERE visit(x)";

// The failure kind a read ends with through the watch, as the store's calls see it; none when it
// went to its end.
std::optional<FailureKind> read_through(Connection& db, const VqClipboardReadCancel* cancel)
{
    try {
        const CancelWatch watch(db, cancel);
        try {
            Statement rows = db.prepare_uncached(kWalk, "");
            while (rows.step("")) {
            }
            return std::nullopt;
        } catch (const StoreError&) {
            watch.throw_if_cancelled();
            throw;
        }
    } catch (const StoreError& error) {
        return error.kind();
    }
}

TEST(ReadCancel, EndsAReadBeforeItStartsOrSoonAfterItIsSetAndOnlyThen)
{
    struct Case {
        const char* name;
        bool with_cancel;
        int set_at; // 0: never during the walk; -1: set before the read
        std::optional<FailureKind> ends_with;
    };
    const Case cases[] = {
        {"no cancel", false, 0, std::nullopt},
        {"a cancel never set", true, 0, std::nullopt},
        {"set before the read", true, -1, FailureKind::cancelled},
        {"set a thousand rows in", true, 1000, FailureKind::cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection db(":memory:");
        VqClipboardReadCancel cancel;
        Walk walk{&cancel, c.set_at, 0};
        ASSERT_EQ(sqlite3_create_function(db.raw(), "visit", 1, SQLITE_UTF8, &walk, &visit, nullptr, nullptr),
                  SQLITE_OK);
        if (c.set_at < 0)
            cancel.set.store(true);
        EXPECT_EQ(read_through(db, c.with_cancel ? &cancel : nullptr), c.ends_with);
        if (c.set_at < 0)
            EXPECT_EQ(walk.visited, 0);
        else if (c.set_at > 0)
            EXPECT_LT(walk.visited, c.set_at + 20000) << "the walk went on long after the cancel";
        else
            EXPECT_EQ(walk.visited, kRows);
        // The watch is gone with its read: the connection reads on as before.
        walk.set_at = 0;
        walk.visited = 0;
        EXPECT_EQ(read_through(db, nullptr), std::nullopt);
        EXPECT_EQ(walk.visited, kRows);
    }
}

} // namespace
} // namespace velqa::clipboard_store::testing
