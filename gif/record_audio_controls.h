#pragma once
// The video's sound and pointer buttons on the recording toolbar, shown in MP4 mode: system audio
// (its menu decides, the button's check follows the setting) and the mouse pointer. GUI thread.

#include <QObject>

class QPushButton;

namespace velqa {

class RecordBarContext;

class RecordAudioControls : public QObject {
    Q_OBJECT

  public:
    explicit RecordAudioControls(RecordBarContext& context);

    // The audio and the pointer button, after pause.
    void add_buttons();
    // Shown in MP4 mode, checked as the video settings say.
    void refresh();
    void set_enabled(bool on);

    QPushButton* audio_button() const { return audio_button_; }
    QPushButton* cursor_button() const { return cursor_button_; }

  private:
    void show_audio_menu();

    RecordBarContext& context_;
    QPushButton* audio_button_ = nullptr;
    QPushButton* cursor_button_ = nullptr;
};

} // namespace velqa
