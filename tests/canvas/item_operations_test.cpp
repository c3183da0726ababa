// What each kind of annotation item answers the editors: its tool and how it is picked, its
// snapshot that an edit step restores, and its copy into another canvas.
#include "canvas_test_support.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/edit/layer_editor.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/ellipse_item.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/spotlight_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/text_item.h"
#include "canvas/items/watermark_item.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/eraser_tool.h"
#include "settings/tool_settings_manager.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velqa;

namespace {

// Puts a table of annotation items through the same three checks: how each is classified, whether
// an edit step can undo and redo its changes, and whether a clone in a second scene matches its
// source. The snapshot taken here is the common measure for the last two, with an empty map
// standing for an item that gives no state. A new kind of item joins all three checks by getting a
// row in kinds(). The remaining tests stand apart and cover a pinned spotlight, the selection of
// new items and the lower limit on stroke width.
QVariantMap snapshot(QGraphicsItem* item)
{
    return LayerEditor().capture_state(item).value_or(QVariantMap{});
}

QPainterPath zigzag()
{
    QPainterPath path(QPointF(20, 20));
    path.lineTo(60, 50);
    path.lineTo(90, 30);
    return path;
}

QPainterPath area(QRectF rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// Shares its class with the plain rectangle, so the highlighter flag has to be what makes it
// answer to another tool.
RectItem* highlight_box()
{
    auto* box = new RectItem(QRectF(30, 30, 80, 20), QPen(QColor(255, 255, 0, 120), 2));
    box->highlighter = true;
    box->filled = true;
    box->setBrush(QColor(255, 255, 0, 120));
    return box;
}

// One row of the table: how to build an item, how to alter it, and the answers expected from it.
struct Kind {
    const char* name;
    // The item comes back outside any scene and the caller must add it. The scene is passed in
    // because mosaics need its background blocks and bounds.
    std::function<QGraphicsItem*(CanvasScene&)> make;
    // A change of everything the kind keeps beyond position and turn.
    std::function<void(QGraphicsItem*)> reshape;
    std::optional<QString> tool;
    ItemCategory category;
    bool editable;
    bool erasable;
};

// Within a row, reshape casts without a check to the class that make builds, so the two must be
// changed together. The table is built once, on first use, and holds no items, just the functions
// that make them.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> table{
        {"pen", [](CanvasScene&) { return new StrokeItem(zigzag(), QPen(Qt::red, 3), false); },
         [](QGraphicsItem* item) { item->setScale(1.5); }, QStringLiteral("pen"), ItemCategory::stroke, true, true},
        {"highlighter stroke", [](CanvasScene&) { return new StrokeItem(zigzag(), QPen(Qt::yellow, 12), true); },
         [](QGraphicsItem* item) { item->setScale(0.5); }, QStringLiteral("highlighter"), ItemCategory::stroke, true,
         true},
        {"rect", [](CanvasScene&) { return new RectItem(QRectF(10, 10, 60, 40), QPen(Qt::blue, 2), 4); },
         [](QGraphicsItem* item) {
             auto* rect = static_cast<RectItem*>(item);
             rect->set_rect(QRectF(5, 15, 90, 30));
             rect->set_corner_radius(9);
         },
         QStringLiteral("rect"), ItemCategory::box, true, true},
        {"highlight box", [](CanvasScene&) { return highlight_box(); },
         [](QGraphicsItem* item) { static_cast<RectItem*>(item)->set_rect(QRectF(0, 0, 40, 40)); },
         QStringLiteral("highlighter"), ItemCategory::box, true, true},
        {"spotlight", [](CanvasScene&) { return new SpotlightItem(QRectF(40, 40, 100, 60), 8); },
         [](QGraphicsItem* item) { static_cast<SpotlightItem*>(item)->set_corner_radius(2); },
         QStringLiteral("spotlight"), ItemCategory::box, false, true},
        {"ellipse", [](CanvasScene&) { return new EllipseItem(QRectF(10, 10, 60, 40), QPen(Qt::green, 5)); },
         [](QGraphicsItem* item) { static_cast<EllipseItem*>(item)->set_rect(QRectF(20, 20, 30, 70)); },
         QStringLiteral("ellipse"), ItemCategory::box, true, true},
        {"arrow",
         [](CanvasScene&) { return new ArrowItem(QPointF(10, 10), QPointF(120, 80), QPen(Qt::red, 4), "single"); },
         [](QGraphicsItem* item) {
             auto* arrow = static_cast<ArrowItem*>(item);
             arrow->set_endpoints(QPointF(0, 50), QPointF(150, 20));
             arrow->set_control(QPointF(60, -10));
             arrow->set_bend_point(0, QPointF(30, 0));
         },
         QStringLiteral("arrow"), ItemCategory::arrow, true, true},
        {"text",
         [](CanvasScene&) { return new TextItem("note", QPointF(30, 30), QFont("Sans", 14), Qt::black, true, false); },
         [](QGraphicsItem* item) { static_cast<TextItem*>(item)->set_font_point_size(31); }, QStringLiteral("text"),
         ItemCategory::text, true, true},
        {"number", [](CanvasScene&) { return new NumberItem(3, QPointF(50, 50), 14, Qt::red, "solid"); },
         [](QGraphicsItem* item) {
             // Number, style and arrow tip all move away from what make set, so a snapshot that
             // forgot one of them would fail to restore it.
             auto* marker = static_cast<NumberItem*>(item);
             marker->number = 8;
             marker->set_style("hollow_all");
             marker->set_arrow_tip(QPointF(60, 40));
         },
         QStringLiteral("number"), ItemCategory::number, true, true},
        {"mosaic area",
         [](CanvasScene& scene) {
             // The block size given to the item and the one asked of the background are both 10;
             // they must agree for the blocks to be drawn at the size they were averaged.
             return new MosaicItem(area({20, 20, 60, 40}), 10, 10, scene.background_item()->mosaic_image(10),
                                   scene.scene_rect(), true, MosaicKind::pixelate);
         },
         [](QGraphicsItem* item) { static_cast<MosaicItem*>(item)->update_rect(QRectF(30, 10, 40, 80)); },
         QStringLiteral("mosaic"), ItemCategory::box, true, false},
        {"mosaic brush",
         [](CanvasScene& scene) {
             // The same class as the mosaic area, but with false for the area flag it belongs with
             // the strokes instead of the boxes.
             return new MosaicItem(zigzag(), 16, 10, scene.background_item()->mosaic_image(10), scene.scene_rect(),
                                   false, MosaicKind::blur);
         },
         [](QGraphicsItem* item) { item->setScale(2); }, QStringLiteral("mosaic"), ItemCategory::stroke, true, false},
        {"watermark", [](CanvasScene&) { return new WatermarkItem("draft", WatermarkStyle{}); },
         [](QGraphicsItem* item) { item->setScale(2); }, std::nullopt, ItemCategory::none, false, false},
    };
    return table;
}

