/*
 * Builds the add and remove commands on one base that moves a single leased item in or out of a
 * scene. Removal is the same pair of steps with redo and undo swapped, and the marker and text
 * variants add their own work around those steps. The batch command stands apart, with a list of
 * leases in place of one.
 */
#pragma once
// Commands that add and remove annotation items. They never own items: they hold a lease
// (the removed item stays alive through it) and a guarded pointer to their scene.

#include "canvas/items/item_lease.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QUndoCommand>

#include <memory>
#include <optional>
#include <vector>

namespace velqa {

using ItemLeasePtr = std::shared_ptr<ItemLease>;

class AddItemCommand : public QUndoCommand {
  public:
    AddItemCommand(QGraphicsScene* scene, ItemLeasePtr lease, const QString& text);
    void redo() override { add_item(); }
    void undo() override { remove_item(); }

    // Null when there is no lease or the lease has no item, so callers must test the result.
    QGraphicsItem* item() const { return lease_ ? lease_->get() : nullptr; }
    QGraphicsScene* scene() const { return scene_; }

  protected:
    void add_item();
    void remove_item();

    // Turns null when the scene is destroyed; the add and remove steps then do nothing.
    QPointer<QGraphicsScene> scene_;
    ItemLeasePtr lease_;
};

class AddNumberCommand : public AddItemCommand {
  public:
    // An empty before is replaced by the scene's next number, an empty after by a value computed
    // from before and the marker's own number.
    AddNumberCommand(QGraphicsScene* scene, ItemLeasePtr lease, std::optional<int> before, std::optional<int> after,
                     const QString& text);
    void redo() override;
    void undo() override;

    int next_before() const { return before_; }
    int next_after() const { return after_; }

  private:
    int before_;
    int after_;
};

class RemoveItemCommand : public AddItemCommand {
  public:
    using AddItemCommand::AddItemCommand;
    void redo() override { remove_item(); }
    void undo() override { add_item(); }
};

// Removing and restoring a marker leave the next number where it was.
class RemoveNumberCommand : public RemoveItemCommand {
  public:
    using RemoveItemCommand::RemoveItemCommand;
    void redo() override;
    void undo() override;
};

class RemoveNumberAndRenumberCommand : public RemoveItemCommand {
  public:
    struct Entry {
        ItemLeasePtr lease;
        int number;
    };
    RemoveNumberAndRenumberCommand(QGraphicsScene* scene, ItemLeasePtr lease, const QString& text);
    void redo() override;
    void undo() override;

  private:
    static void apply_numbers(const std::vector<Entry>& entries);

    int before_ = 1;
    int after_ = 1;
    // Holds the numbers of all markers found in the scene, including the one to be removed;
    // new_numbers_ leaves that one out.
    std::vector<Entry> old_numbers_;
    std::vector<Entry> new_numbers_;
};

class ClearTextItemCommand : public RemoveItemCommand {
  public:
    ClearTextItemCommand(QGraphicsScene* scene, ItemLeasePtr lease, const QString& text_before, const QString& text);
    void redo() override;
    void undo() override;

  private:
    QString text_before_;
};

class BatchRemoveCommand : public QUndoCommand {
  public:
    BatchRemoveCommand(QGraphicsScene* scene, std::vector<ItemLeasePtr> leases, const QString& text,
                       std::optional<int> explicit_next = std::nullopt);
    void redo() override;
    void undo() override;

  private:
    QPointer<QGraphicsScene> scene_;
    std::vector<ItemLeasePtr> leases_;
    std::optional<int> explicit_next_;
    bool has_numbers_ = false;
    // Cleared by the first redo that finds a scene, which ends the effect of explicit_next_.
    bool first_redo_ = true;
};

} // namespace velqa
