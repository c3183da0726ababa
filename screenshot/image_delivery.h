#pragma once
// Hands a finished image to the clipboard without making the GUI thread wait: one process-wide
// first-in-first-out queue of clipboard jobs, drained by one background task "ClipboardWrite"
// that encodes the formats and then has the GUI thread, which owns the clipboard, publish them.
// A job counts as done only once the clipboard holds its data. While this process owns the
// clipboard and no clipboard manager would keep a copy, an event-loop lock keeps a one-shot
// start serving it until another program takes the clipboard over.

#include <QImage>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace velqa {

class ToolSettingsManager;

// One hand-over; its parts finish on the background tasks.
class Delivery {
  public:
    explicit Delivery(int parts) : pending_parts_(parts) {}
    void finish_part();
    int pending_parts() const;
    // True once every part has finished, at once or before the time-out.
    bool wait(double seconds) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    int pending_parts_;
};

// kind: "capture" or "pin"; any other kind throws std::invalid_argument. Null when nothing was
// started (a null image, or no copy asked).
std::shared_ptr<Delivery> deliver_capture(const QImage& image, ToolSettingsManager* settings, bool copy,
                                          const QString& kind);
std::shared_ptr<Delivery> deliver_image_async(const QImage& image, bool copy);

// Synchronous: encodes on the calling thread and returns once the clipboard holds the image.
// Off the GUI thread the GUI thread publishes it.
void copy_image_to_clipboard(const QImage& image, const QString& file_path = {});

// True when no clipboard job is queued or running. Without a time-out waits until then. On the
// GUI thread the waiting publishes the writes the jobs hand to it.
bool wait_for_clipboard_writes(std::optional<double> seconds = std::nullopt);

// Whether this process holds an event-loop lock for the clipboard it serves.
bool serving_clipboard();

} // namespace velqa
