#pragma once
// The file manager's "Pin to Screen with velqa" entry for image files, and optionally text
// files, kept in line with the setting "app/explorer_context_menu".

#include <QString>
#include <QStringList>

namespace velqa {

enum class ExplorerMenuMode { Off = 0, Images = 1, ImagesText = 2 };

struct FileTypeRow {
    const char* suffix;
    const char* mime_type;
    bool text; // false: an image type
};

// The 13 image and 9 text types, in their fixed order.
extern const FileTypeRow EXPLORER_FILE_TYPES[22];

// Lower-cases the suffix (no dot) and looks it up.
bool is_image_suffix(const QString& suffix);
bool is_text_suffix(const QString& suffix);

// Exact names "off", "images", "images_text"; anything else is Off.
ExplorerMenuMode explorer_menu_mode_from_name(const QString& name);
QString explorer_menu_mode_name(ExplorerMenuMode mode);

struct ExplorerMenuConfig {
    ExplorerMenuMode mode = ExplorerMenuMode::Off;
    QString label;
    QString executable; // native separators
};

// "velqa.<lower-cased base name of the executable>.Pin": a renamed program gets its own entry.
QString explorer_verb_name(const QString& executable);
QStringList explorer_mime_types(ExplorerMenuMode mode);

// Installs or removes the entry; true when anything changed.
bool apply_explorer_menu(const ExplorerMenuConfig& config);
// setting: the value of "app/explorer_context_menu".
void refresh_explorer_menu(const QString& setting);

// The packaged install's three-line preference file; written only when its bytes change.
QByteArray explorer_menu_preferences(const ExplorerMenuConfig& config);
bool write_explorer_menu_preferences(const ExplorerMenuConfig& config, const QString& path);

} // namespace velqa
