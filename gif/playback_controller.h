#pragma once
// The playback of a stopped recording: a black preview window over the recorded region, the
// recorded cursor above it and the playback toolbar beside it. Applies speed, seek, trim and the
// cursor choice, and ends in an export to a chosen file, a copy (export to a fresh file in the
// save folder, then that file on the clipboard), a re-record or a close.

#include "gif/frame_data.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <utility>
#include <vector>

class QLabel;

namespace velqa {

class CursorOverlay;
class FrameRecorder;
class PlaybackEngine;
class PlaybackToolbar;
class RecordChoices;
class ToolSettingsManager;

class PlaybackController : public QObject {
    Q_OBJECT

  public:
    explicit PlaybackController(QObject* parent = nullptr);
    ~PlaybackController() override;

    void enter(const QRect& region, FrameRecorder* recorder, const RecordChoices* choices,
               std::function<void(QWidget*)> on_toolbar_shown);
    void load(const std::vector<FrameData>& frames);
    // False when nothing was written (empty recording, failure or cancel).
    bool export_gif(const QString& path, bool copy_to_clipboard);
    QString default_export_path() const;
    void render_frame(int index);
    void update_cursor_overlay(int index);
    void update_time(int index);

    void hide_windows();
    void disconnect_engine();
    std::pair<PlaybackEngine*, PlaybackToolbar*> take_engine_and_toolbar();
    void destroy_preview();

    QRect region;
    PlaybackEngine* engine() const { return engine_; }
    PlaybackToolbar* toolbar() const { return toolbar_; }
    QLabel* preview() const { return preview_; }
    CursorOverlay* cursor_overlay() const { return cursor_overlay_; }
    bool show_cursor() const { return show_cursor_; }
    double speed() const { return speed_; }
    bool exporting() const { return exporting_; }

    // The save dialog's answer for tests: an empty text cancels.
    std::function<QString(QWidget* parent, const QString& start)> choose_save_path;

  signals:
    void close_requested();
    void rerecord_requested();

  private:
    void connect_toolbar();
    void connect_engine();
    void on_play_pause();
    void on_seek(int index);
    void on_playback_finished();
    void on_save();
    void on_copy();
    void on_rerecord();
    void show_image(const QImage& image);
    const std::vector<FrameData>& frames() const;

    PlaybackEngine* engine_ = nullptr;
    PlaybackToolbar* toolbar_ = nullptr;
    QLabel* preview_ = nullptr;
    CursorOverlay* cursor_overlay_ = nullptr;
    bool show_cursor_ = true;
    double speed_ = 1.0;
    bool exporting_ = false;
    FrameRecorder* recorder_ = nullptr;
    const RecordChoices* choices_ = nullptr;
    std::function<void(QWidget*)> on_toolbar_shown_;
    const std::vector<FrameData>* frames_ = nullptr;
};

// The first "<base>.gif", "<base>_1.gif", … that does not exist in the folder.
QString first_free_gif_path(const QString& folder, const QString& base);

} // namespace velqa
