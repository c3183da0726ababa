/*
 * Puts items into a scene and takes them out again, and keeps the scene's next marker number in
 * step. The single-item commands share add_item() and remove_item(), which do nothing if the item
 * is already where it should be. Number commands write the next number after the item has moved,
 * so their value is the final one. Renumbering is worked out completely in the constructor, and
 * redo and undo merely replay the two stored lists.
 */
#include "canvas/commands/item_commands.h"

#include "canvas/items/number_item.h"
#include "canvas/items/numbering.h"

#include <QGraphicsTextItem>

#include <algorithm>

namespace velqa {

namespace {

int counted_number(const NumberItem* marker)
{
    return std::max(marker->number, 1);
}

void set_next(QGraphicsScene* scene, int value)
{
    if (scene)
        set_next_number_value(scene, value, true);
}

} // namespace

AddItemCommand::AddItemCommand(QGraphicsScene* scene, ItemLeasePtr lease, const QString& text)
    : QUndoCommand(text), scene_(scene), lease_(std::move(lease))
{
}

void AddItemCommand::add_item()
{
    QGraphicsItem* target = item();
    if (!scene_ || !target)
        return;
    // QUndoStack::push() calls redo() at once, so the item may already have been placed in the
    // scene by then; this test makes that first redo harmless.
    if (target->scene() != scene_)
        scene_->addItem(target);
}

void AddItemCommand::remove_item()
{
    QGraphicsItem* target = item();
    if (!scene_ || !target)
        return;
    if (target->scene() == scene_)
        scene_->removeItem(target);
}

AddNumberCommand::AddNumberCommand(QGraphicsScene* scene, ItemLeasePtr lease, std::optional<int> before,
                                   std::optional<int> after, const QString& text)
    : AddItemCommand(scene, std::move(lease), text)
{
    before_ = before.value_or(next_number_value(scene));
    if (after) {
        after_ = *after;
        return;
    }
    // A next number of 0 counts as 1 here, though before_ itself keeps the 0 for undo. With
    // before_ 3 and a marker numbered 5, after_ is max(3, 5) + 1 = 6; with before_ 0 and a marker
    // numbered 1 it is 2.
    const int base = before_ == 0 ? 1 : before_;
    const auto* marker = dynamic_cast<const NumberItem*>(item());
    const int own = marker ? marker->number : base;
    after_ = std::max(base, own) + 1;
}

void AddNumberCommand::redo()
{
    add_item();
    set_next(scene_, after_);
}

void AddNumberCommand::undo()
{
    remove_item();
    set_next(scene_, before_);
}

void RemoveNumberCommand::redo()
{
    // Read while the marker is still in the scene and written back once it has left, so the
    // removal cannot shift the value.
    const int next = next_number_value(scene_);
    remove_item();
    set_next(scene_, next);
}

void RemoveNumberCommand::undo()
{
    const int next = next_number_value(scene_);
    add_item();
    set_next(scene_, next);
}

// Build this while the marker is still in the scene, since both number lists come from the scene's
// items. The remaining markers are numbered without gaps from their lowest number: removing 3 from
// 2, 3, 5, 6 turns 5 and 6 into 3 and 4, and the next number becomes 5.
RemoveNumberAndRenumberCommand::RemoveNumberAndRenumberCommand(QGraphicsScene* scene, ItemLeasePtr lease,
                                                               const QString& text)
    : RemoveItemCommand(scene, std::move(lease), text)
{
    before_ = next_number_value(scene);
    std::vector<NumberItem*> remaining;
    const QGraphicsItem* removed = item();
    // Stacking order, lowest first, decides between markers without a creation order.
    const QList<QGraphicsItem*> stacked = scene ? scene->items(Qt::AscendingOrder) : QList<QGraphicsItem*>{};
    for (QGraphicsItem* candidate : stacked) {
        auto* marker = dynamic_cast<NumberItem*>(candidate);
        if (!marker)
            continue;
        // The marker being removed is recorded too, so undo rewrites its number along with the
        // others.
        old_numbers_.push_back({make_item_lease(marker), counted_number(marker)});
        if (marker != removed)
            remaining.push_back(marker);
    }
    int start = 1;
    if (!remaining.empty()) {
        start = counted_number(*std::min_element(remaining.begin(), remaining.end(), [](auto* a, auto* b) {
            return counted_number(a) < counted_number(b);
        }));
    }
    auto stack_position = [&](const NumberItem* marker) { return stacked.indexOf(marker); };
    auto tie_key = [&](const NumberItem* marker) { return marker->order.value_or(stack_position(marker)); };
    // Markers sharing a number are separated by the tie key and end up with different numbers: two
    // markers numbered 3 become 3 and 4.
    std::stable_sort(remaining.begin(), remaining.end(), [&](const NumberItem* a, const NumberItem* b) {
        if (counted_number(a) != counted_number(b))
            return counted_number(a) < counted_number(b);
        return tie_key(a) < tie_key(b);
    });
    int number = start;
    for (NumberItem* marker : remaining)
        new_numbers_.push_back({make_item_lease(marker), number++});
    // With no marker left, numbering starts over at 1.
    after_ = remaining.empty() ? 1 : start + static_cast<int>(remaining.size());
}

void RemoveNumberAndRenumberCommand::apply_numbers(const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        // A lease that no longer yields a marker is skipped, and the rest still get their numbers.
        if (auto* marker = leased<NumberItem>(entry.lease)) {
            marker->number = std::max(entry.number, 1);
            marker->update();
        }
    }
}

