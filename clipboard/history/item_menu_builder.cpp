#include "clipboard/history/item_menu_builder.h"

#include "clipboard/history/history_commands.h"
#include "clipboard/item_predicates.h"

#include <QCoreApplication>
#include <QSet>

namespace velqa::clipboard {

namespace {

using MenuState = ItemMenuState;

MenuAction entry(const QString& label, const QString& id, bool enabled = true, bool translate = true)
{
    MenuAction action;
    action.label = label;
    action.id = id;
    action.enabled = enabled;
    action.translate = translate;
    return action;
}

// The rows a menu of the command table shows, as the builders read them: a separator is a row of
// its own, without a text.
QList<ItemMenuSpec> specs_of(HistoryMenu menu)
{
    QList<ItemMenuSpec> specs;
    for (const HistoryCommand& command : history_commands()) {
        const bool separator = !command.label && command.separator_before;
        if (command.menu != int(menu) || !(command.label || separator))
            continue;
        ItemMenuSpec spec;
        spec.id = QLatin1String(command.id);
        spec.label = command.label ? QString::fromUtf8(command.label.source()) : QString();
        spec.separator = separator;
        if (command.shown)
            spec.visible = command.shown;
        if (command.text_of)
            spec.label_for = command.text_of;
        if (command.enabled)
            spec.enabled = command.enabled;
        if (command.submenu)
            spec.submenu = command.submenu;
        specs << spec;
    }
    return specs;
}

QList<GroupMenuSpec> build_group_specs()
{
    QList<GroupMenuSpec> specs;
    for (const ItemMenuSpec& row : specs_of(HistoryMenu::group)) {
        GroupMenuSpec spec{row.id, row.label, row.separator, {}};
        if (const auto enabled = row.enabled)
            spec.enabled = [enabled](const GroupMenuState& g) {
                MenuState s;
                s.can_move_up = g.can_move_up;
                s.can_move_down = g.can_move_down;
                return enabled(s);
            };
        specs << spec;
    }
    return specs;
}

QList<MenuAction> evaluate(const QList<ItemMenuSpec>& specs, const MenuState& state)
{
    QList<MenuAction> actions;
    for (const ItemMenuSpec& spec : specs) {
        if (!spec.visible(state))
            continue;
        if (spec.separator) {
            actions << separator_action(spec.id);
            continue;
        }
        QList<MenuAction> children;
        if (spec.submenu) {
            children = spec.submenu(state);
            if (children.isEmpty())
                continue;
        }
        // A text that follows the state comes translated.
        MenuAction action = entry(spec.label_for ? spec.label_for(state) : spec.label, spec.id,
                                  spec.enabled ? spec.enabled(state) : true, !spec.label_for);
        action.children = std::move(children);
        actions << action;
    }
    return tidy_separators(std::move(actions));
}

} // namespace

QList<MenuAction> tidy_separators(QList<MenuAction> actions)
{
    QList<MenuAction> out;
    for (MenuAction& action : actions) {
        if (!action.children.isEmpty()) {
            action.children = tidy_separators(std::move(action.children));
            if (action.children.isEmpty() && !action.separator)
                continue;
        }
        if (action.separator && (out.isEmpty() || out.last().separator))
            continue;
        out << std::move(action);
    }
    if (!out.isEmpty() && out.last().separator)
        out.removeLast();
    return out;
}

const QList<ItemMenuSpec>& item_menu_specs()
{
    static const QList<ItemMenuSpec> specs = specs_of(HistoryMenu::item);
    return specs;
}

const QList<GroupMenuSpec>& group_menu_specs()
{
    static const QList<GroupMenuSpec> specs = build_group_specs();
    return specs;
}

QList<MenuAction> sub_kind_paste_actions(const ItemMenuState& state)
{
    QList<MenuAction> actions;
    if (is_path_text_item(state.item))
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Paste as File")),
                         QLatin1String(HISTORY_PATH_PASTE_AS_FILES), has_available_file(state.item));
    for (int i = 0; i < state.color_variants.size(); ++i)
        actions << entry(state.color_variants[i], QLatin1String(HISTORY_COLOUR_PASTE) + QString::number(i), true,
                         false);
    return actions;
}

