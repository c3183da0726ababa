#pragma once
// The settings files' own faults, which no setting's value shows: a file that did not read whole
// (a damaged section header ends the reading of an INI file, and the next write would drop all
// that follows), and a file that cannot be written (a read-only folder, a full disk). Each is
// logged with its reason and handed, once per cause, to the one receiver that tells the user (the
// tray); this library has no words of the interface, so the receiver words it.
//
// Threads: the GUI thread, like the settings manager.

#include "core/log_message.h"

#include <QString>

#include <functional>
#include <optional>

class QSettings;

namespace velqa {

struct SettingsFileNotice {
    enum class Kind {
        kept_aside, // the file did not read whole: copy holds it as it was
        not_saved,  // the file could not be written: cause says why
    };
    enum class Cause {
        none,
        folder_not_writable, // the folder refuses a new file (read-only, no right to write)
        disk_full,           // the folder takes a file but not its bytes
        file_not_written,    // the folder takes a file, yet the settings file was not written
    };
    Kind kind = Kind::not_saved;
    Cause cause = Cause::none;
    QString file; // native separators
    QString copy; // kept_aside: the copy, native separators
    QString detail;
};

// A line of the settings files' health under the tag "Settings": at once when the logger runs,
// else queued for it (the files are opened during start-up). level: 20 information, 30 warning,
// 40 error.
void log_settings_file_line(int level, const LogMessage& message);

using SettingsNoticeReceiver = std::function<void(const SettingsFileNotice&)>;

// The receiver of the notices; what was noticed before one was set is handed to it at once.
// An empty receiver stops the telling (the notices are kept again).
void set_settings_notice_receiver(SettingsNoticeReceiver receiver);
void tell_settings_notice(const SettingsFileNotice& notice);

// For an INI store whose file holds entries the store did not read: the file copied beside it as
// "<name>.damaged-<UTC date and time>" before anything rewrites it, logged and told. Returns the
// copy, empty when the file read whole, is no INI file, or could not be copied (logged).
QString keep_unread_settings_file(const QSettings& store);

// Why a sync of store did not write its file, found by a trial write of a few KiB beside it:
// nothing when that write succeeds and the store reports no error.
std::optional<SettingsFileNotice> unsaved_settings_cause(const QSettings& store, bool store_failed);

} // namespace velqa
