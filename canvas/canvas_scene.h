#pragma once
// The graphics scene every annotation lives on: the captured image at the bottom, the capture's
// selection, the undo stack, the drawing tools and the tool controller with the drawing style.

#include "canvas/edit_contexts.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

namespace velqa {

class BackgroundItem;
class CanvasView;
class CommandUndoStack;
class SelectionItem;
class SelectionModel;
class ToolController;
class ToolSettingsManager;

class CanvasScene : public QGraphicsScene, public NumberRefreshContext, public TextUndoContext {
    Q_OBJECT

  public:
    CanvasScene(const QImage& image, const QRectF& scene_rect, bool with_mosaic);
    ~CanvasScene() override;

    QRectF scene_rect() const { return scene_rect_; }
    // A new extent for a canvas whose image is replaced by one of another size (text pins).
    void set_scene_rect(const QRectF& rect)
    {
        scene_rect_ = rect;
        setSceneRect(rect);
    }
    SelectionModel* selection_model() const { return selection_model_; }
    BackgroundItem* background_item() const { return background_item_; }
    SelectionItem* selection_item() const { return selection_item_; }
    CommandUndoStack* undo_stack() const override { return undo_stack_; }
    ToolSettingsManager* settings() const { return settings_; }
    ToolController* tool_controller() const { return tool_controller_.get(); }
    CanvasView* view() const;
    void set_view(CanvasView* view);
    bool with_mosaic() const { return with_mosaic_; }

    void set_current_tool(const QString& tool_id);
    void apply_style(std::optional<QColor> color, std::optional<double> stroke_width, std::optional<double> opacity);
    void confirm_selection();
    void confirm_selection(const QRectF& rect);
    QList<QGraphicsItem*> drawing_items_in(const QRectF& rect) const;
    // Remembers whether this capture ended with a watermark, for the next one.
    void save_watermark_state();
    // Renders source into target as an exported image: whatever is selected, current or under
    // the pointer, the items leave out what only editing shows (selection and edit frames, hover
    // marks). The edit handles live on the view and never reach an image.
    void render_export(QPainter* painter, const QRectF& target, const QRectF& source);
    bool painting_export() const { return painting_export_; }

    void next_number_changed(int) override {}
    void refresh_numbers(bool refresh_cursor) override;

    // Highlights multiply with the picture; the GIF drawing layer draws them translucent instead.
    bool multiply_highlights = true;

  signals:
    void selectionConfirmed();
    void cursor_color_update_requested(const QColor& color);
    void cursor_opacity_update_requested();
    void cursor_tool_update_requested(const QString& tool_id, bool force);
    void item_auto_select_requested(QGraphicsItem* item);
    void editing_cleanup_requested();

  private:
    void register_tools();
    void emit_number_cursor_update();

    QRectF scene_rect_;
    SelectionModel* selection_model_ = nullptr;
    BackgroundItem* background_item_ = nullptr;
    SelectionItem* selection_item_ = nullptr;
    CommandUndoStack* undo_stack_ = nullptr;
    ToolSettingsManager* settings_ = nullptr;
    std::unique_ptr<ToolController> tool_controller_;
    QPointer<CanvasView> view_;
    bool with_mosaic_;
    bool painting_export_ = false;
};

} // namespace velqa
