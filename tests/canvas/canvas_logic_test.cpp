// Canvas logic on the offscreen platform: the path builder, numbering and renumbering, leases,
// the undo commands, the tool controller and its defaults, cursors, arrows, the background.
#include "canvas_test_support.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/background_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/number_label.h"
#include "canvas/items/numbering.h"
#include "canvas/items/rect_item.h"
#include "canvas/items/spotlight_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/stroke_path_builder.h"
#include "canvas/items/text_item.h"
#include "canvas/items/watermark_style.h"
#include "canvas/selection_item.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/eraser_tool.h"
#include "canvas/tools/text_tool.h"
#include "canvas/tools/tool_controller.h"
#include "canvas/variant_rules.h"
#include "core/environment.h"
#include "platform/base/font_families.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace velqa;
using velqa::test::make_scene;

namespace {

// Drops the element type and keeps the position. A cubic curve takes three elements, two controls
// and then its end, so after the opening move the first curve ends at index 3 and the second at
// index 6.
QPointF element(const QPainterPath& path, int i)
{
    const QPainterPath::Element e = path.elementAt(i);
    return {e.x, e.y};
}

double area_of(const QPainterPath& path)
{
    // Coverage of a path on a 1-unit grid: robust against the element lists that path
    // booleans produce differently between Qt versions.
    const QRectF box = path.boundingRect();
    int inside = 0;
    // Samples the centre of each cell, half a unit inside the box. An empty path has an empty box,
    // so the loops don't run and the result is 0.
    for (double y = box.top() + 0.5; y < box.bottom(); y += 1)
        for (double x = box.left() + 0.5; x < box.right(); x += 1)
            inside += path.contains(QPointF(x, y));
    return inside;
}

// Pushing the command runs its redo at once, so the marker is in the scene on return. The caller
// gets a plain pointer that stays owned by the scene or, after an undo, by the command's lease.
NumberItem* add_marker(CanvasScene& scene)
{
    auto* marker = new NumberItem(next_number_value(&scene), {50, 50}, 24, Qt::red, "solid");
    // The order has to be set before the marker is used further: numbers_of dereferences it
    // without a check.
    assign_number_order(&scene, marker);
    scene.undo_stack()->push(new AddNumberCommand(&scene, make_item_lease(marker), marker->number, {}, "Add Number"));
    return marker;
}

QList<int> numbers_of(const CanvasScene& scene)
{
    QList<NumberItem*> markers;
    for (QGraphicsItem* item : scene.items())
        if (auto* marker = dynamic_cast<NumberItem*>(item))
            markers << marker;
    // Sorts by order and not by number, so the list shows which number each marker holds in the
    // sequence of creation and a wrong renumbering can't hide behind sorted values.
    std::sort(markers.begin(), markers.end(), [](auto* a, auto* b) { return *a->order < *b->order; });
    QList<int> numbers;
    for (NumberItem* marker : markers)
        numbers << marker->number;
    return numbers;
}

} // namespace

TEST(VariantRules, UnsetTruthAndPoints)
{
    EXPECT_TRUE(is_unset(QVariant()));
    // A variant that holds a null pointer counts as unset, the same as an invalid one.
    EXPECT_TRUE(is_unset(QVariant::fromValue(nullptr)));
    EXPECT_FALSE(is_unset(QVariant(QString()))); // Qt 6: an empty text is a value
    struct Case {
        QVariant value;
        bool truth;
    };
    const Case cases[] = {{QVariant(), false},     {QString(), false}, {QString("x"), true}, {QVariantList(), false},
                          {QVariantList{1}, true}, {0, false},         {0.5, true},          {false, false},
                          {QPointF(1, 1), true}};
    for (const Case& c : cases) {
        // An invalid variant has a null type name, which can't be printed as text, hence the
        // fallback word.
        SCOPED_TRACE(c.value.typeName() ? c.value.typeName() : "invalid");
        EXPECT_EQ(variant_truth(c.value), c.truth);
    }
    EXPECT_EQ(point_from_variant(QPointF(2, 3)), QPointF(2, 3));
    // Only a QPointF is taken as a point; the integer QPoint is turned down although Qt could
    // convert it.
    EXPECT_FALSE(point_from_variant(QPoint(2, 3)).has_value());
}

