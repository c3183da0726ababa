// The pointer highlight: its sizes, the pressed look, ripples and their end, what stays out of
// the drawings, and the hub's raw pointer reports moving the circle in pointer mode.
#include "annotation_fixture.h"

#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight.h"
#include "annotation/cursor_highlight_layer.h"
#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "input/hub/input_hub.h"
#include "platform/fake/fake_input_hooks.h"
#include "tests/support/wait_until.h"

#include <QGraphicsEllipseItem>

using namespace velqa;
using velqa::test::AnnotationTest;

namespace cursor_highlight_test {

class HighlightTest : public AnnotationTest {
  protected:
    // Starts a new annotation with the highlight on and fetches the borrowed pointers. They belong
    // to the annotation and are stale after annotation.reset(), so a test that resets has to call
    // this again before it uses them.
    void start_with_highlight()
    {
        make_annotation();
        annotation->start();
        annotation->set_cursor_highlight(true, false);
        highlight = annotation->highlight();
        view = annotation->view();
    }
    // Looked up at every use and not kept, because the layer goes when the highlight is switched
    // off and this then returns null.
    CursorHighlightLayer* layer() const { return view->highlight_layer(false); }
    // A point in global coordinates, given as an offset from the view's top left corner. The
    // highlight is fed global positions, as the input hooks deliver them.
    QPoint inside(int dx = 200, int dy = 150) const { return view->geometry().topLeft() + QPoint(dx, dy); }

