/*
 * State flows in through the setters and requests flow out through the signals, with nothing here
 * that touches the recording itself. The widget pointers do not own: Qt's parent tree deletes the
 * widgets together with the toolbar.
 */
#pragma once
// The floating toolbar of a stopped recording: the trim timeline on top; play/pause, the time,
// the speed menu, re-record, cursor, copy, save as and close below. It only reports what the user
// asks for; the playback controller feeds it the timing and the position.

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velqa {

class ClickMenuButton;
class RangeSlider;

class PlaybackToolbar : public QWidget {
    Q_OBJECT

  public:
    explicit PlaybackToolbar(QWidget* parent = nullptr);

    // Starts a new recording's display: full trim range, playhead at 0. Call it before
    // update_time().
    void set_info(int frame_count, int fps, int duration_ms);
    // Empty optionals use the values from set_info(); a negative timestamp_ms derives the time
    // from index and rate.
    void update_time(int index, std::optional<int> frame_count, std::optional<int> fps, int timestamp_ms);
    // Changes the icon and tooltip without emitting play_pause().
    void set_playing(bool playing);
    bool playing() const { return playing_; }
    void set_popups_below(bool below);
    void set_button_icon(QPushButton* button, const QString& icon_file);
    static QString format_time(double seconds);

    RangeSlider* slider() const { return slider_; }
    QLabel* time_label() const { return time_label_; }
    ClickMenuButton* speed_button() const { return speed_button_; }
    QPushButton* play_button() const { return play_button_; }
    QPushButton* rerecord_button() const { return rerecord_button_; }
    QPushButton* cursor_button() const { return cursor_button_; }
    QPushButton* copy_button() const { return copy_button_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* close_button() const { return close_button_; }

  signals:
    // Carries no state: playing() has already flipped when this is emitted.
    void play_pause();
    void speed_changed(double speed);
    void seek_requested(int index);
    // Passed straight from the slider, so it can arrive on every mouse move of a handle drag.
    void trim_changed(int start, int end);
    void save_requested();
    void copy_requested();
    void rerecord();
    void close_requested();
    void cursor_toggled(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void build_ui();
    void apply_scale();
    QPushButton* add_icon_button(const QString& icon, const char* tooltip);

    bool playing_ = false;
    // Kept at 1 or more by set_info(), as is frame_count_.
    int fps_ = 16;
    int frame_count_ = 1;
    // 0 or less means unknown; the total is then worked out from frame count and rate.
    int duration_ms_ = 0;
    QWidget* container_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    RangeSlider* slider_ = nullptr;
    QLabel* time_label_ = nullptr;
    ClickMenuButton* speed_button_ = nullptr;
    QPushButton* play_button_ = nullptr;
    QPushButton* rerecord_button_ = nullptr;
    QPushButton* cursor_button_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    // Icon name per button, with one entry each, read by apply_scale() to redraw.
    std::vector<std::pair<QPushButton*, QString>> icon_buttons_;
};

} // namespace velqa
