#include "clipboard/history/history_list_rows.h"

#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/selection_manager.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace velqa::clipboard {

namespace {

const QString kListRowsTag = QStringLiteral("Clipboard");
constexpr int kListRowsFillBudget = 3;
constexpr int kListRowsPreviewDelayMs = 5;

QListWidgetItem* make_history_row(const ClipboardItem& item)
{
    auto* row = new QListWidgetItem;
    HistoryListRows::set_item_data(row, item);
    return row;
}

} // namespace

HistoryListRows::HistoryListRows(QWidget* parent, ClipboardController* controller, const Theme& theme, int font_size)
    : QObject(parent), controller_(controller)
{
    list_ = new QListWidget(parent);
    list_->setSpacing(0);
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    delegate_ = new ClipboardItemDelegate(list_, theme, font_size, settings->clipboard_show_metadata(), true,
                                          settings->clipboard_image_size(), settings->clipboard_display_lines());
    list_->setItemDelegate(delegate_);
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { controller_->pages().on_scroll(value, list_->verticalScrollBar()->maximum()); });
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { list_->viewport()->update(); });

    connect(&controller_->pages(), &HistoryPages::data_loaded, this, &HistoryListRows::on_data_loaded);
    connect(&controller_->pages(), &HistoryPages::load_completed, this,
            [this] { QTimer::singleShot(0, this, &HistoryListRows::load_more_if_unfilled); });
    connect(&controller_->rows(), &LoadedRows::item_inserted, this, &HistoryListRows::on_item_inserted);
    connect(&controller_->rows(), &LoadedRows::item_moved_to_top, this, &HistoryListRows::on_item_moved_to_top);
    connect(&controller_->rows(), &LoadedRows::item_removed, this, &HistoryListRows::on_item_removed);
    connect(&controller_->rows(), &LoadedRows::item_row_moved, this, &HistoryListRows::on_item_row_moved);
    connect(&controller_->rows(), &LoadedRows::item_updated, this, &HistoryListRows::on_item_updated);
}

void HistoryListRows::set_selection(SelectionManager* selection)
{
    selection_ = selection;
    connect(selection_, &SelectionManager::marks_changed, this, &HistoryListRows::on_marks_changed);
    connect(selection_, &SelectionManager::cursor_changed, this, [this](std::optional<qint64> id) {
        delegate_->cursor_id = id;
        list_->viewport()->update();
    });
}

void HistoryListRows::set_item_data(QListWidgetItem* row, const ClipboardItem& item)
{
    row->setData(Qt::UserRole, item.id);
    row->setData(Qt::UserRole + 1, QVariant::fromValue(item));
}

void HistoryListRows::append(const QList<ClipboardItem>& items)
{
    log_debug(LogMessage("📝 _append_items 被调用，准备追加 {count} 条数据", {{QStringLiteral("count"), items.size()}}),
              kListRowsTag);
    list_->setUpdatesEnabled(false);
    for (const ClipboardItem& item : items)
        list_->addItem(make_history_row(item));
    list_->setUpdatesEnabled(true);
    list_->viewport()->update();
}

void HistoryListRows::rebuild(const Theme& theme, int font_size)
{
    selection_->reset();
    list_->setUpdatesEnabled(false);
    list_->clear();
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    delegate_->show_metadata = settings->clipboard_show_metadata();
    delegate_->set_font_size(font_size);
    delegate_->display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    delegate_->set_theme(theme);
    // One-line rows with small thumbnails are all one line high: the list then lays its rows out
    // by one height instead of asking the painter for every row again after each loaded page.
    list_->setUniformItemSizes(delegate_->display_lines == 1 && delegate_->image_size_mode == 1);
    for (const ClipboardItem& item : controller_->rows().items())
        list_->addItem(make_history_row(item));
    list_->setUpdatesEnabled(true);
    list_->doItemsLayout();
    list_->viewport()->update();
}

void HistoryListRows::load_more_if_unfilled()
{
    const QScrollBar* bar = list_->verticalScrollBar();
    if (bar->isVisible() && bar->maximum() > bar->minimum())
        return;
    if (controller_->rows().has_more() && !controller_->pages().is_loading() && fill_budget_ > 0) {
        --fill_budget_;
        controller_->pages().load_more();
    }
}

