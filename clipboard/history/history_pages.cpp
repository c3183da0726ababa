#include "clipboard/history/history_pages.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/read_cancel.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace velqa::clipboard {

namespace {

const QString kPagesTag = QStringLiteral("Clipboard");
// A page loads when the list moved down to within this many pixels of its end...
constexpr int kLoadDistance = 50;
// ...and past this share of its range.
constexpr double kLoadPercentage = 90.0;

} // namespace

HistoryPages::HistoryPages(ControllerContext& context) : context_(context), cancel_(std::make_shared<ReadCancel>()) {}

HistoryPages::~HistoryPages()
{
    // A search still walking the history for this window ends with it.
    cancel_->set();
}

std::optional<FilterRule> HistoryPages::current_filter_rule() const
{
    return context_.current_filter_rule();
}

bool HistoryPages::follows_history_order() const
{
    return context_.follows_history_order();
}

std::optional<qint64> HistoryPages::current_group() const
{
    return context_.view.group;
}

const std::optional<QString>& HistoryPages::search_text() const
{
    return context_.view.search;
}

const std::optional<QString>& HistoryPages::kind_filter() const
{
    return context_.view.kind;
}

const std::optional<DateRange>& HistoryPages::date_range() const
{
    return context_.view.dates;
}

PageQuery HistoryPages::page_query(qint64 offset, qint64 limit) const
{
    const HistoryView& view = context_.view;
    PageQuery query;
    query.offset = offset;
    query.limit = limit;
    query.search = view.search;
    if (view.dates) {
        query.from = view.dates->start.toSecsSinceEpoch();
        query.to = view.dates->end.toSecsSinceEpoch();
    }
    const std::optional<FilterRule> group_rule = context_.current_filter_rule();
    query.rule = group_rule.value_or(FilterRule{});
    if (!query.rule.kind && view.kind)
        query.rule.kind = view.kind;
    if (view.group && !group_rule)
        query.group = view.group;
    else
        query.hide_grouped = !view.group && ToolSettingsManager::instance()->clipboard_hide_grouped_in_history();
    return query;
}

QFuture<QList<ClipboardItem>> HistoryPages::next_page(const PageQuery& query)
{
    // A page read ahead is taken only when it is the one asked for now: a changed filter, or a
    // row the list gained or lost since (which moves the offset), reads it afresh.
    if (!ahead_.isEmpty() && ahead_.front().query == query)
        return ahead_.takeFirst().rows;
    ahead_.clear();
    if (query.search)
        return read_on_worker(query);
    return QtFuture::makeReadyFuture(read_page(*context_.store, query, cancel_.get()));
}

QFuture<QList<ClipboardItem>> HistoryPages::read_on_worker(const PageQuery& query) const
{
    ClipboardManager* manager = context_.store;
    return QtConcurrent::run([manager, query, cancel = cancel_] { return read_page(*manager, query, cancel.get()); });
}

void HistoryPages::read_ahead()
{
    if (!context_.rows.has_more()) {
        ahead_.clear();
        return;
    }
    // Read on workers while the user looks at the rows, so scrolling to the end of the list
    // appends a page already read instead of waiting for the store's query on the frame.
    const qint64 offset = context_.rows.offset();
    const PageQuery next = page_query(offset, kPageSize);
    if (!ahead_.isEmpty() && !(ahead_.front().query == next))
        ahead_.clear();
    for (qsizetype page = ahead_.size(); page < kPagesAhead; ++page) {
        PageAhead ahead{next, {}};
        ahead.query.offset = offset + page * kPageSize;
        ahead.rows = read_on_worker(ahead.query);
        ahead_.push_back(std::move(ahead));
    }
}

void HistoryPages::load_more()
{
    LoadedRows& rows = context_.rows;
    if (loading_ || !rows.has_more())
        return;
    loading_ = true;
    emit loading_state_changed(true);
    const PageQuery query = page_query(rows.offset(), kPageSize);
    QFuture<QList<ClipboardItem>> page = next_page(query);
    // The rest walk an index and take a few milliseconds even read ahead: taken on the spot, as
    // the callers that scroll and then read the rows expect.
    if (!query.search || page.isFinished()) {
        finish_load(page.result());
        return;
    }
    waiting_ = true;
    page.then(this, [this, generation = view_generation_](const QList<ClipboardItem>& rows_read) {
        if (generation != view_generation_)
            return;
        waiting_ = false;
        finish_load(rows_read);
    });
}

