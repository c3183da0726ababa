#pragma once
// The small interfaces through which items, views and scenes reach each other.

class QGraphicsItem;
class QUndoStack;

namespace velqa {

class CommandUndoStack;

// Implemented by the canvas views: which item is being edited and whether one may be picked.
class DrawingEditContext {
  public:
    virtual ~DrawingEditContext() = default;
    virtual QGraphicsItem* current_item() const = 0;
    virtual bool can_edit_item(QGraphicsItem* item) const = 0;
};

// Implemented by scenes and views: the next marker number changed.
class NumberRefreshContext {
  public:
    virtual ~NumberRefreshContext() = default;
    virtual void next_number_changed(int value) = 0;
    virtual void refresh_numbers(bool refresh_cursor) = 0;
};

// Implemented by the canvas scenes: where text items push their commands.
class TextUndoContext {
  public:
    virtual ~TextUndoContext() = default;
    virtual CommandUndoStack* undo_stack() const = 0;
};

} // namespace velqa