int HistoryListRows::row_of(qint64 id) const
{
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toLongLong() == id)
            return row;
    }
    return -1;
}

void HistoryListRows::on_data_loaded(const QList<ClipboardItem>& items, bool fresh)
{
    if (!fresh) {
        append(items);
        return;
    }
    fill_budget_ = kListRowsFillBudget;
    if (!items.isEmpty() || !controller_->rows().items().isEmpty()) {
        emit rebuild_requested();
    } else {
        selection_->reset();
        list_->clear();
    }
}

void HistoryListRows::on_item_inserted(const ClipboardItem& item, int row)
{
    list_->insertItem(row, make_history_row(item));
    selection_->on_row_inserted(row);
}

void HistoryListRows::on_item_moved_to_top(qint64 id, int row)
{
    const int from = row_of(id);
    if (from < 0 || from == row)
        return;
    QListWidgetItem* taken = list_->takeItem(from);
    list_->insertItem(row, taken);
    selection_->on_row_moved(from, row);
}

void HistoryListRows::on_item_removed(int row)
{
    QListWidgetItem* item = list_->item(row);
    if (!item)
        return;
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    {
        const QSignalBlocker blocker(list_);
        delete list_->takeItem(row);
    }
    selection_->on_row_removed(row);
    selection_->unmark(id);
    QTimer::singleShot(0, this, &HistoryListRows::load_more_if_unfilled);
}

void HistoryListRows::on_item_row_moved(int from, int to)
{
    if (!list_->item(from))
        return;
    {
        const QSignalBlocker blocker(list_);
        QListWidgetItem* taken = list_->takeItem(from);
        list_->insertItem(std::clamp(to, 0, list_->count()), taken);
    }
    selection_->on_row_moved(from, to);
}

void HistoryListRows::on_item_updated(int row, const ClipboardItem& item)
{
    QListWidgetItem* existing = list_->item(row);
    if (existing && existing->data(Qt::UserRole).toLongLong() == item.id)
        existing->setData(Qt::UserRole + 1, QVariant::fromValue(item));
}

void HistoryListRows::on_marks_changed()
{
    delegate_->set_marked_ids(selection_->marked_ids());
    if (delegate_->display_lines > 1)
        list_->doItemsLayout();
    list_->viewport()->update();
}

void HistoryListRows::on_viewport_event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint local = mouse->position().toPoint();
        if (hover_position_ != local)
            show_hover_preview(mouse->globalPosition().toPoint(), local);
    } else if (type == QEvent::Leave) {
        hover_position_.reset();
        hovered_row_ = -1;
        PreviewPopup::instance()->hide_preview();
    } else if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int before = list_->verticalScrollBar()->value();
        const QPoint global = wheel->globalPosition().toPoint();
        const QPoint local = wheel->position().toPoint();
        // The scroll happens after this filter: look again once it did.
        QMetaObject::invokeMethod(
            this,
            [this, before, global, local] {
                if (list_->verticalScrollBar()->value() != before)
                    show_hover_preview(global, local);
            },
            Qt::QueuedConnection);
    }
}

void HistoryListRows::show_hover_preview(const QPoint& global_position, const QPoint& viewport_position)
{
    hover_position_ = viewport_position;
    const QModelIndex index = list_->indexAt(viewport_position);
    if (!index.isValid()) {
        hovered_row_ = -1;
        PreviewPopup::instance()->hide_preview();
        return;
    }
    const bool changed = index.row() != hovered_row_ || index.row() != selection_->cursor_row();
    hovered_row_ = index.row();
    selection_->set_cursor_row(index.row());
    const QVariant data = index.data(Qt::UserRole + 1);
    if (!changed || !data.canConvert<ClipboardItem>())
        return;
    // The preview shows the whole text, which a row cut short does not hold.
    std::optional<ClipboardItem> item = data.value<ClipboardItem>();
    if (item->content_cut)
        item = controller_->rows().loaded_item(item->id);
    if (item)
        PreviewPopup::instance()->show_preview(*item, global_position, kListRowsPreviewDelayMs, QStringLiteral("auto"),
                                               std::nullopt);
}

} // namespace velqa::clipboard
