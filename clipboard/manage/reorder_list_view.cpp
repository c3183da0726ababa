#include "clipboard/manage/reorder_list_view.h"

#include "clipboard/manage/reorder_list_model.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace velqa::clipboard {

namespace {

constexpr int kReorderListViewIdRole = ReorderListModel::kIdRole;

ReorderListView::DragRunner& drag_runner()
{
    static ReorderListView::DragRunner runner = [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
    return runner;
}

// The list whose drag runs now. The drag events name their source only while a real QDrag runs;
// this also names it when a replaced runner delivers the events itself.
QPointer<ReorderListView>& dragging_list()
{
    static QPointer<ReorderListView> list;
    return list;
}

QObject* drag_source(const QDropEvent* event)
{
    if (QObject* source = event->source())
        return source;
    return dragging_list().data();
}

QColor with_alpha(const QString& text, double alpha)
{
    QColor color = parse_color(text);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

ReorderListView::ReorderListView(ReorderListModel* rows, QWidget* parent) : QListView(parent), rows_(rows)
{
    rows_->setParent(this);
    setModel(rows_);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit current_id_changed(rows_->id_at_row(current.row())); });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    setAutoScroll(false);
    setMouseTracking(true);
    auto_scroll_timer_.setInterval(16);
    connect(&auto_scroll_timer_, &QTimer::timeout, this, &ReorderListView::auto_scroll_tick);
}

void ReorderListView::set_drag_runner(DragRunner runner)
{
    drag_runner() = runner ? std::move(runner) : [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
}

void ReorderListView::set_reorder_enabled(bool enabled)
{
    reorder_enabled_ = enabled;
}

int ReorderListView::row_count() const
{
    return rows_->rowCount();
}

int ReorderListView::current_row() const
{
    return currentIndex().row();
}

void ReorderListView::set_current_row(int row)
{
    setCurrentIndex(row_index(row));
}

QModelIndex ReorderListView::row_index(int row) const
{
    return rows_->index(row, 0);
}

QRect ReorderListView::row_rect(int row) const
{
    return visualRect(row_index(row));
}

std::optional<qint64> ReorderListView::dragged_id() const
{
    return external_source_ ? external_source_->rows()->id_at_row(external_source_->current_row()) : std::nullopt;
}

void ReorderListView::set_external_source(ReorderListView* source, AcceptanceTest test)
{
    external_source_ = source;
    acceptance_test_ = std::move(test);
}

void ReorderListView::set_drop_hint(bool shown, const QString& text)
{
    drop_hint_shown_ = shown;
    drop_hint_text_ = text;
    if (!shown) {
        drop_target_row_.reset();
        external_drag_over_ = false;
    }
    viewport()->update();
}

int ReorderListView::row_of_id(std::optional<qint64> id) const
{
    return rows_->row_of_id(id);
}

std::optional<qint64> ReorderListView::id_at_row(int row) const
{
    return rows_->id_at_row(row);
}

bool ReorderListView::move_row(int from, int to)
{
    const int rows = row_count();
    if (from < 0 || from >= rows || to < 0 || to > rows || to == from || to == from + 1)
        return false;
    const int final_row = to > from ? to - 1 : to;
    {
        const QSignalBlocker blocker(this);
        if (!rows_->move_row(from, final_row))
            return false;
        set_current_row(final_row);
    }
    scrollTo(row_index(final_row), QAbstractItemView::EnsureVisible);
    viewport()->update();
    const std::optional<qint64> before = final_row > 0 ? id_at_row(final_row - 1) : std::nullopt;
    const std::optional<qint64> after = final_row + 1 < rows ? id_at_row(final_row + 1) : std::nullopt;
    emit item_moved(id_at_row(final_row).value_or(0), before, after);
    return true;
}

bool ReorderListView::accepts_external_drop(int row) const
{
    if (!drop_hint_shown_ || !external_source_)
        return true;
    const std::optional<qint64> dragged = dragged_id();
    const std::optional<qint64> target = id_at_row(row);
    if (!dragged || !target)
        return false;
    if (!acceptance_test_)
        return true;
    return acceptance_test_(*dragged, *target);
}

int ReorderListView::insertion_row_at(const QPoint& point) const
{
    if (const QModelIndex index = indexAt(point); index.isValid()) {
        const QRect rect = visualRect(index);
        const int middle = (rect.top() + rect.bottom()) / 2;
        return index.row() + (point.y() >= middle ? 1 : 0);
    }
    if (row_count() > 0 && point.y() < row_rect(0).top())
        return 0;
    return row_count();
}

int ReorderListView::auto_scroll_step_for(int y) const
{
    const int zone = dialog_px(56);
    const int max_step = dialog_px(28);
    const int height = viewport()->height();
    if (y < zone) {
        const double share = double(zone - std::max(y, 0)) / zone;
        return -std::max<int>(1, int(round_half_even(max_step * share)));
    }
    if (y > height - zone) {
        const double share = std::min(1.0, double(y - (height - zone)) / zone);
        return std::max<int>(1, int(round_half_even(max_step * share)));
    }
    return 0;
}

void ReorderListView::update_auto_scroll(int y)
{
    auto_scroll_step_ = auto_scroll_step_for(y);
    if (auto_scroll_step_ == 0)
        auto_scroll_timer_.stop();
    else if (!auto_scroll_timer_.isActive())
        auto_scroll_timer_.start();
}

void ReorderListView::auto_scroll_tick()
{
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + auto_scroll_step_);
    if (bar->value() == before) {
        auto_scroll_timer_.stop();
        return;
    }
    insertion_row_ = insertion_row_at(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

void ReorderListView::clear_drag_state()
{
    auto_scroll_timer_.stop();
    auto_scroll_step_ = 0;
    insertion_row_.reset();
    drop_target_row_.reset();
    external_drag_over_ = false;
    viewport()->update();
}

void ReorderListView::keyPressEvent(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (reorder_enabled_ && arrow && event->modifiers() == Qt::AltModifier) {
        if (const int row = current_row(); row >= 0)
            move_row(row, event->key() == Qt::Key_Up ? row - 1 : row + 2);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ReorderListView::startDrag(Qt::DropActions)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(rows_->mimeData(selectionModel()->selectedIndexes()));
    const QRect rect = visualRect(current);
    const QPixmap row_look = viewport()->grab(rect);
    QPixmap picture(row_look.size());
    picture.setDevicePixelRatio(row_look.devicePixelRatio());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setOpacity(0.85);
        painter.drawPixmap(0, 0, row_look);
    }
    drag->setPixmap(picture);
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    emit drag_started();
    dragging_list() = this;
    drag_runner()(drag);
    dragging_list() = nullptr;
    drag->deleteLater();
    clear_drag_state();
    emit drag_finished();
}

std::optional<int> ReorderListView::external_target_row(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    const std::optional<qint64> dragged = dragged_id();
    if (!index.isValid() || !dragged)
        return std::nullopt;
    if (acceptance_test_ && !acceptance_test_(*dragged, index.data(kReorderListViewIdRole).toLongLong()))
        return std::nullopt;
    return index.row();
}

void ReorderListView::dragEnterEvent(QDragEnterEvent* event)
{
    QObject* source = drag_source(event);
    const bool external = external_source_ && source == external_source_;
    if (external) {
        external_drag_over_ = true;
        viewport()->update();
    }
    if ((source == this && reorder_enabled_) || external) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ReorderListView::dragMoveEvent(QDragMoveEvent* event)
{
    QObject* source = drag_source(event);
    const QPoint point = event->position().toPoint();
    if (external_source_ && source == external_source_) {
        drop_target_row_ = external_target_row(point);
        update_auto_scroll(point.y());
        viewport()->update();
        if (drop_target_row_) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (source == this && reorder_enabled_) {
        insertion_row_ = insertion_row_at(point);
        update_auto_scroll(point.y());
        event->setDropAction(Qt::MoveAction);
        event->accept();
        viewport()->update();
        return;
    }
    event->ignore();
}

void ReorderListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    clear_drag_state();
    event->accept();
}

void ReorderListView::dropEvent(QDropEvent* event)
{
    QObject* source = drag_source(event);
    const QPoint point = event->position().toPoint();
    if (external_source_ && source == external_source_) {
        const std::optional<int> target = external_target_row(point);
        clear_drag_state();
        const std::optional<qint64> dragged = dragged_id();
        if (target && dragged) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
            emit item_dropped_on(*dragged, id_at_row(*target).value_or(0));
        } else {
            event->ignore();
        }
        return;
    }
    if (source == this && reorder_enabled_) {
        const int to = insertion_row_at(point);
        const int from = current_row();
        clear_drag_state();
        // The view's own InternalMove would move the row behind our back; the row moves here
        // and the owner hears of it through item_moved.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        move_row(from, to);
        return;
    }
    event->ignore();
}

void ReorderListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (drop_hint_shown_)
        paint_drop_hint(painter);
    if (drop_target_row_) {
        paint_drop_target(painter, *drop_target_row_);
        return;
    }
    if (insertion_row_ && row_count() > 0)
        paint_insertion_line(painter, *insertion_row_);
}

void ReorderListView::paint_drop_hint(QPainter& painter) const
{
    const UIThemeTokens& tokens = theme_tokens();
    const int width = viewport()->width();
    const int height = viewport()->height();
    painter.save();
    painter.setPen(QPen(parse_color(tokens.accent), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(1, 1, width - 2, height - 2), dialog_px(10), dialog_px(10));
    if (!external_drag_over_) {
        const QRect area(2, 2, width - 4, height - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(with_alpha(tokens.accent_subtle, 0.4));
        painter.drawRoundedRect(area, dialog_px(10), dialog_px(10));
        if (!drop_hint_text_.isEmpty()) {
            QFont font = this->font();
            font.setPixelSize(dialog_px(12));
            font.setWeight(QFont::DemiBold);
            const QFontMetrics metrics(font);
            const int padding_x = dialog_px(14);
            const QString text = metrics.elidedText(drop_hint_text_, Qt::ElideRight, area.width() - 4 * padding_x);
            const int pill_width = metrics.horizontalAdvance(text) + 2 * padding_x;
            const int pill_height = metrics.height() + 2 * dialog_px(7);
            QRect pill(0, 0, pill_width, pill_height);
            pill.moveCenter(area.center());
            painter.setPen(QPen(parse_color(tokens.control_stroke_secondary), 1));
            painter.setBrush(parse_color(tokens.flyout_fill));
            painter.drawRoundedRect(pill, pill_height / 2.0, pill_height / 2.0);
            painter.setFont(font);
            painter.setPen(parse_color(tokens.accent_text));
            painter.drawText(pill, Qt::AlignCenter, text);
        }
    }
    painter.restore();
}

void ReorderListView::paint_drop_target(QPainter& painter, int row) const
{
    if (row < 0 || row >= row_count())
        return;
    const UIThemeTokens& tokens = theme_tokens();
    const QRect rect = row_rect(row).adjusted(dialog_px(4), dialog_px(2), -dialog_px(4), -dialog_px(2));
    painter.save();
    painter.setPen(QPen(parse_color(tokens.accent), dialog_pxf(1.5)));
    painter.setBrush(with_alpha(tokens.accent, 0.12));
    painter.drawRoundedRect(rect, dialog_px(8), dialog_px(8));
    painter.restore();
}

void ReorderListView::paint_insertion_line(QPainter& painter, int row) const
{
    const int y = row >= row_count() ? row_rect(row_count() - 1).bottom() + 1 : row_rect(row).top();
    const QColor accent = parse_color(theme_tokens().accent);
    const int inset = dialog_px(8);
    const int radius = dialog_px(3);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRect(inset, y - dialog_px(1), viewport()->width() - 2 * inset, dialog_px(3)), radius,
                            radius);
    painter.drawEllipse(QRect(inset - radius - 1, y - radius - 1, 2 * radius + 2, 2 * radius + 2));
    painter.restore();
}

} // namespace velqa::clipboard