void RemoveNumberAndRenumberCommand::redo()
{
    remove_item();
    apply_numbers(new_numbers_);
    set_next(scene_, after_);
    if (scene_)
        scene_->update();
}

void RemoveNumberAndRenumberCommand::undo()
{
    add_item();
    apply_numbers(old_numbers_);
    set_next(scene_, before_);
    if (scene_)
        scene_->update();
}

ClearTextItemCommand::ClearTextItemCommand(QGraphicsScene* scene, ItemLeasePtr lease, const QString& text_before,
                                           const QString& text)
    : RemoveItemCommand(scene, std::move(lease), text), text_before_(text_before)
{
}

void ClearTextItemCommand::redo()
{
    // Emptying the text destroys it, which is why undo relies on the copy handed to the
    // constructor. An item of another type is just removed.
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item()))
        text->setPlainText(QString());
    remove_item();
}

void ClearTextItemCommand::undo()
{
    add_item();
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item()))
        text->setPlainText(text_before_);
}

BatchRemoveCommand::BatchRemoveCommand(QGraphicsScene* scene, std::vector<ItemLeasePtr> leases, const QString& text,
                                       std::optional<int> explicit_next)
    : QUndoCommand(text), scene_(scene), leases_(std::move(leases)), explicit_next_(explicit_next)
{
    // Decided once for the whole batch: without a marker among the items, neither redo nor undo
    // touches the next number.
    has_numbers_ = std::any_of(leases_.begin(), leases_.end(),
                               [](const ItemLeasePtr& lease) { return leased<NumberItem>(lease) != nullptr; });
}

void BatchRemoveCommand::redo()
{
    if (!scene_)
        return;
    int next = 1;
    if (has_numbers_)
        next = first_redo_ && explicit_next_ ? *explicit_next_ : next_number_value(scene_);
    for (const ItemLeasePtr& lease : leases_) {
        QGraphicsItem* target = lease ? lease->get() : nullptr;
        if (target && target->scene() == scene_)
            scene_->removeItem(target);
    }
    if (has_numbers_)
        set_next(scene_, next);
    first_redo_ = false;
}

void BatchRemoveCommand::undo()
{
    if (!scene_)
        return;
    // The current next number is carried across the re-adding; the one from before the removal is
    // not brought back.
    const int next = has_numbers_ ? next_number_value(scene_) : 1;
    for (const ItemLeasePtr& lease : leases_) {
        QGraphicsItem* target = lease ? lease->get() : nullptr;
        if (target && target->scene() != scene_)
            scene_->addItem(target);
    }
    if (has_numbers_)
        set_next(scene_, next);
}

} // namespace velqa