TEST(ToolFunctions, ClampSettingNumberAndShapeRect)
{
    struct Case {
        QVariant value;
        double expected;
    };
    // Unset, empty and unreadable values fall back to the lower limit of 6, numbers outside are
    // pulled to the nearer limit (150 to 72, 2 to 6), and a number stored as text is parsed.
    const Case cases[] = {{QVariant(), 6}, {"12.5", 12.5}, {"abc", 6}, {150, 72}, {2, 6}, {QString(), 6}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(clamp_setting_number(c.value, 6, 72), c.expected) << c.value.toString().toStdString();
    // The last argument asks for a square: the longer side, 30, wins and the drag direction is
    // kept, so an upward drag of 10 grows to 30 and the top lands at -30.
    EXPECT_EQ(shape_rect({0, 0}, {30, -10}, true), QRectF(0, -30, 30, 30));
    // Dragging up and to the left still gives a rectangle with positive size: left 0, top 4, 10
    // wide and 6 high.
    EXPECT_EQ(shape_rect({10, 10}, {0, 4}, false), QRectF(0, 4, 10, 6));
    EXPECT_EQ(color_with_opacity(Qt::red, 2.0).alphaF(), 1.0);
    // Without a previous point any position counts as moved, so the first point of a gesture gets
    // through; a step of (1, 0.4) is too short.
    EXPECT_TRUE(moved_enough(std::nullopt, {0, 0}));
    EXPECT_FALSE(moved_enough(QPointF(0, 0), {1, 0.4}));
}

TEST(StrokePathBuilder, ClickWithoutMovementLeavesADot)
{
    StrokePathBuilder builder;
    builder.start({5, 5}, 45, true);
    EXPECT_FALSE(builder.add_point({5.5, 5.5}, false)); // under 1.5 Manhattan: dropped
    // The path holds just its start here, and finish adds a line of 0.01 to it, which a pen with
    // round caps can draw as a dot.
    EXPECT_TRUE(builder.finish());
    // Index 1 is the first element that changed; the start at index 0 stayed as it was. Taking the
    // index also resets it, as the second call below shows.
    EXPECT_EQ(builder.take_dirty_index(), 1);
    ASSERT_EQ(builder.path.elementCount(), 2);
    EXPECT_EQ(element(builder.path, 1), QPointF(5.01, 5));
    EXPECT_EQ(builder.take_dirty_index(), 2); // nothing changed since: the element count
}

TEST(StrokePathBuilder, ShiftSnapsStraightSegmentsToTheAngleStep)
{
    auto at = [](double degrees, double length) {
        const double a = degrees * M_PI / 180;
        return QPointF(length * std::cos(a), length * std::sin(a));
    };
    StrokePathBuilder builder;
    builder.start({0, 0}, 45, true);
    // 10 degrees is nearest to the 0 degree step. The point is projected onto that direction, not
    // turned onto it, so x becomes 100 x cos 10 = 98.48 and not 100.
    ASSERT_TRUE(builder.add_point(at(10, 100), true));
    EXPECT_NEAR(element(builder.path, 1).y(), 0, 1e-9);
    EXPECT_NEAR(element(builder.path, 1).x(), 100 * std::cos(10 * M_PI / 180), 1e-9);
    builder.take_dirty_index();
    ASSERT_TRUE(builder.add_point(at(20, 100), true));
    EXPECT_EQ(builder.path.elementCount(), 2); // the same line element moved
    EXPECT_EQ(builder.take_dirty_index(), 1);
    // 25 degrees is past the middle between two steps, 22.5, so the segment jumps from 0 to 45
    // degrees, where x equals y.
    ASSERT_TRUE(builder.add_point(at(25, 100), true));
    const QPointF snapped = element(builder.path, 1);
    EXPECT_NEAR(snapped.x(), snapped.y(), 1e-9); // 45 degrees

    // Releasing Shift continues with curves from the end of the straight segment.
    ASSERT_TRUE(builder.add_point(snapped + QPointF(20, 0), false));
    // The move and the straight line make two elements, and the curve that follows adds three.
    EXPECT_EQ(builder.path.elementCount(), 5);
    EXPECT_EQ(element(builder.path, 1), snapped);

    StrokePathBuilder free_angle;
    // An angle step of 0 turns the snapping off: the segment is still straight but ends at the
    // given point.
    free_angle.start({0, 0}, 0, true);
    free_angle.add_point({30, 7}, true);
    EXPECT_EQ(element(free_angle.path, 1), QPointF(30, 7));
}

TEST(StrokePathBuilder, SmoothsOnlyClosePointsThroughCatmullRomCurves)
{
    // Wide spacing: the curve passes through the points themselves, controls at the thirds.
    StrokePathBuilder wide;
    wide.start({0, 0}, 45, true);
    for (double x : {10.0, 20.0, 30.0})
        wide.add_point({x, 0}, false);
    // One move and three curves of three elements each make 10.
    ASSERT_EQ(wide.path.elementCount(), 10);
    EXPECT_EQ(element(wide.path, 3), QPointF(10, 0));
    EXPECT_EQ(element(wide.path, 6), QPointF(20, 0));
    EXPECT_NEAR(element(wide.path, 4).x(), 10 + 10.0 / 3, 1e-9);
    EXPECT_NEAR(element(wide.path, 5).x(), 20 - 10.0 / 3, 1e-9);

    // A zigzag 2 units apart: the middle point is pulled by a quarter of the second difference
    // in each of the two passes: (2, 2) -> (2, 1) -> (2, 0.5).
    StrokePathBuilder zigzag;
    zigzag.start({0, 0}, 45, true);
    zigzag.add_point({2, 2}, false);
    // The second point gets a neighbour on both sides only now, so this call smooths it: y goes
    // from 2 to 2 + (0 - 4 + 0) / 4 = 1, then to 1 + (0 - 2 + 0) / 4 = 0.5. The points 10 apart
    // above are left alone.
    zigzag.add_point({4, 0}, false);
    EXPECT_EQ(element(zigzag.path, 3), QPointF(2, 0.5));
}

TEST(StrokePathBuilder, CatmullRomControlsOfEvenlySpacedPointsLieAtTheThirds)
{
    // The controls belong to the curve between the second and third point. With even spacing the
    // first is p1 + (p2 - p0) / 6 = 10 + 20 / 6, a third of the way along.
    const auto [c1, c2] = catmull_rom_controls({0, 0}, {10, 0}, {20, 0}, {30, 0});
    EXPECT_NEAR(c1.x(), 10 + 10.0 / 3, 1e-9);
    EXPECT_NEAR(c2.x(), 20 - 10.0 / 3, 1e-9);
}

TEST(StrokeItem, GrowsInStepsAndKeepsItsCacheOnColourChanges)
{
    auto scene = make_scene();
    StrokePathBuilder builder;
    builder.start({100, 100}, 45, true);
    auto* stroke = new StrokeItem(builder.path, QPen(Qt::red, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), false);
    scene->addItem(stroke);
    builder.add_point({120, 100}, false);
    // The index tells the stroke from which element on its copy is out of date. Since taking it
    // resets it, each value has to reach update_path, or the stroke would miss a change; the
    // element comparison below checks this.
    stroke->update_path(builder.path, builder.take_dirty_index());
    const QRectF grown = stroke->bounds;
    builder.add_point({140, 100}, false);
    stroke->update_path(builder.path, builder.take_dirty_index());
    EXPECT_EQ(stroke->bounds, grown); // still inside the margin: no geometry change
    EXPECT_EQ(stroke->path.elementCount(), builder.path.elementCount());
    for (int i = 0; i < builder.path.elementCount(); ++i)
        EXPECT_EQ(element(stroke->path, i), element(builder.path, i));
    // While drawing, the bounds carry spare room so that they needn't change with each point; at
    // the end they shrink to the exact size.
    stroke->finalize_bounds();
    EXPECT_EQ(stroke->bounds, stroke->exact_bounds());

    QImage canvas(400, 300, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    // The segment cache is filled by painting, so the scene must be rendered before the cache can
    // be checked. The pixels themselves aren't read.
    scene->render(&painter);
    ASSERT_TRUE(stroke->segments.has_value());
    QPen recoloured = stroke->pen();
    recoloured.setColor(Qt::blue);
    stroke->set_pen(recoloured);
    EXPECT_TRUE(stroke->segments.has_value());
    // The width changes the shape of the segments, so the cache is dropped, while the colour
    // change above could keep it.
    stroke->set_stroke_width(9);
    EXPECT_FALSE(stroke->segments.has_value());
}

TEST(StrokeItem, HighlighterReportsAThirdOfItsPenAndOpacityInTheColour)
{
    StrokeItem mark(QPainterPath({0, 0}), QPen(Qt::yellow, 45), true);
    // A highlighter pen is three times as wide as the stroke width it reports: 45 / 3 = 15.
    EXPECT_DOUBLE_EQ(*mark.stroke_width(), 15);
    mark.set_opacity(0.5);
    // The opacity goes into the colour's alpha and the item's own opacity stays at 1, otherwise it
    // would apply twice. Both base classes have an opacity(), so each call has to name the one it
    // means.
    EXPECT_EQ(mark.QGraphicsItem::opacity(), 1.0);
    EXPECT_NEAR(*static_cast<DrawingItemMixin&>(mark).opacity(), 0.5, 1e-4);
    EXPECT_EQ(mark.zValue(), 10);
}

TEST(ItemLease, SharedWhileHeldAndFreesOrphansOnly)
{
    // A QPointer turns null when its object is destroyed, so the test can see a deletion without
    // touching freed memory.
    auto scene = make_scene();
    QPointer<TextItem> text = new TextItem("a", {0, 0}, QFont(), Qt::black, true, false);
    scene->addItem(text);
    std::shared_ptr<ItemLease> first = make_item_lease(text.data());
    // As long as one lease is held, asking again returns the same one. Two separate leases for an
    // item would each believe they were the last.
    EXPECT_EQ(first, make_item_lease(text.data()));
    std::weak_ptr<ItemLease> weak = first;
    // The lease returned in the comparison above was a temporary and is gone, so this drops the
    // last reference.
    first.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(text); // in a scene: never deleted by a lease

    auto lease = make_item_lease(text.data());
    // Taking an item out of a scene leaves it without an owner there; from here the lease alone
    // keeps it alive.
    scene->removeItem(text);
    lease.reset();
    EXPECT_FALSE(text); // an orphan goes with its last lease

    auto* gone = new TextItem("b", {0, 0}, QFont(), Qt::black, true, false);
    auto held = make_item_lease(gone);
    // The item is destroyed from outside while a lease is held. The lease must notice this and
    // give null, because the undo commands rely on it.
    delete gone;
    EXPECT_EQ(held->get(), nullptr);
    EXPECT_EQ(make_item_lease(static_cast<TrackedItem*>(nullptr)), nullptr);
}

TEST(UndoCommands, AddRemoveAndEditOfDestroyedItemsChangeNothing)
{
    auto scene = make_scene();
    auto* rect = new RectItem({10, 10, 50, 50}, QPen(Qt::red, 3));
    scene->addItem(rect);
    CommandUndoStack* stack = scene->undo_stack();
    // The rectangle is already in the scene when the command is pushed, and the redo that push
    // runs has to cope with that.
    stack->push(new AddItemCommand(scene.get(), make_item_lease(rect), "Add Item"));
    EXPECT_EQ(rect->scene(), scene.get());
    stack->undo();
    // Out of the scene but still alive: the lease inside the command holds it for a later redo.
    EXPECT_EQ(rect->scene(), nullptr);
    stack->redo();
    EXPECT_EQ(rect->scene(), scene.get());

    stack->push(
        new EditItemCommand(make_item_lease(rect), {{"pos", QPointF(0, 0)}}, {{"pos", QPointF(5, 6)}}, "Edit Item"));
    EXPECT_EQ(rect->pos(), QPointF(5, 6));
    // Both commands on the stack now hold leases to a destroyed item. Undo and redo must skip the
    // item and still move the index, or the stack would get stuck at this entry.
    delete rect;
    const int index = stack->index();
    stack->undo();
    EXPECT_EQ(stack->index(), index - 1);
    stack->redo();
}

TEST(UndoCommands, StateMapKeysOfArrowsAndMarkers)
{
    ArrowItem arrow({0, 0}, {100, 0}, QPen(Qt::red, 4), "single");
    arrow.set_bend_point(0, {20, 20});
    ASSERT_TRUE(arrow.bend_points.has_value());
    EditItemCommand::apply_state(&arrow, {{"pos", QPointF(1, 1)}});
    EXPECT_TRUE(arrow.bend_points.has_value()); // no key: bend points stay
    EditItemCommand::apply_state(&arrow, {{"bend_points", QVariantList{QPointF(3, 3)}}});
    EXPECT_FALSE(arrow.bend_points.has_value()); // one point: removed

    arrow.set_control({50, 40});
    EditItemCommand::apply_state(&arrow, {{"arrow_style", "double"}});
    EXPECT_EQ(arrow.effective_control(), QPointF(50, 40)); // a restyle keeps the bend
    EditItemCommand::apply_state(&arrow, {{"start", QPointF(0, 0)}, {"control_modified", QVariant()}});
    EXPECT_FALSE(arrow.control_modified); // unset flag: follows whether "control" holds a point

    NumberItem marker(3, {0, 0}, 20, Qt::red, "solid");
    // Numbers start at 1, so a stored 0 is raised to it.
    EditItemCommand::apply_state(&marker, {{"number", 0}});
    EXPECT_EQ(marker.number, 1);
}

TEST(UndoCommands, QuickNumberStepsMergeIntoOneUndoStep)
{
    auto scene = make_scene();
    NumberItem* marker = add_marker(*scene);
    double now = 100;
    // The command reads the time through this function, which captures the variable by reference,
    // so the test moves the clock without waiting.
    auto clock = [&] { return now; };
    auto step = [&](int from, int to) {
        scene->undo_stack()->push(new NumberEditCommand({make_item_lease(marker)}, {{"number", from}}, {{"number", to}},
                                                        {}, {}, "Edit Number", clock));
    };
    const int base = scene->undo_stack()->count();
    // The steps come at 100, 100.5 and 101.3. The second is 0.5 after the first and merges with
    // it; the third is 0.8 after the second and becomes an entry of its own.
    step(1, 2);
    now += 0.5;
    step(2, 3);
    EXPECT_EQ(scene->undo_stack()->count(), base + 1);
    now += 0.8;
    step(3, 4);
    EXPECT_EQ(scene->undo_stack()->count(), base + 2);
    // The first undo takes back only 3 to 4, the second takes back the merged entry, from 3
    // straight to 1.
    scene->undo_stack()->undo();
    EXPECT_EQ(marker->number, 3);
    scene->undo_stack()->undo();
    EXPECT_EQ(marker->number, 1);
}

TEST(Numbering, NextNumberFollowsTheCounterThroughUndo)
{
    auto scene = make_scene();
    EXPECT_EQ(next_number_value(scene.get()), 1);
    for (int i = 0; i < 3; ++i)
        add_marker(*scene);
    EXPECT_EQ(next_number_value(scene.get()), 4);
    set_next_number_value(scene.get(), 10, true);
    // The next number is the count of markers plus one plus this offset: 3 + 1 + 6 = 10.
    EXPECT_EQ(scene->property("_number_tool_offset").toInt(), 6);
    NumberItem* eleventh = add_marker(*scene);
    EXPECT_EQ(eleventh->number, 10);
    EXPECT_EQ(next_number_value(scene.get()), 11);
    scene->undo_stack()->undo();
    EXPECT_EQ(next_number_value(scene.get()), 10);

    // Values below 1 are raised to 1. With three markers this means an offset of -3, as 3 + 1 - 3
    // = 1.
    EXPECT_EQ(set_next_number_value(scene.get(), -3, false), 1);
    EXPECT_EQ(adjust_number_offset(scene.get(), -100), 1); // the offset stops at minus the count
    EXPECT_EQ(next_number_value(scene.get()), 1);
}

TEST(Numbering, RemovingWithRenumberingClosesTheGapAndUndoRestores)
{
    auto scene = make_scene();
    QList<NumberItem*> markers;
    for (int i = 0; i < 4; ++i)
        markers << add_marker(*scene);
    // Removes the marker numbered 2; the old 3 and 4 move down to 2 and 3, and the next number
    // drops from 5 to 4.
    scene->undo_stack()->push(
        new RemoveNumberAndRenumberCommand(scene.get(), make_item_lease(markers[1]), "Remove Number And Renumber"));
    EXPECT_EQ(numbers_of(*scene), (QList<int>{1, 2, 3}));
    EXPECT_EQ(next_number_value(scene.get()), 4);
    scene->undo_stack()->undo();
    EXPECT_EQ(numbers_of(*scene), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(next_number_value(scene.get()), 5);

    // Without renumbering the others and the next number stay.
    scene->undo_stack()->push(new RemoveNumberCommand(scene.get(), make_item_lease(markers[1]), "Remove Number"));
    EXPECT_EQ(numbers_of(*scene), (QList<int>{1, 3, 4}));
    // Three markers alone would give 4, so the command has to make up for the removed one in the
    // offset.
    EXPECT_EQ(next_number_value(scene.get()), 5);
}

TEST(Numbering, NextNumberAfterAnEdit)
{
    auto scene = make_scene();
    QList<NumberItem*> markers;
    for (int i = 0; i < 5; ++i)
        markers << add_marker(*scene);
    struct Case {
        int marker, old_number, new_number;
        std::optional<int> next;
        int expected;
    };
    // The five markers hold 1 to 5 and the next number is 6. In the second case the highest of the
    // others is 4, which gives 5; in the third the scene's own 6 is returned.
    const Case cases[] = {
        {2, 3, 4, 4, 5},            // stepped up to the next number
        {4, 5, 2, std::nullopt, 5}, // the highest stepped down: the highest of the others plus one
        {1, 2, 1, std::nullopt, 6}, // not the highest: the next number stays
    };
    // Only the function's answer is checked. The markers keep their numbers, so the cases don't
    // influence each other.
    for (const Case& c : cases)
        EXPECT_EQ(next_number_after_edit(scene.get(), markers[c.marker], c.old_number, c.new_number, c.next),
                  c.expected);
}

TEST(Numbering, EraserBatchKeepsTheNextNumber)
{
    auto scene = make_scene();
    NumberItem* marker = add_marker(*scene);
    add_marker(*scene);
    const int next = next_number_value(scene.get()); // 3
    // The command is given the next number, 3, to hold on to; one marker fewer would otherwise let
    // it fall to 2.
    scene->undo_stack()->push(new BatchRemoveCommand(scene.get(), {make_item_lease(marker)}, "Erase 1 items", next));
    EXPECT_EQ(next_number_value(scene.get()), next);
    scene->undo_stack()->undo();
    EXPECT_EQ(next_number_value(scene.get()), next);
    set_next_number_value(scene.get(), 7, false);
    scene->undo_stack()->redo(); // a later redo keeps the scene's next number of that time
    EXPECT_EQ(next_number_value(scene.get()), 7);
}

// A family the settings hold in the program's vocabulary draws with its counterpart installed
// here, in every tool that writes text, as the kit's own texts do; the family it names stays.
TEST(ToolFonts, StoredFamiliesDrawWithTheInstalledCounterpart)
{
    velqa::test::reset_tool_settings();
    auto scene = make_scene();
    ToolSettingsManager* settings = velqa::test::settings_store();
    for (const QString& family : {QStringLiteral("Segoe UI"), QStringLiteral("Microsoft YaHei UI"),
                                  QStringLiteral("Yu Gothic UI"), default_font_family(QStringLiteral("en"))}) {
        SCOPED_TRACE(family.toStdString());
        // The counterpart depends on the fonts of the machine the test runs on, so the expected
        // name is asked for and not written down.
        const QString installed = platform::installed_font_family(family);

        settings->update_tool_settings("text", {{"font_family", family}}, false);
        ToolContext ctx;
        ctx.scene = scene.get();
        TextTool tool;
        ASSERT_TRUE(tool.on_press({20, 20}, Qt::LeftButton, ctx));
        tool.deactivate(ctx);
        TextItem* text = nullptr;
        for (QGraphicsItem* item : scene->items())
            if (auto* placed = dynamic_cast<TextItem*>(item))
                text = placed;
        ASSERT_NE(text, nullptr);
        // The font reports the family that was asked for, while QFontInfo reports the one it
        // resolves to. The first must stay as stored and the second must be the installed one.
        EXPECT_EQ(text->font().family(), family);
        EXPECT_EQ(QFontInfo(text->font()).family(), installed) << "text tool";
        // Removes this round's text from the scene, so that the search in the next round finds
        // only its own.
        delete text;

        NumberItem marker(1, {0, 0}, 20, Qt::red, "solid");
        marker.label_font = family;
        EXPECT_EQ(QFontInfo(marker.label_font_for()).family(), installed) << "number label";

        WatermarkStyle watermark;
        watermark.font_family = family;
        EXPECT_EQ(QFontInfo(watermark_font(watermark)).family(), installed) << "watermark";
    }
}

TEST(NumberItem, PointerLabelAndDigits)
{
    // A style name the marker doesn't know falls back to "solid".
    NumberItem marker(1, {0, 0}, 20, Qt::red, "bogus");
    EXPECT_EQ(marker.style, "solid");
    struct Case {
        double distance;
        bool pointer;
        bool arrow;
    };
    // The radius is 20. A tip at 20 is still on the circle and draws no pointer, one at 30 draws a
    // triangle and one at 50 an arrow.
    for (const Case c : {Case{20, false, false}, Case{30, true, false}, Case{50, true, true}}) {
        marker.set_arrow_tip(QPointF(c.distance, 0));
        const QPainterPath pointer = marker.pointer_path();
        EXPECT_EQ(!pointer.isEmpty(), c.pointer) << c.distance;
        // a triangle has three corners and a close; an arrow outline more
        if (c.pointer) {
            EXPECT_EQ(pointer.elementCount() > 5, c.arrow) << c.distance;
        }
    }
    EXPECT_FALSE(is_light_marker_color(QColor(0, 0, 139)));
    EXPECT_TRUE(is_light_marker_color(QColor(255, 255, 180)));

    // "double" is a style of arrow items that a marker doesn't take, so its own stays; "triangle"
    // is accepted.
    marker.apply_style_state({{"arrow_style", "double"}});
    EXPECT_EQ(marker.arrow_style, "single");
    marker.apply_style_state({{"arrow_style", "triangle"}});
    EXPECT_EQ(marker.arrow_style, "triangle");

    // The radius has a lower limit of 4.
    marker.set_radius(3);
    EXPECT_EQ(marker.radius, 4);
    marker.set_radius(20);
    marker.label_size = 4;
    EXPECT_EQ(marker.label_font_for().pixelSize(), 29);
    marker.set_label("Step", QPointF(26, 0));
    // The label's anchor scales with the marker: the radius doubles from 20 to 40, so 26 becomes
    // 52 and the label keeps its relative place.
    marker.set_radius(40);
    EXPECT_EQ(marker.label->anchor, QPointF(52, 0));
}

TEST(NumberItem, LabelCommitPushesOneEditAndGuideFollowsTheSide)
{
    auto scene = make_scene();
    NumberItem* marker = add_marker(*scene);
    marker->label_guide = true;
    // The state has to be taken before the label changes, as the commit needs it for the undo side
    // of its command.
    const QVariantMap before = marker->label_state();
    // Without an anchor the label takes its default place to the right of the marker.
    marker->set_label("Open", std::nullopt);
    const int count = scene->undo_stack()->count();
    marker->commit_label_edit(before);
    EXPECT_EQ(scene->undo_stack()->count(), count + 1);
    EXPECT_EQ(scene->undo_stack()->undoText(), "Edit Number Label");
    // The guide may not exist yet, so the pointer is tested first.
    ASSERT_TRUE(marker->guide && marker->guide->isVisible());
    EXPECT_GT(marker->guide->path().boundingRect().left(), 0); // label to the right: leader on the right
    scene->undo_stack()->undo();
    // Undo brings back the empty label and hides the guide. The guide object remains, which is why
    // it can still be asked.
    EXPECT_EQ(marker->label_text(), "");
    EXPECT_FALSE(marker->guide->isVisible());
    scene->undo_stack()->redo();
    EXPECT_EQ(marker->label_text(), "Open");
}

TEST(ArrowItem, HeadMetricsScaleWithWidthAndLength)
{
    ArrowItem thin({0, 0}, {20, 0}, QPen(Qt::red, 1), "single");
    const ArrowHeadMetrics short_metrics = thin.head_metrics(20, ArrowHead::none, ArrowHead::barbed);
    // The head may take 0.45 of the arrow's length, here 9, but at full size it needs 14 x 1.12 =
    // 15.68. Both measures shrink by the same factor, so the head keeps its shape: 14 becomes
    // about 8.04 and 8 about 4.59.
    EXPECT_NEAR(short_metrics.head_half_width, 8 * 9 / 15.68, 1e-9);
    EXPECT_NEAR(short_metrics.head_length, 14 * 9 / 15.68, 1e-9);

    ArrowItem wide({0, 0}, {500, 0}, QPen(Qt::red, 10), "bar");
    // With 0.45 x 500 = 225 units of room nothing shrinks, so these are the full sizes for a pen
    // width of 10.
    const ArrowHeadMetrics m = wide.head_metrics(500, ArrowHead::bar, ArrowHead::bar);
    EXPECT_DOUBLE_EQ(m.head_half_width, 22);
    EXPECT_DOUBLE_EQ(m.bar_half_length, 20);
    EXPECT_DOUBLE_EQ(m.line_width, 9);
    EXPECT_DOUBLE_EQ(m.rim_width, 3.4);
}

TEST(ArrowItem, OutlinesByAreaAndBoundingBox)
{
    ArrowItem single({0, 0}, {100, 0}, QPen(Qt::red, 10), "single");
    const QRectF box = single.path().boundingRect();
    EXPECT_NEAR(box.left(), 0, 0.5);
    EXPECT_NEAR(box.right(), 100, 0.5);
    EXPECT_NEAR(box.top(), -22, 0.5); // the barbs at full size: 43.12 fits in 0.45 x 100
    EXPECT_NEAR(box.bottom(), 22, 0.5);

    ArrowItem hollow({0, 0}, {100, 0}, QPen(Qt::red, 10), "hollow");
    EXPECT_LT(area_of(hollow.path()), 0.8 * area_of(single.path())); // only the rim is filled
    EXPECT_NEAR(hollow.path().boundingRect().width(), box.width(), 1.0);

    // Shorter than its two insets plus 0.5: two heads and no body between them.
    ArrowItem stubby({0, 0}, {12, 0}, QPen(Qt::red, 10), "double");
    const double heads_only = area_of(stubby.path());
    EXPECT_GT(heads_only, 0);
    EXPECT_FALSE(stubby.path().contains(QPointF(6, 0)) && stubby.path().contains(QPointF(6, 2.5)) &&
                 !stubby.path().contains(QPointF(6, 5)));

    // An unknown style is refused with false and the old one stays.
    EXPECT_FALSE(single.set_arrow_style("curly"));
    EXPECT_EQ(single.arrow_style, "single");
    single.set_opacity(0.3);
    EXPECT_NEAR(single.color.alphaF(), 0.3, 1e-3);
    EXPECT_EQ(single.QGraphicsItem::opacity(), 1.0);
}

TEST(ArrowItem, BendPointFixesTheControlPoint)
{
    ArrowItem arrow({0, 0}, {100, 0}, QPen(Qt::red, 4), "single");
    // Read before the change: moving the first bend point must pin the second where it was by
    // default.
    const auto defaults = arrow.current_bend_points();
    ASSERT_TRUE(arrow.set_bend_point(0, {25, 30}));
    // There are two bend points, 0 and 1, so index 2 is refused.
    EXPECT_FALSE(arrow.set_bend_point(2, {0, 0}));
    EXPECT_TRUE(arrow.control_modified);
    EXPECT_EQ(arrow.bend_points->second, defaults.second);
    arrow.set_endpoints({0, 0}, {200, 0});
    // (50, 0) is the middle of the first pair of end points. Had the control followed, it would be
    // at (100, 0), the middle of the new pair.
    EXPECT_EQ(arrow.control, QPointF(50, 0));            // no longer follows the end points
    EXPECT_GT(arrow.path().boundingRect().bottom(), 20); // the body bends through (25, 30)
}

TEST(BackgroundItem, MosaicSourceIsABorderPaddedBlockAverage)
{
    QImage picture(10, 10, QImage::Format_RGBA8888);
    picture.fill(QColor(0, 0, 0, 255));
    picture.setPixelColor(9, 9, QColor(1, 0, 0, 255));
    picture.setPixelColor(8, 9, QColor(0, 0, 0, 255));
    BackgroundItem background(picture, QRectF(0, 0, 10, 10));
    // Ten pixels in blocks of 4 make 3 blocks, the last one partial, and a border block on each
    // side brings that to 5.
    const QImage padded = background.mosaic_image(4);
    EXPECT_EQ(padded.size(), QSize(5, 5));
    EXPECT_EQ(padded.pixelColor(0, 0), padded.pixelColor(1, 1)); // the border repeats the edge

    QImage pair(2, 1, QImage::Format_RGBA8888);
    pair.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    pair.setPixelColor(1, 0, QColor(1, 1, 1, 255));
    // The two pixels average 0.5 per channel, which becomes 1.
    EXPECT_EQ(downsample_blocks(pair, 2).pixelColor(0, 0), QColor(1, 1, 1, 255)); // halves round up

    const QImage two = background.mosaic_image(2);
    EXPECT_EQ(background.mosaic_image(0).constBits(), two.constBits()); // blocks 0..2 share one cache
    background.set_image(picture);
    // The variable still holds the old image, so its buffer can't be reused for the new one and
    // different addresses do mean a fresh image.
    EXPECT_NE(background.mosaic_image(2).constBits(), two.constBits());

    int calls = 0;
    // The provider supplies the picture on demand; setting it and reading the image once makes one
    // call in all.
    background.set_image_provider([&] {
        ++calls;
        return QImage(3, 3, QImage::Format_RGB32);
    });
    EXPECT_EQ(background.image().size(), QSize(3, 3));
    EXPECT_EQ(calls, 1);
    // A picture set directly takes the provider's place.
    background.set_image(picture);
    EXPECT_EQ(background.image().size(), QSize(10, 10));
    // The background takes no mouse buttons, so a press on it isn't swallowed by the item.
    EXPECT_EQ(background.acceptedMouseButtons(), Qt::NoButton);

    QImage opaque(20, 20, QImage::Format_RGB32);
    opaque.fill(Qt::gray);
    BackgroundItem shared(opaque, QRectF(0, 0, 20, 20));
    EXPECT_TRUE(shared.shares_pixmap_buffer());
}

TEST(ToolController, DefaultsOnActivationFollowTheShippedSettings)
{
    velqa::test::reset_tool_settings();
    auto scene = make_scene();
    struct Case {
        const char* tool;
        const char* color;
        double width;
        double opacity;
    };
    // name() gives the colour without its alpha, so the opacity is compared in a column of its
    // own.
    const Case cases[] = {{"cursor", "#ff0000", 3, 1.0},    {"pen", "#ff0000", 12, 1.0},
                          {"rect", "#ff0000", 9, 1.0},      {"ellipse", "#ff0000", 9, 1.0},
                          {"arrow", "#ff0000", 9, 1.0},     {"text", "#000000", 3, 1.0},
                          {"number", "#ff0000", 12, 1.0},   {"highlighter", "#ffff00", 15, 1.0},
                          {"spotlight", "#ff0000", 3, 0.7}, {"eraser", "#ff0000", 25, 1.0}};
    ToolController* controller = scene->tool_controller();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Leaving the previous tool saves its style, so every check starts from the cursor's.
        scene->set_current_tool("cursor");
        velqa::test::reset_tool_settings();
        scene->set_current_tool(c.tool);
        EXPECT_EQ(controller->color.name(), c.color);
        EXPECT_DOUBLE_EQ(controller->width, c.width);
        EXPECT_DOUBLE_EQ(controller->opacity, c.opacity);
    }
}

TEST(ToolController, SwitchSavesTheOldStyleAndClampsStoredWidths)
{
    velqa::test::reset_tool_settings();
    auto scene = make_scene();
    ToolSettingsManager* settings = velqa::test::settings_store();
    scene->set_current_tool("pen");
    scene->apply_style(QColor("#123456"), 0.5, 0.4);
    EXPECT_DOUBLE_EQ(scene->tool_controller()->width, 1.0); // clamped to the pen's minimum
    scene->set_current_tool("rect");
    EXPECT_EQ(settings->tool_value("pen", "color").toString(), "#123456");
    EXPECT_DOUBLE_EQ(settings->tool_value("pen", "opacity").toDouble(), 0.4);

    struct Case {
        const char* tool;
        QVariant stored;
        double expected;
    };
    const Case cases[] = {{"pen", 150, 99}, {"number", 150, 72}, {"number", 2, 6}, {"pen", "12.5", 12.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Leaving a tool saves its style, so the switch away comes before the stored width is
        // written; the other way round the save would overwrite the value of the case.
        scene->set_current_tool("cursor");
        settings->update_tool_settings(c.tool, {{"stroke_width", c.stored}}, false);
        scene->set_current_tool(c.tool);
        EXPECT_DOUBLE_EQ(scene->tool_controller()->width, c.expected);
    }
    scene->set_current_tool("cursor");
    settings->update_tool_settings("pen", {{"stroke_width", 0}, {"color", "nonsense"}}, false);
    // 7 differs from the widths used above, so it can only survive if the stored 0 is ignored.
    scene->tool_controller()->width = 7;
    scene->set_current_tool("pen");
    EXPECT_DOUBLE_EQ(scene->tool_controller()->width, 7);         // a stored 0 leaves the width
    EXPECT_EQ(scene->tool_controller()->color.name(), "#ff0000"); // the cursor's colour stays
}

TEST(ToolController, ListenersAndReplacedTools)
{
    ToolController controller(ToolContext{});
    controller.register_tool(std::make_unique<EraserTool>());
    std::vector<QString> heard;
    // Registered first on purpose: its exception must not keep the listener after it from hearing
    // the change.
    controller.add_tool_listener([](const QString&) { throw std::runtime_error("broken"); });
    const int second = controller.add_tool_listener([&](const QString& id) { heard.push_back(id); });
    // An empty function is accepted and must not be called when the tool changes.
    controller.add_tool_listener({});
    controller.set_current_tool("eraser");
    EXPECT_EQ(heard, std::vector<QString>{"eraser"});
    controller.remove_tool_listener(second);
    // Removing an id that was not handed out does nothing.
    controller.remove_tool_listener(99);
    controller.set_current_tool("missing");
    EXPECT_EQ(controller.current_tool()->name(), "eraser");

    controller.apply_style(std::nullopt, 0.5, std::nullopt);
    EXPECT_DOUBLE_EQ(controller.width, 1.0);
    // A second tool with the same name replaces the current one. The controller then has no
    // current tool and doesn't keep a pointer to the replaced object.
    controller.register_tool(std::make_unique<EraserTool>());
    EXPECT_EQ(controller.current_tool(), nullptr);
    controller.apply_style(std::nullopt, 0.5, std::nullopt);
    EXPECT_DOUBLE_EQ(controller.width, 0.5); // no current tool: stored unclamped
}

TEST(CanvasScene, StyleSignalsAndNumberCursorRefresh)
{
    auto scene = make_scene();
    QSignalSpy colors(scene.get(), &CanvasScene::cursor_color_update_requested);
    QSignalSpy opacities(scene.get(), &CanvasScene::cursor_opacity_update_requested);
    QSignalSpy tools(scene.get(), &CanvasScene::cursor_tool_update_requested);
    // A width alone sends neither the colour nor the opacity signal.
    scene->apply_style(std::nullopt, 5, std::nullopt);
    EXPECT_EQ(colors.count() + opacities.count(), 0);
    scene->apply_style(Qt::blue, std::nullopt, 0.5);
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(opacities.count(), 1);

    scene->set_current_tool("number");
    tools.clear();
    add_marker(*scene);
    scene->undo_stack()->undo();
    // Counts the notices for the number tool whose second argument asks for a forced refresh. The
    // tool stays the same, but its cursor depends on the next number, which the push and the undo
    // both change.
    const auto forced = std::count_if(tools.begin(), tools.end(), [](const QList<QVariant>& args) {
        return args[0].toString() == "number" && args[1].toBool();
    });
    EXPECT_GE(forced, 2); // at least one per index change
    scene->set_current_tool("pen");
    tools.clear();
    scene->undo_stack()->redo();
    // With another tool current the stack still moves, but the cursor shows no number and no
    // notice is sent.
    EXPECT_EQ(tools.count(), 0);
}

TEST(CanvasScene, MosaicLessSceneKeepsItsToolAndDrawingItemsComeInDrawingOrder)
{
    velqa::test::settings_store();
    QImage picture(100, 100, QImage::Format_RGB32);
    CanvasScene gif(picture, QRectF(0, 0, 100, 100), false);
    // The last constructor argument was false, so the scene has no mosaic; asking for it is
    // ignored and the cursor tool stays.
    gif.set_current_tool("mosaic");
    EXPECT_EQ(gif.tool_controller()->current_tool_id(), "cursor");

    auto scene = make_scene();
    auto* taken_over = new RectItem({10, 10, 40, 40}, QPen(Qt::red, 2));
    scene->addItem(taken_over); // no command: sorts last
    auto* first = new RectItem({20, 20, 40, 40}, QPen(Qt::red, 2));
    auto* second = new RectItem({30, 30, 40, 40}, QPen(Qt::red, 2));
    // The higher z value makes sure that it doesn't decide the order: the item with z 0 and no
    // command still comes after this one.
    second->setZValue(5);
    for (RectItem* rect : {first, second})
        scene->undo_stack()->push(new AddItemCommand(scene.get(), make_item_lease(rect), "Add Item"));
    // The curtain is in the scene too but isn't a drawing item, so it must not appear in the list.
    scene->addItem(new SpotlightCurtain);
    const QList<QGraphicsItem*> items = scene->drawing_items_in(QRectF(0, 0, 400, 300));
    EXPECT_EQ(items, (QList<QGraphicsItem*>{first, second, taken_over}));
}

TEST(UndoStack, UndoOnAnEmptyStackIsLogged)
{
    velqa::test::LogCapture log;
    auto scene = make_scene();
    scene->undo_stack()->undo();
    const QString text = log.text();
    // The message may be logged in either language, so both are accepted.
    EXPECT_TRUE(text.contains("无法撤销，栈为空或已到底部 (索引: 0/0)") ||
                text.contains("Cannot undo: the stack is empty or at its bottom (index: 0/0)"))
        << text.toStdString();
    EXPECT_EQ(scene->undo_stack()->index(), 0);
}

TEST(TextItem, OutlineRatioBoxAndFontSize)
{
    struct Case {
        QVariant value;
        double expected;
    };
    // A ratio snaps to the nearest step: 0.1 is closer to 0.12 than to 0.07, and 0.095, halfway
    // between them, goes up. Values outside go to the end steps 0.04 and 0.2, unreadable or unset
    // ones to 0.07.
    for (const Case& c : {Case{0.1, 0.12}, Case{0.095, 0.12}, Case{"wide", 0.07}, Case{QVariant(), 0.07},
                          Case{0.01, 0.04}, Case{5, 0.2}})
        EXPECT_DOUBLE_EQ(snap_outline_ratio(c.value), c.expected) << c.value.toString().toStdString();

    QFont font;
    font.setPointSizeF(20);
    TextItem text("", {0, 0}, font, Qt::black, true, true);
    // Even an empty text keeps a box at least 30 wide.
    EXPECT_GE(text.text_box_rect().width(), 30);
    const QRectF plain = text.text_box_rect();
    text.set_outline(true, std::nullopt, 0.07);
    // The outline is 20 x 0.07 = 1.4 wide and adds to the top and the bottom, hence twice.
    EXPECT_NEAR(text.text_box_rect().height() - plain.height(), 2 * 1.4, 1e-9);
    // Font sizes are kept between 6 and 400 points.
    text.set_font_point_size(500);
    EXPECT_EQ(text.font().pointSizeF(), 400);
    text.set_font_point_size(3);
    EXPECT_EQ(text.font().pointSizeF(), 6);
}

TEST(ToolCursor, BrushSizesHotSpotsAndCache)
{
    velqa::test::reset_tool_settings();
    auto scene = make_scene();
    CanvasView view(scene.get());
    ToolCursor* cursor = view.tool_cursor();
    struct Case {
        double width;
        double scale;
        int side;
        QPoint hot;
    };
    // The brush takes width x scale plus 28: 10 x 1.5 + 28 = 43. Width 1 would give 29 and is
    // raised to 32. The hot spot is half the side, rounded down.
    for (const Case& c : {Case{1, 1.0, 32, {16, 16}}, Case{10, 1.5, 43, {21, 21}}}) {
        scene->set_current_tool("pen");
        scene->tool_controller()->width = c.width;
        cursor->set_scale(c.scale);
        cursor->refresh();
        ASSERT_TRUE(cursor->cursor().has_value());
        EXPECT_EQ(cursor->cursor()->pixmap().size(), QSize(c.side, c.side));
        EXPECT_EQ(cursor->cursor()->hotSpot(), c.hot);
    }
    cursor->set_scale(0.05);
    EXPECT_DOUBLE_EQ(cursor->scale(), 0.1);
    cursor->set_scale(1.0);
    // A change this small is ignored, so the scale stays exactly 1.0.
    cursor->set_scale(1.0005);
    EXPECT_DOUBLE_EQ(cursor->scale(), 1.0);

    // Each newly built pixmap has its own cache key, so an equal key means that the cursor was
    // reused.
    auto built = [&] { return cursor->cursor()->pixmap().cacheKey(); };
    cursor->set_tool("pen", false);
    const qint64 pen = built();
    cursor->set_tool("pen", false);
    EXPECT_EQ(built(), pen); // same tool and width: cached
    scene->apply_style(std::nullopt, std::nullopt, 0.3);
    EXPECT_EQ(built(), pen); // an opacity change leaves the pen brush alone
    scene->apply_style(Qt::green, std::nullopt, std::nullopt);
    EXPECT_NE(built(), pen);

    scene->set_current_tool("highlighter");
    scene->tool_controller()->width = 10;
    cursor->refresh();
    // The highlighter draws three times its width, so the side is 30 + 28 = 58.
    EXPECT_EQ(cursor->cursor()->pixmap().width(), std::max(int(10 * 3 * 1.0), 4) + 28);
    EXPECT_EQ(cursor->cursor()->pixmap().toImage().pixelColor(cursor->cursor()->hotSpot()).alpha(), 150);

    // The comma makes the switch happen before the key is read.
    const qint64 number = (scene->set_current_tool("number"), built());
    cursor->set_tool("number", false);
    EXPECT_NE(built(), number); // every notice rebuilds: the next number may have changed
    scene->set_current_tool("cursor");
    EXPECT_EQ(cursor->cursor()->shape(), Qt::CrossCursor);
    EXPECT_TRUE(scene->selection_item()->acceptHoverEvents());
}

TEST(Spotlight, CurtainDarkensAroundEverySpotlightAndFollowsUndo)
{
    auto scene = make_scene({200, 100});
    auto* spot = new SpotlightItem({20, 20, 40, 40});
    scene->addItem(spot);
    scene->undo_stack()->push(new AddItemCommand(scene.get(), make_item_lease(spot), "Add Item"));
    // Source and target are the same size, so a scene point and its pixel have the same
    // coordinates.
    auto render = [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 200, 100), QRectF(0, 0, 200, 100));
        return image;
    };
    QImage lit = render();
    EXPECT_GT(qGray(lit.pixel(40, 40)), 200);
    // (150, 50) lies outside the spotlight, which spans 20 to 60 in both directions, while (40,
    // 40) lies in its middle.
    EXPECT_LT(qGray(lit.pixel(150, 50)), 100);
    // The spotlight's opacity sets how dark the curtain is, so a lower one leaves the surroundings
    // brighter.
    ASSERT_TRUE(spot->set_opacity(0.2));
    EXPECT_GT(qGray(render().pixel(150, 50)), qGray(lit.pixel(150, 50)));
    EXPECT_NEAR(*static_cast<DrawingItemMixin*>(spot)->opacity(), 0.2, 1e-9);
    scene->undo_stack()->undo();
    EXPECT_GT(qGray(render().pixel(150, 50)), 200); // no spotlight: no darkening
}

TEST(Eraser, OneGestureRemovesEveryTouchedItemAsOneStep)
{
    auto scene = make_scene();
    ToolController* controller = scene->tool_controller();
    scene->set_current_tool("eraser");
    controller->width = 4;
    auto* frame = new RectItem({10, 10, 30, 30}, QPen(Qt::red, 2));
    auto* arrow = new ArrowItem({100, 20}, {160, 20}, QPen(Qt::red, 4), "single");
    NumberItem* marker = add_marker(*scene);
    marker->setPos(250, 80);
    // Puts the label near (310, 20), on the path of the eraser, while the marker's circle around
    // (250, 80) with radius 24 reaches up only to y 56 and is missed.
    marker->set_label("far label", QPointF(60, -60));
    // The casts give both pointers one type, which the braced list needs.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(frame), static_cast<QGraphicsItem*>(arrow)}) {
        scene->addItem(item);
        scene->undo_stack()->push(new AddItemCommand(scene.get(), lease_for_graphics_item(item), "Add Item"));
    }
    auto sorted_state = [&] {
        QStringList state = velqa::test::scene_state(*scene);
        state.sort(); // items come back in erase order; equal z values may stack differently
        return state;
    };
    const QStringList before = sorted_state();
    const int next = next_number_value(scene.get());
    const int count = scene->undo_stack()->count();

    // A fast move between distant points takes all the straight segment touches; the marker is
    // hit through its label only, and the frame twice.
    controller->on_press({10, 20}, Qt::LeftButton);
    controller->on_move({10, 30});
    controller->on_move({330, 20});
    controller->on_release({330, 20});
    EXPECT_EQ(scene->undo_stack()->count(), count + 1);
    // The press and the first move both touch the frame's left edge at x 10, yet it counts once:
    // frame, arrow and marker make 3.
    EXPECT_EQ(scene->undo_stack()->undoText(), "Erase 3 items");
    EXPECT_TRUE(velqa::test::scene_state(*scene).isEmpty());
    scene->undo_stack()->undo();
    EXPECT_EQ(sorted_state(), before);
    EXPECT_EQ(marker->label_text(), "far label");
    EXPECT_EQ(next_number_value(scene.get()), next);

    // A click on empty canvas pushes nothing; the press radius is at least 5.
    controller->on_press({380, 280}, Qt::LeftButton);
    controller->on_release({380, 280});
    EXPECT_EQ(scene->undo_stack()->count(), count + 1);

    // Switching tools mid-gesture commits what was erased so far.
    controller->on_press({10, 25}, Qt::LeftButton);
    // The press hit the frame again, and no release follows. The switch itself has to push the
    // command, or the erased item would be gone without an undo step.
    scene->set_current_tool("pen");
    EXPECT_EQ(scene->undo_stack()->undoText(), "Remove Items");
}

