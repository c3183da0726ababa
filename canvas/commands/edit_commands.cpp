/*
 * Switches an existing item between two recorded states: redo writes the "after" values, undo the
 * "before" values. State maps pass through the static apply_state(), which sets the plain
 * QGraphicsItem properties first and then lets a CanvasItem take its own keys. The number command
 * also writes the scene's next number and can absorb a following step on the same item. Items are
 * reached through their lease on every call, so a missing item turns the item change into a no-op.
 */
#include "canvas/commands/edit_commands.h"

#include "canvas/items/canvas_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"
#include "canvas/variant_rules.h"
#include "ui/i18n.h"

#include <QTransform>

#include <chrono>

namespace velqa {

namespace {

void apply_common(QGraphicsItem* item, const QVariantMap& state)
{
    // Each key is checked together with its type; a property whose key fails the check keeps its
    // present value, so partial maps are fine.
    if (map_holds(state, "pos", QMetaType::QPointF))
        item->setPos(state.value("pos").toPointF());
    if (map_holds(state, "transform", QMetaType::QTransform))
        item->setTransform(state.value("transform").value<QTransform>());
    if (map_holds_number(state, "rotation"))
        item->setRotation(state.value("rotation").toDouble());
    if (map_holds(state, "transformOriginPoint", QMetaType::QPointF))
        item->setTransformOriginPoint(state.value("transformOriginPoint").toPointF());
    if (map_holds_number(state, "opacity"))
        item->setOpacity(state.value("opacity").toDouble());
}

} // namespace

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

EditItemCommand::EditItemCommand(ItemLeasePtr lease, QVariantMap before, QVariantMap after, const QString& text)
    : QUndoCommand(text), lease_(std::move(lease)), before_(std::move(before)), after_(std::move(after))
{
}

void EditItemCommand::apply_state(QGraphicsItem* item, const QVariantMap& state)
{
    if (!item)
        return;
    apply_common(item, state);
    if (CanvasItem* canvas = canvas_item(item)) {
        if (map_holds(state, "rect", QMetaType::QRectF))
            canvas->set_own_rect(state.value("rect").toRectF());
        // Runs after the rect and the common properties, so whatever it sets from the map has the
        // last word.
        canvas->restore_state(state);
    }
    item->update();
}

NumberEditCommand::NumberEditCommand(ItemReference reference, QVariantMap before, QVariantMap after,
                                     std::optional<int> next_before, std::optional<int> next_after, const QString& text,
                                     std::function<double()> clock)
    : EditItemCommand(std::move(reference.lease), std::move(before), std::move(after), text), next_before_(next_before),
      next_after_(next_after), clock_(clock ? std::move(clock) : steady_seconds)
{
    // The lease has already been moved into the base class, so the target is read through item().
    // An item outside a scene leaves scene_ null, and the next number is then not touched.
    if (QGraphicsItem* target = item())
        scene_ = target->scene();
    stamp_ = clock_();
}

void NumberEditCommand::redo()
{
    EditItemCommand::redo();
    if (scene_ && next_after_)
        set_next_number_value(scene_, *next_after_, true);
}

void NumberEditCommand::undo()
{
    EditItemCommand::undo();
    if (scene_ && next_before_)
        set_next_number_value(scene_, *next_before_, true);
}

bool NumberEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* step = dynamic_cast<const NumberEditCommand*>(other);
    // Two commands whose items are gone would both yield null and compare equal, hence the
    // separate null test.
    if (!step || !item() || item() != step->item())
        return false;
    const double now = clock_();
    // The window runs from the latest merged step, not the first: steps at 0.0, 0.5 and 1.0 s
    // become one command, while another at 1.8 s starts a new one.
    if (now - stamp_ > 0.7)
        return false;
    // before_ and next_before_ stay untouched, so a single undo returns to the state ahead of the
    // first merged step.
    after_ = step->after_;
    next_after_ = step->next_after_;
    stamp_ = now;
    return true;
}

NumberStyleCommand::NumberStyleCommand(ItemLeasePtr lease, const QString& before, const QString& after,
                                       const QString& text)
    : QUndoCommand(text.isEmpty() ? tr("Change Number Style", "UndoCommands") : text), lease_(std::move(lease)),
      before_(before), after_(after)
{
}

void NumberStyleCommand::redo()
{
    apply(after_);
}

void NumberStyleCommand::undo()
{
    apply(before_);
}

void NumberStyleCommand::apply(const QString& style)
{
    if (auto* marker = leased<NumberItem>(lease_))
        marker->set_style(style);
}

} // namespace velqa
