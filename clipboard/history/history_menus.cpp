// The context menus' view of the controller's parts: the menu builders read items, groups and
// positions through this adapter, so the menus always describe what the store and the window hold
// now.
#include "clipboard/history/history_menus.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/history/history_edits.h"
#include "clipboard/history/history_paste.h"
#include "clipboard/paste/paste_options.h"
#include "settings/tool_settings_manager.h"

namespace velqa::clipboard {

namespace {

class ControllerMenuSource : public ItemMenuSource {
  public:
    ControllerMenuSource(const ControllerContext& context, const HistoryEdits& edits, const HistoryPaste& paste)
        : context_(context), edits_(edits), paste_(paste)
    {
    }

    std::optional<ClipboardItem> find_item(qint64 id) const override { return context_.store->item(id); }
    std::optional<ClipboardItem> loaded_item(qint64 id) const override { return context_.rows.loaded_item(id); }
    bool is_unordered_view() const override { return context_.follows_history_order(); }
    std::optional<qint64> shown_group_id() const override { return context_.view.group; }
    std::pair<bool, bool> item_position_in_group(qint64 item_id) const override
    {
        return edits_.item_position_in_group(item_id, context_.view.group);
    }
    QList<ClipboardGroup> groups() const override { return edits_.groups(); }
    QStringList color_paste_variants(const ClipboardItem& item) const override
    {
        return paste_.color_formats_for_item(item);
    }
    // Read anew for every menu, so a list saved in the settings shows at the next right click.
    QList<SpecialPasteChoice> special_paste_choices() const override
    {
        QList<SpecialPasteChoice> choices;
        for (const SpecialPasteEntry& entry : load_special_paste_options(ToolSettingsManager::instance())) {
            const SpecialPasteOption& option = special_paste_catalog_by_id().at(entry.id);
            choices << SpecialPasteChoice{option.id, QString::fromUtf8(option.label),
                                          content_kind_from_name(option.kind), option.group, entry.enabled};
        }
        return choices;
    }

  private:
    const ControllerContext& context_;
    const HistoryEdits& edits_;
    const HistoryPaste& paste_;
};

} // namespace

HistoryMenus::HistoryMenus(const ControllerContext& context, const HistoryEdits& edits, const HistoryPaste& paste)
    : context_(context), edits_(edits), paste_(paste)
{
}

QList<MenuAction> HistoryMenus::item_menu_actions(qint64 id) const
{
    const ControllerMenuSource source(context_, edits_, paste_);
    const std::optional<ItemContextMenu> menu = ItemMenuBuilder(&source).item_menu(id);
    return menu ? menu->actions : QList<MenuAction>{};
}

QList<MenuAction> HistoryMenus::group_menu_actions(qint64 group_id) const
{
    const ControllerMenuSource source(context_, edits_, paste_);
    return ItemMenuBuilder(&source).group_menu(group_id);
}

QList<MenuAction> HistoryMenus::marked_menu_actions(const QList<qint64>& ids) const
{
    const ControllerMenuSource source(context_, edits_, paste_);
    const std::optional<ItemContextMenu> menu = ItemMenuBuilder(&source).marked_menu(ids);
    return menu ? menu->actions : QList<MenuAction>{};
}

std::optional<ItemMenuState> HistoryMenus::item_menu_state(qint64 id) const
{
    const ControllerMenuSource source(context_, edits_, paste_);
    return ItemMenuBuilder(&source).item_state(id);
}

std::optional<ItemMenuState> HistoryMenus::marked_menu_state(const QList<qint64>& ids) const
{
    const ControllerMenuSource source(context_, edits_, paste_);
    return ItemMenuBuilder(&source).marked_state(ids);
}

} // namespace velqa::clipboard
