#pragma once
// The one interface of the drawing tools, the context every tool operation receives, and the
// small functions several tools share.

#include "canvas/items/canvas_item.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <optional>

namespace velqa {

class CanvasScene;
class CommandUndoStack;
class SelectionModel;
class ToolSettingsManager;

struct ToolContext {
    CanvasScene* scene = nullptr;
    SelectionModel* selection_model = nullptr;
    CommandUndoStack* undo_stack = nullptr;
    QColor color{"#FF0000"};
    double width = 3;
    double opacity = 1.0;
    ToolSettingsManager* settings = nullptr; // null: tools neither load nor save settings
};

class Tool {
  public:
    virtual ~Tool() = default;
    virtual QString name() const = 0;
    virtual double min_size() const { return 1.0; }
    virtual double max_size() const { return 99.0; }
    // The family of existing items that a press with this tool picks for editing.
    virtual ItemCategory edits_category() const { return ItemCategory::none; }
    // Tools whose own boxes are the only boxes they pick (highlight boxes, mosaic rectangles).
    virtual bool picks_own_boxes_only() const { return false; }
    // Whether the setting "auto_select_" + name() decides if a new item of the tool is selected.
    virtual bool auto_select_is_a_setting() const { return false; }
    virtual bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) = 0;
    virtual void on_move(QPointF, ToolContext&) {}
    virtual void on_release(QPointF, ToolContext&) {}
    virtual void activate(ToolContext& ctx);
    virtual void deactivate(ToolContext& ctx);
    virtual void load_settings(ToolContext& ctx);
    virtual void save_settings(ToolContext& ctx);
};

double clamp_setting_number(const QVariant& value, double min, double max);
QColor color_with_opacity(const QColor& color, std::optional<double> opacity);
QRectF shape_rect(QPointF start, QPointF end, bool square);
bool shift_held();
int snap_angle(const ToolContext& ctx);
bool moved_enough(std::optional<QPointF> last, QPointF point);
// Qt's debug text of a point ("QPointF(3,4)"), as the tools' logs write it.
QString debug_text(QPointF point);

} // namespace velqa
