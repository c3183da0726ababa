#pragma once
// What the application shares with the update helper: the protocol number of its event and
// control lines, the edition this build asks for, and the interface text of each failure code.

#include <QString>

namespace velqa {

inline constexpr int UPDATER_PROTOCOL = 1;
inline constexpr char UPDATER_VARIANT[] = "lite";
// Event and control lines longer than this are refused by both ends.
inline constexpr qsizetype UPDATER_MAX_LINE_BYTES = 65536;

// The translated text shown for the code of an "error" event (context "UpdaterProcess").
QString updater_error_text(const QString& code);

} // namespace velqa
