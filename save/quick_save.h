#pragma once
// The quick save of a finished capture: written at once on the calling thread (or on a background
// thread) into the save folder, under a new name by the screenshot rule, in the configured
// format; the user is told with a toast, or a "Save Failed" message when nothing was written.
// The editor and the captures that skip it share it. Called on the GUI thread.

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velqa {

class ToolSettingsManager;

struct QuickSaveResult {
    bool written = false;
    QString path; // the reserved file, empty when none could be reserved
    QString why;  // what went wrong when not written, in the system's words; may be empty
};

// kind names the file by its rule: empty for a capture, "pinned" for a pin.
QuickSaveResult quick_save_image(const QImage& image, ToolSettingsManager& settings, const QString& kind = {});
// The same save with the file written on a background thread: the name is reserved here and
// returned (none when no file could be reserved, and then done is never called); done is called
// on the background thread once the file is written or the write failed.
std::optional<QString>
quick_save_image_in_background(const QImage& image, ToolSettingsManager& settings,
                               std::function<void(bool written, const QString& path, const QString& why)> done,
                               const QString& kind = {});
// The toast on success; on failure the message over parent (may be null). The texts are
// translated in the caller's context.
void report_quick_save(const QuickSaveResult& result, QWidget* parent, const char* context = "ActionTools");

} // namespace velqa
