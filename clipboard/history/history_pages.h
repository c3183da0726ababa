#pragma once
// The pages of the history window's list: the view (the whole history, a group, or a filter
// group's selection) narrowed by a search text, a kind and a date range, loaded page by page from
// the store facade into the context's rows, and kept in step with newly captured items. A part of
// ClipboardController over its context.
//
// Threads: the GUI thread, but for the next pages, which are read ahead on workers once a page is
// in (and taken only while each is still the page asked for), and for the pages of a search, which
// may walk every row of a large history: those are read on a worker and come in when read, so the
// window answers meanwhile. A change of the view cancels the reads of the one before (their pages
// are never shown). loading_ and reload_pending_ keep a signal handler from starting a second
// query while one runs.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/date_range.h"
#include "clipboard/history/page_query.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace velqa::clipboard {

class ControllerContext;
class ReadCancel;

class HistoryPages : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPageSize = 38;

    explicit HistoryPages(ControllerContext& context);
    ~HistoryPages() override;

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

    std::optional<qint64> current_group() const;
    const std::optional<QString>& search_text() const;
    const std::optional<QString>& kind_filter() const;
    const std::optional<DateRange>& date_range() const;
    bool is_loading() const { return loading_; }

  signals:
    void data_loaded(const QList<velqa::clipboard::ClipboardItem>& items, bool is_first_page);
    void loading_state_changed(bool is_loading);
    void load_completed();

  private:
    PageQuery page_query(qint64 offset, qint64 limit) const;
    // The page at the rows' offset: the one read ahead when it still is that page, else a read on
    // a worker for a search and on the spot for the rest (their queries walk an index).
    QFuture<QList<ClipboardItem>> next_page(const PageQuery& query);
    QFuture<QList<ClipboardItem>> read_on_worker(const PageQuery& query) const;
    // The page in: the rows, the signals, and the next pages read ahead (or the reload asked for).
    void finish_load(const QList<ClipboardItem>& page);
    // Keeps the pages after the rows' offset reading, kPagesAhead of them.
    void read_ahead();
    // What was read or reading for the view before a change of it is not wanted any more.
    void drop_reads();

    ControllerContext& context_;
    // The reads of the view shown; set and replaced when the view changes.
    std::shared_ptr<ReadCancel> cancel_;
    // Counts the views, so that a page that comes in for an earlier one is dropped.
    quint64 view_generation_ = 0;
    struct PageAhead {
        PageQuery query;
        QFuture<QList<ClipboardItem>> rows;
    };
    // In offset order; an offset query costs as much as the rows it skips, so the page after the
    // next one is already reading while the next is taken.
    static constexpr int kPagesAhead = 3;
    QList<PageAhead> ahead_;
    bool loading_ = false;
    // The page loading is a search's, read on a worker.
    bool waiting_ = false;
    int last_scroll_value_ = 0;
    bool reload_pending_ = false;
};

} // namespace velqa::clipboard
