#pragma once
// The video settings button of the recording toolbar, shown in MP4 mode, and its dialog: frame
// rate, bitrate (presets or a custom value), system audio, hardware encoding where the machine
// has an encoder, the mouse pointer. The dialog opens beside the recorded region, where it is
// not recorded. GUI thread.

#include <QObject>
#include <QPointer>

class QDialog;
class QPushButton;
class QWidget;

namespace velqa {

class RecordBarContext;

class RecordVideoOptions : public QObject {
    Q_OBJECT

  public:
    explicit RecordVideoOptions(RecordBarContext& context);

    // The settings button, after the pointer button.
    void add_button();
    // Shown in MP4 mode.
    void refresh();
    void set_enabled(bool on);
    void close_dialog();

    QPushButton* video_button() const { return video_button_; }
    QDialog* video_dialog() const;

  private:
    void show_video_dialog();
    // Moves a dialog about to open beside the recorded region, where it is not recorded.
    void place_outside_region(QWidget* dialog) const;

    RecordBarContext& context_;
    QPushButton* video_button_ = nullptr;
    QPointer<QDialog> video_dialog_;
};

} // namespace velqa
