#pragma once
// The model behind the clipboard-history window: the loaded rows of the current view (the whole
// history, a group, or a filter group's selection), loaded page by page from the store facade,
// narrowed by a search text, a kind and a date range, and kept in step with newly captured items.
//
// Threads: the GUI thread only; store calls are synchronous. loading_ and reload_pending_ keep a
// signal handler from starting a second query while one runs.

#include "clipboard/clipboard_item.h"
#include "clipboard/date_range.h"

#include <QList>
#include <QObject>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;

class ClipboardController : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPageSize = 38;

    ClipboardController(ClipboardManager* manager, QObject* parent = nullptr);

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
    bool insert_new_item(const ClipboardItem& item);

    std::optional<ClipboardItem> loaded_item(qint64 id) const;
    std::optional<ClipboardItem> get_item(qint64 id) const;

    void apply_settings();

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
    QList<ClipboardItem> page(qint64 offset, qint64 limit) const;
    int first_unpinned_row() const;

    ClipboardManager* manager_;
    QList<ClipboardItem> items_;
    std::optional<qint64> current_group_;
    bool auto_paste_ = true;
    bool paste_with_html_ = true;
    qint64 offset_ = 0;
    bool loading_ = false;
    bool has_more_ = true;
    int last_scroll_value_ = 0;
    bool reload_pending_ = false;
    std::optional<QString> search_text_;
    std::optional<QString> kind_filter_;
    std::optional<DateRange> date_range_;
};

} // namespace velqa::clipboard
