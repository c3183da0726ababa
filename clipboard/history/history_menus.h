#pragma once
// The context menus of the history window's controller, evaluated for an item, a group or the
// marked items as the store and the context's rows and view are now; the item's place in its
// group comes from the edits, a colour's renderings from the paste road. A part of
// ClipboardController over its context. GUI thread.

#include "clipboard/history/item_menu_builder.h"
#include "clipboard/history/menu_action.h"

#include <QList>

#include <optional>

namespace velqa::clipboard {

class ControllerContext;
class HistoryEdits;
class HistoryPaste;

class HistoryMenus {
  public:
    HistoryMenus(const ControllerContext& context, const HistoryEdits& edits, const HistoryPaste& paste);

    // Empty when the item (none of the items) is there any more.
    QList<MenuAction> item_menu_actions(qint64 id) const;
    QList<MenuAction> group_menu_actions(qint64 group_id) const;
    QList<MenuAction> marked_menu_actions(const QList<qint64>& ids) const;
    // The states those menus are evaluated against, for a command's key or mouse action.
    std::optional<ItemMenuState> item_menu_state(qint64 id) const;
    std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const;

  private:
    const ControllerContext& context_;
    const HistoryEdits& edits_;
    const HistoryPaste& paste_;
};

} // namespace velqa::clipboard
