#pragma once
// Where "settings.ini" lives: the program folder of a portable install (a settings file
// already there), otherwise the product folder "Velqa" of the user's roaming data.
//
// Threads: the GUI thread. The current location is initialised once under thread-safe static
// initialisation and replaced only after a successful move.

#include <QString>

namespace velqa {

struct DataLocation {
    QString dir; // forward slashes
    bool in_program_folder = false;
};

// The current location, chosen on the first call.
DataLocation data_location();
void set_data_location(const DataLocation& location);
QString settings_file_path(const DataLocation& location);

// The folder of the running executable, forward slashes.
QString executable_dir();
// APPDATA when set, else the user's roaming data folder (the XDG config folder here).
QString roaming_base_dir();
// The program folder when it holds a regular "settings.ini", else roaming_base + "/Velqa".
DataLocation choose_data_location(const QString& program_dir, const QString& roaming_base);
// The folder offered as "the program folder": the sandbox's "program" under
// VELQA_TEST_SANDBOX, else executable_dir().
QString program_settings_dir();
// The folder offered as the roaming base by a move: the sandbox's "roaming" under
// VELQA_TEST_SANDBOX, else roaming_base_dir().
QString move_roaming_base_dir();

// Creates dir with its parents and probes it with a temporary file.
bool is_dir_writable(const QString& dir);
// Forward slashes, cleaned, compared as this platform compares file names; false for an empty a.
bool same_file_path(const QString& a, const QString& b);

// dir with forward slashes, "." and ".." resolved, no doubled or trailing separator.
QString clean_dir_path(const QString& dir);

} // namespace velqa
