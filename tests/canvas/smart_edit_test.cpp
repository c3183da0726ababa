// Editing items already on a canvas: which item a press picks, moves and handle drags as one
// undo step each with snapshots that undo restores, the handle layouts and hit tests, number
// buttons, deleting, the handle overlay, and the wheel over a selected item.
#include "canvas_test_support.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/handle_overlay_widget.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/mosaic_restyle.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/background_item.h"
#include "canvas/items/ellipse_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/spotlight_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace velqa;

namespace {

// A shown view on a real scene, with the view's own edit controller and that controller's layer
// editor. Tests call the controller directly or send events to the viewport, then read the results
// from the items and the undo stack.
struct Canvas {
    Canvas() : scene(velqa::test::make_scene({400, 300})), view(scene.get())
    {
        view.resize(400, 300);
        view.show();
        controller = view.smart_edit();
        editor = controller->layer_editor();
    }

    // QUndoStack::push() runs the command's redo at once, so the item is in the scene on return
    // and its creation is an undo step of its own. Tests that count steps take their base after
    // this call. The returned pointer is for access and must not be deleted by the test.
    template <typename T> T* add(T* item)
    {
        scene->undo_stack()->push(new AddItemCommand(scene.get(), make_item_lease(item), "Add Item"));
        return item;
    }

    // Looks through the handles the editor offers now and returns a copy of the first of that
    // kind, or nullopt if there is none. The copy keeps its position when the item changes later,
    // so look the handle up again after an edit.
    std::optional<EditHandle> handle(int kind) const
    {
        for (const EditHandle& h : editor->handles())
            if (h.kind == kind)
                return h;
        return std::nullopt;
    }

    // A press on a handle, a drag to a point and the release, as the view drives them.
    void drag_handle(int kind, QPointF to)
    {
        // A failed ASSERT returns from this helper alone and the calling test goes on, so later
        // failures in that test may just follow from this one.
        const std::optional<EditHandle> h = handle(kind);
        ASSERT_TRUE(h) << kind;
        ASSERT_TRUE(controller->press_on_handle(h->pos, Qt::LeftButton, Qt::NoModifier));
        ASSERT_TRUE(controller->move_on_handle(to));
        ASSERT_TRUE(controller->release_on_handle(to, Qt::LeftButton));
    }

    // QUndoStack::count() includes commands that were undone and can still be redone, so undo()
    // doesn't lower it. A push after an undo drops the undone command first: with base + 1 on the
    // stack and one undone, the next edit leaves base + 1 again.
    int undo_count() const { return scene->undo_stack()->count(); }
    // Reads the newest command on the stack, even if it is undone at the moment. The stack must
    // hold at least one, as command() returns null for index -1.
    QString last_undo_text() const { return scene->undo_stack()->command(undo_count() - 1)->text(); }

    // The scene is declared before the view because members are built in this order and destroyed
    // in reverse: the view's constructor needs the scene, and the view must go first. The two raw
    // pointers below are borrowed from the view and from its controller.
    std::unique_ptr<CanvasScene> scene;
    CanvasView view;
    SmartEditController* controller;
    LayerEditor* editor;
};

// Builds a closed rectangle in rect mode and otherwise a single diagonal line across the same
// area. The new item has no owner yet, so the caller passes it to a command or a unique_ptr.
MosaicItem* make_mosaic(CanvasScene& scene, const QRectF& rect, bool rect_mode)
{
    QPainterPath path;
    if (rect_mode) {
        path.addRect(rect);
    } else {
        path.moveTo(rect.topLeft());
        path.lineTo(rect.bottomRight());
    }
    return new MosaicItem(path, 10, 10, scene.background_item()->mosaic_image(10), scene.scene_rect(), rect_mode,
                          MosaicKind::pixelate);
}

} // namespace

