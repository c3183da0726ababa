#include "clipboard/manage/manage_saves.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/file_content_json.h"

#include <QUrl>

#include <algorithm>

namespace velqa::clipboard {

SaveResult save_content_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                             const QString& content, ContentKind content_type, const std::optional<QString>& title)
{
    const QString created = QStringLiteral("created");
    if (item_id) {
        if (manager.update_item(*item_id, content, title))
            return {true, QStringLiteral("updated"), QString(), item_id};
        return {false, QStringLiteral("updated"), QStringLiteral("update_content_failed"), item_id};
    }
    const std::optional<qint64> new_id = manager.add_item(content, content_kind_name(content_type), title);
    if (!new_id)
        return {false, created, QStringLiteral("add_content_failed"), std::nullopt};
    if (!manager.move_item_to_group(*new_id, group_id))
        return {false, created, QStringLiteral("move_to_group_failed"), new_id};
    return {true, created, QString(), new_id};
}

SaveResult save_text_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                          const QString& content, const std::optional<QString>& title)
{
    return save_content_item(manager, item_id, group_id, content, ContentKind::Text, title);
}

SaveResult save_file_item(ClipboardManager& manager, std::optional<qint64> item_id, qint64 group_id,
                          const QString& path, const std::optional<QString>& title)
{
    return save_content_item(manager, item_id, group_id, file_content_json(path), ContentKind::File, title);
}

SaveResult save_group(ClipboardManager& manager, std::optional<qint64> group_id, const QString& name,
                      const QString& icon, int group_type, const std::optional<FilterRule>& rule)
{
    if (group_id) {
        if (manager.update_group(*group_id, name, std::nullopt, icon, group_type, rule))
            return {true, QStringLiteral("updated"), QString(), group_id};
        return {false, QStringLiteral("updated"), QStringLiteral("update_group_failed"), std::nullopt};
    }
    const std::optional<qint64> new_id = manager.create_group(name, std::nullopt, icon, group_type, rule);
    if (!new_id || *new_id == 0)
        return {false, QStringLiteral("created"), QStringLiteral("create_group_failed"), std::nullopt};
    return {true, QStringLiteral("created"), QString(), new_id};
}

bool group_name_taken(const QList<ClipboardGroup>& groups, const QString& name, std::optional<qint64> excluded_id)
{
    return std::any_of(groups.cbegin(), groups.cend(),
                       [&](const ClipboardGroup& group) { return group.name == name && group.id != excluded_id; });
}

bool is_savable_link(const QString& content)
{
    const QString candidate =
        content.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("https://") + content : content;
    const QUrl url(candidate, QUrl::TolerantMode);
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("file")};
    const bool spaced = std::any_of(content.cbegin(), content.cend(), [](QChar c) { return c.isSpace(); });
    return url.isValid() && !url.isRelative() && !url.authority().isEmpty() &&
           schemes.contains(url.scheme().toLower()) && !spaced;
}

} // namespace velqa::clipboard
