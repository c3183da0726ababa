#pragma once
// The model behind the clipboard-history window: the pages of its view (HistoryPages, over the
// context it shares with the controller: the store facade, the loaded rows and the view), the
// pastes, the edits of items and groups, and the context menus.
//
// Threads: the GUI thread, but for the pages read ahead and the image merges.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/history/history_pages.h"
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
class ForegroundWindowTracker;

class ClipboardController : public QObject, private ControllerFrame {
    Q_OBJECT

  public:
    static constexpr int kPageSize = HistoryPages::kPageSize;

    explicit ClipboardController(ClipboardManager* manager, QObject* parent = nullptr);
    ~ClipboardController() override;

    ClipboardManager* manager() const { return context_.store; }
    const LoadedRows& rows() const { return context_.rows; }
    HistoryPages& pages() const { return *pages_; }

    void apply_settings();

    // The paste target: the last window in front that is not the program's own, followed while
    // the history window is shown (on_window_shown also reloads).
    void set_own_window_filter(std::function<bool(quintptr)> is_own);
    void on_window_shown();
    void on_window_hidden();

    // Pastes. Each writes the clipboard through the store facade and answers whether it did;
    // on_done runs after a successful write only. force marks a choice made from a menu.
    using AfterPaste = std::function<void()>;
    bool paste_item(qint64 id, const AfterPaste& on_done = {}, bool force = false);
    bool paste_item_as_file(qint64 id, const AfterPaste& on_done = {}, bool force = false);
    // format_index counts in color_formats_for_item.
    bool paste_color_format(qint64 id, int format_index, const AfterPaste& on_done = {}, bool force = false);
    // "special_paste_in_order" (the item keeps its place), "special_paste_plain_text" or a key of
    // the text transforms.
    bool special_paste_text(qint64 id, const QString& key, const AfterPaste& on_done = {}, bool force = false);
    // "file_paste_names" or "file_paste_links": the file item's names or paths as text.
    bool special_paste_file(qint64 id, const QString& key, const AfterPaste& on_done = {}, bool force = false);
    bool paste_text(const QString& text, const AfterPaste& on_done = {}, bool force = false);
    bool paste_text_unrecorded(const QString& text, const AfterPaste& on_done = {}, bool force = false);
    // The renderings a colour item offers, in the order of the enabled colour formats.
    QStringList color_formats_for_item(const std::optional<ClipboardItem>& item) const;
    bool paste_with_html() const { return paste_with_html_; }
    void set_paste_with_html(bool on);

    // Several items as one payload. Image merges run on a worker thread, after on_done; the
    // rest at once. True when the clipboard was written or the worker started.
    bool paste_items(const QList<qint64>& ids, const AfterPaste& on_done = {}, bool force = false,
                     bool as_plain_text = false, const QString& direction = QStringLiteral("vertical"));
    // Whether the loaded images stitched in this direction stay within the engine's pixel limit.
    bool merged_image_within_limit(const QList<qint64>& ids, const QString& direction) const;
    void move_pasted_items_to_top(const QList<qint64>& ids);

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
    void follow_target(bool on);
    // Ctrl+V into the target after the clipboard settled; without force only when auto-paste is
    // on. The timer outlives the controller.
    void auto_paste(bool force);
    bool finish_paste(const AfterPaste& on_done, bool force);
    // Only the clipboard: the caller finishes the paste, so the keystroke goes out once.
    bool write_text(const QString& text, const char* failure_context);
    // A special paste through one of the text transforms.
    bool paste_transformed_text(qint64 id, const QString& key, const AfterPaste& on_done, bool force);
    bool runs_merge_on_worker(const QList<qint64>& ids, bool as_plain_text) const;
    // The merge's result, back on the GUI thread.
    void finish_merged_paste(const QList<qint64>& result, bool move_to_top, bool force);

    ControllerContext context_;
    std::unique_ptr<HistoryPages> pages_;
    ForegroundWindowTracker* tracker_;
    bool auto_paste_ = true;
    bool paste_with_html_ = true;
};

} // namespace velqa::clipboard
