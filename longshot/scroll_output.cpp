#include "longshot/scroll_output.h"

#include "core/job_holds.h"
#include "core/logger.h"
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_global_input.h"
#include "longshot/scroll_preview_card.h"
#include "save/file_naming.h"
#include "save/image_delivery.h"
#include "save/image_format.h"
#include "save/save_image_with_dialog.h"
#include "save/save_service.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace velqa {

namespace {

const char* const kActionContext = "Action";

QString tw(const char* text)
{
    return tr(text, "ScrollCaptureWindow");
}

} // namespace

ScrollOutput::ScrollOutput(ScrollContext& context, ScrollFrameSource& frames, ScrollGlobalInput& input,
                           ScrollPreviewCard& preview)
    : context_(context), frames_(frames), input_(input), preview_(preview)
{
}

QString ScrollOutput::result_name() const
{
    return tw("Long Screenshot") + QLatin1Char('_') + (context_.horizontal() ? tw("Horizontal") : tw("Vertical"));
}

QImage ScrollOutput::export_result()
{
    IncrementalStitcher* stitcher = context_.stitcher;
    if (stitcher == nullptr)
        return {};
    // The export goes with this call: a long page is not held twice after it.
    QImage whole = stitcher->export_image();
    if (whole.isNull())
        return {};
    QImage converted = std::move(whole).convertToFormat(QImage::Format_RGB888);
    if (converted.isNull())
        log_debug(LogMessage("[ERROR] 复制到剪贴板失败: {e}", {{"e", QStringLiteral("MemoryError")}}), kScrollLogTag);
    return converted;
}

void ScrollOutput::finish()
{
    log_info(LogMessage("[OK] 完成长截图，共 {count} 张图片", {{"count", context_.frame_count}}), kScrollLogTag);
    // The session's windows go before the image is handed on: a one-shot start whose last window
    // they were stays until the delivery holds it itself.
    const JobHold until_delivered;
    context_.frame.stop_and_capture();
    const QImage image = export_result();
    ToolSettingsManager* settings = context_.settings ? context_.settings : ToolSettingsManager::instance();
    context_.frame.finish(ScrollResult::handed_on([image, settings, name = result_name()] {
        if (image.isNull()) {
            log_debug(LogMessage("[WARN] 没有拼接结果，跳过保存"), kScrollLogTag);
            return;
        }
        // As a finished screenshot: copied, and saved when the settings save captures (or a
        // one-shot start names its folder); the delivery carries on after the window has gone.
        deliver_capture(image, settings, true, QStringLiteral("capture"), QImage(), name);
    }));
}

void ScrollOutput::save_with_dialog()
{
    if (context_.modes.saving || !context_.stitcher)
        return;
    context_.frame.stop_and_capture();
    const QImage image = export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，跳过保存"), kScrollLogTag);
        return;
    }
    ToolSettingsManager* settings = context_.settings ? context_.settings : ToolSettingsManager::instance();
    const QString name = capture_file_name(*settings, FileNameKind::LongScreenshot, result_name());
    // The session waits, frozen, under the dialog: a cancel goes back to it with its image, and
    // only a written file ends it.
    freeze_for_saving();
    const QPointer<QWidget> alive(&context_.window);
    const bool saved = save_image_with_dialog(context_.toolbar, image, name, settings);
    if (!alive)
        return;
    if (!saved) {
        resume_after_saving();
        return;
    }
    context_.frame.finish(ScrollResult::handed_on());
}

void ScrollOutput::quick_save()
{
    if (context_.modes.saving || !context_.stitcher)
        return;
    context_.frame.stop_and_capture();
    const QImage image = export_result();
    if (image.isNull())
        return;
    ToolSettingsManager* settings = context_.settings ? context_.settings : ToolSettingsManager::instance();
    freeze_for_saving();
    const SaveOptions options = save_options_from_settings(*settings);
    const QString format = format_for_image_size(settings->screenshot_format(), image.width(), image.height(), options);
    std::optional<QString> started;
    try {
        started = SaveService(settings).save_qimage_async(
            image, settings->screenshot_save_path(), result_name(), QString(), format, options,
            [window = QPointer<QWidget>(&context_.window), this](bool ok, const QString& path, const QString&) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [window, this, ok, path] {
                        // The part lives as long as its window.
                        if (window)
                            on_save_finished(ok, path);
                    },
                    Qt::QueuedConnection);
            });
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("LongScreenshot"), true);
    }
    if (!started)
        resume_after_failed_save();
}

void ScrollOutput::on_save_finished(bool ok, const QString& path)
{
    if (!context_.stitcher)
        return;
    if (!ok) {
        resume_after_failed_save();
        return;
    }
    context_.frame.finish(ScrollResult::handed_on(
        [name = QFileInfo(path).fileName()] { show_toast(tr("Saved: %1", kActionContext).arg(name)); }));
}

void ScrollOutput::freeze_for_saving()
{
    // No frames, edge drags or mouse capture while the file is chosen or written.
    context_.modes.saving = true;
    frames_.stop_watch();
    context_.toolbar->setEnabled(false);
    input_.update_mouse_capture();
}

void ScrollOutput::resume_after_saving()
{
    context_.modes.saving = false;
    context_.toolbar->setEnabled(true);
    frames_.start_watch();
    input_.update_mouse_capture();
}

void ScrollOutput::resume_after_failed_save()
{
    resume_after_saving();
    // The badge stays until a frame newer than the failure has been stitched.
    preview_.keep_hint_until(context_.frame_count);
    preview_.show_hint(tr("Save Failed", kActionContext));
}

} // namespace velqa
