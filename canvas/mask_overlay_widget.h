#pragma once
// The transparent layer over a capture that dims the desktop outside the selection with the mask
// colour, draws the full-screen crosshair, and then runs the paint hooks features add to the
// dimmed layer. It takes no input: the canvas view underneath gets every event.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {

class SelectionModel;

// A widget the canvas view draws its crosshair on.
class CrosshairSurface : public QWidget {
  public:
    using QWidget::QWidget;
    // Widget coordinates; empty removes the crosshair.
    virtual void set_crosshair_pos(std::optional<QPoint> pos) = 0;
};

class MaskOverlayWidget : public CrosshairSurface {
  public:
    using PaintHook = std::function<void(QPaintEvent*)>;

    // model may be null: the whole widget is dimmed.
    explicit MaskOverlayWidget(QWidget* parent = nullptr, SelectionModel* model = nullptr);

    void set_crosshair_pos(std::optional<QPoint> pos) override;
    std::optional<QPoint> crosshair_pos() const { return crosshair_; }

    int add_paint_hook(PaintHook hook);
    void remove_paint_hook(int id);
    QColor mask_color() const { return mask_color_; }
    // Scene to widget coordinates, corners inclusive.
    QRect scene_to_widget(const QRectF& rect) const;
    QRect last_hole() const { return last_hole_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void on_rect_changed(const QRectF& rect);
    void paint_mask();

    std::vector<std::pair<int, PaintHook>> hooks_;
    int last_hook_id_ = 0;
    QPointer<SelectionModel> model_;
    std::optional<QPoint> crosshair_;
    QColor mask_color_;
    QRect last_hole_;
};

} // namespace velqa
