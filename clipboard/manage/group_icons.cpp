/*
 * Decides which icon stands for a group. effective_group_icon prefers the group's own icon, while
 * retarget_default_icon keeps an icon only if it is not one of the defaults; both otherwise fall
 * back on default_group_icon, which goes by type and filter rule.
 */
#include "clipboard/manage/group_icons.h"

#include "clipboard/kind_info.h"

namespace velqa::clipboard {

namespace {

const QString kOrdinaryIcon = QStringLiteral("📁");
const QString kLaunchIcon = QStringLiteral("⚡");
const QString kHiddenIcon = QStringLiteral("🙈");
const QString kAppFilterIcon = QStringLiteral("🧩");

// A key without a row in the table gets the text kind's icon, and the folder if that row is absent
// too.
QString kind_icon(const QString& key)
{
    if (const KindInfo* info = find_kind_info(key))
        return info->icon;
    const KindInfo* text = find_kind_info(content_kind_name(ContentKind::Text));
    return text ? text->icon : kOrdinaryIcon;
}

} // namespace

QString default_group_icon(qint64 group_type, const std::optional<FilterRule>& rule)
{
    switch (group_type) {
    case 1:
        return kLaunchIcon;
    case 2:
        return kHiddenIcon;
    case 3:
        // The kind is tested first, so a rule with both a kind and an app shows the kind's icon.
        if (rule && rule->kind)
            return kind_icon(*rule->kind);
        if (rule && rule->app)
            return kAppFilterIcon;
        return kind_icon(content_kind_name(ContentKind::Text));
    default:
        return kOrdinaryIcon;
    }
}

QString effective_group_icon(const std::optional<QString>& icon, qint64 group_type,
                             const std::optional<FilterRule>& rule)
{
    if (icon && !icon->isEmpty())
        return *icon;
    return default_group_icon(group_type, rule);
}

QString effective_group_icon(const ClipboardGroup& group)
{
    return effective_group_icon(group.icon, group.group_type, group.filter_rule);
}

const QSet<QString>& default_group_icons()
{
    static const QSet<QString> icons = [] {
        // An icon newly returned by default_group_icon must be in this set as well, or
        // retarget_default_icon would keep it as a user's choice.
        QSet<QString> set{kOrdinaryIcon, kLaunchIcon, kHiddenIcon, kAppFilterIcon};
        for (const KindInfo* info : labelled_kinds())
            set.insert(info->icon);
        return set;
    }();
    return icons;
}

QString retarget_default_icon(const QString& icon, qint64 group_type, const std::optional<FilterRule>& rule)
{
    // A group with ⚡ that changes to type 2 gets 🙈, since ⚡ is in the set.
    if (!icon.isEmpty() && !default_group_icons().contains(icon))
        return icon;
    return default_group_icon(group_type, rule);
}

} // namespace velqa::clipboard
