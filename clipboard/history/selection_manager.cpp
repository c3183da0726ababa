#include "clipboard/history/selection_manager.h"

#include "clipboard/history/item_preview_requests.h"
#include "core/logger.h"

#include <QHash>
#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace velqa::clipboard {

namespace {

const QString kSelectionManagerTag = QStringLiteral("Clipboard");

} // namespace

SelectionManager::SelectionManager(QListWidget* list, ItemLookup item_lookup, ItemPreviewRequests* preview)
    : list_(list), item_lookup_(std::move(item_lookup)), preview_(preview)
{
    list_->installEventFilter(this);
}

void SelectionManager::set_search_input(QObject* search_input)
{
    search_input_ = search_input;
    if (search_input_)
        search_input_->installEventFilter(this);
}

int SelectionManager::row_count() const
{
    return list_->count();
}

std::optional<qint64> SelectionManager::id_at(int row) const
{
    const QListWidgetItem* item = row >= 0 ? list_->item(row) : nullptr;
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

std::optional<qint64> SelectionManager::current_item_id() const
{
    return id_at(cursor_);
}

int SelectionManager::row_of(qint64 id) const
{
    for (int row = 0; row < row_count(); ++row)
        if (id_at(row) == id)
            return row;
    return -1;
}

void SelectionManager::set_cursor_row(int row)
{
    if (row < 0 || row >= row_count())
        row = -1;
    if (row == cursor_)
        return;
    cursor_ = row;
    emit cursor_changed(current_item_id());
}

void SelectionManager::set_cursor(int row)
{
    row = std::clamp(row, 0, std::max(row_count() - 1, 0));
    set_cursor_row(row);
    if (QListWidgetItem* item = list_->item(row))
        list_->scrollToItem(item, QAbstractItemView::EnsureVisible);
    show_preview_of(row);
}

int SelectionManager::target_row(int delta) const
{
    if (cursor_ >= 0)
        return cursor_ + delta;
    return delta <= 0 ? row_count() - 1 : 0;
}

void SelectionManager::move_cursor(int delta)
{
    if (row_count() == 0)
        return;
    set_cursor(target_row(delta));
    anchor_ = current_item_id();
}

void SelectionManager::activate_current()
{
    const std::optional<qint64> id = current_item_id();
    if (!id || *id == 0)
        return;
    log_debug({"✅ 激活项: {item_id}", {{"item_id", *id}}}, kSelectionManagerTag);
    emit item_activated(*id);
}

QList<qint64> SelectionManager::ids_between(qint64 start, qint64 end) const
{
    const int a = row_of(start);
    const int b = row_of(end);
    if (a < 0)
        return b >= 0 ? QList<qint64>{end} : QList<qint64>{};
    if (b < 0)
        return {};
    QList<qint64> ids;
    const int step = a <= b ? 1 : -1;
    for (int row = a;; row += step) {
        ids << *id_at(row);
        if (row == b)
            break;
    }
    return ids;
}

void SelectionManager::extend_selection(int delta)
{
    if (row_count() == 0)
        return;
    const std::optional<qint64> before = current_item_id();
    set_cursor(before ? cursor_ + delta : target_row(delta));
    const std::optional<qint64> now = current_item_id();
    if (!anchor_ || row_of(*anchor_) < 0)
        anchor_ = before ? before : now;
    if (!anchor_ || !now)
        return;
    marks_ = ids_between(*anchor_, *now);
    emit marks_changed(mark_count());
}

void SelectionManager::select_range_to(qint64 id)
{
    qint64 start = id;
    if (anchor_ && row_of(*anchor_) >= 0)
        start = *anchor_;
    else if (const auto current = current_item_id())
        start = *current;
    marks_ = ids_between(start, id);
    anchor_ = start;
    set_cursor_row(row_of(id));
    emit marks_changed(mark_count());
}

void SelectionManager::toggle_mark(qint64 id)
{
    if (!marks_.removeOne(id))
        marks_ << id;
    anchor_ = id;
    set_cursor_row(row_of(id));
    emit marks_changed(mark_count());
}

void SelectionManager::mark_item(qint64 id)
{
    if (!marks_.contains(id)) {
        toggle_mark(id);
        return;
    }
    anchor_ = id;
    set_cursor_row(row_of(id));
}

void SelectionManager::unmark(qint64 id)
{
    if (marks_.removeOne(id))
        emit marks_changed(mark_count());
    if (anchor_ == id)
        anchor_.reset();
}

bool SelectionManager::clear_marks()
{
    if (marks_.isEmpty())
        return false;
    marks_.clear();
    emit marks_changed(0);
    return true;
}

QList<qint64> SelectionManager::marked_ids(bool keep_mark_order) const
{
    QHash<qint64, int> rows;
    for (int row = 0; row < row_count(); ++row)
        rows.insert(*id_at(row), row);
    QList<qint64> kept;
    for (qint64 id : marks_)
        if (rows.contains(id))
            kept << id;
    if (!keep_mark_order)
        std::stable_sort(kept.begin(), kept.end(), [&rows](qint64 a, qint64 b) { return rows[a] < rows[b]; });
    return kept;
}

void SelectionManager::reset()
{
    anchor_.reset();
    clear_marks();
    set_cursor_row(-1);
    hide_preview();
    log_debug("🔄 SelectionManager 已重置", kSelectionManagerTag);
}

void SelectionManager::on_row_inserted(int row)
{
    if (cursor_ >= 0 && cursor_ >= row)
        ++cursor_;
}

void SelectionManager::on_row_moved(int old_row, int new_row)
{
    if (cursor_ < 0)
        return;
    if (cursor_ == old_row)
        cursor_ = new_row;
    else if (new_row <= cursor_ && old_row > cursor_)
        ++cursor_;
    else if (old_row < cursor_ && new_row >= cursor_)
        --cursor_;
}

void SelectionManager::on_row_removed(int row)
{
    if (cursor_ < 0)
        return;
    if (cursor_ == row) {
        set_cursor_row(-1);
        hide_preview();
    } else if (row < cursor_) {
        --cursor_;
    }
}

void SelectionManager::show_preview_of(int row)
{
    const std::optional<qint64> id = id_at(row);
    if (!preview_ || !id)
        return;
    const std::optional<ClipboardItem> item = item_lookup_ ? item_lookup_(*id) : std::nullopt;
    const QRect rect = list_->visualItemRect(list_->item(row));
    if (!item || rect.isEmpty())
        return;
    std::optional<QRect> frame;
    if (const QWidget* window = list_->window())
        frame = window->frameGeometry();
    preview_->show_preview(*item, list_->mapToGlobal(rect.topLeft()), 0, QStringLiteral("left"), frame);
}

void SelectionManager::hide_preview()
{
    if (preview_)
        preview_->hide_preview();
}

bool SelectionManager::handle_list_key(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int delta = key == Qt::Key_Up ? -1 : 1;
        if (modifiers == Qt::ShiftModifier)
            extend_selection(delta);
        else
            move_cursor(delta);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate_current();
        return true;
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier)
            return false;
        if (const auto id = current_item_id())
            toggle_mark(*id);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        emit request_group_switch(key == Qt::Key_Left ? -1 : 1);
        return true;
    default:
        return false;
    }
}

bool SelectionManager::handle_search_key(int key, Qt::KeyboardModifiers modifiers)
{
    if (!search_keys_enabled)
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        handle_list_key(key, modifiers);
        list_->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate_current();
        return true;
    default:
        return false;
    }
}

bool SelectionManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != list_ && watched != search_input_))
        return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    const auto modifiers = key_event->modifiers() & ~Qt::KeypadModifier;
    if (watched == list_)
        return handle_list_key(key_event->key(), modifiers);
    return handle_search_key(key_event->key(), modifiers);
}

} // namespace velqa::clipboard