QList<MenuAction> special_paste_submenu(const ItemMenuState& state)
{
    QList<MenuAction> actions = sub_kind_paste_actions(state);
    if (!actions.isEmpty())
        actions << separator_action(QStringLiteral("sep_sp_sub_kind"));
    std::optional<QString> last_group;
    for (const SpecialPasteChoice& choice : state.special_paste) {
        if (!choice.enabled || choice.content_type != state.item.content_type)
            continue;
        if (last_group && choice.group != *last_group)
            actions << separator_action(QStringLiteral("sep_sp_") + choice.key);
        actions << entry(choice.label, choice.key);
        last_group = choice.group;
    }
    return tidy_separators(std::move(actions));
}

QList<MenuAction> move_to_group_submenu(const ItemMenuState& state)
{
    QList<MenuAction> actions;
    for (const ClipboardGroup& group : state.groups) {
        const bool has_icon = group.icon && !group.icon->isEmpty();
        actions << entry(has_icon ? *group.icon + QLatin1Char(' ') + group.name : group.name,
                         QLatin1String(HISTORY_MOVE_TO_GROUP) + QString::number(group.id), true, false);
    }
    if (state.current_group_id) {
        actions << separator_action(QStringLiteral("sep_remove_from_group"));
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Remove from Group")),
                         QLatin1String(HISTORY_REMOVE_FROM_GROUP));
    }
    return tidy_separators(std::move(actions));
}

QList<ClipboardGroup> ItemMenuBuilder::accepting_groups(const QList<ClipboardItem>& items) const
{
    QList<ClipboardGroup> out;
    for (const ClipboardGroup& group : source_->groups()) {
        if (group.group_type == 2)
            continue;
        const bool accepts_all = std::all_of(items.begin(), items.end(), [&group](const ClipboardItem& item) {
            return group_type_accepts(group.group_type, item);
        });
        if (accepts_all)
            out << group;
    }
    return out;
}

std::optional<ItemMenuState> ItemMenuBuilder::item_state(qint64 item_id) const
{
    const std::optional<ClipboardItem> item = source_->find_item(item_id);
    if (!item)
        return std::nullopt;
    ItemMenuState state;
    state.item = *item;
    if (!source_->is_unordered_view()) {
        state.current_group_id = source_->shown_group_id();
        std::tie(state.can_move_up, state.can_move_down) = source_->item_position_in_group(item_id);
    }
    state.groups = accepting_groups({*item});
    state.color_variants = source_->color_paste_variants(*item);
    state.special_paste = source_->special_paste_choices();
    return state;
}

std::optional<ItemContextMenu> ItemMenuBuilder::item_menu(qint64 item_id) const
{
    const std::optional<ItemMenuState> state = item_state(item_id);
    if (!state)
        return std::nullopt;
    return ItemContextMenu{item_id, evaluate(item_menu_specs(), *state)};
}

QList<MenuAction> ItemMenuBuilder::group_menu(qint64 group_id) const
{
    const QList<ClipboardGroup> groups = source_->groups();
    qsizetype index = -1;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].id == group_id)
            index = i;
    GroupMenuState state;
    state.can_move_up = index > 0;
    state.can_move_down = index >= 0 && index < groups.size() - 1;
    QList<MenuAction> actions;
    for (const GroupMenuSpec& spec : group_menu_specs()) {
        if (spec.separator)
            actions << separator_action(spec.id);
        else
            actions << entry(spec.label, spec.id, spec.enabled ? spec.enabled(state) : true);
    }
    return tidy_separators(std::move(actions));
}

std::optional<ItemMenuState> ItemMenuBuilder::marked_state(const QList<qint64>& item_ids) const
{
    QList<ClipboardItem> found;
    for (qint64 id : item_ids)
        if (const auto item = source_->loaded_item(id))
            found << *item;
    if (found.isEmpty())
        return std::nullopt;
    ItemMenuState state;
    state.item = found.first();
    if (!source_->is_unordered_view())
        state.current_group_id = source_->shown_group_id();
    state.groups = accepting_groups(found);
    for (const ClipboardItem& item : found)
        state.marked_kinds.insert(item.content_type);
    state.any_pinnable = std::any_of(found.begin(), found.end(), can_pin_item);
    return state;
}

std::optional<ItemContextMenu> ItemMenuBuilder::marked_menu(const QList<qint64>& item_ids) const
{
    const std::optional<ItemMenuState> state = marked_state(item_ids);
    if (!state)
        return std::nullopt;
    static const QList<ItemMenuSpec> specs = specs_of(HistoryMenu::marked);
    return ItemContextMenu{state->item.id, evaluate(specs, *state)};
}

} // namespace velqa::clipboard
