// The manage dialog's reorder list: moves and their neighbour ids, Alt+Up/Down, the insertion row
// and the edge auto-scroll, and drags delivered by a replaced drag runner: inside one list, from
// the other list onto an accepting or refusing row, and a cancelled one.
#include "clipboard/manage/reorder_list_model.h"
#include "clipboard/manage/reorder_list_view.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using velqa::clipboard::ReorderListModel;
using velqa::clipboard::ReorderListView;

namespace {

using Opt = std::optional<qint64>;

struct Moved {
    qint64 id;
    Opt before;
    Opt after;
    bool operator==(const Moved&) const = default;
};

// Rows named "row 0", "row 1", ... of a fixed height.
class TextRows : public ReorderListModel {
  protected:
    QVariant row_data(int row, qint64, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("row %1").arg(row);
        if (role == Qt::SizeHintRole)
            return QSize(200, 30);
        return {};
    }
};

// A list of rows with ids 10, 11, ... that records every move it reports.
class ListFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fill(list, 5, 10);
        QObject::connect(&list, &ReorderListView::item_moved, [this](qint64 id, Opt before, Opt after) {
            moves.push_back({id, before, after});
        });
        list.resize(240, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void TearDown() override { ReorderListView::set_drag_runner({}); }

    static void fill(ReorderListView& target, int rows, qint64 first_id)
    {
        QList<qint64> ids;
        for (int row = 0; row < rows; ++row)
            ids << first_id + row;
        target.rows()->set_ids(ids);
    }
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (int row = 0; row < list.row_count(); ++row)
            out << list.id_at_row(row).value_or(-1);
        return out;
    }
    // The middle of a row's upper or lower half in viewport coordinates.
    QPoint in_row(const ReorderListView& target, int row, bool lower) const
    {
        const QRect rect = target.row_rect(row);
        return {rect.center().x(), lower ? rect.bottom() - 3 : rect.top() + 3};
    }
    // Starts a drag of the current row the way a mouse gesture does.
    static void start_drag(ReorderListView& source)
    {
        const QPoint press = source.row_rect(source.current_row()).center();
        QMouseEvent down(QEvent::MouseButtonPress, press, source.viewport()->mapToGlobal(press), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source.viewport(), &down);
        // The first move arms the view's drag, the second, far enough away, starts it.
        const QPoint away = press + QPoint(0, QApplication::startDragDistance() + 5);
        for (const QPoint point : {press + QPoint(0, 1), away}) {
            QMouseEvent move(QEvent::MouseMove, point, source.viewport()->mapToGlobal(point), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(source.viewport(), &move);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, away, source.viewport()->mapToGlobal(away), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(source.viewport(), &up);
    }
    // A drag runner that moves over target at point and drops there (or leaves when drop is false).
    static ReorderListView::DragRunner drop_at(ReorderListView* target, QPoint point, bool drop,
                                               Qt::DropAction* seen = nullptr)
    {
        return [=](QDrag* drag) {
            QWidget* viewport = target->viewport();
            QDragEnterEvent enter(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            if (seen)
                *seen = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
            if (!drop) {
                QDragLeaveEvent leave;
                QApplication::sendEvent(viewport, &leave);
                return Qt::IgnoreAction;
            }
            QDropEvent drop_event(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop_event);
            return drop_event.isAccepted() ? Qt::MoveAction : Qt::IgnoreAction;
        };
    }

    ReorderListView list{new TextRows};
    std::vector<Moved> moves;
};

TEST_F(ListFixture, MoveRowReportsTheNewNeighboursAndRefusesMovesThatStayPut)
{
    struct Case {
        int from, to;
        bool moved;
        QList<qint64> order;
        Moved report;
    };
    const Case cases[] = {
        {0, 0, false, {10, 11, 12, 13, 14}, {}},
        {1, 2, false, {10, 11, 12, 13, 14}, {}},
        {-1, 0, false, {10, 11, 12, 13, 14}, {}},
        {4, 6, false, {10, 11, 12, 13, 14}, {}},
        {1, 3, true, {10, 12, 11, 13, 14}, {11, 12, 13}},
        {3, 0, true, {13, 10, 11, 12, 14}, {13, std::nullopt, 10}},
        {0, 5, true, {11, 12, 13, 14, 10}, {10, 14, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        fill(list, 5, 10);
        moves.clear();
        QSignalSpy current(&list, &ReorderListView::current_id_changed);
        EXPECT_EQ(list.move_row(c.from, c.to), c.moved);
        EXPECT_EQ(ids(), c.order);
        EXPECT_TRUE(current.isEmpty()) << "the owner hears of a move only through item_moved";
        if (c.moved) {
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves.front(), c.report);
            EXPECT_EQ(list.currentIndex().data(Qt::UserRole).toLongLong(), c.report.id);
        } else {
            EXPECT_TRUE(moves.empty());
        }
    }
}

TEST_F(ListFixture, AltArrowsMoveTheCurrentRowAndAreConsumedAtTheEnds)
{
    list.set_current_row(1);
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.back(), (Moved{11, 12, 13}));

    list.set_current_row(4);
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list.current_row(), 4) << "Alt+Down on the last row is consumed, not a plain Down";
    list.set_current_row(0);
    QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(moves.size(), 1u);

    list.set_reorder_enabled(false);
    list.set_current_row(1);
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(ids(), (QList<qint64>{10, 12, 11, 13, 14}));
}

TEST_F(ListFixture, InsertionRowFollowsTheHalvesOfTheRowUnderThePoint)
{
    EXPECT_EQ(list.insertion_row_at(in_row(list, 2, false)), 2);
    EXPECT_EQ(list.insertion_row_at(in_row(list, 2, true)), 3);
    EXPECT_EQ(list.insertion_row_at(QPoint(10, list.viewport()->height() - 2)), 5) << "below the last row";
}

TEST_F(ListFixture, EdgeAutoScrollStepGrowsTowardTheEdges)
{
    const int zone = velqa::dialog_px(56);
    const int max_step = velqa::dialog_px(28);
    const int h = list.viewport()->height();
    struct Case {
        int y;
        int step;
    };
    const Case cases[] = {
        {h / 2, 0},
        {zone, 0},
        {h - zone, 0},
        {0, -max_step},
        {-30, -max_step},
        {h, max_step},
        {h + 40, max_step},
        {h - zone + 1, 1},
        {h - zone / 2, std::max(1, int(velqa::round_half_even(max_step * double(zone - zone / 2) / zone)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(list.auto_scroll_step_for(c.y), c.step);
    }
}

TEST_F(ListFixture, DraggingARowOntoTheLowerHalfOfTheNextMovesItByOne)
{
    QSignalSpy started(&list, &ReorderListView::drag_started);
    QSignalSpy finished(&list, &ReorderListView::drag_finished);
    list.set_current_row(1);
    ReorderListView::set_drag_runner(drop_at(&list, in_row(list, 2, true), true));
    start_drag(list);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.back(), (Moved{11, 12, 13}));
    EXPECT_FALSE(list.insertion_row());
}

TEST_F(ListFixture, DroppingOnItsOwnRowOrTheUpperHalfOfTheNextChangesNothing)
{
    for (const QPoint point : {in_row(list, 1, false), in_row(list, 2, false)}) {
        list.set_current_row(1);
        ReorderListView::set_drag_runner(drop_at(&list, point, true));
        start_drag(list);
    }
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(ids(), (QList<qint64>{10, 11, 12, 13, 14}));
}

TEST_F(ListFixture, ADragWhileReorderingIsOffIsRefused)
{
    list.set_reorder_enabled(false);
    list.set_current_row(0);
    Qt::DropAction seen = Qt::MoveAction;
    ReorderListView::set_drag_runner(drop_at(&list, in_row(list, 3, true), true, &seen));
    start_drag(list);
    EXPECT_EQ(seen, Qt::IgnoreAction);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ListFixture, ACancelledDragLeavesNoStateAndStillFinishes)
{
    QSignalSpy finished(&list, &ReorderListView::drag_finished);
    list.set_current_row(0);
    ReorderListView::set_drag_runner(drop_at(&list, in_row(list, list.row_count() - 1, true), false));
    start_drag(list);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(moves.empty());
    EXPECT_FALSE(list.insertion_row());
    EXPECT_FALSE(list.drop_target_row());
    EXPECT_FALSE(list.auto_scroll_running());
}

// A second list whose rows may be dropped on the first, with rows of odd id refusing them.
class ExternalDrop : public ListFixture {
  protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        fill(source, 3, 100);
        source.resize(240, 200);
        source.move(list.geometry().topRight() + QPoint(20, 0));
        source.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
        list.set_external_source(&source, [this](qint64 dragged, qint64 target) {
            asked.push_back({dragged, target});
            return target % 2 == 0;
        });
        QObject::connect(&list, &ReorderListView::item_dropped_on, [this](qint64 dragged, qint64 target) {
            drops.push_back({dragged, target});
        });
        QObject::connect(&source, &ReorderListView::drag_started, [this] { list.set_drop_hint(true, "hint"); });
        QObject::connect(&source, &ReorderListView::drag_finished, [this] { list.set_drop_hint(false, {}); });
    }

    ReorderListView source{new TextRows};
    std::vector<std::pair<qint64, qint64>> asked;
    std::vector<std::pair<qint64, qint64>> drops;
};

TEST_F(ExternalDrop, AnAcceptedTargetReceivesTheDropAndNeitherListChanges)
{
    source.set_current_row(1);
    ReorderListView::set_drag_runner(drop_at(&list, in_row(list, 2, false), true));
    start_drag(source);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops.front(), std::make_pair(qint64(101), qint64(12)));
    EXPECT_EQ(ids(), (QList<qint64>{10, 11, 12, 13, 14}));
    EXPECT_EQ(source.row_count(), 3);
    EXPECT_FALSE(list.drop_hint_shown());
}

TEST_F(ExternalDrop, ARefusingTargetIsNotHighlightedAndTakesNoDrop)
{
    source.set_current_row(0);
    bool refused = false;
    bool dimmed = false;
    std::optional<int> target = 0;
    ReorderListView::set_drag_runner([&](QDrag* drag) {
        const QPoint point = in_row(list, 1, false);
        QDragEnterEvent enter(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        refused = !move.isAccepted();
        target = list.drop_target_row();
        dimmed = !list.accepts_external_drop(1) && list.accepts_external_drop(2);
        QDropEvent drop(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &drop);
        return Qt::IgnoreAction;
    });
    start_drag(source);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(target);
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(drops.empty());
    EXPECT_TRUE(list.accepts_external_drop(1)) << "no row is dimmed without a drag";
}

TEST_F(ExternalDrop, DragsFromAnyOtherListAreIgnored)
{
    ReorderListView stranger{new TextRows};
    fill(stranger, 1, 500);
    stranger.resize(200, 100);
    stranger.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stranger));
    stranger.set_current_row(0);
    Qt::DropAction seen = Qt::MoveAction;
    ReorderListView::set_drag_runner(drop_at(&list, in_row(list, 2, false), true, &seen));
    start_drag(stranger);
    EXPECT_EQ(seen, Qt::IgnoreAction);
    EXPECT_TRUE(drops.empty());
    EXPECT_TRUE(moves.empty());
}

} // namespace
