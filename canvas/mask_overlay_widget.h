#pragma once
// The overlay that draws the crosshair at the pointer while a capture region is picked; the
// capture editor paints its mask on a subclass of it.

#include <QWidget>

#include <optional>

namespace velqa {

class MaskOverlayWidget : public QWidget {
  public:
    explicit MaskOverlayWidget(QWidget* parent = nullptr);

    void set_crosshair_pos(std::optional<QPoint> pos);
    std::optional<QPoint> crosshair_pos() const { return crosshair_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<QPoint> crosshair_;
};

} // namespace velqa
