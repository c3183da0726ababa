#pragma once
// The floating control bar of a recording, a frame over its parts: the time and state (delay,
// start/stop, pause), the format and rate popups, for MP4 the sound and pointer buttons and the
// video settings, the drawing tools with their settings panels, undo and redo, a drag handle and
// close; after an MP4 file was written the saved-video row in place of the controls. The toolbar
// owns the recording's stored choices and the parts, hands them one RecordBarContext, answers
// what they ask of it as their RecordBarFrame (its popups, the windows kept out of the recording
// while they overlap the recorded region, the controls a recording locks) and lays out the row.
// A caller reaches the part it needs through parts().

#include "gif/record_bar_context.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;

namespace velqa {

class RecordAudioControls;
class RecordCaptureExclusion;
class RecordChoices;
class RecordDragHandle;
class RecordDrawingControls;
class RecordFormatControls;
class RecordSavedRow;
class RecordStateControls;
class RecordToolPanels;
class RecordVideoOptions;

// The toolbar's parts, in the order it makes them; each lives as long as the toolbar.
struct RecordBarParts {
    RecordBarParts();
    ~RecordBarParts();
    RecordBarParts(const RecordBarParts&) = delete;
    RecordBarParts& operator=(const RecordBarParts&) = delete;

    std::unique_ptr<RecordCaptureExclusion> exclusion;
    std::unique_ptr<RecordToolPanels> panels;
    std::unique_ptr<RecordStateControls> state;
    std::unique_ptr<RecordFormatControls> format;
    std::unique_ptr<RecordAudioControls> audio;
    std::unique_ptr<RecordVideoOptions> video;
    std::unique_ptr<RecordDrawingControls> drawing;
    std::unique_ptr<RecordDragHandle> drag;
    std::unique_ptr<RecordSavedRow> saved;
};

class RecordToolbar : public QWidget, public RecordBarFrame {
    Q_OBJECT

  public:
    explicit RecordToolbar(QWidget* parent = nullptr);
    ~RecordToolbar() override;

    RecordChoices& choices() const { return *choices_; }
    const RecordBarParts& parts() const { return parts_; }

    // A status in place of the time, every control locked but start/stop (record_enabled).
    void show_status(const QString& text, bool record_enabled);
    // Back to the controls of a new recording: no tool, no popup, not the saved row.
    void reset_idle();
    void hide_for_playback();
    void set_capture_rect(const QRect& rect);
    void set_popups_below(bool below);
    void reposition_popups();
    // The toolbar, its panels and what they hold.
    bool owns_widget(const QWidget* widget) const;
    QMenu* open_menu() const;

  signals:
    void close_requested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // What the parts ask of the toolbar, through RecordBarFrame.
    void show_menu(QMenu* menu, QWidget* anchor) override;
    void hide_popups() override;
    void track_window(QWidget* window) override;
    void set_controls_enabled(bool on) override;
    void request_close() override;

    void build_main_row();
    void add_separator();
    // The controls show the format and the video settings the choices now hold.
    void refresh_choices();
    void apply_style();
    void on_scale_changed();

    std::unique_ptr<RecordChoices> choices_;
    RecordBarContext context_;
    RecordBarParts parts_;
    QPointer<QMenu> open_menu_;
    std::vector<QWidget*> separators_;
};

} // namespace velqa
