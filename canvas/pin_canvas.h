#pragma once
// The annotation layer of a pin: a canvas scene over the pinned image whose coordinates are the
// image's pixels at any zoom. It takes over the annotations of the capture a pin was made from
// (as ordinary undo steps, so they stay editable), switches between viewing and drawing, renders
// the scene for output and is torn down with its pin. GUI thread.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

class QGraphicsItem;

namespace velqa {

class CanvasScene;
class CommandUndoStack;
class ToolController;

class PinCanvas : public QObject {
  public:
    // window: the pin's window (the parent). drawing_changed runs whenever drawing starts or ends.
    PinCanvas(QObject* window, const QSize& image_size, const QImage& image);
    ~PinCanvas() override;

    std::function<void(bool drawing)> drawing_changed;

    // items: in the capture scene's coordinates; origin: the pinned region's top-left there.
    void inherit_items(const QList<QGraphicsItem*>& items, QPoint origin, std::optional<int> next_number);
    bool activate_tool(const QString& tool_id);
    void end_drawing();
    // Empty or "cursor" ends drawing; any other id starts that tool.
    bool on_tool_changed(const QString& tool_id);

    // A new independent item of the same kind and look, not in any scene; null when unsupported.
    static QGraphicsItem* clone_item(QGraphicsItem* item);

    QImage render(QSize size, double device_pixel_ratio) const;
    void invalidate();
    // A new image of any size; the items keep their scene coordinates.
    void replace_image(const QImage& image);
    void teardown();

    CanvasScene* scene() const { return scene_; }
    CommandUndoStack* undo_stack() const { return undo_stack_; }
    ToolController* tool_controller() const { return tool_controller_; }
    bool drawing_active() const { return drawing_active_; }
    QSize image_size() const { return image_size_; }

  private:
    void set_drawing(bool drawing);
    bool inherit_item(QGraphicsItem* item, QPointF offset);

    QSize image_size_;
    CanvasScene* scene_ = nullptr;
    CommandUndoStack* undo_stack_ = nullptr;
    ToolController* tool_controller_ = nullptr;
    bool drawing_active_ = false;
};

} // namespace velqa
