#include "clipboard/item_menu_builder.h"

#include "clipboard/item_predicates.h"

#include <QCoreApplication>
#include <QSet>

namespace velqa::clipboard {

namespace {

using MenuState = ItemMenuState;

bool type_is(const MenuState& s, ContentKind type)
{
    return s.item.content_type == type;
}
bool text_or_file(const MenuState& s)
{
    return type_is(s, ContentKind::Text) || type_is(s, ContentKind::File);
}
bool in_group(const MenuState& s)
{
    return s.current_group_id.has_value();
}

MenuAction entry(const QString& label, const QString& id, bool enabled = true, bool translate = true)
{
    MenuAction action;
    action.label = label;
    action.id = id;
    action.enabled = enabled;
    action.translate = translate;
    return action;
}

ItemMenuSpec row(const char* id, const char* label, std::function<bool(const MenuState&)> visible = nullptr)
{
    ItemMenuSpec spec;
    spec.id = QLatin1String(id);
    spec.label = QLatin1String(label);
    if (visible)
        spec.visible = std::move(visible);
    return spec;
}

ItemMenuSpec separator_row(const char* id)
{
    ItemMenuSpec spec;
    spec.id = QLatin1String(id);
    spec.separator = true;
    return spec;
}

QList<ItemMenuSpec> build_item_specs()
{
    QList<ItemMenuSpec> specs;
    specs << row("paste", QT_TRANSLATE_NOOP("ClipboardWindow", "Paste"));
    ItemMenuSpec special =
        row("special_paste_menu", QT_TRANSLATE_NOOP("ClipboardWindow", "Special Paste"), text_or_file);
    special.submenu = special_paste_submenu;
    specs << special;
    specs << row("start_marking", QT_TRANSLATE_NOOP("ClipboardWindow", "Multi-select"));
    specs << separator_row("sep_after_paste");
    ItemMenuSpec pin = row("pin_image", QT_TRANSLATE_NOOP("ClipboardWindow", "Pin to Screen"),
                           [](const MenuState& s) { return type_is(s, ContentKind::Image) || text_or_file(s); });
    pin.enabled = [](const MenuState& s) { return can_pin_item(s.item); };
    specs << pin;
    specs << row("save_image_as", QT_TRANSLATE_NOOP("ClipboardWindow", "Save as"),
                 [](const MenuState& s) { return type_is(s, ContentKind::Image); });
    specs << row("save_item_as", QT_TRANSLATE_NOOP("ClipboardWindow", "Save as"), text_or_file);
    specs << row("open_file_location", QT_TRANSLATE_NOOP("ClipboardWindow", "Open File Location"),
                 [](const MenuState& s) { return type_is(s, ContentKind::File) || is_path_text_item(s.item); });
    specs << row("open_link", QT_TRANSLATE_NOOP("ClipboardWindow", "Open in Browser"), [](const MenuState& s) {
        return type_is(s, ContentKind::Text) && s.item.sub_kind == QStringView(kSubKindUrl);
    });
    specs << separator_row("sep_before_groups");
    ItemMenuSpec toggle_pin = row("toggle_pin", "");
    toggle_pin.label_for = [](const MenuState& s) {
        return s.item.is_pinned ? QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Unpin from Top"))
                                : QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Pin to Top"));
    };
    specs << toggle_pin;
    ItemMenuSpec move = row("move_group_menu", QT_TRANSLATE_NOOP("ClipboardWindow", "Move to Group"),
                            [](const MenuState& s) { return !s.groups.isEmpty(); });
    move.submenu = move_to_group_submenu;
    specs << move;
    specs << separator_row("sep_before_order");
    specs << row("quick_edit_item", QT_TRANSLATE_NOOP("ClipboardWindow", "Quick Edit"),
                 [](const MenuState& s) { return type_is(s, ContentKind::Text); });
    specs << row("edit_item", QT_TRANSLATE_NOOP("ClipboardWindow", "Edit"), in_group);
    ItemMenuSpec up = row("move_item_up", QT_TRANSLATE_NOOP("ClipboardWindow", "Move Up"), in_group);
    up.enabled = [](const MenuState& s) { return s.can_move_up; };
    specs << up;
    ItemMenuSpec down = row("move_item_down", QT_TRANSLATE_NOOP("ClipboardWindow", "Move Down"), in_group);
    down.enabled = [](const MenuState& s) { return s.can_move_down; };
    specs << down;
    specs << separator_row("sep_before_delete");
    specs << row("delete_item", QT_TRANSLATE_NOOP("ClipboardWindow", "Delete"));
    return specs;
}

GroupMenuSpec group_row(const char* id, const char* label, std::function<bool(const GroupMenuState&)> enabled = {})
{
    return {QLatin1String(id), QLatin1String(label), false, std::move(enabled)};
}

QList<GroupMenuSpec> build_group_specs()
{
    return {
        group_row("edit_group", QT_TRANSLATE_NOOP("GroupBar", "Edit")),
        group_row("move_group_up", QT_TRANSLATE_NOOP("GroupBar", "Move Up"),
                  [](const GroupMenuState& s) { return s.can_move_up; }),
        group_row("move_group_down", QT_TRANSLATE_NOOP("GroupBar", "Move Down"),
                  [](const GroupMenuState& s) { return s.can_move_down; }),
        {QStringLiteral("sep_before_delete"), QString(), true, {}},
        group_row("delete_group", QT_TRANSLATE_NOOP("GroupBar", "Delete Group")),
    };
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
        MenuAction action = entry(spec.label_for ? spec.label_for(state) : spec.label, spec.id,
                                  spec.enabled ? spec.enabled(state) : true);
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
    static const QList<ItemMenuSpec> specs = build_item_specs();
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
                         QStringLiteral("path_paste_as_files"), has_available_file(state.item));
    for (int i = 0; i < state.color_variants.size(); ++i)
        actions << entry(state.color_variants[i], QStringLiteral("color_paste_%1").arg(i), true, false);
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
                         QStringLiteral("move_to_group_%1").arg(group.id), true, false);
    }
    if (state.current_group_id) {
        actions << separator_action(QStringLiteral("sep_remove_from_group"));
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Remove from Group")),
                         QStringLiteral("remove_from_group"));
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

