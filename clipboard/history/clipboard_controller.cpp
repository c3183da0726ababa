#include "clipboard/history/clipboard_controller.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_display.h"
#include "clipboard/paste/paste_handover.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velqa::clipboard {

namespace {

const QString kTag = QStringLiteral("Clipboard");
constexpr qint64 kFilterGroupType = 3;
// A page loads when the list moved down to within this many pixels of its end...
constexpr int kLoadDistance = 50;
// ...and past this share of its range.
constexpr double kLoadPercentage = 90.0;

} // namespace

ClipboardController::ClipboardController(ClipboardManager* manager, QObject* parent)
    : QObject(parent), manager_(manager), tracker_(new ForegroundWindowTracker(this))
{
    apply_settings();
}

void ClipboardController::apply_settings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    auto_paste_ = settings->clipboard_auto_paste();
    paste_with_html_ = settings->clipboard_paste_with_html();
}

std::optional<FilterRule> ClipboardController::current_filter_rule() const
{
    if (!current_group_)
        return std::nullopt;
    for (const ClipboardGroup& group : manager_->groups()) {
        if (group.id == *current_group_)
            return group.group_type == kFilterGroupType ? std::optional(group.filter_rule.value_or(FilterRule{}))
                                                        : std::nullopt;
    }
    return std::nullopt;
}

bool ClipboardController::follows_history_order() const
{
    return !current_group_ || current_filter_rule().has_value();
}

PageQuery ClipboardController::page_query(qint64 offset, qint64 limit) const
{
    PageQuery query;
    query.offset = offset;
    query.limit = limit;
    query.search = search_text_;
    if (date_range_) {
        query.from = date_range_->start.toSecsSinceEpoch();
        query.to = date_range_->end.toSecsSinceEpoch();
    }
    const std::optional<FilterRule> group_rule = current_filter_rule();
    query.rule = group_rule.value_or(FilterRule{});
    if (!query.rule.kind && kind_filter_)
        query.rule.kind = kind_filter_;
    if (current_group_ && !group_rule)
        query.group = current_group_;
    else
        query.hide_grouped = !current_group_ && ToolSettingsManager::instance()->clipboard_hide_grouped_in_history();
    return query;
}

QList<ClipboardItem> ClipboardController::next_page()
{
    const PageQuery query = page_query(offset_, kPageSize);
    // A page read ahead is taken only when it is the one asked for now: a changed filter, or a
    // row the list gained or lost since (which moves the offset), reads it afresh.
    if (!ahead_.isEmpty() && ahead_.front().query == query)
        return ahead_.takeFirst().rows.result();
    ahead_.clear();
    return read_page(*manager_, query);
}

void ClipboardController::read_ahead()
{
    if (!has_more_) {
        ahead_.clear();
        return;
    }
    // Read on workers while the user looks at the rows, so scrolling to the end of the list
    // appends a page already read instead of waiting for the store's query on the frame.
    const PageQuery next = page_query(offset_, kPageSize);
    if (!ahead_.isEmpty() && !(ahead_.front().query == next))
        ahead_.clear();
    ClipboardManager* manager = manager_;
    for (qsizetype page = ahead_.size(); page < kPagesAhead; ++page) {
        PageAhead ahead{next, {}};
        ahead.query.offset = offset_ + page * kPageSize;
        ahead.rows = QtConcurrent::run([manager, query = ahead.query] { return read_page(*manager, query); });
        ahead_.push_back(std::move(ahead));
    }
}

void ClipboardController::load_more()
{
    if (loading_ || !has_more_)
        return;
    loading_ = true;
    emit loading_state_changed(true);
    const bool first_page = offset_ == 0;
    const QList<ClipboardItem> rows = next_page();
    offset_ += rows.size();
    log_info(LogMessage("加载完成 - 获取到 {count} 条记录", {{QStringLiteral("count"), rows.size()}}), kTag);
    if (rows.size() < kPageSize)
        has_more_ = false;
    items_.append(rows);
    emit data_loaded(rows, first_page);
    loading_ = false;
    emit loading_state_changed(false);
    emit load_completed();
    if (reload_pending_) {
        reload_pending_ = false;
        QTimer::singleShot(0, this, &ClipboardController::reload);
    } else {
        read_ahead();
    }
}

