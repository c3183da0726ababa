#pragma once
// Commands that change an existing item: from a state map taken before a gesture to one taken
// after it, the number stepper (merging quick steps) and the marker style.

#include "canvas/commands/item_commands.h"

#include <QVariantMap>

#include <functional>

namespace velqa {

// The by-value wrapper of a lease that the number stepper hands over.
struct ItemReference {
    ItemLeasePtr lease;
};

class EditItemCommand : public QUndoCommand {
  public:
    EditItemCommand(ItemLeasePtr lease, QVariantMap before, QVariantMap after, const QString& text);
    void redo() override { apply_state(after_); }
    void undo() override { apply_state(before_); }

    QGraphicsItem* item() const { return lease_ ? lease_->get() : nullptr; }
    // Applies the keys of the map that the item knows; see the key table of the canvas.
    static void apply_state(QGraphicsItem* item, const QVariantMap& state);

  protected:
    void apply_state(const QVariantMap& state) { apply_state(item(), state); }

    ItemLeasePtr lease_;
    QVariantMap before_;
    QVariantMap after_;
};

class NumberEditCommand : public EditItemCommand {
  public:
    static constexpr int kId = 0x4E554D;
    NumberEditCommand(ItemReference reference, QVariantMap before, QVariantMap after, std::optional<int> next_before,
                      std::optional<int> next_after, const QString& text, std::function<double()> clock = {});
    void redo() override;
    void undo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

  private:
    QPointer<QGraphicsScene> scene_;
    std::optional<int> next_before_;
    std::optional<int> next_after_;
    std::function<double()> clock_;
    double stamp_;
};

class NumberStyleCommand : public QUndoCommand {
  public:
    NumberStyleCommand(ItemLeasePtr lease, const QString& before, const QString& after, const QString& text = {});
    void redo() override;
    void undo() override;

  private:
    void apply(const QString& style);

    ItemLeasePtr lease_;
    QString before_;
    QString after_;
};

// Seconds of the monotonic clock.
double steady_seconds();

} // namespace velqa
