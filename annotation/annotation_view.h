#pragma once
// The drawing layer of screen annotation: a translucent, frameless window over the whole
// virtual desktop whose scene coordinates are global desktop coordinates. In pointer mode
// ("cursor" tool) its input region is empty, so every click reaches the windows below while
// the drawings stay visible; with a drawing tool it takes the mouse. It owns its scene, the
// pointer's highlight layer and the white board window. GUI thread.

#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

#include <QColor>
#include <QPointer>

#include <memory>
#include <optional>

namespace velqa {

class AnnotationBoard;
class CursorHighlightLayer;
class ScreenAnnotation;

class AnnotationView : public CanvasView, public CanvasHost {
    Q_OBJECT

  public:
    explicit AnnotationView(ScreenAnnotation* annotation);
    ~AnnotationView() override;

    // "cursor" makes the layer click-through; any other tool takes the mouse.
    void set_tool(const QString& tool_id);
    bool is_click_through() const { return click_through_; }
    QString current_tool_id() const;

    void update_geometry();
    void set_board(std::optional<QColor> color);
    std::optional<QColor> board_color() const;
    AnnotationBoard* board_widget() const { return board_.get(); }

    CursorHighlightLayer* highlight_layer(bool create);
    void remove_highlight_layer();

    // A top-level annotation of the scene: neither the background, the selection frame nor an
    // overlay of the pointer's highlight.
    bool is_drawing_item(const QGraphicsItem* item) const;
    QList<QGraphicsItem*> drawing_items() const;

    // CanvasView
    void on_item_created(QGraphicsItem* item) override;

    // CanvasHost
    MagnifierOverlay* magnifier() override { return nullptr; }
    bool handles_right_click() const override { return false; }
    void handle_right_click(QMouseEvent*) override {}
    std::optional<bool> has_double_click_action(QMouseEvent*) override { return std::nullopt; }
    bool handles_double_click() const override { return false; }
    bool handle_double_click(QMouseEvent*) override { return false; }
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override { return this; }
    void update_toolbar_position() override {}

  signals:
    void pressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void apply_click_through();

    ScreenAnnotation* annotation_;
    std::unique_ptr<CursorHighlightLayer> highlight_layer_;
    std::unique_ptr<AnnotationBoard> board_;
    bool click_through_ = true;
};

} // namespace velqa
