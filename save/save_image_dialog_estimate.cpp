// The save dialog's estimate: one background encoding at a time, debounced, whose bytes are
// what Save writes.
#include "core/logger.h"
#include "save/save_image_dialog.h"
#include "save/save_preview_view.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>

#include <cmath>
#include <exception>

namespace velqa {

// Call this after each change that affects the written file. Every call restarts the 200 ms wait:
// changes at 0, 150 and 300 ms lead to one timeout at 500 ms.
void SaveImageDialog::schedule_estimate()
{
    ++generation_;
    estimated_size_ = -1;
    encoded_bytes_.clear();
    // The timer has to run before update_size_labels(), which reads isActive() to choose
    // "Estimating..." over the failure text.
    debounce_.start(200);
    preview_->set_estimating(true);
    update_size_labels();
    validate();
}

// Reads all controls here on the GUI thread and gives the worker copies, so the worker never
// touches a widget. QImage shares its pixels, which makes the image copy cheap.
void SaveImageDialog::start_estimate()
{
    if (estimating_) {
        rerun_ = true;
        return;
    }
    estimating_ = true;
    const int generation = generation_;
    const QString format = current_format();
    SaveOptions options = save_options_from_settings(*settings_);
    options.quality = quality_slider_->value();
    // The field counts in units of 1000 bytes, so 500 becomes 500000. The limit is 0 when the box
    // is off or the format has no quality to lower.
    const qint64 limit =
        size_limit_box_->isChecked() && format_supports_quality(format) ? qint64(size_limit_input_->value()) * 1000 : 0;
    QPointer<SaveImageDialog> dialog(this);
    QThreadPool::globalInstance()->start(
        [dialog, generation, image = image_, target = target_size_, format, options, limit] {
            SaveEstimate result;
            try {
                result = encode_save_estimate(image, target, format, options, limit);
            } catch (const std::exception& error) {
                // An exception leaving a pool thread would end the program. The empty result is
                // still delivered, otherwise estimating_ would stay true and no further estimate
                // could start.
                log_warning({"保存预览编码失败: {e}", {{"e", QString::fromUtf8(error.what())}}}, "SaveImageDialog");
                result = SaveEstimate{};
            }
            // Posted to qApp because the dialog may be gone by now. The QPointer is tested inside
            // the queued call, on the GUI thread where the dialog lives, so it cannot vanish
            // between test and use.
            QMetaObject::invokeMethod(
                qApp,
                [dialog, generation, result = std::move(result)] {
                    if (dialog)
                        dialog->apply_estimate(generation, result);
                },
                Qt::QueuedConnection);
        },
        0);
}

void SaveImageDialog::apply_estimate(int generation, const SaveEstimate& result)
{
    // Cleared for outdated results too, since the worker has finished either way.
    estimating_ = false;
    if (generation == generation_) {
        // The order matters: set_image() drops the encoded picture when the size changes, so the
        // new one must be set after it.
        preview_->set_image(result.scaled.isNull() ? image_ : result.scaled);
        preview_->set_encoded_image(result.encoded_image.size() == preview_->shown_image().size() ? result.encoded_image
                                                                                                  : QImage());
        preview_->set_estimating(false);
        estimated_size_ = result.size;
        encoded_bytes_ = result.bytes;
        bytes_options_ = result.options;
        if (result.found_quality > 0) {
            // setValue() emits valueChanged at once, so the guard has to be up before the call and
            // down after it.
            slider_guard_ = true;
            quality_slider_->setValue(result.found_quality);
            slider_guard_ = false;
        }
        quality_warning_->setVisible(result.too_large);
        update_size_labels();
        validate();
        emit encode_finished(result.size);
        // A pending save never writes empty bytes: without an encoding it is called off and
        // the user told why, so an existing file is not replaced by nothing.
        if (save_pending_) {
            if (estimated_size_ >= 0)
                write_encoded_file();
            else
                cancel_pending_save();
        }
    }
    // Example: a worker runs for generation 4, an input changes to 5 and the timer fires. The
    // answer for 4 is dropped above, and this starts the run for 5. A waiting save stays pending
    // until then.
    if (rerun_) {
        rerun_ = false;
        start_estimate();
    }
}

void SaveImageDialog::update_size_labels()
{
    zoom_label_->setText(velqa::tr("Zoom: %1%", "SaveImageDialog").arg(std::lround(preview_->zoom() * 100)));
    if (estimated_size_ >= 0) {
        size_value_->setText(format_file_size(estimated_size_));
        return;
    }
    // Without a size there are two cases: an estimate is due or running, or the last one ended
    // without a result.
    size_value_->setText(debounce_.isActive() || estimating_
                             ? velqa::tr("Estimating...", "SaveImageDialog")
                             : velqa::tr("This format cannot hold an image of this size.", "SaveImageDialog"));
}

} // namespace velqa
