#pragma once
// What the application shares with the update helper: the protocol number of its event and
// control lines, the edition this build asks for, the interface text of each failure code and
// the log's form of the helper's messages.

#include "core/log_message.h"

#include <QString>
#include <QStringList>

namespace velqa {

inline constexpr int UPDATER_PROTOCOL = 1;
inline constexpr char UPDATER_VARIANT[] = "lite";
// Event and control lines longer than this are refused by both ends.
inline constexpr qsizetype UPDATER_MAX_LINE_BYTES = 65536;

// "--language" and the interface language's code, which every helper job is started with so that
// its messages speak that language.
QStringList updater_language_arguments();
// The translated text shown for the code of an "error" event (context "UpdaterProcess").
QString updater_error_text(const QString& code);
// The message of an "error" event as the log writes it: the helper writes its messages in
// Chinese, so one the helper is known to write becomes a log template (with the values it was
// composed around), which the log gives in its own language; any other stays as it came.
LogMessage updater_message_for_log(const QString& message);

} // namespace velqa
