#pragma once
// Path tags: named favourite save folders, stored in one setting as "name|path" entries and
// shared by every save dialog. A name may hold "|" (an entry splits at its last one).
// Threads: the settings' thread.

#include <QString>

#include <vector>

namespace velqa {

class ToolSettingsManager;

struct PathTag {
    QString name;
    QString path;

    bool operator==(const PathTag&) const = default;
};

// The stored tags; the single tag "Desktop" (the user's desktop folder) when none is usable.
std::vector<PathTag> load_path_tags(const ToolSettingsManager* settings);
void store_path_tags(ToolSettingsManager* settings, const std::vector<PathTag>& tags);
// Trimmed, "\" as "/", cleaned.
QString clean_tag_path(const QString& path);
// Both paths name the same folder, compared without regard to case.
bool same_tag_path(const QString& a, const QString& b);

} // namespace velqa