void ClipboardController::reload()
{
    if (loading_) {
        reload_pending_ = true;
        log_debug(LogMessage("⏸️ 正在加载中，标记待重新加载"), kTag);
        return;
    }
    offset_ = 0;
    has_more_ = true;
    ahead_.clear();
    items_.clear();
    reload_pending_ = false;
    last_scroll_value_ = 0;
    load_more();
}

void ClipboardController::on_scroll(int value, int maximum)
{
    if (!has_more_ || loading_ || maximum <= 0)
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
              kTag);
    load_more();
}

void ClipboardController::set_search_text(const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QString> wanted = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    if (wanted == search_text_)
        return;
    search_text_ = wanted;
    reload();
}

bool ClipboardController::set_date_range_text(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        if (date_range_) {
            date_range_.reset();
            reload();
        }
        return true;
    }
    const std::optional<DateRange> range = parse_date_range(text);
    if (!range)
        return false;
    if (range != date_range_) {
        date_range_ = range;
        reload();
    }
    return true;
}

void ClipboardController::set_kind_filter(std::optional<QString> kind)
{
    if (kind == kind_filter_)
        return;
    kind_filter_ = std::move(kind);
    reload();
}

void ClipboardController::clear_filters()
{
    if (!date_range_ && !kind_filter_)
        return;
    date_range_.reset();
    kind_filter_.reset();
    reload();
}

void ClipboardController::set_current_group(std::optional<qint64> group_id)
{
    if (group_id == current_group_)
        return;
    current_group_ = group_id;
    reload();
}

void ClipboardController::handle_new_item(bool window_visible, const std::optional<ClipboardItem>& item)
{
    if (!window_visible)
        return;
    if (item && insert_new_item(*item))
        return;
    reload();
}

bool ClipboardController::insert_new_item(const ClipboardItem& captured)
{
    if (loading_ || current_group_ || search_text_ || kind_filter_ || date_range_ || loaded_record(captured.id))
        return false;
    if (ToolSettingsManager::instance()->clipboard_hide_grouped_in_history()) {
        const std::optional<ClipboardItem> stored = manager_->item(captured.id);
        if (stored && stored->group_id)
            return true;
    }
    const int row = first_unpinned_row();
    const ClipboardItem item = shown_row(captured);
    items_.insert(row, item);
    offset_ += 1;
    emit item_inserted(item, row);
    drop_rows_the_store_let_go();
    return true;
}

void ClipboardController::drop_rows_the_store_let_go()
{
    // The store keeps the newest ungrouped items up to its limit, and every pinned one; a list
    // open through many copies would otherwise go on holding a row for each copy it was shown.
    const int limit = ToolSettingsManager::instance()->clipboard_history_limit();
    if (limit <= 0)
        return;
    qsizetype ungrouped = 0;
    for (const ClipboardItem& row : items_)
        ungrouped += row.group_id ? 0 : 1;
    for (qsizetype row = items_.size() - 1; row >= 0 && ungrouped > limit; --row) {
        if (items_[row].is_pinned || items_[row].group_id)
            continue;
        items_.removeAt(row);
        // Gone from the store or not, the row is where the next page starts.
        offset_ -= 1;
        has_more_ = true;
        --ungrouped;
        emit item_removed(int(row));
    }
}

int ClipboardController::first_unpinned_row() const
{
    for (int row = 0; row < items_.size(); ++row) {
        if (!items_[row].is_pinned)
            return row;
    }
    return int(items_.size());
}

std::optional<ClipboardItem> ClipboardController::loaded_record(qint64 id) const
{
    for (const ClipboardItem& item : items_) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

std::optional<ClipboardItem> ClipboardController::loaded_item(qint64 id) const
{
    std::optional<ClipboardItem> row = loaded_record(id);
    if (row && row->content_cut)
        return manager_->item(id);
    return row;
}

std::optional<ClipboardItem> ClipboardController::get_item(qint64 id) const
{
    return manager_->item(id);
}

} // namespace velqa::clipboard
