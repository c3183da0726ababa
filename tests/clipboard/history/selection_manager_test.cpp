// The history list's keyboard cursor and marks: keys from the list and the search field, ranges,
// toggles, row maintenance and the preview it asks for.
#include "clipboard/history/item_preview_requests.h"
#include "clipboard/history/selection_manager.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa::clipboard;

namespace selection_manager_test {

// Keeps only what the tests ask about: the ids in order, the last delay and side, and the number
// of hides. The point and the rectangle are ignored.
struct RecordingPreview : ItemPreviewRequests {
    void show_preview(const ClipboardItem& item, QPoint, int delay_ms, const QString& side,
                      std::optional<QRect>) override
    {
        shown << item.id;
        last_delay = delay_ms;
        last_side = side;
    }
    void hide_preview() override { ++hidden; }

    QList<qint64> shown;
    // Starts at -1, so a real request with delay 0 can be told from none at all.
    int last_delay = -1;
    QString last_side;
    int hidden = 0;
};

class SelectionTest : public ::testing::Test {
  protected:
    // Rows 0..count-1 carry the ids 100, 101, ...
    explicit SelectionTest(int count = 10)
    {
        for (int row = 0; row < count; ++row)
            add_row(100 + row);
        list.resize(300, 400);
    }

    void add_row(qint64 id)
    {
        // Given the list as parent, the item appends itself and belongs to the list. The id under
        // UserRole is what ties a row to its item.
        auto* item = new QListWidgetItem(QString::number(id), &list);
        item->setData(Qt::UserRole, id);
    }

    // Finds an item for any id, even one with no row, so a test about a missing row depends on the
    // list and not on this lookup.
    std::optional<ClipboardItem> lookup(qint64 id) const
    {
        ClipboardItem item;
        item.id = id;
        return item;
    }

    // The first argument of marks_changed is the number of marks, so this reads a spy as a history
    // of counts.
    static QList<int> counts(const QSignalSpy& spy)
    {
        QList<int> values;
        for (const auto& args : spy)
            values << args.at(0).toInt();
        return values;
    }

    void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, k, modifiers);
    }

    QListWidget list;
    RecordingPreview preview;
    // Declared last, so the list and the preview it points to are built before it and destroyed
    // after it.
    SelectionManager manager{&list, [this](qint64 id) { return lookup(id); }, &preview};
};

TEST_F(SelectionTest, ArrowsMoveAndClampTheCursor)
{
    QSignalSpy cursor(&manager, &SelectionManager::cursor_changed);
    key(&list, Qt::Key_Down);
    EXPECT_EQ(manager.cursor_row(), 0);
    // Already at the top, so the cursor stays and no signal follows: the count is still 1.
    key(&list, Qt::Key_Up);
    EXPECT_EQ(manager.cursor_row(), 0);
    EXPECT_EQ(cursor.count(), 1);
    EXPECT_EQ(manager.anchor(), 100);

    // -1 means no cursor. From there Up enters at the last row, just as Down entered at the first.
    manager.set_cursor_row(-1);
    key(&list, Qt::Key_Up);
    EXPECT_EQ(manager.cursor_row(), 9);
    key(&list, Qt::Key_Down);
    EXPECT_EQ(manager.cursor_row(), 9);
    EXPECT_EQ(cursor.count(), 3); // to row 0, to none, to row 9
    EXPECT_EQ(cursor.last().at(0).value<std::optional<qint64>>(), 109);

    // The cursor row is previewed at once on the left.
    EXPECT_EQ(preview.shown.last(), 109);
    EXPECT_EQ(preview.last_delay, 0);
    EXPECT_EQ(preview.last_side, QStringLiteral("left"));
}

