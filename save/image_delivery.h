#pragma once
// Hands a finished image to the clipboard, and to the save folder when saving is on, without
// making the GUI thread wait: one process-wide first-in-first-out queue of clipboard jobs,
// drained by one background task "ClipboardWrite" that encodes the formats and then has the GUI
// thread, which owns the clipboard, publish them. A job counts as done only once the clipboard
// holds its data. A copy may name the file its save is writing; when that save fails the copy is
// offered again without the file, so the clipboard never names a file that is not there. While
// this process owns the clipboard and no clipboard manager would keep a copy, an event-loop lock
// keeps a one-shot start serving it until another program takes the clipboard over, or until
// the start has handed it to a process that outlives it (clipboard_served_elsewhere).

#include "platform/clipboard.h"
#include "save/image_format.h"

#include <QImage>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velqa {

class SaveService;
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

// Where a delivery saves its image, on the background task "ClipboardDeliverSave", in parallel
// with the copy; the service names the file by the rule of naming_kind.
struct DeliverySave {
    std::shared_ptr<SaveService> service;
    QString folder;
    // Empty for a capture, "pinned" for a pin, a long screenshot's name prefix for one.
    QString naming_kind;
    QString format;
    SaveOptions options;
    // The capture without its annotations, written beside the saved file; null for none.
    QImage original;
    // With a copy: the path the save will write goes on the clipboard beside the image, so that
    // file managers and chat programs can paste the file itself.
    bool write_file_reference = false;
};

// kind: "capture" or "pin"; any other kind throws std::invalid_argument, unless the one-capture
// save folder of the command line is set. Saves as well when the kind's saving switch is on (or
// that folder is set), and then, when the settings ask for it, the original (the capture without
// its annotations; null when it has none) beside the saved file. A capture's file is named by
// the screenshot rule, or by the long-screenshot rule with prefix in it when one is given. Null
// when nothing was started (a null image, neither copy nor save).
std::shared_ptr<Delivery> deliver_capture(const QImage& image, ToolSettingsManager* settings, bool copy,
                                          const QString& kind, const QImage& original = {}, const QString& prefix = {});
std::shared_ptr<Delivery> deliver_image_async(const QImage& image, bool copy,
                                              std::optional<DeliverySave> save = std::nullopt);

// Synchronous: encodes on the calling thread and returns once the clipboard holds the image.
// Off the GUI thread the GUI thread publishes it.
void copy_image_to_clipboard(const QImage& image, const QString& file_path = {});

// True when no clipboard job is queued or running. Without a time-out waits until then. On the
// GUI thread the waiting publishes the writes the jobs hand to it.
bool wait_for_clipboard_writes(std::optional<double> seconds = std::nullopt);

// Whether this process holds an event-loop lock for the clipboard it serves.
bool serving_clipboard();
// After this process put anything else on the clipboard (text, a table) through Qt's clipboard:
// a one-shot start keeps serving it, as it does an image, while no clipboard manager would keep
// a copy.
void keep_serving_clipboard();

// Called on the GUI thread each time this process has put something on the clipboard and serves
// it: a delivery's image (however it was offered) or what keep_serving_clipboard announced. One
// listener; an empty function removes it.
void set_clipboard_served_listener(std::function<void()> listener);
// A copy that names its file is offered through the platform's clipboard owner, not Qt's
// clipboard: its targets, while that owner still holds the clipboard; empty otherwise.
std::vector<platform::ClipboardTarget> exact_clipboard_targets();
// The clipboard holds this process's copy naming a file that its save is still writing. Once the
// save has ended the served listener is told again: of the copy as it was when the file was
// written, of the copy offered again without the file when nothing was.
bool clipboard_file_being_written();
// Called on the GUI thread when a delivery's save wrote nothing, after a copy naming the file has
// been offered again without it: path is the file it was to write, empty when no name could be
// reserved (the save folder cannot be made), and why what went wrong (may be empty). One
// listener; an empty function removes it.
void set_failed_save_listener(std::function<void(const QString& path, const QString& why)> listener);
// Another process serves what this one put on the clipboard now (a one-shot start handed it
// over): the lock that kept this process serving goes at once.
void clipboard_served_elsewhere();

} // namespace velqa
