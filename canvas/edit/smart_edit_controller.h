#pragma once
// Re-editing of items already on a canvas: which item a press picks under the current tool and
// the modifier keys, the one selected item of a view, moves and handle drags as one undo step
// each, text restyles and deleting. Every canvas view owns one, over its scene.

#include "canvas/edit/edit_handle.h"
#include "canvas/items/canvas_item.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

class QGraphicsItem;

namespace velqa {

class CanvasScene;
class CommandUndoStack;
class LayerEditor;
class Tool;

bool is_editable_kind(const QGraphicsItem* item);
ItemCategory item_category(const QGraphicsItem* item);
// The id of the tool that draws such an item, or nothing.
std::optional<QString> tool_for_item(const QGraphicsItem* item);

class SmartEditController : public QObject {
    Q_OBJECT

  public:
    enum State { idle = 0, selected_state = 2, moving_state = 4, dragging_handle = 5, holding_button = 6 };

    explicit SmartEditController(CanvasScene* scene);
    ~SmartEditController() override;

    void teardown();
    void set_current_tool(const QString& id);
    LayerEditor* layer_editor() const { return layer_editor_.get(); }

    bool press_on_handle(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool press_on_item(QPointF pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool move_on_handle(QPointF pos);
    bool update_hover(QPointF pos);
    bool track_press_move(QPointF pos);
    bool release_on_handle(QPointF pos, Qt::MouseButton button);
    bool release_on_item(Qt::MouseButton button);

    QGraphicsItem* selected_item() const { return selected_.get(); }
    QGraphicsItem* hovered_item() const { return hovered_.get(); }
    int state() const { return state_; }
    void select_item(QGraphicsItem* item, bool automatic);
    void clear_selection(bool allow_drawing);
    bool auto_selected() const { return selected_ && auto_selected_; }
    // A choice the tool bar made for the next shape while the item just drawn is selected on its
    // own: that item is let go, and the next press draws even where it lies over that item.
    void release_automatic_selection();
    bool can_pick(QGraphicsItem* item, Qt::KeyboardModifiers modifiers) const;
    const Tool* current_tool() const;
    bool can_edit_item(QGraphicsItem* item) const;
    std::optional<QVariantMap> capture_state(QGraphicsItem* item) const;
    bool tool_differs() const;
    bool moving() const { return moving_; }
    // Makes the change of the selected item since before_state one undoable edit.
    void commit_move();
    void set_before_state(std::optional<QVariantMap> state) { before_state_ = std::move(state); }
    // Ends a move the view drove itself (the picked item lay under another one).
    void finish_item_move(bool commit);

    void delete_current_item(bool renumber);
    void apply_number_label_style(const QVariantMap& changes);
    void apply_text_background(bool enabled, const QColor& color, int opacity);
    void apply_text_color(const QColor& color);
    void apply_text_font(const QFont& font);
    void apply_text_outline(bool enabled, const QColor& color, const QVariant& width);
    void apply_text_shadow(bool enabled, const QColor& color);

    bool cross_tool_selection = false;
    Qt::KeyboardModifiers modifiers; // the view keeps it current
    bool picked_below_top = false;
    bool skip_next_draw = false;
    double drag_threshold = 5.0;

  signals:
    void selection_changed(QGraphicsItem* item);
    void hover_changed(QGraphicsItem* item);
    void tool_switch_requested(const QString& tool_id);

  private:
    QList<QGraphicsItem*> candidates_at(QPointF pos) const;
    CommandUndoStack* undo_stack() const;
    void drop_departed_selection();
    void on_undo_index_changed();
    void run_changed() const;
    void set_hovered(QGraphicsItem* item);

    CanvasScene* scene_ = nullptr;
    int state_ = idle;
    TrackedItemRef hovered_;
    QString current_tool_ = QStringLiteral("cursor");
    QPointF press_pos_;
    bool pressed_ = false;
    bool moving_ = false;
    std::unique_ptr<LayerEditor> layer_editor_;
    std::optional<QVariantMap> before_state_;
    bool shift_at_handle_press_ = false;
    bool auto_selected_ = false;
    bool draw_next_press_ = false;
    std::optional<EditHandle> pressed_button_;
    TrackedItemRef selected_;
    QMetaObject::Connection undo_connection_;
};

} // namespace velqa
