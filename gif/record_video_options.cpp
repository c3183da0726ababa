/*
 * Adds the video settings button to the toolbar row and runs the dialog behind it. The dialog is
 * filled from the stored choices and edits its own widgets, so nothing changes until OK, when the
 * values are collected, validated and handed to apply_video. video_dialog_ marks the one open
 * dialog and is cleared when it finishes either way. add_button() has to run before refresh() and
 * set_enabled(), which use the button it makes.
 */
#include "gif/record_video_options.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/dialog_placement.h"
#include "gif/record_bar_context.h"
#include "gif/record_choices.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "video/video_recorder_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace velqa {

namespace {

constexpr double kBitratePresetsMbps[] = {1, 2, 4, 8};

// The bitrate's presets beside its spin box, the preset following the value (the custom entry
// for any other).
QDoubleSpinBox* add_bitrate_row(QDialog* dialog, QFormLayout* form, const VideoSettings& video)
{
    auto* presets = new QComboBox(dialog);
    // Each preset carries its value as item data, while the custom entry added after the loop
    // carries none. That entry must stay last, as select_preset falls back to the last index.
    for (const double mbps : kBitratePresetsMbps)
        presets->addItem(QStringLiteral("%1 Mbps").arg(mbps), mbps);
    presets->addItem(velqa::tr("自定义", kRecordToolbarContext));
    auto* mbps = new QDoubleSpinBox(dialog);
    mbps->setRange(0.5, 50.0);
    mbps->setSingleStep(0.5);
    mbps->setDecimals(1);
    mbps->setSuffix(QStringLiteral(" Mbps"));
    // The stored rate is in bits per second: 2500000 shows as 2.5. The spin box clamps to its
    // range and keeps one decimal, so 300000 would show as 0.5.
    mbps->setValue(video.bitrate / 1000000.0);
    const auto select_preset = [presets, mbps] {
        // A value of 4 finds index 2; 2.5 finds nothing and selects index 4, the custom entry. The
        // blocker keeps this selection from running the handler that writes to the spin box.
        const int found = presets->findData(mbps->value());
        const QSignalBlocker block(presets);
        presets->setCurrentIndex(found >= 0 ? found : presets->count() - 1);
    };
    select_preset();
    QObject::connect(presets, &QComboBox::currentIndexChanged, dialog, [presets, mbps] {
        // The custom entry has no data, so choosing it leaves the number as it is for the user to
        // edit.
        if (presets->currentData().isValid())
            mbps->setValue(presets->currentData().toDouble());
    });
    // The dialog is the context object of both connections and the parent of both widgets, so they
    // all end together.
    QObject::connect(mbps, &QDoubleSpinBox::valueChanged, dialog, select_preset);
    auto* bitrate_row = new QHBoxLayout;
    bitrate_row->addWidget(presets);
    bitrate_row->addWidget(mbps);
    form->addRow(velqa::tr("视频码率", kRecordToolbarContext), bitrate_row);
    return mbps;
}

QCheckBox* add_check_row(QDialog* dialog, QFormLayout* form, const char* label, bool checked)
{
    auto* box = new QCheckBox(velqa::tr(label, kRecordToolbarContext), dialog);
    box->setChecked(checked);
    form->addRow(box);
    return box;
}

} // namespace

RecordVideoOptions::RecordVideoOptions(RecordBarContext& context) : context_(context) {}

void RecordVideoOptions::add_button()
{
    video_button_ =
        context_.icons.add(context_.row, QStringLiteral("录制设置.svg"), velqa::tr("视频设置", kRecordToolbarContext));
    connect(video_button_, &QPushButton::clicked, this, &RecordVideoOptions::show_video_dialog);
}

void RecordVideoOptions::refresh()
{
    video_button_->setVisible(context_.choices.mp4());
}

void RecordVideoOptions::set_enabled(bool on)
{
    video_button_->setEnabled(on);
}

void RecordVideoOptions::close_dialog()
{
    // Rejecting discards the edits and leads to the finished handler, which clears video_dialog_.
    if (video_dialog_)
        video_dialog_->reject();
}

