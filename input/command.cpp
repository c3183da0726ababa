/*
 * Turns a key of the settings key table into what windows and the shortcuts page need of it: its
 * id, its text for tooltips, a test of input events against the user's binding, and its place in a
 * page group. The id from command_key_id ties these together, since bindings are loaded, matched
 * and forgotten by it. Bindings are read when a CommandBindings is constructed, so a later change
 * of the settings needs a new object to take effect.
 */
#include "input/command.h"

#include "settings/action_tables.h"
#include "ui/i18n.h"

#include <algorithm>
#include <iterator>

namespace velqa {

QString CommandText::translated() const
{
    return source_ ? velqa::tr(source_, context_) : QString();
}

IconArg command_icon(const CommandIcon& icon)
{
    if (const FluentIcon* fluent = std::get_if<FluentIcon>(&icon))
        return *fluent;
    if (const char* const* file = std::get_if<const char*>(&icon))
        return QString::fromUtf8(*file);
    // Reached by a row without an icon, which gets an empty argument.
    return {};
}

namespace {

// The clipboard window's key handlings take key presses alone: a middle click bound there would
// run nothing.
const ShortcutGroupSpec kShortcutGroups[] = {
    {ShortcutGroup::screenshot_window, VELQA_COMMAND_TEXT("ShortcutTabs", "Screenshot Window"), "screenshot"},
    {ShortcutGroup::annotation_tools, VELQA_COMMAND_TEXT("ShortcutTabs", "Annotation Tools"), "screenshot"},
    {ShortcutGroup::pinned_window, VELQA_COMMAND_TEXT("ShortcutTabs", "Pinned Window"), "pin",
     shortcut_refuses::nothing, "inapp_pin_group"},
    {ShortcutGroup::clipboard_window, VELQA_COMMAND_TEXT("ShortcutTabs", "Clipboard Window"), "clipboard",
     shortcut_refuses::middle_click},
};

} // namespace

QString command_key_id(SettingKeyId key)
{
    // The enum value is the row index, so the table's rows must stand in the enum's order.
    const std::string_view name = setting_key_rows()[static_cast<std::size_t>(key)].key;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString command_button_tooltip(const QString& tooltip, const CommandButtonFace& face, KeySpelling spelling)
{
    // Both texts go into one arg call, so a "%2" inside the tooltip itself is not replaced by the
    // key.
    return face.key.isEmpty() ? tooltip : velqa::tr("%1 (%2)", "Toolbar").arg(tooltip, spelled_key(face.key, spelling));
}

QString spelled_key(const QString& key, KeySpelling spelling)
{
    if (spelling == KeySpelling::capitals)
        return key;
    static const QHash<QString, QString> modifiers = {
        {QStringLiteral("ctrl"), QStringLiteral("Ctrl")},
        {QStringLiteral("shift"), QStringLiteral("Shift")},
        {QStringLiteral("alt"), QStringLiteral("Alt")},
    };
    // Each part is looked up in lower case, modifiers first, then named keys; a key without a
    // display name keeps its part unchanged.
    QStringList parts = key.split(QLatin1Char('+'));
    for (QString& part : parts) {
        const QString lower = part.toLower();
        if (const auto modifier = modifiers.constFind(lower); modifier != modifiers.constEnd())
            part = modifier.value();
        else if (const auto named = key_name_map().constFind(lower); named != key_name_map().constEnd())
            part = key_display_names().value(named.value(), part);
        // A letter, a digit, a function key and the translated middle click stand as they are.
    }
    return parts.join(QLatin1Char('+'));
}

QString command_key_text(std::optional<SettingKeyId> key, std::span<const int> fixed_keys,
                         const InAppShortcutReader& read)
{
    // A settings key decides alone: left unbound, or without a reader, it does not fall back to
    // the row's fixed keys.
    if (key)
        return read ? inapp_shortcut_display_text(read(command_key_id(*key))) : QString();
    if (!fixed_keys.empty())
        return key_display_names().value(fixed_keys.front()).toUpper();
    return {};
}

CommandBindings::CommandBindings(const QStringList& ids, const InAppShortcutReader& read)
    : keys_(load_inapp_key_bindings(ids, read)), middle_clicks_(load_inapp_middle_click_bindings(ids, read))
{
}

bool CommandBindings::matches(QInputEvent* event, SettingKeyId key) const
{
    return matches(event, command_key_id(key));
}

bool CommandBindings::matches(QInputEvent* event, const QString& id) const
{
    return shortcut_matches(event, id, keys_, middle_clicks_);
}

void CommandBindings::forget_middle_click(SettingKeyId key)
{
    // Only the middle click goes; a keyboard binding of the same id still matches.
    middle_clicks_.remove(command_key_id(key));
}

CommandPress CommandBindings::press(QInputEvent* event, std::function<bool(SettingKeyId)> in_set) const
{
    CommandPress press;
    press.key = event_key(event);
    // The lambda keeps this object and the event by pointer, so the press must be used up while
    // both are alive, within the handling of that event.
    press.matches = [this, event](SettingKeyId key) { return matches(event, key); };
    press.in_set = std::move(in_set);
    return press;
}

ListedRows<ShortcutRow> shortcut_rows_in_order(const std::vector<ShortcutRow>& rows, std::span<const char* const> order,
                                               const char* list)
{
    // The filter accepts each row, so one the order list omits is reported as a fault and still
    // appended, never lost.
    return rows_in_listed_order(
        std::span<const ShortcutRow>(rows), order, [](const ShortcutRow&) { return true; }, list);
}

std::vector<ShortcutGroupRows> shortcut_groups(std::initializer_list<std::vector<ShortcutRow>> collections)
{
    std::vector<ShortcutGroupRows> groups;
    for (const ShortcutGroupSpec& spec : kShortcutGroups) {
        // A group is added even when no row falls into it, and a row of group none matches no spec
        // and is dropped.
        ShortcutGroupRows gathered{spec, {}};
        for (const std::vector<ShortcutRow>& rows : collections)
            std::copy_if(rows.begin(), rows.end(), std::back_inserter(gathered.rows),
                         [&spec](const ShortcutRow& row) { return row.group == spec.group; });
        groups.push_back(std::move(gathered));
    }
    return groups;
}

QString tool_of_key(SettingKeyId key)
{
    const QString id = command_key_id(key);
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        if (spec.settings_key == id)
            return spec.tool;
    return {};
}

} // namespace velqa
