/*
 * Converts between the stored "name|path" strings and PathTag values, and compares folder paths by
 * a normalized spelling rather than by their raw text.
 */
#include "save/path_tags.h"

#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace velqa {

std::vector<PathTag> load_path_tags(const ToolSettingsManager* settings)
{
    std::vector<PathTag> tags;
    for (const QString& entry : settings->save_dialog_path_tags()) {
        const qsizetype bar = entry.lastIndexOf(QLatin1Char('|'));
        // Skips an entry without a bar, with an empty name or with an empty path. "a|b|C:/x" gives
        // the name "a|b" and the path "C:/x".
        if (bar <= 0 || bar == entry.size() - 1)
            continue;
        tags.push_back({entry.left(bar), entry.mid(bar + 1)});
    }
    // The default is only returned here, not written to the settings.
    if (tags.empty()) {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        tags.push_back({tr("Desktop", "SaveImageDialog"), QDir::toNativeSeparators(desktop)});
    }
    return tags;
}

void store_path_tags(ToolSettingsManager* settings, const std::vector<PathTag>& tags)
{
    QStringList entries;
    for (const PathTag& tag : tags)
        entries << tag.name + QLatin1Char('|') + tag.path;
    settings->set_value(QStringLiteral("save_dialog_path_tags"), entries);
}

QString clean_tag_path(const QString& path)
{
    QString cleaned = path.trimmed();
    cleaned.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(cleaned);
}

bool same_tag_path(const QString& a, const QString& b)
{
    // Compares text only, without touching the disk: "C:\Pics\" and "c:/pics" match, but a link
    // and its target do not.
    return clean_tag_path(a).compare(clean_tag_path(b), Qt::CaseInsensitive) == 0;
}

} // namespace velqa
