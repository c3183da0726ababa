/*
 * Derives the next marker number from the markers in the scene and an offset stored on it, so
 * adding or removing a marker moves the next number without further bookkeeping. Setting a wanted
 * number solves the same sum for the offset. A second property hands out order values that grow
 * independently of the numbers. Both properties read as 0 until they are set.
 */
#include "canvas/items/numbering.h"

#include "canvas/edit_contexts.h"
#include "canvas/items/number_item.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

constexpr char kOffset[] = "_number_tool_offset";
constexpr char kOrderCounter[] = "_number_tool_order_counter";

int offset_of(const QGraphicsScene* scene)
{
    return scene->property(kOffset).toInt();
}

// A null scene visits nothing, which lets the counting functions accept one.
template <typename F> void for_each_marker(const QGraphicsScene* scene, F&& visit)
{
    if (!scene)
        return;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* marker = dynamic_cast<NumberItem*>(item))
            visit(marker);
    }
}

void notify_next(QGraphicsScene* scene, int next, bool refresh)
{
    try {
        const QList<QGraphicsView*> views = scene->views();
        if (!views.isEmpty()) {
            if (auto* context = dynamic_cast<NumberRefreshContext*>(views.first()))
                context->next_number_changed(next);
        }
        if (refresh) {
            if (auto* context = dynamic_cast<NumberRefreshContext*>(scene))
                context->refresh_numbers(true);
        }
    } catch (const std::exception&) {
        // A failing listener must not undo the change of the counter.
    }
}

} // namespace

int count_number_items(const QGraphicsScene* scene)
{
    int count = 0;
    for_each_marker(scene, [&](NumberItem*) { ++count; });
    return count;
}

int next_number_value(const QGraphicsScene* scene)
{
    if (!scene)
        return 1;
    // An offset of 4 with 2 markers gives 7. The lower limit matters after deletions, when a
    // negative offset can outweigh the count.
    return std::max(offset_of(scene) + count_number_items(scene) + 1, 1);
}

int set_next_number_value(QGraphicsScene* scene, int wanted, bool refresh)
{
    if (!scene)
        return 1;
    const int next = std::max(wanted, 1);
    // The offset is whatever is missing between the count and the wanted number: 10 wanted with 3
    // markers stores 6, and 6 + 3 + 1 is 10 again.
    scene->setProperty(kOffset, next - 1 - count_number_items(scene));
    notify_next(scene, next, refresh);
    return next;
}

int adjust_number_offset(QGraphicsScene* scene, int delta)
{
    if (!scene || delta == 0)
        return next_number_value(scene);
    const int count = count_number_items(scene);
    // An offset of minus the count makes the next number 1, so a larger step down stops there and
    // does not pile up. Unlike set_next_number_value(), this notifies nobody.
    const int offset = std::max(offset_of(scene) + delta, -count);
    scene->setProperty(kOffset, offset);
    return std::max(count + offset + 1, 1);
}

int assign_number_order(QGraphicsScene* scene, NumberItem* marker)
{
    if (!marker)
        return 0;
    // An order once given stays, so a repeated call is harmless.
    if (marker->order && *marker->order >= 0)
        return *marker->order;
    if (!scene) {
        marker->order = 0;
        return 0;
    }
    int highest = -1;
    for_each_marker(scene, [&](NumberItem* other) {
        if (other->order)
            highest = std::max(highest, *other->order);
    });
    // The counter keeps the order of a deleted marker from being given again, and the highest
    // order present covers markers that came with their own. A counter of 5 and a highest order of
    // 7 give 8, and the counter becomes 9.
    const int order = std::max(scene->property(kOrderCounter).toInt(), highest + 1);
    marker->order = order;
    scene->setProperty(kOrderCounter, order + 1);
    return order;
}

int max_number_value(const QGraphicsScene* scene, const NumberItem* marker, int substitute)
{
    int highest = 0;
    bool any = false;
    for_each_marker(scene, [&](NumberItem* other) {
        // The given marker counts with the substitute, so an edit can be tried before it is
        // applied.
        const int value = other == marker ? substitute : other->number;
        highest = any ? std::max(highest, value) : value;
        any = true;
    });
    return highest;
}

int next_number_after_edit(const QGraphicsScene* scene, const NumberItem* marker, int old_number, int new_number,
                           std::optional<int> current_next)
{
    const int current = std::max(current_next.value_or(next_number_value(scene)), 1);
    const int stepped = std::max(new_number, 1);
    // A number at or past the next one pushes it on: with 6 next, changing 5 to 6 gives 7.
    if (stepped >= current)
        return stepped + 1;
    // An edit below the highest marker leaves the next number alone: changing 2 to 3 while a 5
    // exists keeps 6. Lowering the highest goes on: with markers 1 to 5, changing 5 to 4 makes the
    // next number 5.
    if (std::max(old_number, 1) < max_number_value(scene, nullptr, 0))
        return current;
    return std::max(max_number_value(scene, marker, stepped) + 1, 1);
}

} // namespace velqa
