#pragma once
// The model behind the clipboard-history window: the pages of its view (HistoryPages), the paste
// road (HistoryPaste) and the edits of items and groups (HistoryEdits), parts over the context
// they share with the controller (the store facade, the loaded rows and the view), and the
// context menus. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/history/history_edits.h"
#include "clipboard/history/history_pages.h"
#include "clipboard/history/history_paste.h"
#include "clipboard/history/item_menu_builder.h"
#include "clipboard/history/menu_action.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace velqa::clipboard {

class ClipboardManager;

class ClipboardController : public QObject, private ControllerFrame {
    Q_OBJECT

  public:
    static constexpr int kPageSize = HistoryPages::kPageSize;

    explicit ClipboardController(ClipboardManager* manager, QObject* parent = nullptr);
    ~ClipboardController() override;

    ClipboardManager* manager() const { return context_.store; }
    const LoadedRows& rows() const { return context_.rows; }
    HistoryPages& pages() const { return *pages_; }
    HistoryPaste& paste() const { return *paste_; }
    HistoryEdits& edits() const { return *edits_; }

    // The paste target is followed while the history window shows; a shown window reloads.
    void on_window_shown();
    void on_window_hidden();

    // The context menus evaluated for the item, the group or the marked items as they are now;
    // empty when the item (none of the items) is there any more.
    QList<MenuAction> item_menu_actions(qint64 id) const;
    QList<MenuAction> group_menu_actions(qint64 group_id) const;
    QList<MenuAction> marked_menu_actions(const QList<qint64>& ids) const;
    // The states those menus are evaluated against, for a command's key or mouse action.
    std::optional<ItemMenuState> item_menu_state(qint64 id) const;
    std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const;

  private:
    void reload() override;

    ControllerContext context_;
    // Made in this order, gone in the reverse one.
    std::unique_ptr<HistoryPages> pages_;
    std::unique_ptr<HistoryPaste> paste_;
    std::unique_ptr<HistoryEdits> edits_;
};

} // namespace velqa::clipboard
