// The store facade over a real store: typed results, neutral answers and one log line per
// failure, and none without a store.
#include "clipboard/clipboard_manager.h"
#include "clipboard_store.h"
#include "log_capture.h"
#include "manager_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using velqa::clipboard::ClipboardItem;
using velqa::clipboard::ClipboardManager;
using velqa::clipboard::FilterRule;
using velqa::test::LogCapture;
using velqa::test::ManagerTest;

using FacadeWithoutStore = ManagerTest;
using FacadeOnAStore = ManagerTest;

TEST_F(FacadeWithoutStore, EveryOperationIsNeutralAndSilent)
{
    ClipboardManager& m = manager();
    ASSERT_TRUE(m.release_database());
    const LogCapture log;
    const FilterRule none;
    const std::vector<std::pair<const char*, std::function<bool()>>> neutral = {
        {"add_item", [&] { return !m.add_item("a", "text", std::nullopt); }},
        {"item", [&] { return !m.item(1); }},
        {"group_items", [&] { return m.group_items(std::nullopt, 0, 10).isEmpty(); }},
        {"search_group_items",
         [&] { return m.search_group_items(1, 0, 10, std::nullopt, none, std::nullopt, std::nullopt).isEmpty(); }},
        {"history_page",
         [&] { return m.history_page(0, 10, std::nullopt, none, std::nullopt, std::nullopt, false).isEmpty(); }},
        {"groups", [&] { return m.groups().isEmpty(); }},
        {"create_group", [&] { return !m.create_group("g", std::nullopt, std::nullopt, 0, std::nullopt); }},
        {"update_group", [&] { return !m.update_group(1, "g", std::nullopt, std::nullopt, 0, std::nullopt); }},
        {"delete_group", [&] { return !m.delete_group(1); }},
        {"reorder_group", [&] { return !m.reorder_group(1, std::nullopt, 2); }},
        {"reorder_item", [&] { return !m.reorder_item(1, 2, std::nullopt); }},
        {"move_items_to_group", [&] { return !m.move_items_to_group({1}, 2); }},
        {"update_item", [&] { return !m.update_item(1, "x", std::nullopt); }},
        {"toggle_pin", [&] { return !m.toggle_pin(1); }},
        {"delete_item", [&] { return !m.delete_item(1); }},
        {"clear_history", [&] { return !m.clear_history(true); }},
        {"clear_unpinned_ungrouped", [&] { return !m.clear_unpinned_ungrouped(false); }},
        {"image_bytes", [&] { return !m.image_bytes("0123456789abcdef"); }},
        {"paste_item", [&] { return !m.paste_item(1, true, false); }},
        {"paste_as_file", [&] { return !m.paste_as_file(1); }},
        {"paste_merged",
         [&] {
             return m.paste_merged({1, 2}, true, false, "\n", false, "vertical", false).isEmpty();
         }},
        {"source_app_stats", [&] { return m.source_app_stats().isEmpty(); }},
        {"images_dir", [&] { return !m.images_dir(); }},
        {"database_path", [&] { return !m.database_path(); }},
        {"set_storage_mode", [&] { return !m.set_storage_mode(true); }},
        {"is_single_file_storage", [&] { return !m.is_single_file_storage(); }},
        {"is_monitoring", [&] { return !m.is_monitoring(); }},
        {"capture_in_progress", [&] { return !m.capture_in_progress(); }},
        {"try_suspend_capture", [&] { return m.try_suspend_capture(); }},
    };
    EXPECT_FALSE(m.is_available());
    for (const auto& [name, is_neutral] : neutral) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_neutral());
    }
    m.apply_settings();
    m.resume_capture();
    m.stop_monitoring();
    EXPECT_FALSE(log.text().contains("[Clipboard]")) << log.text().toStdString();
}

TEST_F(FacadeOnAStore, ItemsComeBackTypedAndMissingOnesSilently)
{
    ClipboardManager& m = manager();
    const auto titled = m.add_item("first", "text", QString());
    const auto plain = m.add_item("second", "text", std::nullopt);
    ASSERT_TRUE(titled && plain);

    const LogCapture log;
    const auto item = m.item(*plain);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->content, "second");
    EXPECT_EQ(stored_content_type(*item), "text");
    EXPECT_FALSE(m.item(*plain + 1000));
    EXPECT_FALSE(log.text().contains("Failed to get item"));

    const QList<ClipboardItem> page =
        m.history_page(0, 10, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].id, *plain); // newest first
    EXPECT_EQ(page[1].id, *titled);
    const QList<ClipboardItem> found =
        m.history_page(0, 10, QStringLiteral("firs"), FilterRule{}, std::nullopt, std::nullopt, false);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, *titled);

    EXPECT_TRUE(m.toggle_pin(*titled));
    EXPECT_FALSE(m.toggle_pin(*titled));
    EXPECT_TRUE(m.update_item(*titled, "changed", QStringLiteral("a title")));
    EXPECT_EQ(m.item(*titled)->content, "changed");
    EXPECT_EQ(m.item(*titled)->title, QStringLiteral("a title"));
    EXPECT_TRUE(m.delete_item(*titled));
    EXPECT_FALSE(m.item(*titled));
}

