// The controller's edits of items and groups over a real store: what the store keeps, and how
// the loaded rows follow (signals, offset, reloads).
#include "clipboard/history/clipboard_controller.h"
#include "tests/clipboard/manager_fixture.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <vector>

namespace {

using velqa::ui_px;
using velqa::clipboard::ClipboardController;
using velqa::clipboard::ClipboardGroup;
using velqa::clipboard::ClipboardItem;
using velqa::clipboard::HistoryEdits;
using velqa::clipboard::HistoryPages;
using velqa::clipboard::LoadedRows;
using velqa::test::wait_until;

// Drives the controller's edits over a real store and checks each one from three sides: the return
// value, the loaded rows with their offset, and the signals counted by spies. Items mostly go in
// through the manager, so a test first reloads the pages, or picks a group, to bring them into the
// rows. Spies are attached after that step, because an earlier one would count the preparing load
// too. Where rows alone could mislead, the test also reads the store back through the manager.
class ControllerEdits : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // With grouped items left in the history, tests that put an item in a group still find it
        // among the loaded rows.
        world().settings->set_value(QStringLiteral("clipboard_hide_grouped_in_history"), false);
    }
    void TearDown() override
    {
        // One test ends with this setting on, so it is put back while the base fixture is still
        // up.
        world().settings->set_value(QStringLiteral("clipboard_hide_grouped_in_history"), false);
        ManagerTest::TearDown();
    }
    qint64 group(const QString& name)
    {
        const auto id = manager().create_group(name, std::nullopt, std::nullopt, 0, std::nullopt);
        // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that
        // returns a value. A failed creation yields 0 and the test goes on.
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    QList<qint64> loaded_ids() const
    {
        // Ids come in row order, so comparing the list checks order as well as membership.
        QList<qint64> ids;
        for (const ClipboardItem& item : controller.rows().items())
            ids.append(item.id);
        return ids;
    }

    // Built with the fixture, before SetUp runs, so manager() must already be usable when the base
    // class has been constructed.
    ClipboardController controller{&manager()};
};

TEST_F(ControllerEdits, ClearingWithoutAskingKeepsPinnedAndGroupedItems)
{
    const qint64 pinned = add("pinned");
    const qint64 grouped = add("grouped");
    add("loose");
    ASSERT_TRUE(manager().toggle_pin(pinned));
    ASSERT_TRUE(manager().move_item_to_group(grouped, group("g")));
    controller.pages().reload();
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    ASSERT_TRUE(controller.edits().clear_history(nullptr));
    EXPECT_EQ(loaded.size(), 1);
    // Only "loose" is gone. The pinned row leads.
    EXPECT_EQ(loaded_ids(), (QList<qint64>{pinned, grouped}));
}

TEST_F(ControllerEdits, DeletingRowsShrinksTheOffset)
{
    const qint64 a = add("a");
    const qint64 b = add("b");
    add("c");
    controller.pages().reload();
    QSignalSpy removed(&controller.rows(), &LoadedRows::item_removed);
    EXPECT_EQ(controller.edits().delete_items({a, b}), 2);
    EXPECT_EQ(removed.size(), 2);
    // The offset follows the removed rows: 3 loaded less 2 deleted leaves 1, the same as the rows
    // still held.
    EXPECT_EQ(controller.rows().offset(), 1);
    EXPECT_EQ(controller.rows().items().size(), 1);
}

TEST_F(ControllerEdits, DeletingTheCurrentGroupLeavesTheViewToReload)
{
    const qint64 g = group("doomed");
    controller.pages().set_current_group(g);
    // Both spies come after the group is chosen, so neither can count what that choice sets off.
    QSignalSpy reload(&controller.edits(), &HistoryEdits::reload_required);
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    ASSERT_TRUE(controller.edits().delete_group(g, nullptr));
    EXPECT_FALSE(controller.pages().current_group());
    // The edit only asks for a reload by signal. Nothing here answers it, hence no load is counted
    // below.
    EXPECT_EQ(reload.size(), 1);
    EXPECT_EQ(loaded.size(), 0);
}

TEST_F(ControllerEdits, MovedRowsLeaveTheHistoryOnlyWhenGroupedOnesAreHidden)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        // Set before the reload below, so that the rows are loaded under the setting the case is
        // about.
        world().settings->set_value(QStringLiteral("clipboard_hide_grouped_in_history"), hide);
        const qint64 target = group(hide ? "hiding" : "showing");
        // Fresh texts: a copy of a text already stored would bring back the grouped item.
        const QString tag = hide ? QStringLiteral("hidden ") : QStringLiteral("shown ");
        const QList<qint64> ids = {add(tag + "x"), add(tag + "y"), add(tag + "z")};
        controller.pages().reload();
        // Taken as a base for the comparison, so the check does not depend on what the earlier
        // round left in the store.
        const qint64 offset = controller.rows().offset();
        QSignalSpy removed(&controller.rows(), &LoadedRows::item_removed);
        ASSERT_TRUE(controller.edits().move_items_to_group(ids, target));
        EXPECT_EQ(removed.size(), hide ? 3 : 0);
        // Hiding takes the 3 moved rows out and lowers the offset by 3; otherwise the rows stay
        // and it is unchanged.
        EXPECT_EQ(controller.rows().offset(), offset - (hide ? 3 : 0));
        EXPECT_EQ(manager().group_items(target, 0, 10).size(), 3);
    }
}

