#pragma once
// The model behind the clipboard-history window: the pages of its view (HistoryPages) and the
// paste road (HistoryPaste), parts over the context they share with the controller (the store
// facade, the loaded rows and the view), the edits of items and groups, and the context menus.
// GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/controller_context.h"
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

    // The paste target is followed while the history window shows; a shown window reloads.
    void on_window_shown();
    void on_window_hidden();

    // Edits of items and groups; each brings the loaded list in line.
    // With a parent the user confirms first; pinned and grouped items stay.
    bool clear_history(QWidget* parent);
    bool delete_item(qint64 id);
    int delete_items(const QList<qint64>& ids);
    bool delete_group(qint64 group_id, QWidget* parent, const std::function<QString(const char*)>& translate = {});
    bool move_items_to_group(const QList<qint64>& ids, std::optional<qint64> group_id);
    bool move_item_to_group(qint64 id, std::optional<qint64> group_id);
    // direction < 0: up (towards the front), otherwise down.
    bool move_item_in_group(qint64 id, std::optional<qint64> group_id, int direction);
    bool move_group(qint64 group_id, int direction);
    // (has previous, has next).
    std::pair<bool, bool> group_position(qint64 group_id) const;
    std::pair<bool, bool> item_position_in_group(qint64 id, std::optional<qint64> group_id) const;
    // The groups the bar shows in length (its width on top, its height at a side) and the rest.
    std::pair<QList<ClipboardGroup>, QList<ClipboardGroup>> split_groups_for_bar(int length, bool top) const;
    QList<ClipboardGroup> groups() const;
    void toggle_pin(qint64 id);
    // The title stays as it was.
    bool update_item(qint64 id, const QString& content);

    // The context menus evaluated for the item, the group or the marked items as they are now;
    // empty when the item (none of the items) is there any more.
    QList<MenuAction> item_menu_actions(qint64 id) const;
    QList<MenuAction> group_menu_actions(qint64 group_id) const;
    QList<MenuAction> marked_menu_actions(const QList<qint64>& ids) const;
    // The states those menus are evaluated against, for a command's key or mouse action.
    std::optional<ItemMenuState> item_menu_state(qint64 id) const;
    std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const;

  signals:
    void reload_required();

  private:
    void reload() override;

    ControllerContext context_;
    // Made in this order, gone in the reverse one.
    std::unique_ptr<HistoryPages> pages_;
    std::unique_ptr<HistoryPaste> paste_;
};

} // namespace velqa::clipboard