class ItemOperations : public ::testing::Test {
  protected:
    void SetUp() override { scene = velqa::test::make_scene({400, 300}); }

    // addItem hands ownership to the scene, so the tests never delete what this returns.
    QGraphicsItem* add(const Kind& kind)
    {
        QGraphicsItem* item = kind.make(*scene);
        scene->addItem(item);
        return item;
    }

    std::unique_ptr<CanvasScene> scene;
};

TEST_F(ItemOperations, EveryKindNamesItsToolFamilyAndWhoMayEditOrEraseIt)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        QGraphicsItem* item = add(kind);
        EXPECT_EQ(tool_for_item(item), kind.tool);
        EXPECT_EQ(item_category(item), kind.category);
        EXPECT_EQ(is_editable_kind(item), kind.editable);
        EXPECT_EQ(is_erasable(item), kind.erasable);
    }
    // A plain Qt item is the counterexample: it has no tool and must be refused by both the
    // editors and the eraser.
    QGraphicsRectItem plain(QRectF(0, 0, 10, 10));
    EXPECT_EQ(tool_for_item(&plain), std::nullopt);
    EXPECT_FALSE(is_editable_kind(&plain));
    EXPECT_FALSE(is_erasable(&plain));
}

TEST_F(ItemOperations, AnEditStepPutsBackEverythingTheSnapshotHolds)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        QGraphicsItem* item = add(kind);
        const QVariantMap before = snapshot(item);
        // Position and turn are changed here for all kinds, which leaves the rest to reshape.
        item->setPos(17, -4);
        item->setRotation(25);
        kind.reshape(item);
        const QVariantMap after = snapshot(item);
        // Two equal snapshots, for instance both empty because no state was captured, would let
        // the checks below pass without proving anything.
        ASSERT_NE(before, after);
        // The item already has its new state when the command is built, so undo is run first and
        // redo after it.
        EditItemCommand step(lease_for_graphics_item(item), before, after, "Edit Item");
        step.undo();
        EXPECT_EQ(snapshot(item), before);
        step.redo();
        EXPECT_EQ(snapshot(item), after);
    }
}

QImage picture(QGraphicsScene& scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, two pictures of the same scene could
    // differ by chance.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter);
    return image;
}