TEST_F(ControllerEdits, MovingInsideTheShownGroupSwapsRowsOrReloadsUnderASearch)
{
    const qint64 g = group("ordered");
    const qint64 first = add("match first");
    const qint64 second = add("match second");
    ASSERT_TRUE(manager().move_items_to_group({first, second}, g));
    controller.pages().set_current_group(g);
    // The group's order is read rather than assumed: before[0] is the upper row, whichever text it
    // holds.
    const QList<qint64> before = loaded_ids();
    ASSERT_EQ(before.size(), 2);

    EXPECT_FALSE(controller.edits().move_item_in_group(before[0], g, -1)) << "the first cannot go up";
    EXPECT_FALSE(controller.edits().move_item_in_group(before[1], g, +1)) << "the last cannot go down";
    // Without a group there is no order to move in, so even a direction that would fit is refused.
    EXPECT_FALSE(controller.edits().move_item_in_group(before[0], std::nullopt, +1));
    // The pair says whether the item can go up and whether it can go down; the upper of two rows
    // gives false, true.
    EXPECT_EQ(controller.edits().item_position_in_group(before[0], g), std::make_pair(false, true));

    QSignalSpy swapped(&controller.rows(), &LoadedRows::item_row_moved);
    ASSERT_TRUE(controller.edits().move_item_in_group(before[0], g, +1));
    ASSERT_EQ(swapped.size(), 1);
    EXPECT_EQ(loaded_ids(), (QList<qint64>{before[1], before[0]}));
    EXPECT_EQ(manager().group_items(g, 0, 10)[0].id, before[1]) << "the store took the new order";

    controller.pages().set_search_text("match");
    // The search's own load must be over before the next spy is attached, or it would be counted
    // as the move's reload.
    ASSERT_TRUE(wait_until([&] { return !controller.pages().is_loading(); }));
    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    // before[0] is the lower row since the swap, so going up is a valid move now.
    ASSERT_TRUE(controller.edits().move_item_in_group(before[0], g, -1));
    EXPECT_TRUE(wait_until([&] { return loaded.size() == 1; })) << "under a search the view reloads";
}

TEST_F(ControllerEdits, GroupsMoveWithinTheirOrder)
{
    const qint64 a = group("a");
    const qint64 b = group("b");
    EXPECT_EQ(controller.edits().group_position(a), std::make_pair(false, true));
    EXPECT_FALSE(controller.edits().move_group(a, -1));
    ASSERT_TRUE(controller.edits().move_group(a, +1));
    const QList<ClipboardGroup> order = controller.edits().groups();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0].id, b);
    EXPECT_EQ(controller.edits().group_position(a), std::make_pair(true, false));
    // An id that no group has can go neither way, and asking about it is no error.
    EXPECT_EQ(controller.edits().group_position(a + 1000), std::make_pair(false, false));
}

TEST_F(ControllerEdits, TheBarKeepsTheCurrentGroupInSight)
{
    std::vector<qint64> ids;
    for (const char* name : {"g1", "g2", "g3", "g4", "g5"})
        ids.push_back(group(name));
    // The fourth argument is 2 here and 0 in the group() helper; this group must turn up in
    // neither list below.
    ASSERT_TRUE(manager().create_group("hidden", std::nullopt, std::nullopt, 2, std::nullopt));
    // Built from ui_px values, so the length grows with the interface scale and two groups fit at
    // any scale.
    const int length = ui_px(78) + ui_px(83) + 2 * ui_px(38);
    const auto names = [](const QList<ClipboardGroup>& groups) {
        QStringList out;
        for (const ClipboardGroup& g : groups)
            out << g.name;
        return out;
    };
    auto [shown, overflow] = controller.edits().split_groups_for_bar(length, true);
    EXPECT_EQ(names(shown), (QStringList{"g1", "g2"}));
    EXPECT_EQ(names(overflow), (QStringList{"g3", "g4", "g5"}));
    controller.pages().set_current_group(ids[4]);
    std::tie(shown, overflow) = controller.edits().split_groups_for_bar(length, true);
    // g5 is current and would overflow, so it takes the last visible place. g2 gives way and heads
    // the overflow, which keeps its order.
    EXPECT_EQ(names(shown), (QStringList{"g1", "g5"}));
    EXPECT_EQ(names(overflow), (QStringList{"g2", "g3", "g4"}));
    std::tie(shown, overflow) = controller.edits().split_groups_for_bar(0, false);
    EXPECT_EQ(shown.size(), 5) << "no length: all but the hidden group";
    EXPECT_TRUE(overflow.isEmpty());
}

TEST_F(ControllerEdits, EditingKeepsTheTitleAndRefreshesTheRow)
{
    const auto id = manager().add_item("old text", "text", QStringLiteral("kept title"));
    ASSERT_TRUE(id);
    controller.pages().reload();
    QSignalSpy updated(&controller.rows(), &LoadedRows::item_updated);
    ASSERT_TRUE(controller.edits().update_item(*id, "new text"));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(controller.rows().items()[0].content, "new text");
    // The edit passes only new content, so the stored title has to survive by itself.
    EXPECT_EQ(manager().item(*id)->title, QStringLiteral("kept title"));
    EXPECT_FALSE(controller.edits().update_item(*id + 1000, "x"));

    QSignalSpy loaded(&controller.pages(), &HistoryPages::data_loaded);
    controller.edits().toggle_pin(*id);
    // Pinning reloads the page once, while the text edit above only refreshed its row.
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_TRUE(controller.rows().items()[0].is_pinned);
}

} // namespace