std::optional<ItemContextMenu> ItemMenuBuilder::item_menu(qint64 item_id) const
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
    return ItemContextMenu{item_id, evaluate(item_menu_specs(), state)};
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

std::optional<ItemContextMenu> ItemMenuBuilder::marked_menu(const QList<qint64>& item_ids) const
{
    QList<ClipboardItem> found;
    for (qint64 id : item_ids)
        if (const auto item = source_->loaded_item(id))
            found << *item;
    if (found.isEmpty())
        return std::nullopt;
    QSet<ContentKind> types;
    for (const ClipboardItem& item : found)
        types.insert(item.content_type);
    QList<MenuAction> actions;
    if (types == QSet<ContentKind>{ContentKind::Image}) {
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Stitch Vertically and Paste")),
                         QStringLiteral("paste_marked_vertical"));
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Stitch Horizontally and Paste")),
                         QStringLiteral("paste_marked_horizontal"));
    } else {
        actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Paste Selected")),
                         QStringLiteral("paste_marked"));
        if (types.contains(ContentKind::Text) || types.contains(ContentKind::File))
            actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Paste Selected as Plain Text")),
                             QStringLiteral("paste_marked_plain"));
    }
    const bool any_pinnable = std::any_of(found.begin(), found.end(), can_pin_item);
    actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Pin to Screen")),
                     QStringLiteral("pin_marked"), any_pinnable);
    ItemMenuState state;
    state.item = found.first();
    if (!source_->is_unordered_view())
        state.current_group_id = source_->shown_group_id();
    state.groups = accepting_groups(found);
    const QList<MenuAction> targets = move_to_group_submenu(state);
    actions << separator_action(QStringLiteral("sep_before_groups"));
    if (!targets.isEmpty()) {
        MenuAction move = entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Move to Group")),
                                QStringLiteral("move_group_menu"));
        move.children = targets;
        actions << move;
    }
    actions << separator_action(QStringLiteral("sep_before_delete"));
    actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Clear Selection")),
                     QStringLiteral("clear_marks"));
    actions << entry(QStringLiteral(QT_TRANSLATE_NOOP("ClipboardWindow", "Delete Selected")),
                     QStringLiteral("delete_marked"));
    return ItemContextMenu{found.first().id, tidy_separators(std::move(actions))};
}

} // namespace velqa::clipboard
