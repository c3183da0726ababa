#pragma once
// What ties velqa to the user's session: the start-up entry, the Start-menu shortcut, the
// per-user data and log folders, the default text font per interface language, the test-sandbox
// switch and the packaged-app state. The desktop files themselves are written by
// platform/base/desktop_entries.h; this layer keeps the program's rules (sandbox guard, legacy names,
// app-id checks, log lines).
//
// Threads: ensure_start_menu_shortcut, read_shortcut and create_shortcut run on the
// "StartMenuShortcut" worker; the rest on the GUI thread, except is_packaged_app and the font
// table, which are safe from any thread.

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqa {

// Start-up entry
// The program path of the entry that starts velqa at sign-in, when there is one.
std::optional<QString> read_startup_entry();
// Trimmed; a leading double quote gives the text up to the next one (or the end), else all of it.
QString program_path_of_command(const QString& command);
// Creates (for the running executable) or removes the entry; nothing in a packaged install. Under
// the test sandbox the entry lies in the sandbox's autostart folder.
// Failures are silent log entries.
void set_startup_entry(bool enable);
// True when the entry exists and the desktop session has it turned off.
bool is_startup_entry_disabled();

// Shortcuts
struct ShortcutInfo {
    QString target; // the program the shortcut starts, as stored; empty when unreadable
    QString app_id; // the app id it carries; empty when absent
};

// Makes folder hold name + the shortcut suffix starting target with app_id, and removes this
// program's shortcuts under legacy_names. A shortcut with another app id is never touched.
void ensure_start_menu_shortcut(const QString& folder, const QString& name, const QStringList& legacy_names,
                                const QString& target, const QString& app_id);
ShortcutInfo read_shortcut(const QString& path);
bool create_shortcut(const QString& path, const QString& target, const QString& app_id);
// The folder of the user's Start-menu programs (where ensure_start_menu_shortcut is pointed).
QString start_menu_programs_dir();

// Environment
// The program's per-user local data folder (not created here).
QString local_app_data_dir();
// local_app_data_dir() + "/Logs": the default log folder and the folder of the crash logs.
QString default_log_dir();
// The value of VELQA_TEST_SANDBOX, read on every call; empty when unset.
QString test_sandbox_variable();
// Whether the process has a package identity; never here.
bool is_packaged_app();

// Fonts (families in the program's vocabulary; platform::installed_font_family maps them)
QString system_default_font_family();
QStringList font_family_candidates();
// language absent: the current interface language code.
QString default_font_family(const std::optional<QString>& language = std::nullopt);
QString resolve_font_family(const QString& requested, const std::optional<QString>& language = std::nullopt);
// The font a tool draws with for a family of that vocabulary, mapped as the kit maps its own:
// family() stays the given name (what the settings store and the font lists show), and the
// installed counterpart follows it, so the face drawn is the platform's and not a fallback.
QFont tool_font(const QString& family);

} // namespace velqa