TEST_F(FacadeOnAStore, GroupsAndTheUngroupedPage)
{
    ClipboardManager& m = manager();
    const auto a = m.add_item("in group", "text", std::nullopt);
    const auto b = m.add_item("outside", "text", std::nullopt);
    const auto group = m.create_group("work", QStringLiteral("#ff0000"), std::nullopt, 0, std::nullopt);
    const FilterRule rule{QStringLiteral("url"), std::nullopt};
    const auto filter = m.create_group("links", std::nullopt, std::nullopt, 3, rule);
    ASSERT_TRUE(a && b && group && filter);

    ASSERT_TRUE(m.move_item_to_group(*a, group));
    const QList<ClipboardItem> ungrouped = m.group_items(std::nullopt, 0, 10);
    ASSERT_EQ(ungrouped.size(), 1);
    EXPECT_EQ(ungrouped[0].id, *b);
    const QList<ClipboardItem> in_group = m.group_items(group, 0, 10);
    ASSERT_EQ(in_group.size(), 1);
    EXPECT_EQ(in_group[0].id, *a);
    EXPECT_EQ(m.history_page(0, 10, std::nullopt, {}, std::nullopt, std::nullopt, true).size(), 1);

    const QList<velqa::clipboard::ClipboardGroup> groups = m.groups();
    ASSERT_EQ(groups.size(), 2);
    bool saw_rule = false;
    for (const auto& g : groups) {
        if (g.id == *filter) {
            ASSERT_TRUE(g.filter_rule);
            EXPECT_EQ(g.filter_rule->kind, QStringLiteral("url"));
            EXPECT_FALSE(g.filter_rule->app);
            saw_rule = true;
        }
    }
    EXPECT_TRUE(saw_rule);
    EXPECT_TRUE(m.update_group(*group, "renamed", std::nullopt, std::nullopt, 0, std::nullopt));
    EXPECT_TRUE(m.delete_group(*group));
    EXPECT_EQ(m.groups().size(), 1);
}

// Only the exact word "top" puts moved items above those already in the group.
TEST_F(FacadeOnAStore, GroupAddPositionTopIsCaseSensitive)
{
    ClipboardManager& m = manager();
    struct Case {
        QString position;
        bool at_top;
    };
    const std::vector<Case> cases = {{"top", true}, {"Top", false}, {"TOP", false}, {"bottom", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.toStdString());
        const auto group = m.create_group("g " + c.position, std::nullopt, std::nullopt, 0, std::nullopt);
        const auto first = m.add_item("first " + c.position, "text", std::nullopt);
        const auto moved = m.add_item("moved " + c.position, "text", std::nullopt);
        ASSERT_TRUE(group && first && moved);
        ASSERT_TRUE(m.move_items_to_group({*first}, group));
        world().settings->set_value(QStringLiteral("clipboard_group_add_position"), c.position);
        ASSERT_TRUE(m.move_items_to_group({*moved}, group));
        world().settings->set_value(QStringLiteral("clipboard_group_add_position"), QStringLiteral("bottom"));
        const QList<ClipboardItem> items = m.group_items(group, 0, 10);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].id == *moved, c.at_top);
    }
}

TEST_F(FacadeOnAStore, FailuresAreLoggedOnceWithTheEngineText)
{
    ClipboardManager& m = manager();
    const LogCapture log;
    // A filter group without its rule is refused by the store.
    EXPECT_FALSE(m.create_group("no rule", std::nullopt, std::nullopt, 3, std::nullopt));
    EXPECT_TRUE(m.paste_merged({}, false, false, "\n", true, "vertical", false).isEmpty());
    const QString text = log.text();
    EXPECT_EQ(text.count("[ERROR] [Clipboard] Failed to create group: "), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("Failed to create group: \n")) << "the engine's reason is kept";
}

TEST_F(FacadeOnAStore, ClearingLogsItsFlagAndKeepsWhatItShould)
{
    ClipboardManager& m = manager();
    const auto pinned = m.add_item("pinned", "text", std::nullopt);
    const auto loose = m.add_item("loose", "text", std::nullopt);
    const auto group = m.create_group("g", std::nullopt, std::nullopt, 0, std::nullopt);
    const auto grouped = m.add_item("grouped", "text", std::nullopt);
    ASSERT_TRUE(pinned && loose && group && grouped);
    ASSERT_TRUE(m.toggle_pin(*pinned));
    ASSERT_TRUE(m.move_item_to_group(*grouped, group));

    const LogCapture log;
    ASSERT_TRUE(m.clear_unpinned_ungrouped(false));
    EXPECT_TRUE(m.item(*pinned));
    EXPECT_TRUE(m.item(*grouped));
    EXPECT_FALSE(m.item(*loose));
    ASSERT_TRUE(m.clear_history(true));
    EXPECT_TRUE(m.item(*grouped));
    const QString text = log.text();
    EXPECT_TRUE(text.contains("🗑️ Cleared the history that is neither pinned nor grouped")) << text.toStdString();
    EXPECT_TRUE(text.contains("🗑️ History cleared (keep_grouped=true)")) << text.toStdString();
}

