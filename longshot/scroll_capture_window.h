#pragma once
// One scrolling-screenshot session: a thin border around the captured rectangle that lets every
// click and wheel turn through to the application underneath, frames taken whenever the content
// moved (the user's own scrolling, or automatic scrolling), stitched on the stitcher's thread,
// with a live preview and a floating toolbar beside it, finished like a screenshot.

#include "longshot/scroll_mouse_bindings.h"
#include "longshot/stitch_frame.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::platform {
class ScreenGrabber;
}

namespace velqa {

class AutoScroller;
class ChangeWatch;
class FloatingToolbar;
class InputHub;
class IncrementalStitcher;
class PreviewPanel;

// One grab: BGRA rows of exactly width x 4 bytes.
struct CapturedFrame {
    QByteArray pixels;
    int width = 0;
    int height = 0;
};

class ScrollCaptureWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kBorder = 3;

    ScrollCaptureWindow(const QRect& rect, QWidget* parent, ToolSettingsManager* settings);
    ~ScrollCaptureWindow() override;

    // "copy", "save", "quick_save", "pin", "close"; other ids do nothing.
    virtual void handle_action(const QString& id);
    // Whether handle_action runs the action of this id.
    static bool handles_action(const QString& id);

    QRect capture_rect() const { return capture_rect_; }
    QString direction() const { return direction_; }
    int frame_count() const { return frame_count_; }
    FloatingToolbar* toolbar() const { return toolbar_; }
    PreviewPanel* preview() const;
    IncrementalStitcher* stitcher() const { return stitcher_; }
    AutoScroller* scroller() const { return scroller_; }
    // The last export of the stitched image.
    QImage result_image() const { return result_image_; }
    // Takes the final frame, waits for the stitcher and returns the whole image (24-bit).
    QImage export_result();

    // The toolbar's handlers, reachable for the owner's own controls.
    void on_direction_changed();
    void on_auto_scroll_clicked();
    void on_crop_requested(const QString& side);
    void finish();
    // The save dialog over the frozen session: a cancel goes back to it with its image.
    void save_with_dialog();
    // Into the save folder without a dialog; the session waits, frozen, for the file and goes
    // on when it could not be written.
    void on_quick_save();
    // The result as a pin centred on the captured area; the session goes on when none is made.
    void pin_result();
    // Ends the session and recognises the result, to the clipboard or into the recognition window.
    void recognize_text();
    // The result in the translation window, recognised first; the session ends.
    void translate_result();
    void on_translate_clicked();
    // The result pinned, and translated in place on the pin.
    void pin_with_overlay_translation();
    // The final frame and the result; null, after the hint, when nothing was stitched.
    QImage export_for_translation();
    void cancel();

  signals:
    void finished();
    void cancelled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void create_watch();
    std::optional<CapturedFrame> grab_frame(const QRect& rect);
    std::optional<int> capture_now();
    int submit_frame(const CapturedFrame& frame);
    StitchFrame make_stitch_frame(const CapturedFrame& frame, const QRect& grabbed) const;
    void request_capture(std::function<void(std::optional<int>)> done);
    void on_settle_tick();
    void answer_capture_requests(std::optional<int> id);
    void stop_and_capture();
    void take_first_frame();
    void on_frame_done(const FrameResult& result);
    void on_crop_done(const FrameResult& result);
    void on_region_changed();
    void on_auto_scroll_stopped(const QString& reason);
    void on_hint_timer();
    void show_hint(const QString& text);
    void clear_hint();
    void take_preview(const FrameResult& result);
    void refresh_preview();
    void place_toolbar();
    void place_preview();
    void on_placement_timer();
    void verify_placement();
    void raise_all();
    void connect_input_hub();
    void disconnect_input_hub();
    void update_mouse_capture();
    bool mouse_capture_wanted() const;
    std::vector<InputHubRect> mouse_capture_exclusions() const;
    void schedule_mouse_capture_refresh();
    void on_mouse_captured(const QString& id, const QStringList& modifiers, const QString& button, bool pressed, int x,
                           int y, qulonglong time);
    QString action_binding(const QString& id) const;
    void start_key_watch();
    void stop_key_watch();
    void on_key(const QString& watcher, int vk, bool pressed);
    int hit_edge(QPoint local) const;
    void update_extension_rect(QPoint global);
    void follow_rect(const QRect& rect);
    void finish_edge_drag(QPoint global);
    void on_extension_ready(quint64 token, bool ok);
    void cancel_extension(bool restart_watch);
    bool busy() const;
    void apply_input_region();
    void set_own_windows_excluded(bool excluded);
    QRect screen_geometry() const;
    QString result_name() const;
    void teardown();
    bool create_pin(const QImage& image, bool translate_in_place = false);
    void on_save_finished(bool ok, const QString& path);
    void freeze_for_saving();
    void resume_after_saving();
    void resume_after_failed_save();

    QRect capture_rect_;
    QRect base_rect_;
    QRect drag_start_rect_;
    QRect candidate_rect_;
    QPoint press_pos_;
    int drag_edge_ = 0;
    bool dragging_edge_ = false;
    quint64 extension_token_ = 0;
    bool extension_pending_ = false;
    bool can_extend_start_ = false;
    bool can_extend_end_ = false;
    ToolSettingsManager* settings_ = nullptr;
    QString direction_ = QStringLiteral("vertical");
    int frame_count_ = 0;
    quint64 revision_ = 0;
    bool torn_down_ = false;
    bool saving_ = false;
    QImage result_image_;
    QImage preview_image_;
    std::optional<std::pair<int, int>> frame_span_;
    QString preview_direction_ = QStringLiteral("vertical");
    std::optional<QString> pending_hint_;
    bool hint_shown_ = false;
    bool last_stitch_failed_ = false;
    int hint_keep_until_ = -1;
    QTimer hint_timer_;
    QTimer settle_timer_;
    QTimer placement_timer_;
    std::optional<CapturedFrame> settle_previous_;
    int settle_grabs_ = 0;
    std::vector<std::function<void(std::optional<int>)>> capture_requests_;
    QWidget* content_ = nullptr;
    FloatingToolbar* toolbar_ = nullptr;
    QPointer<PreviewPanel> preview_;
    IncrementalStitcher* stitcher_ = nullptr;
    AutoScroller* scroller_ = nullptr;
    ChangeWatch* watch_ = nullptr;
    std::shared_ptr<platform::ScreenGrabber> grabber_;
    QPointer<InputHub> input_hub_;
    std::vector<QMetaObject::Connection> hub_connections_;
    QString mouse_capture_id_;
    QPointer<QWidget> origin_window_;
    ScrollMouseBindings mouse_bindings_;
    bool mouse_capture_refresh_queued_ = false;
    bool shift_down_ = false;
};

// Opens the one scrolling capture over `rect` (clipped to the virtual desktop); null when less
// than 2 x 2 pixels remain. A session already open is closed first.
ScrollCaptureWindow* open_scroll_capture(const QRect& rect, ToolSettingsManager* settings);
ScrollCaptureWindow* current_scroll_capture();

} // namespace velqa
