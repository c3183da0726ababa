#pragma once
// The icons a group shows when the user chose none: one per group type, a filter group's by the
// kind it filters. An icon from this set still follows the type when the type changes; any other
// icon is the user's and stays.

#include "clipboard/clipboard_item.h"

#include <QSet>
#include <QString>

#include <optional>

namespace velqa::clipboard {

QString default_group_icon(qint64 group_type, const std::optional<FilterRule>& rule);
// The group's own icon when it has a non-empty one, else the default of its type and rule.
QString effective_group_icon(const std::optional<QString>& icon, qint64 group_type,
                             const std::optional<FilterRule>& rule);
QString effective_group_icon(const ClipboardGroup& group);
const QSet<QString>& default_group_icons();
QString retarget_default_icon(const QString& icon, qint64 group_type, const std::optional<FilterRule>& rule);

} // namespace velqa::clipboard
