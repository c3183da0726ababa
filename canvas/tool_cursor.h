#pragma once
// The pointer over a canvas shows what the current tool will draw: a brush of the width and
// colour, a preview of the next number marker, an I-beam or a crosshair.

#include <QCursor>
#include <QString>

#include <optional>

class QGraphicsScene;

namespace velqa {

class CanvasView;

class ToolCursor {
  public:
    explicit ToolCursor(CanvasView* view);

    void set_tool(const QString& tool_id, bool force);
    void color_changed();
    void opacity_changed();
    void refresh();
    void set_scale(double scale);
    void apply();
    // Teardown: the cursor forgets its cursor, its view and its scene.
    void detach();

    const QString& tool_id() const { return tool_id_; }
    const std::optional<QCursor>& cursor() const { return cursor_; }
    double scale() const { return scale_; }

  private:
    QCursor build(const QString& tool_id, double width) const;
    void set_on_view(const QCursor& cursor) const;
    void invalidate_and_rebuild();

    CanvasView* view_;
    QGraphicsScene* scene_;
    QString tool_id_;
    double width_ = 0;
    bool valid_ = false;
    std::optional<QCursor> cursor_;
    double scale_ = 1.0;
};

// A round brush of size s in a colour, with crosshair ticks; hot spot in the middle.
QCursor brush_cursor(int size, const QColor& color);

} // namespace velqa