TEST_F(ItemOperations, ACopyForAnotherCanvasHasTheSourcesSnapshotAndLooksTheSame)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Both scenes are new for each kind, so the state and picture comparisons see one item and
        // its copy, with nothing left from the row before.
        auto source_scene = velqa::test::make_scene({400, 300});
        auto target_scene = velqa::test::make_scene({400, 300});
        QGraphicsItem* item = kind.make(*source_scene);
        source_scene->addItem(item);
        item->setPos(12, 8);
        kind.reshape(item);
        CanvasItem* source = canvas_item(item);
        QGraphicsItem* copy = source->clone();
        ASSERT_NE(copy, nullptr);
        // In the order the source was made: into the scene first, then moved and reshaped.
        source->prepare_clone(*canvas_item(copy), target_scene.get(), {});
        target_scene->addItem(copy);
        copy->setPos(item->pos());
        copy->setTransform(item->transform());
        // Qt keeps the scale apart from transform(), so copying the transform alone would lose the
        // 1.5 that the pen row sets.
        copy->setScale(item->scale());
        source->finish_clone(*canvas_item(copy), {});
        EXPECT_EQ(snapshot(copy), snapshot(item));
        EXPECT_EQ(canvas_item(copy)->type_name(), source->type_name());
        EXPECT_EQ(tool_for_item(copy), tool_for_item(item));
        EXPECT_EQ(velqa::test::scene_state(*target_scene), velqa::test::scene_state(*source_scene));
        EXPECT_TRUE(picture(*target_scene) == picture(*source_scene));
    }
}

TEST(PinnedSpotlight, DarkensThePinAsMuchAsTheCaptureAndUndoTakesItBack)
{
    auto capture = velqa::test::make_scene({400, 300});
    auto* spotlight = new SpotlightItem(QRectF(120, 60, 80, 50), 6);
    capture->addItem(spotlight);
    ASSERT_TRUE(spotlight->set_opacity(0.4));
    // Read back from the item, so the pin is held to the darkness the capture really uses.
    const double capture_darkness = *spotlight->opacity();

    QObject window;
    const QImage image = capture->background_item()->image().copy(0, 0, 200, 150);
    PinCanvas pin(&window, image.size(), image);
    // The offset is the capture point that becomes the pin's corner. The item moves by (-100,
    // -50), so the spotlight that began at (120, 60) shows at (20, 10) in the pin.
    pin.inherit_items({spotlight}, QPoint(100, 50), std::nullopt);

    SpotlightCurtain* curtain = find_spotlight_curtain(pin.scene());
    ASSERT_NE(curtain, nullptr);
    EXPECT_DOUBLE_EQ(curtain->opacity(), capture_darkness);
    QList<QGraphicsItem*> pinned;
    // The curtain is in the scene too but is no annotation, so the count of one takes in just the
    // spotlight's copy.
    for (QGraphicsItem* item : pin.scene()->items())
        if (canvas_item(item))
            pinned.append(item);
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned[0]->pos(), QPointF(-100, -50));
    pin.undo_stack()->undo();
    // Undo takes the copy out of the scene without destroying it; this line still reads the item.
    EXPECT_EQ(pinned[0]->scene(), nullptr);
}

TEST(NewItemSelection, FollowsTheToolsAutoSelectSettingWhereTheToolHasOne)
{
    auto scene = velqa::test::make_scene({400, 300});
    CanvasView view(scene.get());
    ToolSettingsManager* settings = velqa::test::settings_store();
    // Arrow, rect and spotlight follow their setting. Text and pen have none that counts: even
    // with false written under their key, the new item is selected.
    const struct {
        const char* tool;
        bool setting;
        bool selected;
    } cases[] = {
        {"arrow", false, false},     {"arrow", true, true}, {"rect", false, false},
        {"spotlight", false, false}, {"text", false, true}, {"pen", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.setting ? " on" : " off"));
        // Drops the selection of the case before, so each case starts with nothing selected.
        view.smart_edit()->clear_selection(true);
        scene->set_current_tool(c.tool);
        settings->set_value(QStringLiteral("auto_select_") + c.tool, c.setting);
        // A rectangle stands in for every tool's item, because the scene's current tool decides
        // the outcome here, not the item's class.
        auto* item = new RectItem(QRectF(10, 10, 40, 30), QPen(Qt::red, 3));
        scene->addItem(item);
        // Called by hand, since the item was added directly and no tool drew it.
        view.on_item_created(item);
        EXPECT_EQ(view.current_item() == item, c.selected);
    }
    // Without this, the false values written above would stay in the store for later tests.
    for (const auto& c : cases)
        settings->set_value(QStringLiteral("auto_select_") + c.tool, true); // the shipped default
}

} // namespace

namespace velqa::test {
namespace {

TEST(StrokeWidth, NeverThinnerThanOnePixelAndNotANumberIsOne)
{
    struct Case {
        double width;
        double expected;
    };
    // NaN needs its own case because it compares false with any number, so a simple "less than
    // one" test would let it through. Widths from 1 upwards stay as they are, as 2.5 shows.
    const Case cases[] = {{0.5, 1.0}, {0.0, 1.0}, {-3.0, 1.0}, {std::nan(""), 1.0}, {1.0, 1.0}, {2.5, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(pen_with_width(QPen(Qt::red, 4), c.width).widthF(), c.expected);
        // The item's own setter must keep the same limit as the free function. Starting from a
        // width of 4 shows that the expected value was really set.
        EllipseItem ellipse(QRectF(0, 0, 10, 10), QPen(Qt::red, 4));
        ellipse.set_stroke_width(c.width);
        EXPECT_EQ(ellipse.pen().widthF(), c.expected);
    }
}

} // namespace
} // namespace velqa::test