TEST(DragTools, SmallShapesAreDiscardedAndSwitchingToolsCommits)
{
    velqa::test::reset_tool_settings();
    auto scene = make_scene();
    ToolController* tools = scene->tool_controller();
    QSignalSpy selected(scene.get(), &CanvasScene::item_auto_select_requested);
    velqa::test::settings_store()->update_tool_settings("highlighter", {{"draw_mode", "rect"}}, false);
    scene->set_current_tool("highlighter");
    struct Case {
        QPointF end;
        int commands;
    };
    // The first drag is 40 high but only 9 wide and is dropped, so one side under 10 is enough; 10
    // x 10 is kept. The counts are running totals of the stack.
    for (const Case& c : {Case{{109, 140}, 0}, Case{{110, 110}, 1}}) {
        tools->on_press({100, 100}, Qt::LeftButton);
        tools->on_move(c.end);
        tools->on_release(c.end);
        EXPECT_EQ(scene->undo_stack()->count(), c.commands);
    }
    // Only the shape that was kept asks to be selected.
    EXPECT_EQ(selected.count(), 1);
    auto* mark = dynamic_cast<RectItem*>(selected.first().first().value<QGraphicsItem*>());
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->highlighter && mark->filled);
    EXPECT_EQ(mark->zValue(), 10);

    scene->set_current_tool("rect");
    tools->on_press({20, 20}, Qt::LeftButton);
    tools->on_move({80, 70});
    // No release is sent; the switch has to finish the rectangle, which shows as the second entry
    // on the stack.
    scene->set_current_tool("ellipse"); // mid-drag: committed as a release would
    EXPECT_EQ(scene->undo_stack()->count(), 2);
    EXPECT_EQ(scene->undo_stack()->undoText(), "Add Item");
}

