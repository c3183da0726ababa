/*
 * Sends an image to one of two dialogs and tells the caller only whether a file was written. The
 * program's own dialog is used when the setting allows it; the system dialog runs in its place, or
 * after it when the user switched over there. The system branch must also turn a typed name and a
 * filter into a path and a format, which the two functions in the middle do from the strings
 * alone. Both branches log the path they wrote.
 */
#include "save/save_image_with_dialog.h"

#include "core/logger.h"
#include "save/file_reservation.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "save/save_image_dialog.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velqa {

namespace {

void log_saved(const QString& path)
{
    log_info({"已保存到: {file_path}", {{"file_path", path}}}, QStringLiteral("Action"));
}

// Returns false both for a dismissed dialog and for a failed write; the failure has already been
// shown to the user by then.
bool save_with_system_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                             ToolSettingsManager* settings, const QString& caption)
{
    // The configured format only shapes the suggested file name. What is written follows from the
    // name and filter the user picks.
    const QString format = settings ? normalize_image_format(settings->screenshot_format()) : QStringLiteral("PNG");
    const QString default_file = settings
                                     ? ensure_save_directory(*settings, suggested_name + image_format_extension(format))
                                     : suggested_name + image_format_extension(format);
    const auto [chosen, filter] =
        get_save_file_name(parent, caption.isEmpty() ? tr("Save Screenshot", "ActionTools") : caption, default_file,
                           QStringLiteral("PNG (*.png);;JPG (*.jpg);;BMP (*.bmp);;WebP (*.webp);;PDF (*.pdf)"));
    if (chosen.isEmpty())
        return false;
    const auto [path, chosen_format] = resolve_chosen_save_path(chosen, filter);
    const SaveOptions options = settings ? save_options_from_settings(*settings) : SaveOptions{};
    QString why;
    if (!write_image_file(image, path, chosen_format, options, &why)) {
        StandardDialog::showMessage(parent, tr("Save Failed", "ActionTools"), save_failure_text(path, why));
        return false;
    }
    log_saved(path);
    return true;
}

} // namespace

QString save_format_for(const QString& path, const QString& selected_filter)
{
    static const QRegularExpression filter_extension(QStringLiteral("\\*\\.(\\w+)"));
    const QString suffix = QFileInfo(path).suffix();
    // A known suffix wins over the filter: "photo.webp" chosen under the JPG filter is written as
    // WebP.
    if (is_supported_image_format(suffix))
        return normalize_image_format(suffix);
    // Takes the first pattern in the filter, so "JPG (*.jpg)" captures "jpg" and gives "JPG".
    const QRegularExpressionMatch match = filter_extension.match(selected_filter);
    if (match.hasMatch())
        return match.captured(1).toUpper();
    return QStringLiteral("PNG");
}

ChosenSavePath resolve_chosen_save_path(const QString& chosen, const QString& selected_filter)
{
    const QString format = save_format_for(chosen, selected_filter);
    // Must be the same test as in save_format_for(): a name is kept as typed exactly when its own
    // suffix decided the format. "report.v2" has the suffix "v2", so it gets an extension after
    // it.
    if (is_supported_image_format(QFileInfo(chosen).suffix()))
        return {chosen, format};
    return {chosen + image_format_extension(format), format};
}

bool save_image_with_dialog(QWidget* parent, const QImage& image, const QString& suggested_name,
                            ToolSettingsManager* settings, const QString& caption)
{
    // Replaced before the first use, so both dialogs work with the same store.
    if (!settings)
        settings = ToolSettingsManager::instance();
    if (use_modern_save_dialog(settings)) {
        const SaveDialogResult result = exec_save_image_dialog(parent, image, suggested_name, settings);
        if (result.status == SaveDialogStatus::Saved) {
            log_saved(result.path);
            return true;
        }
        // Only a cancel stops here. UseClassic falls through to the system dialog with the same
        // image and suggested name.
        if (result.status == SaveDialogStatus::Cancelled)
            return false;
    }
    return save_with_system_dialog(parent, image, suggested_name, settings, caption);
}

} // namespace velqa
