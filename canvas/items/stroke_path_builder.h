#pragma once
// Turns the pointer positions of one drag into the path of a stroke: light smoothing of close
// points, centripetal Catmull-Rom curves through them, angle-snapped straight segments while
// Shift is held, and the first element changed since last asked, for incremental updates.

#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <utility>

namespace velqa {

class StrokePathBuilder {
  public:
    StrokePathBuilder() = default;
    StrokePathBuilder(StrokePathBuilder&&) = default;
    StrokePathBuilder& operator=(StrokePathBuilder&&) = default;
    StrokePathBuilder(const StrokePathBuilder&) = delete;
    StrokePathBuilder& operator=(const StrokePathBuilder&) = delete;

    void start(QPointF start_point, int angle_step, bool smoothing);
    bool add_point(QPointF point, bool shift);
    bool finish();
    int take_dirty_index();
    void restart_smoothing();

    QPainterPath path;
    int angle_step = 0;
    bool smoothing = true;
    QPointF last_point;
    QPointF anchor;
    bool straight_mode = false;
    bool straight_started = false;
    int dirty_from = 0;
    bool dirty_valid = false;
    int base_index = 0;
    QList<QPointF> raw;
    QList<QPointF> smooth1;
    QList<QPointF> smooth2;

  private:
    void mark_dirty(int index);
    void add_smoothed_point(QPointF point);
    void set_element(int index, QPointF point);
};

std::pair<QPointF, QPointF> catmull_rom_controls(QPointF p0, QPointF p1, QPointF p2, QPointF p3);

} // namespace velqa
