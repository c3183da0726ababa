#pragma once
// The loupe beside the pointer in the capture editor: the frozen capture's pixels around the
// pointer enlarged, a crosshair on the pixel under it, the zoom level, the pointer's position,
// that pixel's colour in the user's colour text format, and key hints. It reads the scene's
// background image, never the live screen. GUI thread only.

#include "canvas/canvas_host.h"
#include "settings/recognition_constants.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace velqa {

class CanvasScene;
class CanvasView;
class ToolSettingsManager;

// Source pixels across the panel at a zoom level: odd, at least 5.
int magnifier_sample_count(double zoom);
// The largest quarter step of zoom's sample-count band, at most zoom_max.
double snap_magnifier_zoom(double zoom, double zoom_max);
// The level steps bands away from zoom (negative: out), kept within the limits.
double step_magnifier_zoom(double zoom, int steps, double zoom_min, double zoom_max);
// Top-left of a panel of size w x h for a pointer at p inside an area of W x H, offset o.
QPoint magnifier_panel_position(QPoint p, QSize panel, QSize area, int offset);
// The same place, or when the panel there would cover one of the kept rectangles (the editor's
// toolbar and its panels) the first of its mirror images beside the pointer that covers none and
// stays inside the area; none when every place covers one or the pointer is on one.
std::optional<QPoint> magnifier_clear_position(QPoint p, QSize panel, QSize area, int offset, const QList<QRect>& kept);

class MagnifierWidget : public QWidget, public MagnifierOverlay {
    Q_OBJECT

  public:
    MagnifierWidget(QWidget* parent, CanvasScene* scene, CanvasView* view, ToolSettingsManager* settings);

    // MagnifierOverlay, as the canvas view drives it.
    void follow(QPointF point) override { move_to(point); }
    void deactivate() override { dismiss(); }
    bool should_show() const override { return is_active(); }
    void zoom_step(int direction) override { change_zoom(direction); }

    void move_to(QPointF scene_point);
    void dismiss();
    void refresh();
    bool is_active() const;
    bool has_position() const { return has_position_; }
    void change_zoom(int steps);
    void cycle_color_format();
    // Puts the shown colour text on the clipboard; false when there is nothing to copy.
    bool copy_color();
    void apply_scale();

    double zoom() const { return zoom_; }
    // The colour under the pointer (white outside the image) and its text as shown.
    QColor pointer_color() const;
    QString color_text() const;
    const QList<ColorFormat>& formats() const { return formats_; }
    int hint_line_count() const;

  public slots:
    void on_selection_rect_changed();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Metrics {
        int image_width = 0;
        int image_height = 0;
        int panel_width = 0;
        int row_height = 0;
        int info_margin = 0;
        int pointer_offset = 0;
        int corner_radius = 0;
    };

    QPoint pointer_pixel() const;
    int panel_height() const;
    QStringList hint_texts() const;
    // False when no place beside the pointer leaves the editor's controls uncovered.
    bool place();
    // The controls beside the magnifier in its window: what takes the pointer and is not the
    // canvas.
    QList<QRect> kept_clear() const;
    void keep_controls_clear();
    void update_sample();
    void ensure_fonts();
    void paint_image(QPainter& painter, const QRect& image_area);
    void paint_selection(QPainter& painter, const QRect& image_area, int cell, QPoint sample_top_left);
    void paint_zoom_label(QPainter& painter, const QRect& image_area);
    void paint_info(QPainter& painter, int top);

    QPointer<CanvasScene> scene_;
    QPointer<CanvasView> view_;
    ToolSettingsManager* settings_;
    QPointF position_;
    bool has_position_ = false;
    Metrics metrics_;
    double zoom_ = 4.0;
    double zoom_min_ = 2.0;
    double zoom_max_ = 10.0;
    QPoint sample_pixel_;
    bool sample_valid_ = false;
    QPoint sample_origin_;
    QImage sample_;
    QFont zoom_font_;
    std::optional<QFont> info_font_;
    std::optional<QFont> hint_font_;
    QColor theme_color_;
    QColor mask_color_;
    bool enabled_ = true;
    bool grid_ = false;
    bool hint_ = true;
    bool selection_ = false;
    QList<ColorFormat> formats_;
    int current_format_ = 0;
};

} // namespace velqa
