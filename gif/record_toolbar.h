#pragma once
// The floating control bar of a recording: the countdown delay (its button doubles as the elapsed
// time), the format (GIF or MP4), the frame rate, start/stop and pause, for MP4 the video
// settings, system audio and cursor, six drawing tools with their settings panels, undo and
// redo, a drag handle and close; after an MP4 file was written a second row offers to play,
// show, copy or re-record it. It stores its own choices, and keeps itself, its panels, menus and
// dialogs out of the recording while they overlap the recorded region.

#include "gif/recording_settings.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QInputDialog;
class QLabel;
class QPushButton;

namespace velqa {

class ArrowSettingsPanel;
class ClickMenuButton;
class PaintSettingsPanel;
class ShapeSettingsPanel;
class TextSettingsPanel;
class ToolController;
class ToolSettingsManager;

class RecordToolbar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kDelays[] = {0, 1, 2, 3, 5, 10};

    explicit RecordToolbar(QWidget* parent = nullptr);
    ~RecordToolbar() override;

    const QString& mode() const { return mode_; }
    int delay() const { return delay_; }
    int gif_fps() const { return gif_fps_; }
    const VideoSettings& video() const { return video_; }
    // The video frame rate in MP4 mode, else the GIF rate.
    int current_fps() const;
    bool recording() const { return recording_; }
    bool paused() const { return paused_; }
    std::optional<QString> active_tool() const { return active_tool_; }

    void show_status(const QString& text, bool record_enabled);
    void set_elapsed(double seconds);
    void show_recording();
    void set_paused(bool paused);
    void reset_idle();
    void set_capture_rect(const QRect& rect);
    void reposition_popups();
    void set_popups_below(bool below);
    int popup_extra_height() const;
    void hide_for_playback();
    void set_current_tool(const std::optional<QString>& tool);
    bool request_tool(const QString& tool_id);
    bool owns_widget(const QWidget* widget) const;
    void apply_drawing_style(const ToolController* style);
    void set_delay(int seconds);
    // The saved-video row in place of the controls, for the file at path.
    void show_video_saved(const QString& path);
    void show_copied();
    // Keeps a window (a panel, menu or dialog of the toolbar) out of captures of the region.
    void track_window(QWidget* window);
    void update_capture_exclusion(QWidget* window);

    static QString control_style_sheet();
    static QString delay_text(int seconds);
    // Where a panel of size panel goes beside a toolbar at `at` of size `bar` on a screen.
    static QPoint panel_position(QPoint at, QSize bar, QSize panel, bool below, const QRect& screen);

    QPushButton* time_button() const { return time_button_; }
    ClickMenuButton* fps_button() const { return fps_button_; }
    ClickMenuButton* format_button() const { return format_button_; }
    QPushButton* video_button() const { return video_button_; }
    QPushButton* audio_button() const { return audio_button_; }
    QPushButton* cursor_button() const { return cursor_button_; }
    QWidget* saved_row() const { return saved_row_; }
    const std::vector<QPushButton*>& saved_buttons() const { return saved_buttons_; }
    QDialog* video_dialog() const { return video_dialog_; }
    QInputDialog* custom_fps_dialog() const { return custom_fps_dialog_; }
    QPushButton* record_button() const { return record_button_; }
    QPushButton* pause_button() const { return pause_button_; }
    QPushButton* tool_button(const QString& tool_id) const;
    QWidget* tool_panel(const QString& tool_id) const;
    QLabel* drag_handle() const { return drag_handle_; }
    QMenu* open_menu() const { return open_menu_; }

  signals:
    void fps_changed(int fps);
    void mode_changed(const QString& mode);
    void record_start();
    void record_stop();
    void pause_toggled(bool paused);
    void move_requested(const QPoint& delta);
    void drag_ended();
    void close_requested();
    void tool_selected(const QString& tool_id);
    void undo_requested();
    void redo_requested();
    void color_changed(const QColor& color);
    void width_changed(int width);
    void opacity_changed(int opacity);
    void deactivate_requested();
    void arrow_style_changed(const QString& style);
    void line_style_changed(const QString& style);
    void font_changed(const QFont& font);
    void background_changed(bool on, const QColor& color, int opacity);
    void outline_changed(bool on, const QColor& color, double width);
    void shadow_changed(bool on, const QColor& color);
    void video_open_requested();
    void video_folder_requested();
    void video_copy_requested();
    void video_rerecord_requested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void build_main_row();
    void build_saved_row();
    void refresh_format_controls();
    void on_format_chosen(const QVariant& value);
    void apply_fps_choice(const QVariant& value);
    void show_custom_fps_dialog();
    void show_audio_menu();
    void show_video_dialog();
    // Moves a dialog about to open beside the recorded region, where it is not recorded.
    void place_outside_region(QWidget* dialog) const;
    void set_video(const VideoSettings& video);
    void build_panels();
    void load_tool_settings();
    void apply_style();
    void on_scale_changed();
    QPushButton* add_icon_button(const QString& icon, const char* tooltip);
    void set_button_icon(QPushButton* button, const QString& icon);
    void set_controls_enabled(bool on);
    void on_record_clicked();
    void on_pause_clicked();
    void on_fps_chosen(const QVariant& value);
    void on_line_style(const QString& style);
    void on_arrow_style(const QString& style);
    void show_delay_menu();
    void show_menu(QMenu* menu, QWidget* anchor);
    void hide_popups();
    void update_tool_buttons();
    void position_panel(QWidget* panel);
    bool handle_drag_event(QEvent* event);

    PaintSettingsPanel* paint_panel_ = nullptr;
    ShapeSettingsPanel* shape_panel_ = nullptr;
    ArrowSettingsPanel* arrow_panel_ = nullptr;
    TextSettingsPanel* text_panel_ = nullptr;
    bool recording_ = false;
    bool paused_ = false;
    QPoint drag_last_;
    bool dragging_ = false;
    std::optional<QString> active_tool_;
    std::vector<std::pair<QString, QPushButton*>> tool_buttons_;
    QRect capture_rect_;
    std::vector<QPointer<QWidget>> tracked_windows_;
    bool popups_below_ = true;
    ToolSettingsManager* settings_ = nullptr;
    QPointer<QMenu> open_menu_;
    int delay_ = 0;
    int gif_fps_ = 16;
    std::vector<std::pair<QString, QVariant>> gif_fps_options_;
    QString mode_ = QStringLiteral("gif");
    VideoSettings video_;
    QPointer<QDialog> video_dialog_;
    QPointer<QInputDialog> custom_fps_dialog_;
    std::map<QString, QWidget*> tool_panels_;
    std::vector<std::pair<QPushButton*, QString>> icon_buttons_;
    std::vector<QWidget*> separators_;
    QWidget* main_row_ = nullptr;
    QPushButton* time_button_ = nullptr;
    ClickMenuButton* format_button_ = nullptr;
    ClickMenuButton* fps_button_ = nullptr;
    QPushButton* video_button_ = nullptr;
    QPushButton* audio_button_ = nullptr;
    QPushButton* cursor_button_ = nullptr;
    QWidget* saved_row_ = nullptr;
    QLabel* saved_label_ = nullptr;
    std::vector<QPushButton*> saved_buttons_;
    QPushButton* record_button_ = nullptr;
    QPushButton* pause_button_ = nullptr;
    QPushButton* undo_button_ = nullptr;
    QPushButton* redo_button_ = nullptr;
    QLabel* drag_handle_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

} // namespace velqa
