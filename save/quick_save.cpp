/*
 * Saves a finished image by the user's settings and tells the user how it went. Both save
 * functions take the encoder options and the format from save_choices and hand the image to a
 * SaveService, one waiting for the outcome and the other passing done along. The waiting one
 * returns a QuickSaveResult, which report_quick_save turns into a toast or a message.
 */
#include "save/quick_save.h"

#include "save/image_format.h"
#include "save/image_writing.h"
#include "save/save_service.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"

#include <QFileInfo>

namespace velqa {

namespace {

// The encoder's options and the format the settings give for the image.
std::pair<SaveOptions, QString> save_choices(const QImage& image, ToolSettingsManager& settings)
{
    const SaveOptions options = save_options_from_settings(settings);
    return {options, format_for_image_size(settings.screenshot_format(), image.width(), image.height(), options)};
}

} // namespace

QuickSaveResult quick_save_image(const QImage& image, ToolSettingsManager& settings, const QString& kind)
{
    const auto [options, format] = save_choices(image, settings);
    const std::optional<SaveOutcome> outcome =
        SaveService(&settings).save_qimage(image, settings.screenshot_save_path(), kind, QString(), format, options);
    // No outcome becomes a default result: not written, with an empty path, which
    // report_quick_save reads as no file reserved.
    if (!outcome)
        return {};
    return {outcome->ok, outcome->path, outcome->why};
}

std::optional<QString>
quick_save_image_in_background(const QImage& image, ToolSettingsManager& settings,
                               std::function<void(bool written, const QString& path, const QString& why)> done,
                               const QString& kind)
{
    const auto [options, format] = save_choices(image, settings);
    return SaveService(&settings).save_qimage_async(image, settings.screenshot_save_path(), kind, QString(), format,
                                                    options, std::move(done));
}

void report_quick_save(const QuickSaveResult& result, QWidget* parent, const char* context)
{
    if (result.written) {
        show_toast(tr("Saved: %1", context).arg(QFileInfo(result.path).fileName()));
        return;
    }
    // An empty path means that there is no file to name, so the text blames the folder or the
    // name; otherwise it is made from the path and the reason.
    const QString text = result.path.isEmpty() ? tr("Cannot create the save folder or reserve a file name.", context)
                                               : save_failure_text(result.path, result.why);
    StandardDialog::showMessage(parent, tr("Save Failed", context), text);
}

} // namespace velqa
