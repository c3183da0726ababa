#pragma once
// The base names of capture files: one user-editable rule per kind of file, with the
// placeholders "{time}", "{ms}", "{prefix}" and "{direction}", read from the settings at every
// call so that an edited rule takes effect with the next file.
// Threads: any thread; the only shared state is the extension pattern, built once.

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace velqa {

class ToolSettingsManager;

// An index into the list of rules; stored lists are read by position.
enum FileNameKind : int {
    Screenshot = 0,
    Pinned = 1,
    LongScreenshot = 2,
    Gif = 3,
    Recording = 4,
    OriginalSuffix = 5,
};
inline constexpr int kFileNameKindCount = 6;
inline constexpr int kMaxFileNameLength = 120;

// The six built-in rules in kind order (the long-screenshot rule translated now).
QStringList default_file_name_rules();
// The six rules in effect: the stored ones that validate, the built-in ones elsewhere.
QStringList file_name_rules(const ToolSettingsManager& settings);
// Empty when the rule is acceptable for the kind, else one English message.
QString validate_file_name_rule(const QString& rule, int kind);
QString render_file_name_rule(const QString& rule, const QString& prefix, const QDateTime& time);
// The base name for a new file of the kind, filled with the current local time.
QString capture_file_name(const ToolSettingsManager& settings, int kind, const QString& prefix);
// A trailing image or video extension, case-insensitive.
const QRegularExpression& image_extension_pattern();

} // namespace velqa