TEST(SmartEdit, PickRulesFollowTheToolAndTheModifiers)
{
    Canvas canvas;
    CanvasScene& scene = *canvas.scene;
    auto* pen = new StrokeItem(QPainterPath(QPointF(0, 0)), QPen(Qt::red, 3), false);
    auto* plain_rect = new RectItem({0, 0, 20, 20}, QPen(Qt::red, 3));
    auto* filled_rect = new RectItem({0, 0, 20, 20}, QPen(Qt::yellow, 3));
    // This flag is what separates the two rectangles for the highlighter tool below: it picks the
    // filled one and leaves the open one.
    filled_rect->filled = true;
    auto* ellipse = new EllipseItem({0, 0, 20, 20}, QPen(Qt::red, 3));
    auto* arrow = new ArrowItem({0, 0}, {50, 0}, QPen(Qt::red, 3), "single");
    auto* rect_mosaic = make_mosaic(scene, {0, 0, 20, 20}, true);
    auto* free_mosaic = make_mosaic(scene, {0, 0, 20, 20}, false);
    auto* spotlight = new SpotlightItem({0, 0, 20, 20});
    // These items never enter the scene, so the array deletes them. can_pick() is asked about the
    // item, the current tool and the keys, and needs no position.
    std::unique_ptr<QGraphicsItem> owned[] = {
        std::unique_ptr<QGraphicsItem>(pen),         std::unique_ptr<QGraphicsItem>(plain_rect),
        std::unique_ptr<QGraphicsItem>(filled_rect), std::unique_ptr<QGraphicsItem>(ellipse),
        std::unique_ptr<QGraphicsItem>(arrow),       std::unique_ptr<QGraphicsItem>(rect_mosaic),
        std::unique_ptr<QGraphicsItem>(free_mosaic), std::unique_ptr<QGraphicsItem>(spotlight)};
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Cursor and pen pick nothing without Ctrl. With Ctrl the pen tool takes a free mosaic, but an
    // arrow also needs cross_tool_selection. The rect tool takes rectangles, ellipses and
    // rectangular mosaics without a key, and refuses arrows and spotlights.
    const struct {
        const char* tool;
        QGraphicsItem* item;
        Qt::KeyboardModifiers keys;
        bool cross;
        bool pickable;
    } cases[] = {
        {"cursor", plain_rect, none, false, false},
        {"cursor", pen, ctrl, false, true},
        {"pen", pen, none, false, false},
        {"pen", free_mosaic, ctrl, false, true},
        {"rect", plain_rect, none, false, true},
        {"rect", filled_rect, none, false, true},
        {"rect", ellipse, none, false, true},
        {"rect", rect_mosaic, none, false, true},
        {"rect", arrow, none, false, false},
        {"highlighter", filled_rect, none, false, true},
        {"highlighter", plain_rect, none, false, false},
        {"mosaic", rect_mosaic, none, false, true},
        {"mosaic", plain_rect, none, false, false},
        {"arrow", arrow, none, false, true},
        {"spotlight", spotlight, none, false, true},
        {"rect", spotlight, none, false, false},
        {"pen", arrow, ctrl, false, false},
        {"pen", arrow, ctrl, true, true},
    };
    for (const auto& c : cases) {
        // Tool and cross flag are both set for each case, so none depends on what the case before
        // it left behind.
        canvas.controller->set_current_tool(c.tool);
        canvas.controller->cross_tool_selection = c.cross;
        EXPECT_EQ(canvas.controller->can_pick(c.item, c.keys), c.pickable)
            << c.tool << " " << typeid(*c.item).name() << " ctrl=" << bool(c.keys & Qt::ControlModifier)
            << " cross=" << c.cross;
    }
    // Being pickable and being an editable kind are separate questions: the spotlight tool picks
    // this item in the table above, yet it isn't an editable kind.
    EXPECT_FALSE(is_editable_kind(spotlight));
}

