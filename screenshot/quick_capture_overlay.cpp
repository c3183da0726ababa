/*
 * Draws a drag as a frame and an information panel that both follow one selection model. The first
 * show_drag after a drag ended sets up the drag's state; later calls touch only what changed. A
 * drag ends through hide_drag or clear_for_capture, and hideEvent resets the state however the
 * window came to hide. After clear_for_capture returns false the window is still shown, and
 * hide_drag must follow to take it down.
 */
#include "screenshot/quick_capture_overlay.h"

#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "core/window_helpers.h"
#include "screenshot/selection_info_panel.h"
#include "screenshot/selection_overlay_widget.h"
#include "settings/tool_settings_manager.h"

#include <cmath>

namespace velqa {

QRect drag_region(QPoint a, QPoint b, const QRect& bounds)
{
    // The far edge is left out in either direction: x from 10 to 30, or from 30 to 10, gives left
    // 10 and width 20, so columns 10 to 29. A straight drag has no width or no height and counts
    // as empty.
    const QRect rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    return rect.intersected(bounds);
}

QuickCaptureOverlay::QuickCaptureOverlay(ToolSettingsManager* settings)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      settings_(settings ? settings : ToolSettingsManager::instance())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    model_ = new SelectionModel(this);
    model_->minimum_width = 0;
    model_->minimum_height = 0;
    item_ = new SelectionItem(model_);
    border_ = new SelectionOverlayWidget(this, item_, model_);
    InfoPanelView view{[this]() -> QWidget* { return this; },
                       [this](const QPointF& p) {
                           return mapFromGlobal(
                               QPoint(static_cast<int>(std::round(p.x())), static_cast<int>(std::round(p.y()))));
                       }};
    panel_ = new SelectionInfoPanel(this, std::move(view));
}

QuickCaptureOverlay::~QuickCaptureOverlay()
{
    // The frame was given the item and the model, so it goes first; the model is left to the
    // parent's cleanup.
    delete border_;
    delete item_;
}

void QuickCaptureOverlay::show_drag(QPoint start, QPoint current, const QRect& desktop)
{
    if (desktop.isEmpty()) {
        hide();
        return;
    }
    const bool first = !active_;
    if (first) {
        active_ = true;
        cleared_ = false;
        hide_panel_while_dragging_ = settings_ && settings_->screenshot_info_hide_on_drag();
        panel_->set_buttons_visible(false);
        panel_->apply_scale();
        model_->set_drawn(true);
        model_->begin_drag();
    }
    const QRectF target(desktop);
    // geometry_ outlives the drag, so a further drag on an unchanged desktop skips the resize.
    const bool moved = geometry_.topLeft() != target.topLeft() || geometry_.size() != target.size();
    if (moved) {
        setGeometry(desktop);
        geometry_ = target;
        border_->setGeometry(rect());
    }
    if (first)
        border_->show();
    const QRect region = drag_region(start, current, desktop);
    const bool changed = first || region != last_rect_;
    if (changed) {
        last_rect_ = region;
        // QRect's right() is the last column inside, hence the + 1: columns 10 to 29 give 29 - 10
        // + 1 = 20.
        model_->set_rect(QRectF(region.left(), region.top(), region.right() - region.left() + 1,
                                region.bottom() - region.top() + 1));
    }
    if (moved)
        border_->refresh();
    if (region.isEmpty()) {
        if (panel_->isVisible())
            panel_->hide();
    } else if (!hide_panel_while_dragging_) {
        const QRectF shown(region.left(), region.top(), region.width(), region.height());
        if (changed)
            panel_->set_info(shown);
        if (changed || moved)
            panel_->place_near(shown);
        // isHidden() asks about the panel's own state; isVisible() would stay false here while the
        // overlay itself is not yet shown.
        if (panel_->isHidden()) {
            panel_->show();
            panel_->raise();
        }
    }
    if (isHidden())
        show();
    if (!frame_removed_) {
        frame_removed_ = true;
        remove_window_dwm_frame(winId());
    }
}

void QuickCaptureOverlay::end_drag_display()
{
    active_ = false;
    last_rect_ = QRect();
    model_->end_drag();
    model_->clear();
    border_->hide();
    panel_->hide();
}

void QuickCaptureOverlay::hide_drag()
{
    if (!isVisible())
        return;
    // Cleared before the repaint, which draws at once, so the window's last picture is empty.
    // hide() then resets the state again through hideEvent, which does no harm.
    end_drag_display();
    // A picture cleared for the capture is on screen already; drawing the whole desktop clear
    // again would only make the compositor paint all of it once more.
    if (!cleared_)
        repaint();
    hide();
}

bool QuickCaptureOverlay::clear_for_capture(const QRect& grabbed)
{
    if (!isVisible())
        return true;
    if (!window_system().compositor_running()) {
        hide_drag();
        return true;
    }
    // What holds drawing, and what is grabbed, is drawn again, not the whole window: the
    // compositor paints that much after it. The frame's widget stays (hiding it would mark the
    // whole window for drawing) and draws nothing once the model is clear.
    QRegion area(border_->last_painted());
    if (panel_->isVisible())
        area += panel_->geometry();
    // The window's origin is the desktop's corner, which can be negative: with the desktop at x =
    // -1920, a grab at x = -1900 starts at 20 here. The area is collected before the model is
    // cleared and the panel hidden, as the panel's part depends on it being visible.
    area += QRect(mapFromGlobal(grabbed.topLeft()), grabbed.size());
    active_ = false;
    last_rect_ = QRect();
    model_->end_drag();
    model_->clear();
    panel_->hide();
    cleared_ = true;
    // repaint() draws before returning, where update() would leave it to the event loop, after the
    // caller has gone on.
    repaint(area);
    return false;
}

void QuickCaptureOverlay::hideEvent(QHideEvent* event)
{
    end_drag_display();
    QWidget::hideEvent(event);
}

} // namespace velqa