TEST_F(SelectionTest, ShiftArrowsMarkARangeFromTheAnchor)
{
    manager.reset();
    QSignalSpy marks(&manager, &SelectionManager::marks_changed);
    // With no cursor, the first Shift+Down lands on row 0, marks it and makes it the anchor; the
    // second extends to row 1. Shift+Up then gives row 1 back, so the counts run 1, 2, 1.
    key(&list, Qt::Key_Down, Qt::ShiftModifier);
    key(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(manager.marked_ids(), (QList<qint64>{100, 101}));
    EXPECT_EQ(manager.anchor(), 100);
    key(&list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(manager.marked_ids(), (QList<qint64>{100}));
    EXPECT_EQ(counts(marks), (QList<int>{1, 2, 1}));

    manager.clear_marks();
    manager.set_cursor(4);
    key(&list, Qt::Key_Down); // row 5, the anchor follows plain moves
    key(&list, Qt::Key_Up, Qt::ShiftModifier);
    key(&list, Qt::Key_Up, Qt::ShiftModifier);
    // With true the ids come in the order of marking, from the anchor 105 upwards; without it, in
    // row order.
    EXPECT_EQ(manager.marked_ids(true), (QList<qint64>{105, 104, 103}));
    EXPECT_EQ(manager.marked_ids(), (QList<qint64>{103, 104, 105}));
}

TEST_F(SelectionTest, RangeRestartsWhenItsAnchorRowIsGone)
{
    manager.set_cursor(2);
    manager.toggle_mark(102); // anchor 102
    manager.set_cursor(4);
    // takeItem hands the item over to the caller, hence the delete. The manager hears of it only
    // afterwards, through on_row_removed.
    delete list.takeItem(2);
    manager.on_row_removed(2);
    EXPECT_EQ(manager.cursor_row(), 3); // still on 104
    // Anchor 102 has no row any more, so the range starts at the cursor item: 104 and one row
    // down, 105.
    manager.extend_selection(1);
    EXPECT_EQ(manager.marked_ids(true), (QList<qint64>{104, 105}));

    // A click range without a usable anchor starts at the cursor item.
    manager.unmark(104);
    EXPECT_FALSE(manager.anchor());
    manager.select_range_to(107);
    EXPECT_EQ(manager.anchor(), 105);
    EXPECT_EQ(manager.marked_ids(true), (QList<qint64>{105, 106, 107}));
    EXPECT_EQ(manager.current_item_id(), 107);
}

TEST_F(SelectionTest, TogglesUnmarksAndClears)
{
    QSignalSpy marks(&manager, &SelectionManager::marks_changed);
    manager.toggle_mark(103);
    manager.toggle_mark(103);
    EXPECT_EQ(counts(marks), (QList<int>{1, 0}));
    // Toggling also moves the cursor to the item, whether the mark goes on or off.
    EXPECT_EQ(manager.current_item_id(), 103);

    // 106 was not marked, so nothing changes and no signal is sent. clear_marks likewise returns
    // false when there is nothing to clear.
    manager.unmark(106);
    EXPECT_EQ(marks.count(), 2);
    EXPECT_FALSE(manager.clear_marks());
    EXPECT_EQ(marks.count(), 2);

    manager.mark_item(104);
    manager.mark_item(104); // already marked: no second signal
    EXPECT_EQ(marks.count(), 3);
    EXPECT_TRUE(manager.clear_marks());
    EXPECT_EQ(counts(marks).last(), 0);

    // A mark on an id that has left the list is not reported.
    manager.toggle_mark(999);
    manager.toggle_mark(101);
    // The two differ on purpose: mark_count still includes 999, while marked_ids leaves out ids
    // that have no row.
    EXPECT_EQ(manager.mark_count(), 2);
    EXPECT_EQ(manager.marked_ids(), (QList<qint64>{101}));
}

TEST_F(SelectionTest, SpaceEnterAndGroupKeysFromTheList)
{
    QSignalSpy activated(&manager, &SelectionManager::item_activated);
    QSignalSpy groups(&manager, &SelectionManager::request_group_switch);
    key(&list, Qt::Key_Return); // no cursor: consumed, nothing emitted
    EXPECT_EQ(activated.count(), 0);
    manager.set_cursor(3);
    key(&list, Qt::Key_Space);
    EXPECT_EQ(manager.marked_ids(), (QList<qint64>{103}));
    // With Ctrl, Space does not toggle; otherwise the mark on 103 would go and the count would be
    // 0.
    key(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(manager.mark_count(), 1);
    key(&list, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toLongLong(), 103);
    key(&list, Qt::Key_Left);
    key(&list, Qt::Key_Right);
    ASSERT_EQ(groups.count(), 2);
    EXPECT_EQ(groups.at(0).at(0).toInt(), -1);
    EXPECT_EQ(groups.at(1).at(0).toInt(), 1);

    // An id of 0 stands for no item, so Return on the cursor row activates nothing and the count
    // stays at 1.
    list.item(3)->setData(Qt::UserRole, qint64(0));
    key(&list, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(SelectionTest, SearchFieldPassesTypingAndForwardsNavigation)
{
    QLineEdit search;
    manager.set_search_input(&search);
    QSignalSpy groups(&manager, &SelectionManager::request_group_switch);
    // The space must reach the field as text, not toggle a mark, and Left and Right must move in
    // the text, not switch groups.
    QTest::keyClicks(&search, QStringLiteral("a b"));
    key(&search, Qt::Key_Left);
    key(&search, Qt::Key_Right);
    EXPECT_EQ(search.text(), QStringLiteral("a b"));
    EXPECT_EQ(groups.count(), 0);
    EXPECT_EQ(manager.mark_count(), 0);

    key(&search, Qt::Key_Down);
    EXPECT_EQ(manager.cursor_row(), 0);
    // Asks the window which widget holds its focus, which works although the list is never shown.
    EXPECT_EQ(list.window()->focusWidget(), &list);

    // With forwarding off, Down would otherwise move the cursor on to row 1.
    manager.search_keys_enabled = false;
    key(&search, Qt::Key_Down);
    EXPECT_EQ(manager.cursor_row(), 0);
}

TEST_F(SelectionTest, RowMaintenanceKeepsTheCursorOnItsItem)
{
    manager.set_cursor(4);
    // Made after set_cursor, so that move is not counted.
    QSignalSpy cursor(&manager, &SelectionManager::cursor_changed);
    // The steps build on one another, starting from row 4, and only the manager is told of them;
    // the list itself is not changed. For example, at row 2 a move from 8 to 0 puts a row above
    // the cursor, giving 3, and a move from 0 to 5 takes it away again, giving 2.
    const struct {
        const char* what;
        std::function<void()> change;
        int row;
    } steps[] = {
        {"insert above", [&] { manager.on_row_inserted(0); }, 5},
        {"insert at", [&] { manager.on_row_inserted(5); }, 6},
        {"insert below", [&] { manager.on_row_inserted(7); }, 6},
        {"move the cursor row", [&] { manager.on_row_moved(6, 2); }, 2},
        {"move from below to above", [&] { manager.on_row_moved(8, 0); }, 3},
        {"move from above to below", [&] { manager.on_row_moved(0, 5); }, 2},
        {"remove above", [&] { manager.on_row_removed(0); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(manager.cursor_row(), step.row);
    }
    // The row number changed but the item under the cursor did not, so there was nothing to
    // announce.
    EXPECT_EQ(cursor.count(), 0);
    const int hidden = preview.hidden;
    // Removing the cursor's own row leaves no cursor: the signal carries an empty id and the
    // preview is hidden once.
    manager.on_row_removed(1);
    EXPECT_EQ(manager.cursor_row(), -1);
    ASSERT_EQ(cursor.count(), 1);
    EXPECT_FALSE(cursor.at(0).at(0).value<std::optional<qint64>>());
    EXPECT_EQ(preview.hidden, hidden + 1);
}

} // namespace selection_manager_test