TEST(SmartEdit, MovingTheSelectedItemIsOneUndoStepAndAReturnToThePlaceIsNone)
{
    Canvas canvas;
    auto* rect = canvas.add(new RectItem({100, 100, 80, 40}, QPen(Qt::red, 3)));
    canvas.scene->set_current_tool("rect");
    QSignalSpy selection(canvas.controller, &SmartEditController::selection_changed);
    const int base = canvas.undo_count();

    // An open rectangle is hit on its frame.
    EXPECT_FALSE(canvas.controller->press_on_item({140, 120}, Qt::LeftButton, Qt::NoModifier));
    // The rectangle spans 100 to 180 across, so x = 100 is on its left frame line, while the point
    // tried before was its empty centre. That miss selected nothing, which is why the spy counts
    // one signal after this press.
    ASSERT_TRUE(canvas.controller->press_on_item({100, 120}, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(canvas.controller->selected_item(), rect);
    EXPECT_EQ(canvas.view.current_item(), rect);
    EXPECT_EQ(selection.count(), 1);
    canvas.controller->track_press_move({102, 122}); // within the threshold
    canvas.controller->release_on_item(Qt::LeftButton);
    EXPECT_EQ(canvas.undo_count(), base);

    ASSERT_TRUE(canvas.controller->press_on_item({100, 120}, Qt::LeftButton, Qt::NoModifier));
    canvas.controller->track_press_move({130, 130});
    EXPECT_EQ(canvas.controller->state(), SmartEditController::moving_state);
    // The test moves the item itself, by the same (30, 10) the pointer travelled. The release then
    // finds a changed position and records the step.
    rect->setPos(30, 10);
    canvas.controller->release_on_item(Qt::LeftButton);
    ASSERT_EQ(canvas.undo_count(), base + 1);
    EXPECT_EQ(canvas.last_undo_text(), "Edit Item");

    // The item is now offset by (30, 10), so its left frame line is at x = 130 and the press has
    // to follow it there.
    ASSERT_TRUE(canvas.controller->press_on_item({130, 130}, Qt::LeftButton, Qt::NoModifier));
    canvas.controller->track_press_move({150, 150});
    rect->setPos(50, 50);
    // What counts is the position at release against the one at the press, not whether the item
    // moved in between. Otherwise a drag out and back would leave an undo step that changes
    // nothing.
    rect->setPos(30, 10); // and back
    canvas.controller->release_on_item(Qt::LeftButton);
    EXPECT_EQ(canvas.undo_count(), base + 1);

    canvas.scene->undo_stack()->undo();
    // pos() is the item's offset and starts at zero; the rectangle's own coordinates stay at (100,
    // 100) during a move.
    EXPECT_EQ(rect->pos(), QPointF(0, 0));
    EXPECT_EQ(canvas.controller->selected_item(), rect); // the selection stays, handles follow

    // A press on empty canvas clears a selection the user made and draws nothing.
    EXPECT_FALSE(canvas.controller->press_on_item({10, 290}, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(canvas.controller->selected_item(), nullptr);
    EXPECT_TRUE(canvas.controller->skip_next_draw);
}

TEST(SmartEdit, RotateAndResizeHandlesGiveTheirGeometryAndOneStepEach)
{
    Canvas canvas;
    auto* rect = canvas.add(new RectItem({0, 0, 100, 50}, QPen(Qt::red, 2)));
    canvas.controller->select_item(rect, false);
    const int base = canvas.undo_count();

    // The rotate button sits on the top-left corner; the centre is (50, 25): a quarter turn.
    canvas.drag_handle(Rotate, {75, -25});
    EXPECT_NEAR(rect->rotation(), 90, 1e-9);
    EXPECT_EQ(rect->transformOriginPoint(), QPointF(50, 25));
    ASSERT_EQ(canvas.undo_count(), base + 1);
    EXPECT_EQ(canvas.last_undo_text(), "Edit Item");
    canvas.scene->undo_stack()->undo();
    EXPECT_EQ(rect->rotation(), 0);

    canvas.drag_handle(ResizeBottomRight, QPointF(100, 50) + QPointF(50, 20));
    EXPECT_EQ(rect->rect(), QRectF(0, 0, 150, 70));
    EXPECT_EQ(canvas.undo_count(), base + 1);  // the undone rotation was replaced
    // The left handle goes to x = 200 while the right edge stays at 150, so the result spans 150
    // to 200. The y of the target has no effect on a side handle.
    canvas.drag_handle(ResizeLeft, {200, 35}); // past the opposite side: flipped, no minimum
    EXPECT_EQ(rect->rect(), QRectF(150, 0, 50, 70));
    canvas.scene->undo_stack()->undo();
    EXPECT_EQ(rect->rect(), QRectF(0, 0, 150, 70));

    // A drag that ends where it began records nothing.
    const int before = canvas.undo_count();
    // Copied before the drag, because the handle moves along with the edge and the last move has
    // to aim at the place where the drag began.
    const EditHandle top = *canvas.handle(ResizeTop);
    ASSERT_TRUE(canvas.controller->press_on_handle(top.pos, Qt::LeftButton, Qt::NoModifier));
    canvas.controller->move_on_handle(top.pos + QPointF(0, 30));
    canvas.controller->move_on_handle(top.pos);
    canvas.controller->release_on_handle(top.pos, Qt::LeftButton);
    EXPECT_EQ(canvas.undo_count(), before);
}

TEST(SmartEdit, UndoRestoresABentArrowsControlPointAndARotatedMosaicsPath)
{
    Canvas canvas;
    auto* arrow = canvas.add(new ArrowItem({50, 50}, {250, 50}, QPen(Qt::red, 4), "single"));
    arrow->set_control({150, 120});
    canvas.controller->select_item(arrow, false);
    // Reads the point back from the item, so the comparison after undo uses what the arrow really
    // holds and not the value passed in.
    const QPointF bent = arrow->control;
    canvas.drag_handle(ArrowControl, canvas.handle(ArrowControl)->pos + QPointF(0, 60));
    EXPECT_NE(arrow->control, bent);
    canvas.scene->undo_stack()->undo();
    EXPECT_EQ(arrow->control, bent);
    // The snapshot has to carry this flag along with the point, so that the arrow still counts as
    // bent after undo.
    EXPECT_TRUE(arrow->control_modified);

    canvas.controller->clear_selection(true);
    auto* mosaic = canvas.add(make_mosaic(*canvas.scene, {100, 100, 80, 60}, true));
    // (140, 130) is the centre of the 80 x 60 mosaic at (100, 100), so it turns in place.
    mosaic->setTransformOriginPoint(140, 130);
    mosaic->setRotation(30);
    canvas.controller->select_item(mosaic, false);
    const QRectF path_before = mosaic->path().boundingRect();
    // The 40 px run horizontally in the scene, but the mosaic is turned by 30 degrees, so about
    // 34.6 of them lie along its own width. The resize must change the path and leave the angle
    // alone, and undo must bring back the same path.
    canvas.drag_handle(ResizeRight, canvas.handle(ResizeRight)->pos + QPointF(40, 0));
    EXPECT_NE(mosaic->path().boundingRect(), path_before);
    EXPECT_EQ(mosaic->rotation(), 30);
    canvas.scene->undo_stack()->undo();
    EXPECT_EQ(mosaic->path().boundingRect(), path_before);
    EXPECT_EQ(mosaic->rotation(), 30);
}

TEST(SmartEdit, HandleLayoutsAndHitMargins)
{
    Canvas canvas;
    auto* rect = canvas.add(new RectItem({100, 100, 100, 60}, QPen(Qt::red, 2), 4));
    canvas.controller->select_item(rect, false);
    // Corner-radius handles sit max(16 px, radius) in from the corners, at most half the side.
    const EditHandle corner = *canvas.handle(CornerRadius);
    EXPECT_EQ(corner.pos, QPointF(116, 116));
    // The shorter side is 60, so the inset stops at 30 instead of 45 and the handle lands on 100 +
    // 30 in both directions.
    rect->set_corner_radius(45);
    // The radius was set on the item directly, past the editor, so the editor has to be told to
    // work out its handles again.
    canvas.editor->refresh();
    EXPECT_EQ(canvas.handle(CornerRadius)->pos, QPointF(130, 130));

    // 10 px square, 8 px margin.
    const EditHandle right = *canvas.handle(ResizeRight);
    // Half the square plus the margin is 5 + 8 = 13 px from the centre: 12 hits and 14 misses.
    EXPECT_EQ(canvas.editor->hit_test(right.pos + QPointF(12, 0))->kind, ResizeRight);
    EXPECT_FALSE(canvas.editor->hit_test(right.pos + QPointF(14, 0)));

    // Dragging a corner-radius handle to its corner gives 0 and the rect tool remembers it.
    canvas.drag_handle(CornerRadius, {100, 100});
    EXPECT_EQ(rect->corner_radius, 0);
    // The pointer is 50 px in from the corner, which the limit of half the shorter side cuts down
    // to 30.
    canvas.drag_handle(CornerRadius, {150, 150});
    EXPECT_EQ(rect->corner_radius, 30); // half the shorter side
    EXPECT_EQ(ToolSettingsManager::instance()->tool_value("rect", "corner_radius", -1).toInt(), 30);
    // The settings object is shared by the whole process, so the remembered 30 is overwritten with
    // 0 before other tests create rectangles.
    ToolSettingsManager::instance()->update_tool_settings("rect", {{"corner_radius", 0}}, true);

    // A number's buttons: "-" 18 px below "+" at any zoom, 2 px margin.
    canvas.controller->clear_selection(true);
    auto* marker = new NumberItem(1, {300, 200}, 12, Qt::red, "solid");
    canvas.scene->undo_stack()->push(
        new AddNumberCommand(canvas.scene.get(), make_item_lease(marker), std::nullopt, std::nullopt, "Add Number"));
    // At double zoom an offset kept in scene units would show as 36 px; the check for 18 below
    // proves that it is kept in view pixels.
    canvas.view.scale(2, 2);
    canvas.controller->select_item(marker, false);
    const EditHandle plus = *canvas.handle(NumberIncrement);
    const EditHandle minus = *canvas.handle(NumberDecrement);
    // Both buttons share one scene point and differ just in handle_view_pos(). Code that aims at
    // "-" must start from the view position, since pos alone leads to "+".
    EXPECT_EQ(plus.pos, minus.pos);
    EXPECT_EQ(canvas.editor->handle_view_pos(minus) - canvas.editor->handle_view_pos(plus), QPointF(0, 18));
    const QPointF plus_view = canvas.editor->handle_view_pos(plus);
    // Taken after scale(), because the inverse has to contain the zoom. The edge of the button's
    // zone lies between 8.5 and 9.5 view pixels to the left of its centre, which is 4.25 and 4.75
    // in scene units here.
    const QTransform to_scene = canvas.view.viewportTransform().inverted();
    EXPECT_EQ(canvas.editor->hit_test(to_scene.map(plus_view + QPointF(-8.5, 0)))->kind, NumberIncrement);
    EXPECT_FALSE(canvas.editor->hit_test(to_scene.map(plus_view + QPointF(-9.5, 0))));
}

TEST(SmartEdit, NumberButtonsStepAndDeletingNamesWhatWasRemoved)
{
    Canvas canvas;
    auto* marker = new NumberItem(1, {200, 150}, 12, Qt::red, "solid");
    canvas.scene->undo_stack()->push(
        new AddNumberCommand(canvas.scene.get(), make_item_lease(marker), std::nullopt, std::nullopt, "Add Number"));
    canvas.controller->select_item(marker, false);
    const int base = canvas.undo_count();
    // The "-" button lies 18 px below "+" on screen, at the same scene point.
    const QPointF minus =
        canvas.view.viewportTransform().inverted().map(canvas.editor->handle_view_pos(*canvas.handle(NumberDecrement)));
    ASSERT_TRUE(canvas.controller->press_on_handle(minus, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(canvas.controller->state(), SmartEditController::holding_button);
    ASSERT_TRUE(canvas.controller->release_on_handle(minus, Qt::LeftButton));
    EXPECT_EQ(marker->number, 1);
    EXPECT_EQ(canvas.undo_count(), base); // 1 - 1 stays 1 and records nothing
    // Steps the number without a press, on the stack passed in. From 1 it goes to 2, a real
    // change, so this time a command is recorded.
    ASSERT_TRUE(canvas.editor->step_number(*canvas.handle(NumberIncrement), canvas.scene->undo_stack()));
    EXPECT_EQ(marker->number, 2);
    EXPECT_EQ(canvas.last_undo_text(), "Edit Number");

    canvas.controller->delete_current_item(false);
    EXPECT_EQ(canvas.last_undo_text(), "Remove Number");
    // The marker has left the scene but still exists, since the removal command must be able to
    // put the same object back. That is why the pointer can be selected again after the undo.
    EXPECT_EQ(marker->scene(), nullptr);
    canvas.scene->undo_stack()->undo();
    canvas.controller->select_item(marker, false);
    canvas.controller->delete_current_item(true);
    EXPECT_EQ(canvas.last_undo_text(), "Remove Number And Renumber");
    canvas.scene->undo_stack()->undo();

    auto* rect = canvas.add(new RectItem({10, 10, 50, 50}, QPen(Qt::red, 2)));
    canvas.controller->select_item(rect, false);
    canvas.controller->delete_current_item(false);
    EXPECT_EQ(canvas.last_undo_text(), "Remove Item");
    EXPECT_EQ(canvas.controller->selected_item(), nullptr);
    // The user's own selection went with the item: the next press on empty canvas draws.
    EXPECT_FALSE(canvas.controller->skip_next_draw);
    EXPECT_FALSE(canvas.controller->press_on_item({250, 250}, Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(canvas.controller->skip_next_draw);

    // Undoing the creation of the selected item clears the selection.
    canvas.scene->undo_stack()->undo(); // the rect is back
    canvas.controller->select_item(rect, false);
    QSignalSpy selection(canvas.controller, &SmartEditController::selection_changed);
    canvas.scene->undo_stack()->undo(); // its creation undone
    // The spy was created after select_item(), so its single signal is the clearing. The ASSERT
    // guards the at(0) that follows.
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0).at(0).value<QGraphicsItem*>(), nullptr);
}

TEST(SmartEdit, OverlayPaintsTheHandlesAndClearsThemAfterDeselection)
{
    Canvas canvas;
    auto* rect = canvas.add(new RectItem({100, 100, 100, 60}, QPen(Qt::red, 2)));
    HandleOverlayWidget* overlay = canvas.view.handle_overlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->handle_area().isNull());
    canvas.controller->select_item(rect, false);
    const QRect area = overlay->handle_area();
    EXPECT_TRUE(area.contains(canvas.editor->handle_view_pos(*canvas.handle(ResizeBottomRight)).toPoint()));

    // The image has the overlay's size, so a handle's view position can be used directly as a
    // pixel position in it.
    QImage shown(overlay->size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    overlay->render(&shown);
    const QPoint br = canvas.editor->handle_view_pos(*canvas.handle(ResizeBottomRight)).toPoint();
    EXPECT_EQ(shown.pixelColor(br), QColor("#FFFFFF"));          // the square's fill
    // The square is 10 px wide, so 5 px from its centre is the outline.
    EXPECT_EQ(shown.pixelColor(br + QPoint(5, 0)).blue(), 0xFF); // its blue outline
    EXPECT_EQ(overlay->painted_rect(), area);

    // handle_area() follows the selection at once, while painted_rect() changes when the overlay
    // paints. Keeping the old rectangle until then tells the repaint which area still shows
    // handles.
    canvas.controller->clear_selection(true);
    EXPECT_TRUE(overlay->handle_area().isNull());
    EXPECT_EQ(overlay->painted_rect(), area); // still to be cleared by the next repaint
}

TEST(SmartEdit, WheelOverASelectedStrokeSizesItAndStoresNothing)
{
    Canvas canvas;
    canvas.scene->set_current_tool("pen");
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const double stored = settings->tool_value("pen", "stroke_width", 0).toDouble();
    auto* stroke = canvas.add(new StrokeItem(QPainterPath(QPointF(50, 50)), QPen(Qt::red, stored), false));
    canvas.controller->select_item(stroke, false);

    // An angle delta of 120 is one notch of a usual wheel. The pointer is at (10, 10), away from
    // the stroke at (50, 50): the selection decides what is sized, not the item under the pointer.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // Sent to the viewport, because a QGraphicsView receives its wheel events through that child
    // widget.
    QApplication::sendEvent(canvas.view.viewport(), &up);
    EXPECT_DOUBLE_EQ(*stroke->stroke_width(), stored + 1);
    EXPECT_EQ(settings->tool_value("pen", "stroke_width", 0).toDouble(), stored);

    // Without a selection the wheel sets the tool's width and stores it; never past its limits.
    canvas.controller->clear_selection(true);
    QApplication::sendEvent(canvas.view.viewport(), &up);
    // Both notches count, although the first stored nothing: starting from 5, the settings still
    // hold 5 after the first and 7 after the second.
    EXPECT_EQ(settings->tool_value("pen", "stroke_width", 0).toDouble(), stored + 2);
    canvas.scene->apply_style(std::nullopt, 99.0, std::nullopt);
    QApplication::sendEvent(canvas.view.viewport(), &up);
    EXPECT_EQ(canvas.scene->tool_controller()->width, 99);
    // Goes back to the width read at the start, so that the 99 doesn't carry over to tests that
    // share the same settings object.
    canvas.scene->apply_style(std::nullopt, stored, std::nullopt);
}

TEST(SmartEdit, ToolBarRestylesTheSelectedMosaic)
{
    Canvas canvas;
    canvas.scene->set_current_tool("mosaic");
    auto* mosaic = canvas.add(make_mosaic(*canvas.scene, {100, 100, 80, 60}, true));
    // The return value says whether a mosaic was changed, so false covers both no selection and a
    // value the item already has.
    EXPECT_FALSE(apply_mosaic_block_size(16, &canvas.view)); // nothing selected
    canvas.controller->select_item(mosaic, false);
    EXPECT_FALSE(apply_mosaic_block_size(QStringLiteral("9"), &canvas.view)); // snaps to its own 10
    // 13 is 3 away from both 10 and 16 and ends up at 16. The size may come as text, as here, or
    // as a number.
    EXPECT_TRUE(apply_mosaic_block_size(QStringLiteral("13"), &canvas.view));
    EXPECT_EQ(mosaic->block_size(), 16);
    // make_mosaic() built the item as pixelate, so asking for the same style changes nothing.
    EXPECT_FALSE(apply_mosaic_style("pixelate", &canvas.view));
    EXPECT_TRUE(apply_mosaic_style("blur", &canvas.view));
    EXPECT_EQ(mosaic->kind(), MosaicKind::blur);
}

TEST(SmartEdit, AnItemThatLeftItsSceneWithoutUndoLosesTheSelectionAndItsHandles)
{
    Canvas canvas;
    auto* rect = canvas.add(new RectItem({100, 100, 100, 60}, QPen(Qt::red, 2)));
    canvas.controller->select_item(rect, true);
    // Saved while the item is still in the scene, so the press below aims at a place where a
    // handle was a moment ago.
    const QPointF corner = canvas.handle(ResizeBottomRight)->pos;
    canvas.scene->removeItem(rect); // as an emptied new text leaves
    // removeItem() bypasses the undo stack, so the press itself has to notice that the selected
    // item is gone. It drops the selection and refuses the handle instead of starting a resize on
    // an item without a scene.
    EXPECT_FALSE(canvas.controller->press_on_handle(corner, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(canvas.controller->selected_item(), nullptr);
    EXPECT_FALSE(canvas.controller->skip_next_draw); // the press may draw
    // removeItem() passes ownership to the caller, so the item goes back into the scene before the
    // canvas is torn down.
    canvas.scene->addItem(rect);
}
