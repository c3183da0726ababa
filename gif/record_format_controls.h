#pragma once
// The format and frame-rate popups of the recording toolbar: GIF or MP4, and the rate among the
// format's offered ones; for a video also a custom rate, asked in a small dialog. GUI thread.

#include <QObject>
#include <QPointer>

class QInputDialog;
class QVariant;

namespace velqa {

class ClickMenuButton;
class RecordBarContext;

class RecordFormatControls : public QObject {
    Q_OBJECT

  public:
    explicit RecordFormatControls(RecordBarContext& context);

    // The format and the rate button, after the time button.
    void add_buttons();
    // The rates of the current format, the current one shown.
    void refresh();
    void set_active(bool on);
    void set_menus_below(bool below);
    void refresh_style();
    void close_dialog();

    ClickMenuButton* format_button() const { return format_button_; }
    ClickMenuButton* fps_button() const { return fps_button_; }
    QInputDialog* custom_fps_dialog() const;

  private:
    void on_fps_chosen(const QVariant& value);
    void show_custom_fps_dialog();

    RecordBarContext& context_;
    ClickMenuButton* format_button_ = nullptr;
    ClickMenuButton* fps_button_ = nullptr;
    QPointer<QInputDialog> custom_fps_dialog_;
};

} // namespace velqa
