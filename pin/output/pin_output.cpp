/*
 * Carries out the copy, save, quick save and upload commands of a pin. Copy, save and quick save
 * let the content act first, and upload asks it for a frame; the pin's rendered image is used when
 * the content has nothing of its own. That image comes from output_picture, which also tells the
 * user why a picture was refused, so its callers just stop on a null image. The commands that need
 * settings take the pin's own store, else the program's shared one.
 */
#include "pin/output/pin_output.h"

#include "core/code_points.h"
#include "core/logger.h"
#include "pin/content/pin_content.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "save/file_naming.h"
#include "save/file_reservation.h"
#include "save/image_delivery.h"
#include "save/image_format.h"
#include "save/quick_save.h"
#include "save/save_image_with_dialog.h"
#include "save/upload/upload_flow.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velqa {

namespace {

const char* const OUTPUT_LOG_TAG = "PinWindow";
const char* const OUTPUT_CONTEXT = "PinWindow";

// Each row binds a command's id, label, key and button to a PinOutput method, reached through the
// pin's PinParts. The shown test decides by the pin's state: copy needs kind 0 and no text pin,
// while upload takes any kind but 2 and no thumbnail. The copy row sets no key_scopes and so keeps
// PinCommand's default.
const PinCommand OUTPUT_ROWS[] = {
    {.id = "copy",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy"),
     .key = SettingKeyId::inapp_copy_pin,
     .button = "copy",
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return !s.text_pin && s.kind == 0; },
     .run = run_on<&PinParts::output, &PinOutput::copy_content>},
    {.id = "save",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Save as"),
     .key = SettingKeyId::inapp_save,
     .key_scopes = pin_key_scope::common,
     .button = "save",
     .menu = PIN_MENU,
     .shown = pin_shown::always,
     .run = run_on<&PinParts::output, &PinOutput::save>},
    {.id = "quick_save",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Quick save"),
     .key = SettingKeyId::inapp_quick_save,
     .key_scopes = pin_key_scope::common,
     .button = "quick_save",
     .menu = PIN_MENU,
     .shown = pin_shown::not_thumbnail,
     .run = run_on<&PinParts::output, &PinOutput::quick_save>},
    {.id = "upload",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Upload"),
     .key = SettingKeyId::inapp_upload,
     .key_scopes = pin_key_scope::common,
     .button = "upload",
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return s.kind != 2 && !s.thumbnail; },
     .run = run_on<&PinParts::output, &PinOutput::upload>},
};

} // namespace

// The span points at a table with static storage, so it stays valid without any PinOutput object.
std::span<const PinCommand> PinOutput::commands()
{
    return OUTPUT_ROWS;
}

// The pin's copy action: the content's own copy (the selected files, the animation file, a text
// pin's text), else the image.
PinOutput::PinOutput(const PinContext& context) : context_(context) {}

void PinOutput::copy_content()
{
    // A true result from copy() means that the content has dealt with the action, so no image
    // follows.
    if (context_.modes.closing || context_.content->copy())
        return;
    copy_image();
}

void copy_text_to_clipboard(const PinContext& context, const QString& text, const QString& html)
{
    // Returns before the clipboard is touched, so what it held stays there.
    if (text.isEmpty()) {
        context.show_indicator(velqa::tr("No text was recognized", OUTPUT_CONTEXT));
        return;
    }
    if (html.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    } else {
        auto* data = new QMimeData;
        // Both forms are set, so a program that takes no HTML can still paste the plain text.
        data->setText(text);
        data->setHtml(html);
        // The clipboard takes ownership of data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // The length only: what a user copies stays out of the log.
    log_info({"已复制钉图文字: {count} 字符", {{"count", qint64(code_point_count(text))}}}, OUTPUT_LOG_TAG);
    context.show_indicator(velqa::tr("Text copied", OUTPUT_CONTEXT));
}

void PinOutput::save()
{
    if (context_.modes.closing || context_.content->save())
        return;
    ToolSettingsManager* settings = settings_store();
    if (!settings)
        return;
    // The format and options go in before rendering because the content may refuse a picture on
    // their account.
    const QImage image = output_picture(settings->screenshot_format(), save_options_from_settings(*settings));
    if (image.isNull())
        return;
    const QString name = capture_file_name(*settings, FileNameKind::Pinned, QString());
    save_image_with_dialog(&context_.window, image, name, settings, velqa::tr("Save Pin Image", OUTPUT_CONTEXT));
}

void PinOutput::quick_save()
{
    if (context_.modes.closing)
        return;
    ToolSettingsManager* settings = settings_store();
    if (!settings)
        return;
    QuickSaveResult result;
    // An engaged result means that the content made its own attempt, successful or not; the image
    // is rendered only when there is none. Both ways end in the same log line and report below.
    if (std::optional<QuickSaveResult> own = context_.content->quick_save(*settings)) {
        result = *own;
    } else {
        const QImage image = output_picture(settings->screenshot_format(), save_options_from_settings(*settings));
        if (image.isNull())
            return;
        result = velqa::quick_save_image(image, *settings, QStringLiteral("pinned"));
    }
    log_pin_save(result.written, result.path);
    report_quick_save(result, &context_.window, OUTPUT_CONTEXT);
}

void PinOutput::upload()
{
    if (context_.modes.closing)
        return;
    ToolSettingsManager* settings = settings_store();
    if (!settings)
        return;
    // Tested before a frame is fetched or rendered, so a missing target costs no picture.
    if (!upload::default_target(*settings)) {
        upload::toast_no_target();
        return;
    }
    // An engaged frame is used as it is: if it holds a null image, the upload ends below without
    // trying the rendered picture.
    const std::optional<QImage> frame = context_.content->upload_frame();
    const QImage image = frame ? *frame : output_picture(QStringLiteral("PNG"), SaveOptions());
    if (image.isNull())
        return;
    upload::start_upload(image, *settings, upload::Source::Pin, {});
}

void PinOutput::copy_image()
{
    // The clipboard carries the picture as PNG.
    const QImage image = output_picture(QStringLiteral("PNG"), SaveOptions());
    if (!image.isNull())
        deliver_image_async(image, true);
}

// Asks the content for a refusal before rendering, so a refused picture is never drawn. A reason
// found before or after the render goes through one report: a warning in the log and a dialog that
// does not block the pin.
QImage PinOutput::output_picture(const QString& format, const SaveOptions& options) const
{
    const PinContent& content = *context_.content;
    std::optional<QString> why = content.picture_refusal(context_.window.devicePixelRatioF(), format, options);
    QImage image;
    if (!why) {
        image = context_.rendered_image();
        // A null render gets the memory message only when the content renders its own output.
        if (image.isNull() && content.renders_own_output())
            why = velqa::tr("There is not enough memory for this page's picture, so no picture was made.",
                            OUTPUT_CONTEXT);
    }
    if (why) {
        log_warning({"钉图图像未生成: {why}", {{"why", *why}}}, OUTPUT_LOG_TAG);
        StandardDialog::showNonModal(&context_.window, velqa::tr("No picture made", OUTPUT_CONTEXT), *why, false);
    }
    return image;
}

// Can still return null when neither store exists, so callers test the result before use.
ToolSettingsManager* PinOutput::settings_store() const
{
    ToolSettingsManager* own = context_.settings;
    return own ? own : ToolSettingsManager::instance();
}

} // namespace velqa
