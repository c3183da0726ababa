// How a pin's content leaves it as data: the copy action, the text on the clipboard, saving
// through the program's save dialog (or the system one), quick saving into the save folder and
// uploading. The content makes its own output first (an animation leaves as its file); else the
// pin's rendered image goes, through the editor's own dialogs, quick save and upload.
#include "core/logger.h"
#include "pin/pin_window.h"
#include "save/file_naming.h"
#include "save/file_reservation.h"
#include "save/quick_save.h"
#include "save/save_image_with_dialog.h"
#include "save/upload/upload_flow.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velqa {

namespace {

const char* const OUTPUT_LOG_TAG = "PinWindow";
const char* const OUTPUT_CONTEXT = "PinWindow";

} // namespace

// The pin's copy action: the content's own copy (the selected files, the animation file, a text
// pin's text), else the image.
void PinWindow::copy_content()
{
    if (closing_ || content_->copy())
        return;
    copy_image();
}

void PinWindow::copy_text_to_clipboard(const QString& text, const QString& html)
{
    if (text.isEmpty()) {
        show_indicator(velqa::tr("No text was recognized", OUTPUT_CONTEXT));
        return;
    }
    if (html.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    } else {
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // The length only: what a user copies stays out of the log.
    log_info({"已复制钉图文字: {count} 字符", {{"count", qint64(text.toUcs4().size())}}}, OUTPUT_LOG_TAG);
    show_indicator(velqa::tr("Text copied", OUTPUT_CONTEXT));
}

void PinWindow::save_image()
{
    if (closing_ || content_->save())
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    QImage image;
    with_drawing_suspended([&] { image = current_image(); });
    const QString name = capture_file_name(*settings, FileNameKind::Pinned, QString());
    save_image_with_dialog(this, image, name, settings, velqa::tr("Save Pin Image", OUTPUT_CONTEXT));
}

void PinWindow::quick_save_image()
{
    if (closing_)
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    QuickSaveResult result;
    if (std::optional<QuickSaveResult> own = content_->quick_save(*settings))
        result = *own;
    else
        with_drawing_suspended(
            [&] { result = velqa::quick_save_image(current_image(), *settings, QStringLiteral("pinned")); });
    log_pin_save(result.written, result.path);
    report_quick_save(result, this, OUTPUT_CONTEXT);
}

void PinWindow::upload_image()
{
    if (closing_)
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    if (!upload::default_target(*settings)) {
        upload::toast_no_target();
        return;
    }
    QImage image;
    if (std::optional<QImage> frame = content_->upload_frame())
        image = *frame;
    else
        with_drawing_suspended([&] { image = current_image(); });
    upload::start_upload(image, *settings, upload::Source::Pin, {});
}

} // namespace velqa
