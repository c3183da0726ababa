#pragma once
// The pointer's highlight in the scene of a drawing layer: one translucent circle and the
// expanding rings of recent clicks. All of them are overlays, never drawings. GUI thread.

#include <QColor>
#include <QGraphicsItem>

#include <optional>
#include <vector>

class QGraphicsEllipseItem;
class QGraphicsScene;

namespace velqa {

// Above every drawing and the selection frame.
inline constexpr double kHighlightZ = 999999999;
inline constexpr double kHighlightRadius = 26;
inline constexpr int kRippleDurationMs = 450;

// One click's ring: grows fast at first and fades out over its run.
class RippleItem : public QGraphicsItem {
  public:
    RippleItem(bool is_right, qint64 start_ms, double start_radius, double end_radius);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The ring's radius and alpha at the current progress.
    double radius() const;
    double alpha() const;
    QColor base_color() const;

    bool is_right;
    qint64 start_ms;
    double start_radius;
    double end_radius;
    double progress = 0; // 0 to 1
};

class CursorHighlightLayer {
  public:
    explicit CursorHighlightLayer(QGraphicsScene* scene);
    ~CursorHighlightLayer();
    CursorHighlightLayer(const CursorHighlightLayer&) = delete;
    CursorHighlightLayer& operator=(const CursorHighlightLayer&) = delete;

    // No position hides the circle.
    void update(std::optional<QPointF> scene_pos, bool pressed);
    void set_pressed(bool pressed);
    // Rebuilds the circle for another size factor.
    void set_scale(double factor);
    void add_ripple(RippleItem* ripple);
    // progress of every ripple from the clock; finished ones leave the scene. True while some run.
    bool advance_ripples(qint64 now_ms);

    QGraphicsScene* scene() const { return scene_; }
    QGraphicsEllipseItem* circle() const { return circle_; }
    const std::vector<RippleItem*>& ripples() const { return ripples_; }
    bool pressed() const { return pressed_; }
    double scale() const { return scale_; }

  private:
    QGraphicsScene* scene_;
    QGraphicsEllipseItem* circle_;
    std::vector<RippleItem*> ripples_;
    bool pressed_ = false;
    double scale_ = 1.0;
};

} // namespace velqa
