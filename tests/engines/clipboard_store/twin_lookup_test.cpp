// The look-ups of an item by its text, a copy's duplicate and an import row's twins, as the
// planner runs them on the store's own connection: an index search that also gives the order, in
// a new file, in a file of an older version (its text index and statistics of its own) once it is
// opened again, and in a file analysed over a history of many texts of one kind.
#include "item_store.h"
#include "store_schema.h"

#include "store_test_support.h"

#include <functional>

namespace velqa::clipboard_store {
namespace {

using testing::RawDatabase;
using testing::ScratchFolder;

std::string plan_of(Connection& db, std::string_view lookup)
{
    Statement plan = db.prepare_uncached("EXPLAIN QUERY PLAN " + std::string(lookup), "");
    std::string details;
    while (plan.step("")) {
        details += plan.text(3, "") + "\n";
    }
    return details;
}

void fill(Connection& db, int items)
{
    Transaction transaction(db, "");
    for (int i = 0; i < items; ++i) {
        insert_item(db, new_item_record("text " + std::to_string(i), "text"));
    }
    transaction.commit("");
}

// The file as the previous version left it: its index on the text alone, with statistics of a
// history of typical shape that name it.
void make_older_file(RawDatabase& raw)
{
    raw.exec("DROP INDEX idx_clipboard_twin; CREATE INDEX idx_clipboard_content ON clipboard(content);"
             "DELETE FROM sqlite_stat1;"
             "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('clipboard', 'idx_clipboard_content', '100000 1'),"
             " ('clipboard', 'idx_clipboard_kind_order', '100000 30000 20000 1');");
}

TEST(TwinLookup, AnIndexAnswersItAndGivesItsOrderInEveryFile)
{
    const struct {
        const char* file;
        std::function<void(Connection&, RawDatabase&)> before_reopening;
    } cases[] = {
        {"a new file", [](Connection&, RawDatabase&) {}},
        {"a file of the previous version", [](Connection&, RawDatabase& raw) { make_older_file(raw); }},
        {"a file analysed over many texts of one kind",
         [](Connection& db, RawDatabase& raw) {
             fill(db, 3000);
             raw.exec("ANALYZE");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder scratch;
        const std::string path = scratch.file("clipboard.db");
        {
            std::unique_ptr<Connection> first = open_history_database(path);
            RawDatabase raw(path);
            c.before_reopening(*first, raw);
        }
        std::unique_ptr<Connection> db = open_history_database(path);
        for (const std::string_view lookup : {kTextDuplicateLookup, kImportTwinLookup}) {
            SCOPED_TRACE(lookup);
            const std::string plan = plan_of(*db, lookup);
            EXPECT_NE(plan.find("SEARCH clipboard USING INDEX idx_clipboard_twin (content=? AND content_type=?)"),
                      std::string::npos)
                << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        }
        RawDatabase raw(path);
        EXPECT_EQ(raw.query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_clipboard_content'"), "0")
            << "a copy would write its text into two indexes";
        EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
    }
}

} // namespace
} // namespace velqa::clipboard_store
