#pragma once
// The recording's state on the toolbar: the time button (the countdown delay's menu while idle,
// then the status or the elapsed time), start/stop and pause. A GIF pauses at the click; a video
// only once the recorder confirms it (set_paused). GUI thread.

#include <QObject>
#include <QString>

class QPushButton;

namespace velqa {

class RecordBarContext;

class RecordStateControls : public QObject {
    Q_OBJECT

  public:
    explicit RecordStateControls(RecordBarContext& context);

    // The time button, first in the row.
    void add_time_button();
    // Start/stop and pause, after the format's buttons.
    void add_record_buttons();

    bool recording() const { return recording_; }
    bool paused() const { return paused_; }
    // A status in place of the time, every control but start/stop (record_enabled) locked.
    void show_status(const QString& status, bool record_enabled);
    void set_elapsed(double seconds);
    void show_recording();
    void set_paused(bool paused);
    // Not recording: start offered, pause off, the time at zero.
    void show_idle();
    void set_time_enabled(bool on);
    void apply_style();

    QPushButton* time_button() const { return time_button_; }
    QPushButton* record_button() const { return record_button_; }
    QPushButton* pause_button() const { return pause_button_; }

  signals:
    void record_start();
    void record_stop();
    void pause_toggled(bool paused);

  private:
    void show_delay_menu();
    void show_delay(int seconds);
    void on_record_clicked();
    void on_pause_clicked();
    void show_stop_button();
    void show_start_button();
    void show_pause_button(bool paused);
    void show_time_text(const QString& text);

    RecordBarContext& context_;
    bool recording_ = false;
    bool paused_ = false;
    QPushButton* time_button_ = nullptr;
    QPushButton* record_button_ = nullptr;
    QPushButton* pause_button_ = nullptr;
};

} // namespace velqa