TEST_F(FacadeOnAStore, ImagesFolderLiesBesideTheDatabase)
{
    const auto dir = manager().images_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(QDir::cleanPath(*dir), QDir::cleanPath(folder.filePath("images")));
    EXPECT_FALSE(manager().image_bytes("0123456789abcdef"));
    EXPECT_EQ(ClipboardManager::max_stitched_pixels(), 60000000u);
}

// The release for a move of the files returns once the store has closed: a call still running on
// another thread with its own copy of the store writes on, and the release waits for it. The
// close then leaves only the database file, which holds that call's write.
TEST_F(FacadeOnAStore, ReleaseWaitsForACallStillRunningOnAnotherThread)
{
    const QString late = QStringLiteral("written while the release waits");
    std::atomic<bool> wrote{false};
    std::latch releasing(1);
    std::thread worker([&wrote, &late, &releasing, held = manager().backend()]() mutable {
        // Writes once the release is under way: a release that does not wait returns first.
        releasing.wait();
        std::int64_t id = 0;
        std::array<char, 256> err{};
        wrote = pyclipboard_add_item(held.get(), late.toUtf8().constData(), "text", nullptr, &id, err.data(),
                                     err.size()) == VQ_CLIPBOARD_OK;
        held.reset();
    });
    releasing.count_down();
    const bool released = manager().release_database();
    const bool wrote_before = wrote;
    const bool log_left = QFile::exists(db_path() + QStringLiteral("-wal"));
    worker.join();
    EXPECT_TRUE(released);
    EXPECT_TRUE(wrote_before) << "the release returned while another thread still used the store";
    EXPECT_FALSE(log_left) << "the store was still open after the release";
    ASSERT_TRUE(manager().reopen(db_path()));
    const QList<ClipboardItem> items =
        manager().history_page(0, 10, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(
        std::any_of(items.begin(), items.end(), [&](const ClipboardItem& item) { return item.content == late; }));
}

// A NUL is a character of the user's text like any other: a title, a content, a group name and a
// search that hold one, in the middle or at the end, cross to the store and back whole.
TEST_F(FacadeOnAStore, TextsHoldingANulCrossTheStoreWhole)
{
    ClipboardManager& m = manager();
    const QChar nul(u'\0');
    const struct Case {
        const char* where;
        QString text;
    } cases[] = {
        {"in the middle", QStringLiteral("before") + nul + QStringLiteral("after 汉字")},
        {"at the end", QStringLiteral("ends with a NUL") + nul},
        {"alone", QString(nul)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QString content = QStringLiteral("content ") + c.text;
        const QString title = QStringLiteral("title ") + c.text;
        const auto added = m.add_item(content, "text", title);
        ASSERT_TRUE(added);
        ASSERT_TRUE(m.item(*added));
        EXPECT_EQ(m.item(*added)->content, content);
        EXPECT_EQ(m.item(*added)->title, title);

        const QString edited = QStringLiteral("edited ") + c.text;
        const QString retitled = QStringLiteral("retitled ") + c.text;
        ASSERT_TRUE(m.update_item(*added, edited, retitled));
        EXPECT_EQ(m.item(*added)->content, edited);
        EXPECT_EQ(m.item(*added)->title, retitled);

        // Only the item with the whole search in it is found, not one with the part before the NUL.
        const auto decoy = m.add_item(QStringLiteral("edited ") + c.text.section(nul, 0, 0), "text", std::nullopt);
        ASSERT_TRUE(decoy);
        const QList<ClipboardItem> found =
            m.history_page(0, 10, edited, FilterRule{}, std::nullopt, std::nullopt, false);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].id, *added);

        const QString name = QStringLiteral("group ") + c.text;
        const auto group = m.create_group(name, std::nullopt, std::nullopt, 0, std::nullopt);
        ASSERT_TRUE(group);
        const auto name_of = [&m](qint64 id) {
            for (const auto& g : m.groups())
                if (g.id == id)
                    return g.name;
            return QString();
        };
        EXPECT_EQ(name_of(*group), name);
        ASSERT_TRUE(m.move_item_to_group(*added, group));
        const QList<ClipboardItem> in_group =
            m.search_group_items(*group, 0, 10, edited, FilterRule{}, std::nullopt, std::nullopt, 0);
        ASSERT_EQ(in_group.size(), 1);
        EXPECT_EQ(in_group[0].id, *added);
        const QString renamed = QStringLiteral("renamed ") + c.text;
        ASSERT_TRUE(m.update_group(*group, renamed, std::nullopt, std::nullopt, 0, std::nullopt));
        EXPECT_EQ(name_of(*group), renamed);
    }
}
} // namespace
