// The export rows and the import into groups over a real store: what is exported and in which
// order, the paging at its edges, groups made once and filled in file order, rows that a group
// refuses kept out of the store and out of the count, and texts the store already holds.
#include "clipboard/csv/csv_transfer.h"
#include "handshake.h"
#include "tests/clipboard/manager_fixture.h"

#include <QHash>

#include <chrono>
#include <thread>

using namespace velqa::clipboard;

namespace {

class CsvTransfer : public velqa::test::ManagerTest {
  protected:
    static qint64 group(const QString& name, int type = 0, std::optional<FilterRule> rule = std::nullopt)
    {
        const auto id = manager().create_group(name, std::nullopt, std::nullopt, type, rule);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    static qint64 add_to(qint64 group_id, const QString& content, const QString& type = QStringLiteral("text"),
                         const std::optional<QString>& title = std::nullopt)
    {
        const auto id = manager().add_item(content, type, title);
        EXPECT_TRUE(id);
        EXPECT_TRUE(manager().move_item_to_group(id.value_or(0), group_id));
        return id.value_or(0);
    }
    static QStringList contents(qint64 group_id)
    {
        QStringList texts;
        for (const ClipboardItem& item : manager().group_items(group_id, 0, 1000))
            texts << item.content;
        return texts;
    }
    static qsizetype stored_items()
    {
        return manager().history_page(0, 100000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false).size();
    }
    static QHash<QString, QList<qint64>> groups_by_name()
    {
        QHash<QString, QList<qint64>> ids;
        for (const ClipboardGroup& g : manager().groups())
            ids[g.name] << g.id;
        return ids;
    }
};

TEST_F(CsvTransfer, ExportsTheTextsOfGroupsInTheirOrderAndNothingElse)
{
    const qint64 a = group("A");
    add_to(a, "x,y");
    add_to(a, "say \"hi\"");
    add_to(a, "one\ntwo", QStringLiteral("text"), QStringLiteral("T"));
    add_to(a, "[4x3]", QStringLiteral("image"));
    const qint64 pictures = group("Pictures");
    add_to(pictures, "[2x2]", QStringLiteral("image"));
    const qint64 b = group("B");
    add_to(b, "b text");
    ASSERT_TRUE(manager().add_item("loose history text", "text", std::nullopt));

    const QList<QStringList> expected = {
        {"A", "x,y", ""}, {"A", "say \"hi\"", ""}, {"A", "one\ntwo", "T"}, {"B", "b text", ""}};
    EXPECT_EQ(collect_export_rows(manager(), 500), expected);
    EXPECT_EQ(collect_export_rows(manager(), 2), expected) << "read in pages of two";
    EXPECT_EQ(collect_export_rows(manager(), 1), expected) << "a page as full as the last one";
}

TEST_F(CsvTransfer, AnEmptyStoreExportsNoRows)
{
    EXPECT_TRUE(collect_export_rows(manager(), 500).isEmpty());
    group("Empty");
    EXPECT_TRUE(collect_export_rows(manager(), 500).isEmpty());
}

TEST_F(CsvTransfer, ImportMakesEachGroupOnceAndKeepsFileOrder)
{
    const QList<ImportRow> rows = {{"", "first a", "A"}, {"titled", "only b", "B"}, {"", "second a", "A"}};
    EXPECT_EQ(import_rows(manager(), rows), 3);
    const auto groups = groups_by_name();
    ASSERT_EQ(groups.value("A").size(), 1);
    ASSERT_EQ(groups.value("B").size(), 1);
    EXPECT_EQ(contents(groups["A"][0]), (QStringList{"first a", "second a"}));
    const QList<ClipboardItem> b = manager().group_items(groups["B"][0], 0, 10);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].title.value_or(QString()), "titled");
    EXPECT_FALSE(manager().group_items(groups["A"][0], 0, 10)[0].title) << "an empty title stays unset";

    // An existing group of the name takes the rows, after what it held; names are exact.
    const qint64 existing = group("Existing");
    EXPECT_EQ(import_rows(manager(), {{"", "into it", "Existing"}, {"", "third a", "A"}, {"", "lower", "a"}}), 3);
    EXPECT_EQ(contents(existing), QStringList{"into it"});
    EXPECT_EQ(contents(groups["A"][0]), (QStringList{"first a", "second a", "third a"}));
    EXPECT_EQ(groups_by_name().value("A").size(), 1);
    EXPECT_EQ(groups_by_name().value("a").size(), 1);
}

