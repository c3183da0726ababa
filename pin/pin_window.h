#pragma once
// A pin: a frameless always-on-top window that shows one content (an image, an animation, a page
// of text or a page of file cards, see pin/pin_content.h) over the desktop with its own annotation
// canvas. It zooms by wheel steps around an anchor, fades, moves by dragging, resizes by its border
// keeping the aspect ratio, can be locked or made click-through or a thumbnail, and has its
// content draw itself again for the size it shows. Made and tracked by PinManager only. GUI thread.

#include "canvas/canvas_host.h"
#include "pin/image_transform.h"
#include "pin/pin_content.h"
#include "pin/pin_part_hosts.h"
#include "pin/pin_toolbar_auto_hide.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QInputEvent;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

namespace velqa {

class CanvasView;
class PinBorderOverlay;
class PinFileCard;
class PinFileSelection;
class PinCanvas;
class PinClickThroughBar;
class PinMouseBindings;
class PinOCRManager;
class PinOutput;
class PinRecognisedText;
class PinTextContent;
class PinThumbnailState;
class PinToolbar;
class PinWindowTranslation;
class ToolSettingsManager;
class PinAnimation;
class WaitBar;
struct AnimationSource;

class PinWindow : public QWidget,
                  public CanvasHost,
                  public PinMenuHost,
                  public PinDragOutHost,
                  public PinClickThroughHost,
                  private PinContentHost,
                  private PinToolbarPartHost,
                  private PinOutputHost,
                  private PinMouseHost,
                  private PinThumbnailHost,
                  private PinRecognisedTextHost,
                  private PinTranslationHost,
                  private PinOCRHost,
                  private PinToolbarHost {
    Q_OBJECT

  public:
    PinWindow(const QImage& image, QPoint position, ToolSettingsManager* settings,
              const QList<QGraphicsItem*>& items = {}, std::optional<QPoint> items_origin = {},
              std::optional<int> next_number = {});
    ~PinWindow() override;

    // Lifecycle.
    void close_pin();
    void request_close(const QString& action);
    bool is_closing() const override { return closing_; }
    QVariant setting(const QString& key) const;
    void apply_settings();
    void point_out();

    // Output: the pin's image with its annotations, at base size and the window's pixel ratio.
    QImage current_image() const override;
    void with_drawing_suspended(const std::function<void()>& work);
    // The recognised text, its selection, its copy and its text pin.
    PinRecognisedText& recognition() const { return *recognition_; }

    // Geometry.
    void apply_wheel_action(const QString& action, int direction);
    void zoom_to(double scale, double fx, double fy, std::optional<QPointF> anchor = {});
    // "+", "-" and "=" stand in for the wheel with the wheel bindings' modifiers.
    bool handle_zoom_key(QKeyEvent* event);
    void reset_size();
    void refresh_background_for_scale() override;
    void show_indicator(const QString& text, int ms = PIN_INDICATOR_MS) override;
    double zoom_scale() const { return zoom_scale_; }
    double pin_opacity() const { return opacity_; }
    QSize base_size() const override { return base_size_; }
    QString indicator_text() const;
    bool indicator_visible() const;

    // Modes.
    bool lock_blocks(const QString& action) const;
    void show_lock_hint();
    void set_locked(bool on);
    void toggle_lock() { set_locked(!locked_); }
    bool is_locked() const { return locked_; }
    void set_click_through(bool on) override;
    void toggle_click_through() { set_click_through(!click_through_); }
    bool is_click_through() const { return click_through_; }
    void leave_annotation_mode();

    void show_context_menu(QPoint global);
    // The window's modes and the content's kind as the context menu shows them.
    PinMenuState menu_state() const override;
    void show_toolbar() override;
    void hide_toolbar() override;
    void toggle_toolbar();
    bool toolbar_visible() const override;
    PinCanvas* canvas() const override { return canvas_; }
    CanvasView* canvas_view() const override;
    bool drawing_active() const override { return drawing_active_; }

    // The pin's annotation toolbar; none before it first shows.
    Toolbar* toolbar() override;

    // Quarter turns and mirrors of the shown image (the scene stays unrotated).
    void rotate_right();
    void rotate_left();
    void flip_horizontal();
    void flip_vertical();
    void reset_transform();
    const ImageTransform& image_transform() const override { return image_transform_; }

    // The one content the pin shows, and another in place of it (PinManager, once, right after
    // the pin was made from the content's first picture), made over the window's content host;
    // its kind's own calls are the content's.
    PinContent& content() const override { return *content_; }
    using ContentMaker = std::function<std::unique_ptr<PinContent>(PinContentHost&)>;
    void set_content(const ContentMaker& make);

    // Copying, saving and uploading the pin.
    PinOutput& output() const { return *output_; }
    ToolSettingsManager* settings_store() const override { return settings_; }

    // Thumbnail mode and the mouse bindings that reach it.
    bool in_thumbnail_mode() const override;
    void toggle_thumbnail();
    PinThumbnailState* thumbnail() const { return thumbnail_.get(); }
    PinMouseBindings* mouse_bindings() const { return mouse_bindings_.get(); }

    // The frame around the pin: shown while locked or while the border is on.
    bool is_active_pin() const;
    QColor border_color() const;
    void toggle_border();

    // Annotations hidden: the view and the exports show the pinned image alone.
    void toggle_annotations_hidden();
    bool annotations_hidden() const { return annotations_hidden_; }
    PinBorderOverlay* border_overlay() const { return border_overlay_; }

    // The toolbar and hover-button rule, and the buttons it shows.
    PinToolbarAutoHide& toolbar_rule() const { return *toolbar_rule_; }
    QPushButton* close_button() const { return close_button_; }
    QPushButton* toolbar_button() const { return toolbar_button_; }

    // Translation: in the translation window or painted over the pin's image.
    PinWindowTranslation& translation() const { return *translation_; }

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
    void show_zoom_indicator();
    void update_border_overlay();
    bool border_on() const { return auto_border_; }
    void set_annotations_hidden(bool hidden);
    // Whether the pointer is still over the pin (after a drag out or a leave).
    void recheck_pointer();
    // CanvasHost: the pin's view asks its window.
    MagnifierOverlay* magnifier() override { return nullptr; }
    bool handles_right_click() const override { return true; }
    void handle_right_click(QMouseEvent* event) override;
    std::optional<bool> has_double_click_action(QMouseEvent*) override { return std::nullopt; }
    bool handles_double_click() const override { return false; }
    bool handle_double_click(QMouseEvent*) override { return false; }
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override { return this; }
    void update_toolbar_position() override {}

    // The parts' hosts (see pin_part_hosts.h).
    // The window move, by the window's own drag and the click-through bar's handle.
    void begin_drag(QPoint global) override;
    void drag_to(QPoint global) override;
    void end_drag() override;
    void set_click_through_opacity(double value) override;
    // The scale from scene to window pixels, and a new image of another size in place of the
    // pinned one at the same zoom and corner.
    QSizeF display_scale() const override { return {display_scale_x_, display_scale_y_}; }
    void replace_base_image(const QImage& image) override;
    // The cursor in place of the current drawing tool.
    void clear_current_tool() override;
    // The toolbar rule's host.
    bool closing() const override { return closing_; }
    bool drawing_mode() const override { return drawing_active_; }
    bool thumbnail_mode() const override { return in_thumbnail_mode(); }
    bool click_through() const override { return click_through_; }
    bool has_animation() const override { return content_ && content_->animation(); }
    void set_hover_buttons(bool close_shown, bool toolbar_shown) override;
    bool pointer_over_window() const override;
    ToolSettingsManager* settings() const override { return settings_; }
    void set_toolbar_engaged(bool engaged) override;
    QImage rendered_image() override;
    bool lock_refuses_move() override;
    void enter_thumbnail_region(const QRectF& scene_rect) override;
    void drag_content_out(QPoint press_global) override;
    void run_mouse_command(QStringView action, std::optional<QPoint> global) override;
    void thumbnail_entered() override;
    void thumbnail_left() override;
    PinOCRManager* ocr_manager() const override;
    QImage ocr_image() const override;
    bool copy_selected_text() override;
    bool has_selected_text() const override;
    void copy_text(const QString& plain, const QString& html) override;
    void run_menu_row(const PinCommand& row, const PinMenuState& state) override;

    void cleanup();
    void register_shortcuts();
    QRect initial_geometry(QPoint position, QSize image);
    void setup_control_buttons();
    void place_control_buttons();
    void update_control_buttons();
    void update_view_transform();
    // The window resized for the transform about its centre, and what it shows refreshed.
    void apply_image_transform();
    void apply_transform_geometry();
    void release_hidden_toolbar();
    void apply_corner_preference();
    void set_window_opacity_value(double value);
    bool handle_key(QKeyEvent* event);
    bool filter_border_resize(QEvent* event);
    void update_border_cursor(QPoint window_pos);
    std::optional<QString> wheel_action_for(QInputEvent* event) const;
    bool filter_viewing_mouse(QEvent* event);

    // Creation inputs.
    ToolSettingsManager* settings_ = nullptr;
    QSize base_size_;

    // Geometry and appearance.
    double zoom_scale_ = 1.0;
    double opacity_ = 1.0;
    double display_scale_x_ = 1.0;
    double display_scale_y_ = 1.0;
    QLabel* indicator_label_ = nullptr;
    QTimer* indicator_timer_ = nullptr;
    bool square_corners_applied_ = false;

    // Border resize.
    bool resizing_ = false;
    int resize_edges_[2] = {0, 0};
    QPoint resize_press_global_;
    QRect resize_start_geometry_;
    QPointer<QWidget> cursor_widget_;

    // Parts.
    PinCanvas* canvas_ = nullptr;
    // Replaced once when the pin opens an animation, a text page or file cards.
    std::unique_ptr<PinContent> content_;
    QPointer<CanvasView> canvas_view_;
    QPushButton* close_button_ = nullptr;
    PinToolbar* toolbar_ = nullptr;
    // Lets a hidden toolbar go once the pin is left alone (see release_hidden_toolbar).
    QTimer* toolbar_release_ = nullptr;
    std::unique_ptr<PinRecognisedText> recognition_;
    std::unique_ptr<PinOutput> output_;
    QPointer<QPropertyAnimation> attention_animation_;

    // Modes and input.
    bool drawing_active_ = false;
    bool locked_ = false;
    bool click_through_ = false;
    double click_through_opacity_ = 0.5;
    std::optional<double> opacity_before_click_through_;
    PinClickThroughBar* click_through_bar_ = nullptr;
    bool pointer_over_ = false;
    bool dragging_ = false;
    QPoint drag_press_global_;
    QPoint drag_start_pos_;

    bool closing_ = false;

    // Image transform.
    ImageTransform image_transform_;

    std::unique_ptr<PinThumbnailState> thumbnail_;
    std::unique_ptr<PinMouseBindings> mouse_bindings_;
    bool auto_border_ = true;
    bool annotations_hidden_ = false;
    PinBorderOverlay* border_overlay_ = nullptr;
    QPushButton* toolbar_button_ = nullptr;
    std::unique_ptr<PinToolbarAutoHide> toolbar_rule_;

    std::unique_ptr<PinWindowTranslation> translation_;
};

} // namespace velqa
