#pragma once
// The model behind the clipboard-history window: the loaded rows of the current view (the whole
// history, a group, or a filter group's selection), loaded page by page from the store facade,
// narrowed by a search text, a kind and a date range, and kept in step with newly captured items.
//
// Threads: the GUI thread, but for the next pages, which are read ahead on workers once a page is
// in (and taken only while each is still the page asked for). loading_ and reload_pending_ keep a
// signal handler from starting a second query while one runs.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/date_range.h"
#include "clipboard/history/item_menu_builder.h"
#include "clipboard/history/menu_action.h"
#include "clipboard/history/page_query.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace velqa::clipboard {

class ClipboardManager;
class ForegroundWindowTracker;

class ClipboardController : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPageSize = 38;

    ClipboardController(ClipboardManager* manager, QObject* parent = nullptr);
    ClipboardManager* manager() const { return manager_; }

    void reload();
    void load_more();
    void on_scroll(int value, int maximum);

    void set_search_text(const QString& text);
    // False when the text is neither empty nor a valid range; the current range then stays.
    bool set_date_range_text(const QString& text);
    void set_kind_filter(std::optional<QString> kind);
    // Drops the date range and the kind, not the search text.
    void clear_filters();
    void set_current_group(std::optional<qint64> group_id);

    // The rule of the current group when it is a filter group.
    std::optional<FilterRule> current_filter_rule() const;
    // The view shows history items in history order: no group, or a filter group.
    bool follows_history_order() const;

    // Each item the capture reports; the view reloads when the item cannot simply go in.
    void handle_new_item(bool window_visible, const std::optional<ClipboardItem>& item);
    bool insert_new_item(const ClipboardItem& captured);

    // The row the list holds: its text may be cut to what the row shows (content_cut).
    std::optional<ClipboardItem> loaded_record(qint64 id) const;
    // The whole item of a loaded row, read from the store when the row holds only part of it.
    std::optional<ClipboardItem> loaded_item(qint64 id) const;
    std::optional<ClipboardItem> get_item(qint64 id) const;

    void apply_settings();

    // The paste target: the last window in front that is not the program's own, followed while
    // the history window is shown (on_window_shown also reloads).
    void set_own_window_filter(std::function<bool(quintptr)> is_own);
    void on_window_shown();
    void on_window_hidden();
    // Ctrl+V into the target after the clipboard settled; without force only when auto-paste is
    // on. The timer outlives the controller.
    void auto_paste(bool force);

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
    void set_paste_with_html(bool on);
    // Up to the first unpinned row; pinned items never move.
    void move_loaded_item_to_top(qint64 id);

    // Several items as one payload. Image merges run on a worker thread, after on_done; the
    // rest at once. True when the clipboard was written or the worker started.
    bool paste_items(const QList<qint64>& ids, const AfterPaste& on_done = {}, bool force = false,
                     bool as_plain_text = false, const QString& direction = QStringLiteral("vertical"));
    // Whether the loaded images stitched in this direction stay within the engine's pixel limit.
    bool merged_image_within_limit(const QList<qint64>& ids, const QString& direction) const;
    void finish_merged_paste(const QList<qint64>& result, bool move_to_top, bool force);
    void move_pasted_items_to_top(const QList<qint64>& ids);

    // Edits of items and groups; each brings the loaded list in line.
    // With a parent the user confirms first; pinned and grouped items stay.
    bool clear_history(QWidget* parent);
    bool delete_item(qint64 id);
    int delete_items(const QList<qint64>& ids);
    void remove_loaded_item(qint64 id);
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

    const QList<ClipboardItem>& items() const { return items_; }
    std::optional<qint64> current_group() const { return current_group_; }
    const std::optional<QString>& search_text() const { return search_text_; }
    const std::optional<QString>& kind_filter() const { return kind_filter_; }
    const std::optional<DateRange>& date_range() const { return date_range_; }
    bool auto_paste() const { return auto_paste_; }
    bool paste_with_html() const { return paste_with_html_; }
    bool is_loading() const { return loading_; }
    bool has_more() const { return has_more_; }
    qint64 offset() const { return offset_; }

  signals:
    void data_loaded(const QList<velqa::clipboard::ClipboardItem>& items, bool is_first_page);
    void loading_state_changed(bool is_loading);
    void reload_required();
    void load_completed();
    void item_inserted(const velqa::clipboard::ClipboardItem& item, int row);
    void item_moved_to_top(qlonglong item_id, int row);
    void item_removed(int row);
    void item_row_moved(int from_row, int to_row);
    void item_updated(int row, const velqa::clipboard::ClipboardItem& item);

  private:
    PageQuery page_query(qint64 offset, qint64 limit) const;
    // The page at offset_, the one read ahead when it still is that page.
    QList<ClipboardItem> next_page();
    // Keeps the pages after offset_ reading, kPagesAhead of them.
    void read_ahead();
    int first_unpinned_row() const;
    // The oldest unpinned ungrouped rows past the store's history limit: their items are gone.
    void drop_rows_the_store_let_go();
    int loaded_row(qint64 id) const;
    bool finish_paste(const AfterPaste& on_done, bool force);
    // Only the clipboard: the caller finishes the paste, so the keystroke goes out once.
    bool write_text(const QString& text, const char* failure_context);
    // A special paste through one of the text transforms.
    bool paste_transformed_text(qint64 id, const QString& key, const AfterPaste& on_done, bool force);
    bool runs_merge_on_worker(const QList<qint64>& ids, bool as_plain_text) const;

    ClipboardManager* manager_;
    ForegroundWindowTracker* tracker_;
    QList<ClipboardItem> items_;
    std::optional<qint64> current_group_;
    bool auto_paste_ = true;
    bool paste_with_html_ = true;
    qint64 offset_ = 0;
    struct PageAhead {
        PageQuery query;
        QFuture<QList<ClipboardItem>> rows;
    };
    // In offset order; an offset query costs as much as the rows it skips, so the page after the
    // next one is already reading while the next is taken.
    static constexpr int kPagesAhead = 3;
    QList<PageAhead> ahead_;
    bool loading_ = false;
    bool has_more_ = true;
    int last_scroll_value_ = 0;
    bool reload_pending_ = false;
    std::optional<QString> search_text_;
    std::optional<QString> kind_filter_;
    std::optional<DateRange> date_range_;
};

} // namespace velqa::clipboard
