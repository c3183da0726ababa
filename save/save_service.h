#pragma once
// The saving service: a finished image, a folder, a kind text and a format in; a file named by
// the kind's rule out, reserved at once and encoded on the caller's thread or on the background
// task "SaveImage". Its only state is the settings store it reads the save folder and the rules
// from, and its operations are const, so callers make one where they need it.
// Threads: the service is used on the settings' thread; the asynchronous save's completion
// callback runs on the task's own thread (a caller that touches widgets posts back itself).

#include "save/image_format.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace velqa {

class ToolSettingsManager;

struct SaveOutcome {
    bool ok = false;
    QString path;
    QString why; // what went wrong when not ok, in the system's words; may be empty
};

// why: what went wrong when not written (may be empty).
using SaveCallback = std::function<void(bool written, const QString& path, const QString& why)>;

class SaveService {
  public:
    explicit SaveService(ToolSettingsManager* settings);

    // The reserved path when the save was started, nothing when not (the callback then never
    // runs). Once started, the callback runs exactly once: (true, path) when written, else
    // (false, path, why) with the reservation removed.
    std::optional<QString> save_qimage_async(const QImage& image, const QString& folder, const QString& kind,
                                             const QString& suffix, const QString& format, const SaveOptions& options,
                                             SaveCallback callback) const;
    // Writes on this thread; an empty path reserves one as the asynchronous save does, a given
    // path is written exactly there (replacing what is there). Nothing when nothing was tried.
    std::optional<SaveOutcome> save_qimage(const QImage& image, const QString& folder, const QString& kind,
                                           const QString& suffix, const QString& format, const SaveOptions& options,
                                           const QString& path = {}) const;
    // Writes the unannotated image beside a saved annotated one, as "<stem>_<suffix><ext>" in its
    // folder under a newly reserved name; the path written, or nothing (a null image, an empty
    // path, no free name).
    std::optional<QString> save_original_beside(const QImage& original, const QString& saved_path,
                                                const QString& suffix, const SaveOptions& options) const;
    // The suffix of that companion file: the settings' rule for it, "original" by default.
    QString original_suffix() const;
    // Reserves a path exactly as a save would; a caller that gives up calls discard_empty_file.
    QString target_path(const QString& folder, const QString& kind, const QString& suffix, const QString& format) const;
    // Folder (the configured one unless absolute), name by the kind's rule, reservation; throws
    // std::runtime_error.
    QString resolve_target_path(const QString& folder, const QString& kind, const QString& suffix,
                                const QString& format) const;

  private:
    ToolSettingsManager* settings_;
};

} // namespace velqa
