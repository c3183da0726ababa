// The drawing layer over a recording: click-through with the cursor tool and drawing with any
// other, strokes drawn through the view, the clear that empties drawings and history but keeps
// overlays, and the in-app keys of its shortcut handler.
#include "canvas_test_support.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/gif_drawing_scene.h"
#include "canvas/gif_drawing_view.h"
#include "canvas/items/stroke_item.h"
#include "tests/support/log_capture.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Drives a shown GifDrawingView with synthetic mouse and key events and checks the outcome through
// its scene, undo stack and signals. The fixture builds a new view for each test; drag turns two
// points into a press, moves and a release, and drawings counts what the scene holds afterwards. A
// view starts in the click-through state, so a drawing tool has to be set before a drag can leave
// a stroke.
class GifDrawing : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The reset comes before the view is built, so settings stored by an earlier test cannot
        // shape it.
        test::reset_tool_settings();
        view = std::make_unique<GifDrawingView>(QRect(40, 30, 320, 200), false);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void drag(QPoint from, QPoint to)
    {
        QWidget* port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        // Multiplying before dividing spreads six moves evenly and ends exactly on the target:
        // from (20, 20) to (120, 60), the third move lands on (70, 40).
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(port, from + (to - from) * i / 6);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }

    int drawings() const
    {
        int n = 0;
        // Children are skipped, so a drawing made of a parent and its parts counts once.
        for (QGraphicsItem* item : view->gif_scene()->items())
            if (!item->parentItem() && view->gif_scene()->is_drawing_item(item))
                ++n;
        return n;
    }

    std::unique_ptr<GifDrawingView> view;
};

TEST_F(GifDrawing, CursorToolPassesClicksThroughAndADrawingToolTakesThem)
{
    // The capture has to exist before the view is built, because the expected line is logged while
    // that view comes up.
    test::LogCapture log;
    GifDrawingView fresh(QRect(0, 0, 100, 80), false);
    EXPECT_TRUE(fresh.passthrough());
    EXPECT_FALSE(fresh.gif_scene()->hit_rect()->isVisible());
    // Written in Chinese or, in another interface language, as its English entry.
    const QString lines = log.text();
    EXPECT_EQ(lines.count(QStringLiteral("绘制层穿透=开")) + lines.count(QStringLiteral("click-through = on")), 1)
        << lines.toStdString();

    QSignalSpy tools(view.get(), &GifDrawingView::tool_changed);
    QSignalSpy passes(view.get(), &GifDrawingView::passthrough_changed);
    drag({20, 20}, {120, 60}); // click-through: nothing drawn
    EXPECT_EQ(view->undo_stack()->count(), 0);

    view->set_tool(QStringLiteral("pen"));
    EXPECT_FALSE(view->passthrough());
    EXPECT_TRUE(view->gif_scene()->hit_rect()->isVisible());
    ASSERT_EQ(tools.count(), 1);
    EXPECT_EQ(tools.at(0).at(0).toString(), QStringLiteral("pen"));
    ASSERT_EQ(passes.count(), 1);
    EXPECT_FALSE(passes.at(0).at(0).toBool());
    drag({20, 20}, {120, 60});
    // The press, six moves and release together make one undo step, not one per move.
    EXPECT_EQ(view->undo_stack()->count(), 1);
    EXPECT_EQ(drawings(), 1);

    view->set_tool(QStringLiteral("cursor"));
    EXPECT_TRUE(view->passthrough());
    EXPECT_FALSE(view->gif_scene()->hit_rect()->isVisible());
}

TEST_F(GifDrawing, ClearDropsDrawingsAndHistoryButKeepsOverlaysAndTellsTheSelectionGoes)
{
    view->set_tool(QStringLiteral("pen"));
    for (int i = 0; i < 3; ++i)
        drag({20, 20 + 40 * i}, {200, 30 + 40 * i});
    ASSERT_EQ(drawings(), 3);
    // The ring has no parent, just like a stroke, so the overlay mark set on it is what must save
    // it from the clear.
    auto* ring = view->gif_scene()->addEllipse(0, 0, 10, 10);
    ring->setData(overlay_item_key, true);
    SmartEditController* edit = view->smart_edit();
    ASSERT_NE(edit, nullptr);
    QGraphicsItem* first = nullptr;
    for (QGraphicsItem* item : view->gif_scene()->items())
        if (dynamic_cast<StrokeItem*>(item))
            first = item;
    edit->select_item(first, false);
    ASSERT_EQ(edit->selected_item(), first);
    std::vector<QGraphicsItem*> selection;
    // Connected after the selection was made, so the list holds just the changes that the clear
    // causes.
    QObject::connect(edit, &SmartEditController::selection_changed, edit,
                     [&](QGraphicsItem* item) { selection.push_back(item); });

    view->clear_drawings();
    EXPECT_EQ(drawings(), 0);
    EXPECT_EQ(view->undo_stack()->count(), 0);
    EXPECT_EQ(ring->scene(), view->gif_scene());
    ASSERT_FALSE(selection.empty());
    // The last notice must carry null, or a listener would go on pointing at a stroke that has
    // left the scene.
    EXPECT_EQ(selection.back(), nullptr);
    EXPECT_EQ(edit->selected_item(), nullptr);
    view->undo_stack()->undo(); // nothing left to undo
    EXPECT_EQ(drawings(), 0);
}

TEST_F(GifDrawing, ShortcutsHonourOnlyTheCursorWithoutAHostAndFollowTheHostWithOne)
{
    GifDrawingView keyed(QRect(0, 0, 200, 120), true);
    GifDrawingShortcutHandler* keys = keyed.shortcut_handler();
    ASSERT_NE(keys, nullptr);
    keyed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&keyed));
    EXPECT_FALSE(keys->is_active()); // click-through: other handlers get the keys
    keyed.set_tool(QStringLiteral("pen"));
    EXPECT_TRUE(keys->is_active());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(keys->handle_key(&escape));
    EXPECT_TRUE(keyed.passthrough());
    // With no request handler set, asking for a drawing tool is refused, although Escape could
    // still switch to the cursor.
    EXPECT_FALSE(keyed.request_tool(QStringLiteral("rect")));

    QStringList asked;
    keyed.tool_request_handler = [&](const QString& id) {
        asked << id;
        return id == QLatin1String("rect");
    };
    // The handler answers false for "cursor", yet the key still counts as handled; the request
    // itself is what reaches the host.
    EXPECT_TRUE(keys->handle_key(&escape));
    EXPECT_EQ(asked, QStringList{QStringLiteral("cursor")});
    EXPECT_TRUE(keyed.request_tool(QStringLiteral("rect")));
    EXPECT_FALSE(keyed.request_tool(QStringLiteral("mosaic")));

    EXPECT_TRUE(keys->owns_widget(&keyed));
    QWidget other;
    EXPECT_FALSE(keys->owns_widget(&other));
    // From here the host can claim widgets outside the view, such as its own toolbar, as belonging
    // to it.
    keyed.owns_widget_handler = [&](QWidget* w) { return w == &other; };
    EXPECT_TRUE(keys->owns_widget(&other));
}

} // namespace
} // namespace velqa
