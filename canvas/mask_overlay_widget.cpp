/*
 * Paints the dimming in bands around the selection and limits repainting to what changed. A change
 * of the model's rectangle or of the crosshair only schedules an update; the drawing happens in
 * paintEvent, which paints mask and crosshair first and then runs the hooks. last_hole_ links the
 * two halves: paint_mask records the hole it drew, and on_rect_changed uses it to cover the old
 * hole as well as the new one.
 */
#include "canvas/mask_overlay_widget.h"

#include "canvas/selection_model.h"
#include "settings/appearance_settings.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

namespace velqa {

namespace {

constexpr int HOLE_REPAINT_MARGIN = 5;

bool valid(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

// Each strip is 5 pixels wide, two on either side of the line, which covers the 3 pixel pen with
// one to spare.
QRegion crosshair_strips(const std::optional<QPoint>& p, int width, int height)
{
    if (!p)
        return {};
    QRegion strips(QRect(0, p->y() - 2, width, 5));
    return strips.united(QRect(p->x() - 2, 0, 5, height));
}

QPen crosshair_pen(const QColor& color, int width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

// The mask colour is read once here, so a later change of the setting does not reach an existing
// overlay.
MaskOverlayWidget::MaskOverlayWidget(QWidget* parent, SelectionModel* model)
    : CrosshairSurface(parent), model_(model), mask_color_(AppearanceSettings::instance().mask_color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
    if (model_)
        connect(model_, &SelectionModel::rectChanged, this, &MaskOverlayWidget::on_rect_changed);
    show();
    raise();
}

// Ids start at 1 and are not reused, so a stale id cannot remove another hook. Hooks run in the
// order they were added.
int MaskOverlayWidget::add_paint_hook(PaintHook hook)
{
    hooks_.emplace_back(++last_hook_id_, std::move(hook));
    return last_hook_id_;
}

void MaskOverlayWidget::remove_paint_hook(int id)
{
    const auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const auto& entry) { return entry.first == id; });
    if (it != hooks_.end())
        hooks_.erase(it);
}

// Subtracts the parent's position, which may be negative: with the parent at x -1920, scene x
// -1820 becomes 100. Position and size are truncated separately, so x 100.7 with width 50.9 covers
// pixels 100 to 149.
QRect MaskOverlayWidget::scene_to_widget(const QRectF& r) const
{
    if (!parentWidget())
        return r.toAlignedRect();
    const QPoint origin = parentWidget()->pos();
    const int x1 = static_cast<int>(r.x() - origin.x());
    const int y1 = static_cast<int>(r.y() - origin.y());
    const int x2 = x1 + static_cast<int>(r.width()) - 1;
    const int y2 = y1 + static_cast<int>(r.height()) - 1;
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// last_hole_ is not updated here, because it must keep naming the hole that is on screen until the
// next paint. With an empty rectangle, only the old hole is repainted, which dims it again.
void MaskOverlayWidget::on_rect_changed(const QRectF& rect)
{
    const QRect hole = valid(rect) ? scene_to_widget(rect) : QRect();
    if (!last_hole_.isValid() && !hole.isValid())
        return;
    QRect area = last_hole_.isValid() ? last_hole_ : QRect();
    if (hole.isValid())
        area = area.isNull() ? hole : area.united(hole);
    update(area.adjusted(-HOLE_REPAINT_MARGIN, -HOLE_REPAINT_MARGIN, HOLE_REPAINT_MARGIN, HOLE_REPAINT_MARGIN));
}

void MaskOverlayWidget::set_crosshair_pos(std::optional<QPoint> pos)
{
    if (pos == crosshair_)
        return;
    // Must be computed before crosshair_ changes, since the old lines have to be erased too.
    const QRegion dirty =
        crosshair_strips(crosshair_, width(), height()).united(crosshair_strips(pos, width(), height()));
    crosshair_ = pos;
    update(dirty);
}

void MaskOverlayWidget::paintEvent(QPaintEvent* event)
{
    paint_mask();
    // Iterates over a copy, so a hook may add or remove hooks while it runs; such changes count
    // from the next paint. The painter of paint_mask is gone by now, which lets a hook open its
    // own on this widget.
    const auto hooks = hooks_;
    for (const auto& entry : hooks)
        entry.second(event);
}

void MaskOverlayWidget::paint_mask()
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int w = width();
    const int h = height();
    if (model_ && valid(model_->rect())) {
        const QRect hole = scene_to_widget(model_->rect());
        last_hole_ = hole;
        const int x1 = hole.left(), y1 = hole.top(), x2 = hole.right(), y2 = hole.bottom();
        // The side bands span only the hole's height, so no band overlaps another and a
        // translucent colour is not applied twice. For a hole from (100, 50) to (299, 149) in 800
        // x 600, they are rows 0-49 and 150-599, then columns 0-99 and 300-799.
        if (y1 > 0)
            painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, y1 - 1)), mask_color_);
        if (y2 + 1 < h)
            painter.fillRect(QRect(QPoint(0, y2 + 1), QPoint(w - 1, h - 1)), mask_color_);
        if (x1 > 0)
            painter.fillRect(QRect(QPoint(0, y1), QPoint(x1 - 1, y2)), mask_color_);
        if (x2 + 1 < w)
            painter.fillRect(QRect(QPoint(x2 + 1, y1), QPoint(w - 1, y2)), mask_color_);
    } else {
        painter.fillRect(rect(), mask_color_);
        last_hole_ = QRect();
    }
    if (!crosshair_)
        return;
    const int cx = crosshair_->x();
    const int cy = crosshair_->y();
    // The wide dark line goes first and the thin light one on top, so the cross shows on both
    // bright and dark content.
    for (const QPen& pen : {crosshair_pen(QColor(0, 0, 0, 150), 3), crosshair_pen(QColor(255, 255, 255, 230), 1)}) {
        painter.setPen(pen);
        painter.drawLine(0, cy, w - 1, cy);
        painter.drawLine(cx, 0, cx, h - 1);
    }
}

} // namespace velqa
