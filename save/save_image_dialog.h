/*
 * Ties the controls, the preview and the Save action to one estimate: a size, bytes and options
 * that belong together and to one value of generation_. schedule_estimate() makes the old estimate
 * invalid, start_estimate() hands copies of the inputs to a worker, and apply_estimate() takes the
 * answer back on the GUI thread and finishes a save that was waiting for it. Callers can go
 * through exec_save_image_dialog(), whose result tells a written file from a cancelled dialog and
 * from a wish for the system dialog.
 */
#pragma once
// The program's own "Save As" window for a finished image: a zoomable preview beside a panel of
// folder (with path tags), file name and format, size, quality and size limit. The image is
// encoded in the background exactly as it will be written, so the size shown is the file's
// size and Save writes those same bytes (through a temporary file renamed over the target).
// GUI thread only; the encodings run on Qt's process-wide pool, one per dialog at a time.

#include "save/image_format.h"
#include "save/save_estimate.h"
#include "ui/kit/frameless_window.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;

namespace velqa {

class FluentTitleBar;
class LineEdit;
class PathTagBar;
class PushButton;
class SavePreviewView;
class SegmentedWidget;
class ToolSettingsManager;

// UseClassic is neither success nor failure: nothing has been written yet, and the caller is
// expected to go on with the system dialog.
enum class SaveDialogStatus { Saved = 0, Cancelled = 1, UseClassic = 2 };

// The default status is Cancelled, so a result nobody filled in reads as "no file written".
struct SaveDialogResult {
    SaveDialogStatus status = SaveDialogStatus::Cancelled;
    QString path; // native separators; empty unless Saved
};

// True unless the setting save_dialog_style is exactly "classic"; null: the process-wide store.
bool use_modern_save_dialog(ToolSettingsManager* settings);
SaveDialogResult exec_save_image_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                                        ToolSettingsManager* settings);

class SaveImageDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    SaveImageDialog(const QImage& image, const QString& suggested_name, ToolSettingsManager* settings,
                    QWidget* parent = nullptr);
    ~SaveImageDialog() override;

    QString saved_path() const { return saved_path_; }
    bool use_classic() const { return use_classic_; }
    QString current_format() const;
    QSize target_size() const { return target_size_; }
    // The image the dialog saves, before any resize.
    const QImage& image() const { return image_; }
    // Size in bytes of the encoding that matches the current controls, or -1 while there is none,
    // so test for >= 0 before using it.
    qint64 estimated_size() const { return estimated_size_; }
    // True while a save waits for the running estimate; apply_estimate() then either writes the
    // bytes or calls the save off.
    bool save_pending() const { return save_pending_; }

    // The widgets, for the tests and the gallery.
    SavePreviewView* preview() const { return preview_; }
    SegmentedWidget* view_mode_switch() const { return view_switch_; }
    LineEdit* folder_field() const { return folder_field_; }
    LineEdit* name_field() const { return name_field_; }
    QComboBox* format_box() const { return format_box_; }
    QLabel* name_warning() const { return name_warning_; }
    SegmentedWidget* resize_mode_switch() const { return resize_switch_; }
    QSpinBox* width_field() const { return width_field_; }
    QSpinBox* height_field() const { return height_field_; }
    QToolButton* aspect_lock() const { return aspect_lock_; }
    QToolButton* reset_size_button() const { return reset_size_; }
    QLabel* resize_hint() const { return resize_hint_; }
    QWidget* quality_block() const { return quality_block_; }
    QSlider* quality_slider() const { return quality_slider_; }
    QCheckBox* size_limit_box() const { return size_limit_box_; }
    QSpinBox* size_limit_input() const { return size_limit_input_; }
    QLabel* quality_warning() const { return quality_warning_; }
    QLabel* size_value() const { return size_value_; }
    PushButton* save_button() const { return save_button_; }
    QLabel* zoom_label() const { return zoom_label_; }
    QLabel* classic_link() const { return classic_link_; }
    PathTagBar* path_tag_bar() const { return tag_bar_; }
    QWidget* settings_panel() const { return panel_; }

  signals:
    // Emitted only for a result that matches the current generation; outdated results are dropped
    // silently. It comes before a pending save is carried out, so a directly connected slot runs
    // while the file is still unwritten.
    void encode_finished(qint64 size);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void build_preview();
    void build_panel(const QString& suggested_name);
    QWidget* build_path_block();
    QWidget* build_name_block();
    QWidget* build_resize_block();
    QWidget* build_quality_block();
    QWidget* build_estimate_block();
    void build_layout();
    void connect_controls();

    void on_save_clicked();
    // apply_estimate() calls this for a waiting save only after estimated_size_ and encoded_bytes_
    // were filled from the same result.
    void write_encoded_file();
    QString target_path() const;
    // Called after an estimate is discarded and again after one arrives, because both change the
    // state it looks at.
    void validate();
    void choose_folder();
    void on_format_changed();
    void update_quality_availability();
    void on_size_limit_changed();
    bool is_percent_mode() const;
    void sync_target_size(bool width_changed);
    void set_target_size(QSize size);
    void update_size_fields();
    void update_view_modes();
    void on_classic_link();
    void fit_to_screen(QWidget* parent);
    void apply_theme();

    void schedule_estimate();
    void start_estimate();
    // The generation is the one start_estimate() read when the encoding began; comparing it with
    // generation_ is what tells a current answer from an outdated one.
    void apply_estimate(int generation, const SaveEstimate& result);
    void update_size_labels();
    bool estimate_failed() const;
    // The counterpart of write_encoded_file() for an encoding that ended without a size.
    void cancel_pending_save();

    QImage image_;
    ToolSettingsManager* settings_;
    QSize target_size_;
    QTimer debounce_;
    // Counts changes of the inputs. It goes up in schedule_estimate(), so a worker started at 4 is
    // recognised as outdated once the counter reads 5.
    int generation_ = 0;
    // True from the start of a worker until its answer reaches apply_estimate(), which keeps the
    // dialog to one encoding at a time.
    bool estimating_ = false;
    // Remembers that an estimate was requested while a worker was busy. One flag is enough for
    // several requests, since the next run reads the latest controls.
    bool rerun_ = false;
    qint64 estimated_size_ = -1;
    // The complete encoded file held in memory. It is cleared with estimated_size_ whenever an
    // input changes, so old bytes cannot be taken for the new settings.
    QByteArray encoded_bytes_;
    // The options reported with encoded_bytes_; the two are replaced together and describe the
    // same encoding.
    SaveOptions bytes_options_{-1, 1, 0, 300};
    bool size_fields_guard_ = false;
    // Raised while apply_estimate() moves the quality slider itself, so that this move can be told
    // apart from one made by the user.
    bool slider_guard_ = false;
    bool save_pending_ = false;
    QString target_path_;
    QString saved_path_;
    bool use_classic_ = false;

    FluentTitleBar* title_bar_ = nullptr;
    SavePreviewView* preview_ = nullptr;
    SegmentedWidget* view_switch_ = nullptr;
    QScrollArea* panel_area_ = nullptr;
    QWidget* panel_ = nullptr;
    LineEdit* folder_field_ = nullptr;
    PushButton* change_button_ = nullptr;
    PathTagBar* tag_bar_ = nullptr;
    LineEdit* name_field_ = nullptr;
    QComboBox* format_box_ = nullptr;
    QLabel* name_warning_ = nullptr;
    SegmentedWidget* resize_switch_ = nullptr;
    QFrame* width_frame_ = nullptr;
    QSpinBox* width_field_ = nullptr;
    QLabel* width_suffix_ = nullptr;
    QToolButton* aspect_lock_ = nullptr;
    QFrame* height_frame_ = nullptr;
    QSpinBox* height_field_ = nullptr;
    QLabel* height_suffix_ = nullptr;
    QToolButton* reset_size_ = nullptr;
    QLabel* resize_hint_ = nullptr;
    QWidget* quality_block_ = nullptr;
    QSlider* quality_slider_ = nullptr;
    QLabel* quality_value_ = nullptr;
    QCheckBox* size_limit_box_ = nullptr;
    QSpinBox* size_limit_input_ = nullptr;
    QLabel* quality_warning_ = nullptr;
    QLabel* size_value_ = nullptr;
    PushButton* save_button_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QLabel* image_size_label_ = nullptr;
    QLabel* classic_link_ = nullptr;
};

} // namespace velqa
