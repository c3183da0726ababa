#pragma once
// Places a numbered marker with one click; the number follows the scene's counter.

#include "canvas/tools/tool.h"

namespace velqa {

class CanvasView;
class CommandUndoStack;

class NumberTool : public Tool {
  public:
    QString name() const override { return QStringLiteral("number"); }
    ItemCategory edits_category() const override { return ItemCategory::number; }
    bool auto_select_is_a_setting() const override { return true; }
    double min_size() const override { return 6.0; }
    double max_size() const override { return 72.0; }
    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
};

// A toolbar picked a marker style: restyle the marker being edited (undoably) or remember the
// style for new markers. True when the style was stored in the tool settings.
bool apply_number_style(const QString& style, CanvasView* view, CommandUndoStack* undo_stack);

} // namespace velqa