void HistoryPages::finish_load(const QList<ClipboardItem>& page)
{
    LoadedRows& rows = context_.rows;
    const bool first_page = rows.offset() == 0;
    log_info(LogMessage("加载完成 - 获取到 {count} 条记录", {{QStringLiteral("count"), page.size()}}), kPagesTag);
    rows.append_page(page, kPageSize);
    emit data_loaded(page, first_page);
    loading_ = false;
    emit loading_state_changed(false);
    emit load_completed();
    if (reload_pending_) {
        reload_pending_ = false;
        QTimer::singleShot(0, this, &HistoryPages::reload);
    } else {
        read_ahead();
    }
}

void HistoryPages::drop_reads()
{
    cancel_->set();
    cancel_ = std::make_shared<ReadCancel>();
    ++view_generation_;
    ahead_.clear();
}

void HistoryPages::reload()
{
    // A search page still reading belongs to the view before: it is dropped, not waited for. Any
    // other load runs on the GUI thread, so a reload asked from inside it waits for its end.
    if (loading_ && !waiting_) {
        reload_pending_ = true;
        log_debug(LogMessage("⏸️ 正在加载中，标记待重新加载"), kPagesTag);
        return;
    }
    drop_reads();
    if (std::exchange(waiting_, false)) {
        loading_ = false;
        emit loading_state_changed(false);
    }
    context_.rows.clear();
    reload_pending_ = false;
    last_scroll_value_ = 0;
    load_more();
}

void HistoryPages::on_scroll(int value, int maximum)
{
    if (!context_.rows.has_more() || loading_ || maximum <= 0)
        return;
    const int previous = std::exchange(last_scroll_value_, value);
    if (value <= previous)
        return;
    const int distance = maximum - value;
    if (distance >= kLoadDistance)
        return;
    const double percentage = double(value) / double(maximum) * 100.0;
    if (percentage <= kLoadPercentage)
        return;
    log_debug(LogMessage("🔄 触发加载更多 - 距离底部: {distance_to_bottom}px, 滚动位置: {scroll_percentage:.1f}%",
                         {{QStringLiteral("distance_to_bottom"), distance},
                          {QStringLiteral("scroll_percentage"), percentage}}),
              kPagesTag);
    load_more();
}

void HistoryPages::set_search_text(const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    if (wanted == context_.view.search)
        return;
    context_.view.search = wanted;
    reload();
}

bool HistoryPages::set_date_range_text(const QString& text)
{
    std::optional<DateRange>& dates = context_.view.dates;
    if (text.trimmed().isEmpty()) {
        if (dates) {
            dates.reset();
            reload();
        }
        return true;
    }
    const std::optional<DateRange> range = parse_date_range(text);
    if (!range)
        return false;
    if (range != dates) {
        dates = range;
        reload();
    }
    return true;
}

void HistoryPages::set_kind_filter(std::optional<QString> kind)
{
    if (kind == context_.view.kind)
        return;
    context_.view.kind = std::move(kind);
    reload();
}

void HistoryPages::clear_filters()
{
    HistoryView& view = context_.view;
    if (!view.dates && !view.kind)
        return;
    view.dates.reset();
    view.kind.reset();
    reload();
}

void HistoryPages::set_current_group(std::optional<qint64> group_id)
{
    if (group_id == context_.view.group)
        return;
    context_.view.group = group_id;
    reload();
}

void HistoryPages::handle_new_item(bool window_visible, const std::optional<ClipboardItem>& item)
{
    if (!window_visible)
        return;
    if (item && insert_new_item(*item))
        return;
    reload();
}

bool HistoryPages::insert_new_item(const ClipboardItem& captured)
{
    const HistoryView& view = context_.view;
    if (loading_ || view.group || view.search || view.kind || view.dates || context_.rows.loaded_record(captured.id))
        return false;
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    if (settings->clipboard_hide_grouped_in_history()) {
        const std::optional<ClipboardItem> stored = context_.store->item(captured.id);
        if (stored && stored->group_id)
            return true;
    }
    context_.rows.insert_captured(captured);
    context_.rows.drop_rows_past(settings->clipboard_history_limit());
    return true;
}

} // namespace velqa::clipboard
