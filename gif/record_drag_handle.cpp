/*
 * Turns mouse events on a label into move steps for whoever owns the toolbar; it moves nothing
 * itself. The event filter picks out press, move and release and hands them to handle_drag_event,
 * which keeps the last position and the dragging flag between events. add_handle must run before
 * set_movable or apply_style, as both use the label it creates.
 */
#include "gif/record_drag_handle.h"

#include "gif/record_bar_context.h"
#include "gif/toolbar_theme.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>

#include <cmath>

namespace velqa {

RecordDragHandle::RecordDragHandle(RecordBarContext& context) : context_(context) {}

void RecordDragHandle::add_handle()
{
    handle_ = new PlainLabel(context_.row);
    handle_->setAlignment(Qt::AlignCenter);
    set_class_style_sheet(handle_, QStringLiteral("background: transparent; border: none;"));
    handle_->setCursor(Qt::SizeAllCursor);
    handle_->installEventFilter(this);
    context_.row->layout()->addWidget(handle_);
}

void RecordDragHandle::set_movable(bool on)
{
    handle_->setEnabled(on);
    handle_->setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor);
    handle_->setToolTip(on ? QString() : velqa::tr("录制中无法移动", kRecordToolbarContext));
}

void RecordDragHandle::apply_style()
{
    // Sizes pass through ui_px when this runs, so a change of scale takes effect at the next call.
    handle_->setFixedSize(ui_px(28), ui_px(34));
    const int handle_icon = ui_px(18);
    // In the bar's ink, as its buttons: the set's slate glyph alone is lost on the dark card.
    handle_->setPixmap(themed_toolbar_icon(QStringLiteral("移动窗口.svg"), handle_icon)
                           .pixmap(QSize(handle_icon, handle_icon), context_.bar.devicePixelRatioF()));
}

bool RecordDragHandle::handle_drag_event(QEvent* event)
{
    // The cast holds because eventFilter passes on just the three mouse event types.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Global positions are used because the label travels with the toolbar, which would shift
    // local ones. Rounding the position, not the step, keeps errors from adding up: x at 100.4,
    // 101.6 and 102.4 becomes 100, 102 and 102, giving steps of 2 and 0.
    const QPoint global(int(std::round(mouse->globalPosition().x())), int(std::round(mouse->globalPosition().y())));
    if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton) {
            drag_last_ = global;
            dragging_ = true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (dragging_) {
            dragging_ = false;
            emit drag_ended();
        }
    } else if (dragging_) {
        const QPoint delta = global - drag_last_;
        // The next step counts from here, not from the press, so a receiver adds each delta to the
        // current position.
        drag_last_ = global;
        emit move_requested(delta);
    }
    return true;
}

bool RecordDragHandle::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == handle_ &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove))
        return handle_drag_event(event);
    return QObject::eventFilter(watched, event);
}

} // namespace velqa
