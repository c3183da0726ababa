#pragma once
// A pin: a frameless always-on-top window that shows one content (an image, an animation, a page
// of text or a page of file cards, see pin/content/pin_content.h) over the desktop with its own annotation
// canvas. The window is the frame over its parts (pin/pin_parts.h): it makes them over one context
// (pin/pin_context.h) and keeps the geometry (first place, zoom by wheel steps around an anchor,
// fading, the move by dragging, the border resize keeping the aspect ratio, quarter turns) and the
// modes (lock, click-through, border, hidden annotations); its parts ask it for those through
// PinFrame, and what only one of them asks through that one's narrower frame. Made and tracked by
// PinManager only. GUI thread.

#include "pin/content/pin_content_frame.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QInputEvent;
class QPropertyAnimation;

namespace velqa {

class PinBorderOverlay;
class PinClickThroughBar;

class PinWindow : public QWidget,
                  public PinFrame,
                  public PinCommandFrame,
                  public PinContentFrame,
                  public PinThumbnailFrame,
                  public PinClickThroughFrame {
    Q_OBJECT

  public:
    PinWindow(const QImage& image, QPoint position, ToolSettingsManager* settings,
              const QList<QGraphicsItem*>& items = {}, std::optional<QPoint> items_origin = {},
              std::optional<int> next_number = {});
    ~PinWindow() override;

    // What the parts share (the modes, the canvas, the content, …), and the parts themselves.
    const PinContext& context() const { return context_; }
    PinParts& parts() { return parts_; }

    // Another content in place of the one shown (PinManager, once, right after the pin was made
    // from the content's first picture), made over the pin's context and the content's frame.
    using ContentMaker = std::function<std::unique_ptr<PinContent>(const PinContext&, PinContentFrame&)>;
    void set_content(const ContentMaker& make);

    void apply_settings();
    // Shakes the pin a moment, to point it out.
    void point_out();

    // Geometry.
    void apply_wheel_action(const QString& action, int direction);
    void zoom_to(double scale, double fx, double fy, std::optional<QPointF> anchor = {});
    double zoom_scale() const { return zoom_scale_; }
    double pin_opacity() const { return opacity_; }

    // What the parts share of the window (PinFrame).
    void end_drag() override;
    void set_click_through(bool on) override;
    void show_context_menu(QPoint global) override;
    void close_pin() override;
    // What the window's own rows and the mouse bindings ask (PinCommandFrame).
    void reset_size() override;
    void set_image_transform(const ImageTransform& transform) override;
    void set_locked(bool on) override;
    void set_border(bool on) override;
    void set_annotations_hidden(bool hidden) override;
    void recheck_pointer() override;
    // What the content asks (PinContentFrame).
    void replace_base_image(const QImage& image) override;
    void refresh_background_for_scale() override;
    // What the thumbnail's part asks (PinThumbnailFrame).
    void thumbnail_changed(bool entered) override;
    // What the click-through bar asks (PinClickThroughFrame).
    void begin_drag(QPoint global) override;
    void drag_to(QPoint global) override;
    void set_click_through_opacity(double value) override;

    // The pin's part of the process's end: its work stops as at a close (its threads, its
    // recognition, its canvas), and its window stays as it is until the process's connection to
    // the display goes, which takes every window with it; a close asked afterwards is refused.
    // Hiding and deleting a thousand pins one window at a time took seconds of the end.
    void end_with_program();

  signals:
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void cleanup();
    void update_view_transform();
    void update_border_overlay();
    // The toolbar rule told where the pointer is.
    void update_control_buttons();
    void apply_corner_preference();
    void set_window_opacity_value(double value);
    bool handle_key(QKeyEvent* event);
    bool filter_border_resize(QEvent* event);
    void update_border_cursor(QPoint window_pos);
    bool filter_viewing_mouse(QEvent* event);

    PinContext context_;
    PinParts parts_;
    bool ended_with_program_ = false;
    std::unique_ptr<PinIndicator> indicator_;

    // Geometry and appearance.
    double zoom_scale_ = 1.0;
    double opacity_ = 1.0;
    bool square_corners_applied_ = false;
    QPointer<QPropertyAnimation> attention_animation_;

    // Border resize.
    bool resizing_ = false;
    int resize_edges_[2] = {0, 0};
    QPoint resize_press_global_;
    QRect resize_start_geometry_;
    QPointer<QWidget> cursor_widget_;

    // Modes and input.
    double click_through_opacity_ = 0.5;
    std::optional<double> opacity_before_click_through_;
    PinClickThroughBar* click_through_bar_ = nullptr;
    PinBorderOverlay* border_overlay_ = nullptr;
    bool pointer_over_ = false;
    bool dragging_ = false;
    QPoint drag_press_global_;
    QPoint drag_start_pos_;
};

} // namespace velqa
