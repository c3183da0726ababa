#pragma once
// The clipboard window's context menus as data: the item, marked-items and group menus are the
// rows of the history window's command table (clipboard/history/history_commands.h) evaluated
// against a snapshot of the item or the marked items and the view. Built anew from copies for
// every request. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/menu_action.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace velqa::clipboard {

// One special-paste option in the user's order: its key, English label, content type and group.
struct SpecialPasteChoice {
    QString key;
    QString label;
    ContentKind content_type; // Text or File
    QString group;
    bool enabled = true;
};

// What the menus need of the window's controller.
class ItemMenuSource {
  public:
    virtual ~ItemMenuSource() = default;
    // An item by id from the store.
    virtual std::optional<ClipboardItem> find_item(qint64 id) const = 0;
    // An item by id among those the window has loaded (not the store).
    virtual std::optional<ClipboardItem> loaded_item(qint64 id) const = 0;
    // No group shown, or a filter group.
    virtual bool is_unordered_view() const = 0;
    virtual std::optional<qint64> shown_group_id() const = 0;
    // (not first, not last) among the first 1000 items of the shown group; both false when absent.
    virtual std::pair<bool, bool> item_position_in_group(qint64 item_id) const = 0;
    // Every group of the store, in store order.
    virtual QList<ClipboardGroup> groups() const = 0;
    // The colour written in each enabled colour format, without empties, the content or repeats.
    virtual QStringList color_paste_variants(const ClipboardItem& item) const = 0;
    // The user's special-paste options in order, every one a key of the option table.
    virtual QList<SpecialPasteChoice> special_paste_choices() const = 0;
};

struct ItemMenuState {
    ClipboardItem item;
    std::optional<qint64> current_group_id; // an ordinary group shown; empty otherwise
    QList<ClipboardGroup> groups;           // groups the item may move into
    bool can_move_up = false;
    bool can_move_down = false;
    QStringList color_variants;
    QList<SpecialPasteChoice> special_paste;
    // The marked-items menu: the found items' kinds, and whether any of them can be pinned.
    QSet<ContentKind> marked_kinds;
    bool any_pinnable = false;
};

struct ItemMenuSpec {
    QString id;
    QString label;
    bool separator = false;
    std::function<bool(const ItemMenuState&)> visible = [](const ItemMenuState&) { return true; };
    // The text when it follows the state, already translated.
    std::function<QString(const ItemMenuState&)> label_for;
    std::function<bool(const ItemMenuState&)> enabled;
    std::function<QList<MenuAction>(const ItemMenuState&)> submenu;
};

struct GroupMenuState {
    bool can_move_up = false;
    bool can_move_down = false;
};

struct GroupMenuSpec {
    QString id;
    QString label;
    bool separator = false;
    std::function<bool(const GroupMenuState&)> enabled;
};

struct ItemContextMenu {
    qint64 item_id = 0;
    QList<MenuAction> actions;
};

const QList<ItemMenuSpec>& item_menu_specs();
const QList<GroupMenuSpec>& group_menu_specs();
QList<MenuAction> special_paste_submenu(const ItemMenuState& state);
QList<MenuAction> move_to_group_submenu(const ItemMenuState& state);
QList<MenuAction> sub_kind_paste_actions(const ItemMenuState& state);

class ItemMenuBuilder {
  public:
    explicit ItemMenuBuilder(const ItemMenuSource* source) : source_(source) {}

    // Empty when the store does not know the item.
    std::optional<ItemContextMenu> item_menu(qint64 item_id) const;
    QList<MenuAction> group_menu(qint64 group_id) const;
    // Empty when none of the ids is loaded; the menu is for the first one found.
    std::optional<ItemContextMenu> marked_menu(const QList<qint64>& item_ids) const;

    // The states the menus are evaluated against, which a command's key and mouse action decide
    // on as well: the item's (none when the store does not know it), the marked items' (none when
    // none of them is loaded).
    std::optional<ItemMenuState> item_state(qint64 item_id) const;
    std::optional<ItemMenuState> marked_state(const QList<qint64>& item_ids) const;

  private:
    QList<ClipboardGroup> accepting_groups(const QList<ClipboardItem>& items) const;

    const ItemMenuSource* source_;
};

} // namespace velqa::clipboard
