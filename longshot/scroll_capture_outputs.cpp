// What a scrolling capture hands on besides the clipboard: a pin of the result and the quick save
// into the save folder. Each takes the final frame first, so the result is what the user saw.

#include "core/logger.h"
#include "longshot/change_watch.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_window.h"
#include "save/image_delivery.h"
#include "save/image_format.h"
#include "save/save_service.h"
#include "screenshot/capture_hand_over.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>

#include <exception>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("LongStitch");
const char* const kActionContext = "Action";

} // namespace

// An early return leaves the session open, though its motions have already been stopped; only a
// pin that was handed over ends it.
void ScrollCaptureWindow::pin_result()
{
    log_debug(LogMessage("钉图长截图结果..."), kTag);
    stop_and_capture();
    if (!settings_) {
        log_debug(LogMessage("[ERROR] config_manager 未设置，无法创建钉图"), kTag);
        return;
    }
    const QImage image = export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法钉图"), kTag);
        return;
    }
    create_pin(image);
}

// A session without a settings store takes the same way as "compare": the image goes to the
// translation manager. Any other mode pins the result and translates it in place.
void ScrollCaptureWindow::on_translate_clicked()
{
    if (!settings_ || settings_->screenshot_translate_mode() == QLatin1String("compare"))
        translate_result();
    else
        pin_with_overlay_translation();
}

// Returns a null image after showing the hint; both callers then stop before anything is torn
// down, so the user can go on capturing.
QImage ScrollCaptureWindow::export_for_translation()
{
    stop_and_capture();
    const QImage image = export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法翻译"), kTag);
        show_hint(tr("Nothing to translate yet", "ScrollCaptureWindow"));
    }
    return image;
}

void ScrollCaptureWindow::pin_with_overlay_translation()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    log_debug(
        LogMessage("🌐 长截图钉出后覆盖翻译: {width}x{height}", {{"width", image.width()}, {"height", image.height()}}),
        kTag);
    create_pin(image, true);
}

void ScrollCaptureWindow::translate_result()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    // The options are read and the image exported before teardown(), so the translation needs
    // nothing more from the session.
    const QVariantMap options = settings_ ? settings_->translation_options() : QVariantMap();
    teardown();
    hide();
    TranslationManager::instance()->translate_image(QPixmap::fromImage(image), options);
    emit finished();
    close();
}

bool ScrollCaptureWindow::create_pin(const QImage& image, bool translate_in_place)
{
    // Centred on the captured area, even where that lies off-screen.
    const QRect area = capture_rect_;
    // An area from 100 to 499 across and an image 300 wide give x = 299 - 150 = 149. A long result
    // easily gives a negative y: an area from 0 to 299 down and 2000 rows give 149 - 1000 = -851.
    const QPoint position((area.left() + area.right()) / 2 - image.width() / 2,
                          (area.top() + area.bottom()) / 2 - image.height() / 2);
    PinHandOver pin;
    pin.image = image;
    pin.position = position;
    pin.translate_in_place = translate_in_place;
    // The hand-over comes before teardown(), so a refused pin leaves the window and its result in
    // place.
    if (!hand_over_pin(pin)) {
        log_debug(LogMessage("[ERROR] 创建钉图失败: {e}", {{"e", QStringLiteral("no pin receiver")}}), kTag);
        return false;
    }
    log_debug(LogMessage("钉图已创建，位置: ({pin_x}, {pin_y})", {{"pin_x", position.x()}, {"pin_y", position.y()}}),
              kTag);
    teardown();
    hide();
    // Not copied; saved only when the settings save pins.
    deliver_capture(image, settings_, false, QStringLiteral("pin"));
    emit finished();
    close();
    return true;
}

void ScrollCaptureWindow::on_quick_save()
{
    // Ignores a second click while a save is running, and any click once the stitcher is gone.
    if (saving_ || !stitcher_)
        return;
    stop_and_capture();
    const QImage image = export_result();
    if (image.isNull())
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    // Frozen only after the null check, so that return has nothing to undo. From here on each
    // failure has to end in resume_after_failed_save(), or the toolbar would stay disabled.
    freeze_for_saving();
    const SaveOptions options = save_options_from_settings(*settings);
    const QString format = format_for_image_size(settings->screenshot_format(), image.width(), image.height(), options);
    std::optional<QString> started;
    try {
        started = SaveService(settings).save_qimage_async(
            image, settings->screenshot_save_path(), result_name(), QString(), format, options,
            [window = QPointer<ScrollCaptureWindow>(this)](bool ok, const QString& path, const QString&) {
                // The result is posted to the application object's thread instead of being handled
                // where the callback runs. The guarded pointer is checked only there, because the
                // window may have gone while the file was being written.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [window, ok, path] {
                        if (window)
                            window->on_save_finished(ok, path);
                    },
                    Qt::QueuedConnection);
            });
    } catch (const std::exception& e) {
        // An exception leaves started empty, so it takes the same way back as a save that did not
        // start.
        log_exception(e, LogMessage("LongScreenshot"), true);
    }
    if (!started)
        resume_after_failed_save();
}

void ScrollCaptureWindow::on_save_finished(bool ok, const QString& path)
{
    // The session ended during the write, so there is nothing left to resume or close.
    if (!stitcher_)
        return;
    if (!ok) {
        resume_after_failed_save();
        return;
    }
    saving_ = false;
    teardown();
    emit finished();
    close();
    show_toast(tr("Saved: %1", kActionContext).arg(QFileInfo(path).fileName()));
}

// Undone by resume_after_saving(). The flag changes before update_mouse_capture() in both, so that
// the call comes after the new state is set.
void ScrollCaptureWindow::freeze_for_saving()
{
    // No frames, edge drags or mouse capture while the file is chosen or written.
    saving_ = true;
    if (watch_)
        watch_->stop();
    toolbar_->setEnabled(false);
    update_mouse_capture();
}

void ScrollCaptureWindow::resume_after_saving()
{
    saving_ = false;
    toolbar_->setEnabled(true);
    if (watch_)
        watch_->start();
    update_mouse_capture();
}

// Serves both a save that never started and a write that failed. The window stays open with its
// toolbar enabled, so the user can try again.
void ScrollCaptureWindow::resume_after_failed_save()
{
    resume_after_saving();
    // The badge stays until a frame newer than the failure has been stitched.
    hint_keep_until_ = frame_count_;
    show_hint(tr("Save Failed", kActionContext));
}

} // namespace velqa