TEST(TextItem, PasteTakesOnlyThePlainTextAndBlankTextsCount)
{
    auto scene = make_scene();
    QEvent activate(QEvent::WindowActivate);
    // No window activates this scene, so the event is sent by hand; without it the text would not
    // get the focus that the paste needs.
    QApplication::sendEvent(scene.get(), &activate);
    auto* text = new TextItem("", {10, 10}, QFont(), Qt::black, true, true);
    scene->addItem(text);
    text->setFocus();
    auto* mime = new QMimeData;
    // The clipboard offers both forms, so the bold check below tells which one was taken.
    mime->setHtml("<b>bold</b> words");
    mime->setText("bold words");
    // The clipboard takes ownership of the data, so it isn't deleted here.
    QApplication::clipboard()->setMimeData(mime);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(scene.get(), &paste);
    EXPECT_EQ(text->toPlainText(), "bold words");
    EXPECT_FALSE(text->document()->toHtml().contains("font-weight:700"));

    text->setPlainText(" \n\t ");
    text->clearFocus(); // blank and new: gone without an undo entry
    EXPECT_EQ(scene->undo_stack()->count(), 0);
    // The text has left the scene but is not deleted on the spot, as its pointer is still read
    // here.
    EXPECT_EQ(text->scene(), nullptr);
}
