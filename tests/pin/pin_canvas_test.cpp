// The pin's canvas takes over a capture's annotations as copies that keep their whole geometry
// (a rotated mosaic, a bent arrow) through pinning, undo and redo.
#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/background_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/rect_item.h"
#include "canvas/pin_canvas.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_command_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QGraphicsRectItem>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Serves as the corner of the crop, the place of the pin and the point the annotations are shifted
// from: a capture point at (120, 70) lies at (20, 20) in the pin.
const QPoint kOrigin(100, 50);

// An item whose state cannot be captured gives an empty map. moved() still adds a position to an
// empty map, so two failed captures do not pass as equal.
QVariantMap snapshot(QGraphicsItem* item)
{
    return LayerEditor().capture_state(item).value_or(QVariantMap{});
}

// Shifts the position alone, in its own copy of the map. Every other key has to match the source
// exactly, so a copy is expected to keep its local geometry and differ only in where it stands.
QVariantMap moved(QVariantMap state, QPointF by)
{
    state.insert(QStringLiteral("pos"), state.value(QStringLiteral("pos")).toPointF() + by);
    return state;
}

// The pin's drawing items, bottom first.
QList<QGraphicsItem*> drawing_items(CanvasScene* scene)
{
    QList<QGraphicsItem*> items;
    // Ascending order is bottom first, the order in which the sources were added, so index i here
    // pairs with sources[i]. Items without the mixin are left out of the count.
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder))
        if (dynamic_cast<DrawingItemMixin*>(item))
            items.append(item);
    return items;
}

class PinnedAnnotations : public ::testing::Test {
  protected:
    void SetUp() override
    {
        editor = make_scene({400, 300});
        QPainterPath area;
        area.addRect(QRectF(120, 70, 60, 40));
        auto* mosaic = new MosaicItem(area, 10, 10, editor->background_item()->mosaic_image(10), editor->scene_rect(),
                                      true, MosaicKind::pixelate);
        // The centre of the area, which spans 120 to 180 across and 70 to 110 down, so the mosaic
        // turns in place.
        mosaic->setTransformOriginPoint(150, 90);
        mosaic->setRotation(30);
        auto* arrow = new ArrowItem(QPointF(130, 140), QPointF(260, 160), QPen(Qt::red, 4), QStringLiteral("single"));
        // The straight line would pass through (195, 150) at its middle; this control point lies
        // well above it and bends the arrow.
        arrow->set_control(QPointF(190, 100));
        auto* rect = new RectItem(QRectF(200, 60, 50, 30), QPen(Qt::blue, 3), 6);
        sources = {mosaic, arrow, rect};
        for (QGraphicsItem* item : sources)
            editor->addItem(item);
    }

    void TearDown() override { PinManager::instance()->close_all(); }

    PinWindow* pin(QList<QGraphicsItem*> items)
    {
        // The crop comes from the background's own image, so the annotations reach the pin only as
        // items.
        const QImage image = editor->background_item()->image().copy(QRect(kOrigin, QSize(200, 150)));
        return PinManager::instance()->create_pin(image, kOrigin, settings_store(), items, kOrigin, 7);
    }

    // Compares the first count sources, which suits undo taking the last item first: with 2, the
    // mosaic and the arrow must be left. The size check comes first because the loop indexes the
    // pinned list.
    void expect_same_as_sources(CanvasScene* scene, int count)
    {
        const QList<QGraphicsItem*> pinned = drawing_items(scene);
        ASSERT_EQ(pinned.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(snapshot(pinned[i]), moved(snapshot(sources[i]), -QPointF(kOrigin))) << i;
    }

    std::unique_ptr<CanvasScene> editor;
    QList<QGraphicsItem*> sources;
};

TEST_F(PinnedAnnotations, KeepTheirWholeGeometryThroughUndoAndRedo)
{
    PinWindow* p = pin(sources);
    CanvasScene* scene = p->context().canvas->scene();
    expect_same_as_sources(scene, 3);
    auto* arrow = dynamic_cast<ArrowItem*>(drawing_items(scene)[1]);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->control_modified);

    // Three items make four steps, undone in this order: the rectangle, the arrow, the mosaic's
    // rotation, the mosaic itself.
    CommandUndoStack* undo = p->context().canvas->undo_stack();
    undo->undo(); // the last one goes first
    expect_same_as_sources(scene, 2);
    undo->undo();
    expect_same_as_sources(scene, 1);
    undo->undo(); // the mosaic's turn comes back as its own step
    ASSERT_EQ(drawing_items(scene).size(), 1);
    EXPECT_EQ(drawing_items(scene)[0]->rotation(), 0);
    undo->undo();
    EXPECT_TRUE(drawing_items(scene).isEmpty());
    EXPECT_FALSE(undo->canUndo());

