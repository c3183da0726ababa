/*
 * Saves an image in two steps: a name is chosen and its file reserved, then the image is encoded
 * into that path. resolve_target_path does the first step on the calling thread, so the
 * asynchronous save can return the path while run_save_job still writes on the background task.
 * Failures to find a name travel as exceptions; both save functions turn them into a log line and
 * an empty result, while target_path lets them through to its caller.
 */
#include "save/save_service.h"

#include "core/background_tasks.h"
#include "core/logger.h"
#include "save/file_naming.h"
#include "save/file_reservation.h"
#include "save/image_writing.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <exception>
#include <stdexcept>

namespace velqa {

namespace {

const QString kSaveTag = QStringLiteral("Save");

// Only an empty text means an ordinary screenshot. Any text other than "pinned" counts as a long
// screenshot, so a new kind gets that rule unless it is added here.
int naming_kind(const QString& kind)
{
    if (kind == QLatin1String("pinned"))
        return Pinned;
    return kind.isEmpty() ? Screenshot : LongScreenshot;
}

void log_unresolved(const std::exception& error)
{
    log_warning({"保存失败: 无法确定文件名 ({e})", {{"e", QString::fromUtf8(error.what())}}}, kSaveTag);
}

// The background job: the write and the callback never throw out of the task, and a write
// that failed in any way leaves no placeholder and still reports false.
void run_save_job(const QImage& image, const QString& path, const QString& format, const SaveOptions& options,
                  const SaveCallback& callback)
{
    bool written = false;
    QString why;
    try {
        written = write_image_file(image, path, format, options, &why);
    } catch (...) {
        written = false;
    }
    // This comes before the callback, so that a caller told of the failure no longer finds the
    // placeholder at that path.
    if (!written)
        discard_empty_file(path);
    if (!callback)
        return;
    // The callback has a try of its own: if it throws, a file already written stays, and the write
    // is not taken for a failed one.
    try {
        callback(written, path, why);
    } catch (...) {
        qWarning("Screenshot save worker/callback failed");
    }
}

} // namespace

SaveService::SaveService(ToolSettingsManager* settings) : settings_(settings) {}

QString SaveService::resolve_target_path(const QString& folder, const QString& kind, const QString& suffix,
                                         const QString& format) const
{
    // A relative folder is not resolved against the working directory but replaced by the
    // configured one. settings_ must not be null here, although original_suffix accepts that.
    const QString directory =
        folder.isEmpty() || !is_absolute_save_path(folder) ? settings_->screenshot_save_path() : folder;
    if (!create_folder(directory).isEmpty())
        throw std::runtime_error("Unable to create screenshot directory");
    QString name = capture_file_name(*settings_, naming_kind(kind), kind);
    if (!suffix.isEmpty())
        name += QLatin1Char('_') + suffix;
    name += image_format_extension(format);
    // The split is at the last dot, so dots from the naming rule stay in the stem:
    // "a.b_original.png" becomes "a.b_original" and ".png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = name.left(dot);
    // If the rule yields an absolute name, that name decides the location and directory is not put
    // in front of it.
    const QString stem_path = QFileInfo(stem).isAbsolute() ? stem : QDir(directory).filePath(stem);
    return reserve_unique_file_path(stem_path, name.mid(dot));
}

QString SaveService::target_path(const QString& folder, const QString& kind, const QString& suffix,
                                 const QString& format) const
{
    return resolve_target_path(folder, kind, suffix, format);
}

std::optional<QString> SaveService::save_qimage_async(const QImage& image, const QString& folder, const QString& kind,
                                                      const QString& suffix, const QString& format,
                                                      const SaveOptions& options, SaveCallback callback) const
{
    if (image.isNull())
        return std::nullopt;
    QString path;
    try {
        path = resolve_target_path(folder, kind, suffix, format);
    } catch (const std::exception& error) {
        log_unresolved(error);
        return std::nullopt;
    }
    try {
        // The job holds its own copies, so the caller may change or drop its image at once. The
        // path is copied rather than moved because it is still needed below.
        run_background_task([image, path, format, options,
                             callback = std::move(callback)] { run_save_job(image, path, format, options, callback); },
                            QStringLiteral("SaveImage"));
    } catch (const std::runtime_error& error) {
        log_warning(
            {"保存失败 {target_path}: {exc}", {{"target_path", path}, {"exc", QString::fromUtf8(error.what())}}},
            kSaveTag);
        // The task never started, so run_save_job will not clear the reservation and it has to be
        // done here.
        discard_empty_file(path);
        return std::nullopt;
    }
    return path;
}

std::optional<SaveOutcome> SaveService::save_qimage(const QImage& image, const QString& folder, const QString& kind,
                                                    const QString& suffix, const QString& format,
                                                    const SaveOptions& options, const QString& path) const
{
    if (image.isNull())
        return std::nullopt;
    QString target = path;
    // A given path bypasses folder, kind and suffix entirely; they matter only for a name made
    // here.
    if (target.isEmpty()) {
        try {
            target = resolve_target_path(folder, kind, suffix, format);
        } catch (const std::exception& error) {
            log_unresolved(error);
            return std::nullopt;
        }
    }
    SaveOutcome outcome{false, target, {}};
    outcome.ok = write_image_file(image, target, format, options, &outcome.why);
    return outcome;
}

std::optional<QString> SaveService::save_original_beside(const QImage& original, const QString& saved_path,
                                                         const QString& suffix, const SaveOptions& options) const
{
    return save_image_beside(original, saved_path, suffix, options);
}

QString SaveService::original_suffix() const
{
    // The fallback applies only when the list is too short to have this entry; an entry that is
    // present but empty is returned as it is.
    const QStringList rules = settings_ ? file_name_rules(*settings_) : default_file_name_rules();
    return rules.value(OriginalSuffix, QStringLiteral("original"));
}

} // namespace velqa