void RecordVideoOptions::show_video_dialog()
{
    // A second click brings the open dialog forward, keeping what has been entered so far.
    if (video_dialog_) {
        video_dialog_->raise();
        return;
    }
    const VideoSettings& current = context_.choices.video();
    auto* dialog = new QDialog(&context_.bar);
    dialog->setWindowTitle(velqa::tr("视频设置", kRecordToolbarContext));
    auto* form = new QFormLayout(dialog);
    auto* fps = new QSpinBox(dialog);
    // A stored rate outside 1 to 60 is clamped by the spin box, and OK then saves the clamped
    // number.
    fps->setRange(1, 60);
    fps->setValue(current.fps);
    fps->setSuffix(QStringLiteral(" fps"));
    form->addRow(velqa::tr("帧率", kRecordToolbarContext), fps);
    QDoubleSpinBox* mbps = add_bitrate_row(dialog, form, current);
    QCheckBox* audio = add_check_row(dialog, form, "录制系统声音", current.system_audio);
    // When the box is hidden below it still holds the stored choice, so OK writes that choice back
    // unchanged.
    QCheckBox* hardware =
        add_check_row(dialog, form, "优先使用硬件编码（不可用时使用系统软件编码）", current.hardware_encoding);
    // A machine without a hardware encoder records in software whatever the choice says.
    hardware->setVisible(VideoRecorder::hardware_encoder_available());
    QCheckBox* cursor = add_check_row(dialog, form, "录制鼠标指针", current.record_cursor);
    auto* note =
        new PlainLabel(velqa::tr("码率是目标值，实际大小随画面变化。较低码率减少文件大小和细节。系统声音不包含麦克风。",
                                 kRecordToolbarContext),
                       dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    connect(dialog, &QDialog::accepted, this, [this, fps, mbps, audio, hardware, cursor] {
        // Starts from the defaults of VideoSettings, so a field added to that type needs a widget
        // and a line here, or OK hands it on at its default.
        VideoSettings video;
        video.fps = fps->value();
        // Rounding keeps a product just under a whole number from being cut one lower. The largest
        // entry, 50.0, gives 50000000, which fits an int.
        video.bitrate = int(round_half_even(mbps->value() * 1000000.0));
        video.system_audio = audio->isChecked();
        video.hardware_encoding = hardware->isChecked();
        video.record_cursor = cursor->isChecked();
        try {
            validate_video_settings(video);
        } catch (const std::exception& e) {
            // Rejected settings are logged and the stored ones stay in force; the dialog closes
            // all the same.
            log_exception(e, LogMessage("保存视频设置"), true);
            return;
        }
        context_.choices.apply_video(video);
    });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Runs after OK and Cancel alike, so the next click builds a new dialog from the current
        // choices. deleteLater() keeps the widgets alive until the event loop runs again, and the
        // accepted handler can still read them.
        video_dialog_ = nullptr;
        dialog->deleteLater();
    });
    video_dialog_ = dialog;
    // Placed and tracked before it opens, so it is never shown at a provisional position or before
    // the exclusion knows of it.
    place_outside_region(dialog);
    context_.frame.track_window(dialog);
    // open() is window-modal and returns at once; the result arrives through the handlers
    // connected above.
    dialog->open();
}

void RecordVideoOptions::place_outside_region(QWidget* dialog) const
{
    // Gives the unshown dialog its real size for the sum below: 300 by 260 becomes 316 by 308 at a
    // scale of one.
    dialog->adjustSize();
    // The window manager frames the dialog only once it is shown: room for a title bar and borders.
    const QSize frame = dialog->size() + QSize(ui_px(16), ui_px(48));
    const QRect& region = context_.capture_rect;
    // With no capture region set, the screen under the bar's top-left corner is used instead of
    // the one under the region's centre.
    const QRect screen = screen_geometry_at(region.isNull() ? context_.bar.mapToGlobal(QPoint(0, 0)) : region.center());
    // A region that fills the screen leaves no side free: the dialog then stays over the toolbar,
    // left out of the recording with the toolbar's other windows.
    if (const std::optional<QPoint> at = position_outside(frame, region, screen, ui_px(12)))
        dialog->move(*at);
}

QDialog* RecordVideoOptions::video_dialog() const
{
    return video_dialog_;
}

} // namespace velqa