    while (undo->canRedo())
        undo->redo();
    // Redo has to bring back the rotation and the bend too, since whole states are compared.
    expect_same_as_sources(scene, 3);
}

TEST_F(PinnedAnnotations, AnItemThePinCannotCopyIsSkippedAndCounted)
{
    // Must exist before the pin is made, as the line it looks for is logged then.
    LogCapture log;
    auto* foreign = new QGraphicsRectItem(QRectF(10, 10, 20, 20));
    editor->addItem(foreign);
    // The foreign item stands between the others to show that those after it are still copied.
    PinWindow* p = pin({sources[0], foreign, sources[1], sources[2]});
    EXPECT_EQ(drawing_items(p->context().canvas->scene()).size(), 3);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Inherited 3/4 drawing items"))) << log.text().toStdString();
}

TEST_F(PinnedAnnotations, ThePinsImageCarriesTheAnnotationsAndZoomLeavesThemInPlace)
{
    PinWindow* p = pin({sources[2]});
    const QPointF before = drawing_items(p->context().canvas->scene())[0]->pos();
    p->zoom_to(2.0, 0, 0);
    EXPECT_EQ(drawing_items(p->context().canvas->scene())[0]->pos(), before);
    const QImage image = p->context().current_image();
    // The image keeps the size of the crop although the pin is shown at twice that.
    EXPECT_EQ(image.size(), QSize(200, 150));
    // The blue frame of the rectangle at (200, 60) of the capture lies at (100, 10) in the pin.
    EXPECT_EQ(QColor(image.pixel(100 + 25, 10)).blue(), 255);
    // Blue at 255 would hold for white as well; red at 0 rules that out.
    EXPECT_EQ(QColor(image.pixel(100 + 25, 10)).red(), 0);
}

TEST(PinCanvasAlone, RendersTransparentAtTheAskedPixelRatioAndRefusesUnknownTools)
{
    QImage picture(100, 50, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QObject owner;
    // The owner is declared first, so it outlives the canvas.
    PinCanvas canvas(&owner, picture.size(), picture);
    const QImage image = canvas.render(QSize(100, 50), 2.0);
    // The size asked for is multiplied by the pixel ratio: 100 by 50 at 2.0 gives 200 by 100
    // pixels.
    EXPECT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
    EXPECT_TRUE(canvas.activate_tool(QStringLiteral("mosaic")));
    EXPECT_TRUE(canvas.drawing_active());
    EXPECT_FALSE(canvas.activate_tool(QStringLiteral("no_such_tool")));
    canvas.end_drawing();
    EXPECT_FALSE(canvas.drawing_active());
    canvas.teardown();
}

TEST_F(PinnedAnnotations, HiddenAnnotationsLeaveTheImageAloneInTheViewAndTheExportUntilDrawingStarts)
{
    PinWindow* p = pin(sources);
    const QImage annotated = p->context().current_image();
    // The same crop that pin() takes, as the reference for an image without annotations.
    const QImage plain = editor->background_item()->image().copy(QRect(kOrigin, QSize(200, 150)));

    run_pin_command(p, u"hide_annotations");
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("Annotations hidden"));
    for (QGraphicsItem* item : drawing_items(p->context().canvas->scene()))
        EXPECT_FALSE(item->isVisible());
    const QImage hidden = p->context().current_image();
    // Shows that the annotations did mark the first image; otherwise the match with the plain crop
    // would prove nothing.
    EXPECT_NE(hidden, annotated);
    // Images of different formats do not compare equal, so both are brought to one format first.
    EXPECT_EQ(hidden.convertToFormat(QImage::Format_RGB32), plain.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(pin_menu_state(p->parts()).annotations_hidden);

    // The items stay the pin's: undo still takes the last one back.
    p->context().canvas->undo_stack()->undo();
    // Undo works on the hidden items: of three, the mosaic and the arrow are left, and the
    // visibility check at the end runs over these two.
    EXPECT_EQ(drawing_items(p->context().canvas->scene()).size(), 2);

    // Picking a drawing tool shows them again, without a word.
    ASSERT_TRUE(p->context().canvas->activate_tool(QStringLiteral("rect")));
    // The flag is cleared by activating the tool on the canvas, without running the hide command
    // again.
    EXPECT_FALSE(p->context().modes.annotations_hidden);
    for (QGraphicsItem* item : drawing_items(p->context().canvas->scene()))
        EXPECT_TRUE(item->isVisible());
}

} // namespace
} // namespace velqa::test