    CursorHighlight* highlight = nullptr;
    AnnotationView* view = nullptr;
};

TEST_F(HighlightTest, SizeSettingScalesCircleAndRipples)
{
    struct Case {
        const char* size;
        double radius;
        double ripple_from;
        double ripple_to;
    };
    // Small is 0.7 and large 1.4 times medium: 26 * 0.7 = 18.2 for the circle, 12 * 1.4 = 16.8 and
    // 52 * 1.4 = 72.8 for the ring. A size that is not known, "huge" here, gives medium.
    const Case cases[] = {
        {"small", 18.2, 8.4, 36.4}, {"medium", 26, 12, 52}, {"large", 36.4, 16.8, 72.8}, {"huge", 26, 12, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        set("screen_annotation_highlight_size", c.size);
        start_with_highlight();
        highlight->on_button("left", true, inside());
        ASSERT_NE(layer(), nullptr);
        // The ellipse's rectangle holds the diameter, hence the half. The scaled sizes are not
        // exact in binary, so the comparison allows a tiny difference.
        EXPECT_NEAR(layer()->circle()->rect().width() / 2, c.radius, 1e-9);
        ASSERT_EQ(layer()->ripples().size(), 1u);
        EXPECT_NEAR(layer()->ripples().front()->start_radius, c.ripple_from, 1e-9);
        EXPECT_NEAR(layer()->ripples().front()->end_radius, c.ripple_to, 1e-9);
        // Ends this row's annotation, so that the next one starts afresh with its own size.
        annotation.reset();
    }
}

TEST_F(HighlightTest, ClicksRippleAndTheTimerRunsOnlyWhileTheyDo)
{
    start_with_highlight();
    EXPECT_FALSE(highlight->animating()); // a still pointer costs no ticks

    // Middle: the pressed look, no ring.
    highlight->on_button("middle", true, inside());
    EXPECT_TRUE(layer()->pressed());
    // The pressed look is the same circle drawn at 0.7 of its size; its rectangle is not changed.
    EXPECT_DOUBLE_EQ(layer()->circle()->scale(), 0.7);
    EXPECT_TRUE(layer()->ripples().empty());
    highlight->on_button("middle", false, inside());
    EXPECT_FALSE(layer()->pressed());

    highlight->on_button("left", true, inside());
    highlight->on_button("right", true, inside(300, 200));
    // Rings overlap freely: the second press adds one behind the first and does not replace it.
    ASSERT_EQ(layer()->ripples().size(), 2u);
    EXPECT_FALSE(layer()->ripples()[0]->is_right);
    EXPECT_TRUE(layer()->ripples()[1]->is_right);
    EXPECT_TRUE(highlight->animating());
    // The rings run on real time, so the test waits for the animation to end by itself, for at
    // most five seconds.
    ASSERT_TRUE(velqa::test::wait_until([&] { return !highlight->animating(); }, 5000));
    EXPECT_TRUE(layer()->ripples().empty());

    // Outside the layer: the circle hides and no ring starts.
    highlight->on_button("left", false, inside());
    highlight->on_button("left", true, view->geometry().bottomRight() + QPoint(50, 50));
    EXPECT_FALSE(layer()->circle()->isVisible());
    EXPECT_TRUE(layer()->ripples().empty());
}

TEST_F(HighlightTest, RipplesCanBeSwitchedOff)
{
    set("screen_annotation_click_ripples", false);
    start_with_highlight();
    highlight->on_button("left", true, inside());
    EXPECT_TRUE(layer()->ripples().empty());
    // The setting governs the rings alone; the pressed look stays.
    EXPECT_TRUE(layer()->pressed());
}

TEST_F(HighlightTest, RippleGrowsFastFirstAndFades)
{
    // Built without a layer or a timer, so that progress can be set by hand.
    RippleItem ripple(false, 0, 12, 52);
    ripple.progress = 0.5;
    // Half way through, three quarters of the growth is done: 12 + 40 * 0.75 = 42, which fits 1 -
    // (1 - 0.5)² = 0.75.
    EXPECT_DOUBLE_EQ(ripple.radius(), 12 + 40 * 0.75);
    EXPECT_DOUBLE_EQ(ripple.alpha(), 0.425);
    ripple.progress = 1;
    EXPECT_DOUBLE_EQ(ripple.radius(), 52);
    EXPECT_DOUBLE_EQ(ripple.alpha(), 0);
    // The box reaches 4 beyond the end radius on each side: 52 + 4 = 56, and twice that is 112.
    EXPECT_EQ(ripple.boundingRect(), QRectF(-56, -56, 112, 112));
}

TEST_F(HighlightTest, SwitchingOffRemovesEverythingAtOnce)
{
    start_with_highlight();
    highlight->on_button("left", true, inside());
    // A ring has to be under way here, otherwise the switch-off would have nothing to cut short.
    ASSERT_TRUE(highlight->animating());
    annotation->set_cursor_highlight(false, false);
    EXPECT_FALSE(highlight->animating());
    EXPECT_EQ(view->highlight_layer(false), nullptr);
    // The layer is gone and cannot be asked for its rings, so the whole scene is searched for one
    // left behind.
    for (QGraphicsItem* item : view->canvas_scene()->items())
        EXPECT_EQ(dynamic_cast<RippleItem*>(item), nullptr);
}

TEST_F(HighlightTest, OverlaysAreNeverDrawings)
{
    start_with_highlight();
    highlight->move_to(inside());
    highlight->on_button("left", true, inside());
    ASSERT_NE(layer(), nullptr);
    EXPECT_TRUE(view->drawing_items().isEmpty());
    // An overlay must not create an undo step either, or Undo would appear to do nothing.
    EXPECT_EQ(view->canvas_scene()->undo_stack()->count(), 0);
    EXPECT_FALSE(view->is_drawing_item(layer()->circle()));
}

TEST_F(HighlightTest, InDrawingModeAPressOnlyChangesTheLook)
{
    start_with_highlight();
    highlight->move_to(inside());
    // Taken before the tool changes, to compare with the place after a press somewhere else.
    const QPointF before = layer()->circle()->pos();
    annotation->select_tool("pen");
    highlight->on_button("left", true, inside(400, 300));
    EXPECT_TRUE(layer()->pressed());
    EXPECT_EQ(layer()->circle()->pos(), before);
}

TEST_F(HighlightTest, TheHubsRawMotionMovesTheCircle)
{
    start_with_highlight();
    // In pointer mode the mouse passes through the view, so the movement has to come from the
    // hooks.
    ASSERT_TRUE(view->is_click_through());
    const QPoint target = inside(321, 123);
    platform::HookMouse move;
    move.kind = platform::HookMouseKind::move;
    move.x = target.x();
    move.y = target.y();
    platform::FakeInputHooks::feed_mouse(*hook_state, move);
    // The circle's position is in scene coordinates, so the global point goes through the viewport
    // to the scene.
    const QPointF expected = view->mapToScene(view->viewport()->mapFromGlobal(target));
    // The report may arrive after feed_mouse returns. The null check lets the wait go on while
    // there is no layer.
    EXPECT_TRUE(velqa::test::wait_until(
        [&] { return layer() != nullptr && layer()->circle()->isVisible() && layer()->circle()->pos() == expected; },
        5000));
}

} // namespace cursor_highlight_test
