#pragma once
// Entries the desktop session reads: the start-at-sign-in entry (Windows: the Run key value and
// its StartupApproved switch; here an XDG autostart .desktop file, Hidden=true when turned off)
// and Start-menu shortcuts (Windows: .lnk files with an app user model id; here applications
// .desktop files carrying the id in X-Velqa-AppID).
//
// Every function works on the folders it is given or on the sandbox-aware user folders of
// user_folders.h; the program's own rules (sandbox guard, log lines) live in core.

#include <QString>

#include <optional>

namespace velqa::platform {

// Autostart
// $XDG_CONFIG_HOME/autostart (the sandbox's "roaming/autostart" under VELQA_TEST_SANDBOX).
QString autostart_dir();

struct AutostartEntry {
    // The start command in the program's (Windows) form: the program in double quotes, then any
    // further arguments separated by spaces.
    QString command;
    // The program itself, exactly (a path may hold characters the command form cannot quote).
    QString program;
    bool turned_off = false; // Hidden=true or X-GNOME-Autostart-enabled=false
};

// The entry named name, absent when the file is missing or is no valid application entry.
std::optional<AutostartEntry> read_autostart_entry(const QString& name);

enum class EntryResult { done, not_found, failed };

// Writes name.desktop starting program (no arguments). error: why it failed.
EntryResult write_autostart_entry(const QString& name, const QString& program, QString* error = nullptr);
// Deletes name.desktop; not_found when there was none.
EntryResult remove_autostart_entry(const QString& name, QString* error = nullptr);
// The session's own on/off switch of an entry (what a sign-in settings page writes).
EntryResult set_autostart_entry_turned_off(const QString& name, bool turned_off, QString* error = nullptr);

// Shortcuts
// $XDG_DATA_HOME/applications (the sandbox's "local/applications").
QString applications_dir();
// ".desktop" here (".lnk" on Windows).
QString shortcut_suffix();

struct ShortcutFile {
    QString target; // the program of the Exec line; empty when unreadable
    QString app_id; // X-Velqa-AppID; empty when absent
};

ShortcutFile read_shortcut_file(const QString& path);
// Writes an application entry named after the file starting target, with its folder as working
// directory and app_id. False when it cannot be written.
bool write_shortcut_file(const QString& path, const QString& target, const QString& app_id, QString* error = nullptr);

} // namespace velqa::platform
