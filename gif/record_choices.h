#pragma once
// The recording's choices the toolbar shows and stores: the countdown delay, the format (GIF or
// MP4), the GIF frame rate among its offered rates and the video settings. Read from the store
// once (a stored value that breaks a rule gives way to the default) and written back at every
// change. GUI thread.

#include "gif/click_menu_button.h"
#include "gif/recording_settings.h"

#include <QObject>
#include <QString>

#include <vector>

namespace velqa {

class ToolSettingsManager;

class RecordChoices : public QObject {
    Q_OBJECT

  public:
    static constexpr int kDelays[] = {0, 1, 2, 3, 5, 10};

    explicit RecordChoices(ToolSettingsManager* settings);

    const QString& mode() const { return mode_; }
    bool mp4() const { return mode_ == QLatin1String("mp4"); }
    int delay() const { return delay_; }
    int gif_fps() const { return gif_fps_; }
    const std::vector<MenuOption>& gif_fps_options() const { return gif_fps_options_; }
    const VideoSettings& video() const { return video_; }
    // The video frame rate in MP4 mode, else the GIF rate.
    int current_fps() const { return mp4() ? video_.fps : gif_fps_; }

    // A new format: stored, then changed and mode_changed; the same one changes nothing.
    void set_mode(const QString& mode);
    void set_delay(int seconds);
    // Stored, then changed (the rate's own signal is for the caller that changes the rate).
    void set_video(const VideoSettings& video);
    // The rate of the current format, announced by fps_changed.
    void choose_fps(int fps);
    // The video settings dialog's record: stored and its rate announced.
    void apply_video(const VideoSettings& video);

    static QString delay_text(int seconds);

  signals:
    // What the controls show of the format and the video settings changed.
    void changed();
    void mode_changed(const QString& mode);
    void fps_changed(int fps);
    void delay_changed(int seconds);

  private:
    ToolSettingsManager* settings_ = nullptr;
    int delay_ = 0;
    int gif_fps_ = 16;
    std::vector<MenuOption> gif_fps_options_;
    QString mode_ = QStringLiteral("gif");
    VideoSettings video_;
};

} // namespace velqa