TEST_F(CsvTransfer, RowsAGroupRefusesAreNeitherStoredNorCounted)
{
    const qint64 launch = group("Quick Launch", 1);
    const qint64 filter = group("Pictures", 3, FilterRule{QStringLiteral("image"), std::nullopt});
    const qint64 plain = group("Plain");
    const qsizetype before = stored_items();

    struct Case {
        const char* group;
        const char* content;
        bool taken;
    };
    const Case cases[] = {
        {"Quick Launch", "plain words", false},   {"Quick Launch", "https://example.com/docs", true},
        {"Quick Launch", "/usr/share/doc", true}, {"Pictures", "https://example.com/cat.png", false},
        {"Plain", "plain words too", true},
    };
    QList<ImportRow> rows;
    int taken = 0;
    for (const Case& c : cases) {
        rows.append({QString(), QString::fromUtf8(c.content), QString::fromUtf8(c.group)});
        taken += c.taken ? 1 : 0;
    }
    EXPECT_EQ(import_rows(manager(), rows), taken);
    EXPECT_EQ(stored_items(), before + taken) << "a refused row leaves nothing in the history";
    EXPECT_EQ(contents(launch), (QStringList{"https://example.com/docs", "/usr/share/doc"}));
    EXPECT_TRUE(contents(filter).isEmpty());
    EXPECT_EQ(contents(plain), QStringList{"plain words too"});
}

TEST_F(CsvTransfer, TextsTheStoreAlreadyHoldsAreNotTakenFromTheirGroupOrCountedTwice)
{
    const qint64 work = group("Work");
    add_to(work, "kept in work");
    ASSERT_TRUE(manager().add_item("loose in the history", "text", std::nullopt));
    const QList<ImportRow> rows = {{"", "kept in work", "A"},
                                   {"", "twice", "A"},
                                   {"", "loose in the history", "A"},
                                   {"", "twice", "A"},
                                   {"titled", "twice", "A"}};
    EXPECT_EQ(import_rows(manager(), rows), 3) << "twice, the loose history item and the titled copy";
    EXPECT_EQ(contents(work), QStringList{"kept in work"});
    const qint64 a = groups_by_name().value("A").value(0);
    QStringList in_a = contents(a);
    in_a.sort();
    EXPECT_EQ(in_a, (QStringList{"loose in the history", "twice", "twice"}));
}

TEST_F(CsvTransfer, TheHistoryIsReadWhileAnImportHoldsItsTransaction)
{
    add("copied before the import");
    QList<ImportRow> rows;
    for (int k = 0; k < 2000; ++k)
        rows.append({QString(), QStringLiteral("imported %1").arg(k), QStringLiteral("A")});
    // The import waits at its first question, its transaction open, until the reads are done;
    // reads that waited for it would only come back once that wait gave up.
    velqa::test::Handshake importing;
    velqa::test::Handshake read;
    bool reads_came_first = false;
    ImportOutcome outcome;
    std::thread worker([&] {
        bool asked = false;
        outcome = import_rows(manager().backend(), rows, false, [&](quint64) {
            if (!asked) {
                asked = true;
                importing.mark();
                reads_came_first = read.wait(std::chrono::seconds(10));
            }
            return false;
        });
    });
    ASSERT_TRUE(importing.wait(std::chrono::seconds(20)));
    const QList<ClipboardItem> page =
        manager().history_page(0, 50, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false, 100);
    const QList<ClipboardGroup> groups = manager().groups();
    read.mark();
    worker.join();

    EXPECT_TRUE(reads_came_first) << "the reads waited for the import";
    ASSERT_EQ(page.size(), 1) << "the reads see the history as it was before the import";
    EXPECT_EQ(page[0].content, "copied before the import");
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_EQ(outcome.count, 2000);
    EXPECT_EQ(stored_items(), 2001) << "the import itself is whole";
}

TEST_F(CsvTransfer, AStoreThatRefusesEverythingCountsNothing)
{
    manager().release_database();
    EXPECT_EQ(import_rows(manager(), {{"", "text", "A"}}), 0);
    EXPECT_TRUE(collect_export_rows(manager(), 500).isEmpty());
}

} // namespace
