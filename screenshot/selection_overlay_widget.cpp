/*
 * Paints the selection's frame on a see-through widget and tracks which pixels it has drawn. Model
 * signals and the item's own update requests lead to refresh(), which invalidates the old and new
 * areas together; paintEvent() then draws through the item and records what is covered. The item
 * is reached through a shared lifetime record, so its pointer is looked up again on each use.
 */
#include "screenshot/selection_overlay_widget.h"

#include "canvas/selection_item.h"
#include "canvas/selection_model.h"

#include <QPaintEvent>
#include <QPainter>

namespace velqa {

namespace {

// Pixels added on each side of the item's rectangle, leaving room for antialiased edges.
constexpr int PAINT_MARGIN = 3;

} // namespace

SelectionOverlayWidget::SelectionOverlayWidget(QWidget* parent, SelectionItem* item, SelectionModel* model)
    : QWidget(parent), item_lifetime_(item ? item->lifetime : nullptr), model_(model)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    if (model_) {
        connect(model_, &SelectionModel::rectChanged, this, &SelectionOverlayWidget::refresh);
        connect(model_, &SelectionModel::draggingChanged, this, &SelectionOverlayWidget::refresh);
        connect(model_, &SelectionModel::confirmed, this, &SelectionOverlayWidget::refresh);
    }
    // The callback captures this widget, so the destructor has to take it back from an item that
    // is still alive.
    if (item)
        item->set_update_request([this] { refresh(); });
    show();
    raise();
}

SelectionOverlayWidget::~SelectionOverlayWidget()
{
    if (SelectionItem* live = item())
        live->set_update_request({});
}

SelectionItem* SelectionOverlayWidget::item() const
{
    return item_lifetime_ ? static_cast<SelectionItem*>(item_lifetime_->item) : nullptr;
}

QPoint SelectionOverlayWidget::parent_origin() const
{
    return parentWidget() ? parentWidget()->pos() : QPoint();
}

QRect SelectionOverlayWidget::item_rect() const
{
    const SelectionItem* live = item();
    if (!live)
        return {};
    const QRectF visual = live->visual_rect();
    if (visual.isEmpty() || !visual.isValid())
        return {};
    // With the parent at (0, 0), a visual spanning 10.4 to 40.4 is aligned outward to 10 to 41,
    // then widened to 7 to 44.
    return visual.translated(-parent_origin())
        .toAlignedRect()
        .adjusted(-PAINT_MARGIN, -PAINT_MARGIN, PAINT_MARGIN, PAINT_MARGIN)
        .intersected(rect());
}

void SelectionOverlayWidget::refresh()
{
    const QRect area = item_rect().united(last_painted_);
    if (area.isValid())
        update(area);
}

void SelectionOverlayWidget::paintEvent(QPaintEvent* event)
{
    QRect now;
    const SelectionItem* live = item();
    if (live && model_ && model_->rect().width() > 0 && model_->rect().height() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-parent_origin());
        live->paint_selection(&painter);
        painter.end();
        now = item_rect();
    }
    // The old area is forgotten only if this event repainted all of it. After a partial repaint,
    // old pixels may remain, so both areas are kept for the next refresh().
    if (QRegion(last_painted_).subtracted(event->region()).isEmpty())
        last_painted_ = now;
    else
        last_painted_ = now.united(last_painted_);
}

} // namespace velqa
