/*
 * Turns a pin's mouse events into bound actions, with dispatch as the single entry. A press that a
 * binding may take is stored as the pending press, and the moves and the release after it are
 * judged by their distance from where it began. A release close by is a click, run at once or
 * handed to a timer while a double click is still possible. A double click drops both the pending
 * press and the waiting click before its own action runs. Clicks and double clicks end in
 * run_action, while drags act directly on the window's parts.
 */
#include "pin/pin_mouse_bindings.h"

#include "canvas/canvas_view.h"
#include "input/shortcut_matching.h"
#include "pin/output/pin_drag_out.h"
#include "pin/pin_commands.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>

#include <cstdlib>

namespace velqa {

namespace {

// In view pixels, for both sides of the band. QRect counts both corner points, so a press at x 10
// released at x 12 spans 3 and passes, while x 11 spans 2 and is dropped.
constexpr int MIN_REGION_SIDE = 3;

// Empty for other buttons and for a move, whose event carries no button; dispatch then starts no
// press or double click from it.
QString button_name(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    case Qt::RightButton:
        return QStringLiteral("right");
    default:
        return {};
    }
}

QPoint global_of(const QMouseEvent* event)
{
    return event->globalPosition().toPoint();
}

} // namespace

bool pin_mouse_action_offered(const MouseActionSpec& row)
{
    return row.kind != QLatin1String("wheel");
}

// The timer is a child of the window, which deletes it. parts is kept by reference and must
// outlive this object.
PinMouseBindings::PinMouseBindings(PinParts& parts) : parts_(parts)
{
    QWidget* window = &parts.context.window;
    click_timer_ = new QTimer(window);
    click_timer_->setSingleShot(true);
    QObject::connect(click_timer_, &QTimer::timeout, window, [this] { on_click_timer(); });
}

PinMouseBindings::~PinMouseBindings() = default;

QRubberBand* PinMouseBindings::region_band() const
{
    return region_band_.data();
}

// Rows are tried in table order, so the first match wins when two actions share a binding.
std::optional<QString> PinMouseBindings::find_action(QMouseEvent* event, const QString& token) const
{
    const PinOCRManager* ocr = parts_.context.ocr;
    const bool text_selected = ocr && !ocr->selected_text().isEmpty();
    for (const MouseActionSpec& row : pin_mouse_action_specs().rows) {
        if (!pin_mouse_action_offered(row))
            continue;
        // Without selected text the click is another binding's, or the pin's own.
        if (row.id == QLatin1String("copy_text") && !text_selected)
            continue;
        if (mouse_binding_matches(ToolSettingsManager::mouse_pin_binding(parts_.context.settings, row.id), event,
                                  token))
            return row.id;
    }
    return std::nullopt;
}

bool PinMouseBindings::dispatch(QMouseEvent* event)
{
    const PinContext& context = parts_.context;
    if (context.modes.closing || context.modes.drawing)
        return false;
    // While another window is modal the pin's bindings stay quiet; a modal window that belongs to
    // the pin itself doesn't count.
    if (QWidget* modal = find_app_modal_window(&context.window); modal && modal->window() != &context.window)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return false;
    const QString name = button_name(event->button());
    // The release that ends a bound double click has no pending press left, so without this it
    // would reach the pin's own handling.
    if (type == QEvent::MouseButtonRelease && swallow_release_ && event->button() == swallow_button_) {
        swallow_release_ = false;
        return true;
    }
    if (type == QEvent::MouseButtonDblClick && !name.isEmpty() && dispatch_double_click(event, name))
        return true;
    if (type == QEvent::MouseButtonPress && !name.isEmpty())
        return dispatch_press(event, name);
    // What goes on from here is a move or a release with a press held; the rest is left to the
    // pin.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || !pending_press_)
        return false;
    // Horizontal and vertical travel are added: with a start distance of 10, a move by (6, 3) is
    // still a click and one by (6, 4) a drag.
    const QPoint d = global_of(event) - pending_press_->press_global;
    const bool short_distance = std::abs(d.x()) + std::abs(d.y()) < QApplication::startDragDistance();
    if (type == QEvent::MouseMove)
        return dispatch_move(event, short_distance);
    return dispatch_release(event, name, short_distance);
}

bool PinMouseBindings::dispatch_double_click(QMouseEvent* event, const QString& name)
{
    const std::optional<QString> action = find_action(event, QStringLiteral("double") + name);
    if (!action)
        return false;
    // The first click of the pair may be waiting in the timer; stopping it keeps a double click
    // from running the single click's action too. All state is settled before run_action, as the
    // action may close the pin.
    click_timer_->stop();
    pending_click_action_.reset();
    pending_click_ = false;
    pending_press_.reset();
    parts_.context.frame.end_drag();
    swallow_release_ = true;
    swallow_button_ = event->button();
    run_action(*action);
    return true;
}

bool PinMouseBindings::dispatch_press(QMouseEvent* event, const QString& name)
{
    const std::optional<QString> click = find_action(event, name);
    const std::optional<QString> drag = find_action(event, QStringLiteral("drag") + name);
    const bool region = drag == QLatin1String("region");
    const bool drag_out = drag == QLatin1String("drag_out");
    // A right press is held for its double click even with no click bound, because
    // dispatch_release gives a plain right click a default command that has to wait as well.
    const bool double_right =
        event->button() == Qt::RightButton && find_action(event, QStringLiteral("doubleright")).has_value();
    if (!click && !(region && !parts_.context.modes.thumbnail) && !drag_out && !double_right)
        return false;
    pending_press_ = PinPendingPress{event->button(), global_of(event), click, region, drag_out};
    return true;
}

bool PinMouseBindings::dispatch_move(QMouseEvent* event, bool short_distance)
{
    if (pending_press_->drag_out && !short_distance) {
        // The position is copied and the press dropped before the drag begins, so no later move or
        // release is taken as part of it.
        const QPoint press = pending_press_->press_global;
        pending_press_.reset();
        // The parts are the window's: they are gone with a window closed during the drag.
        if (drag_pin_out(parts_.context, press))
            parts_.frame.recheck_pointer();
        return true;
    }
    if (pending_press_->region && !short_distance) {
        CanvasView* view = parts_.context.view;
        if (!view)
            return true;
        if (!region_band_)
            region_band_ = new QRubberBand(QRubberBand::Rectangle, view->viewport());
        region_band_->setGeometry(band_rect(global_of(event)));
        region_band_->show();
        region_band_->raise();
    }
    // A held press never moves the window.
    return true;
}

bool PinMouseBindings::dispatch_release(QMouseEvent* event, const QString& name, bool short_distance)
{
    // Releasing another button leaves the held press as it is.
    if (event->button() != pending_press_->button)
        return false;
    // Both are taken before the reset, since band_rect measures from the pending press and returns
    // an empty rectangle without one.
    const PinPendingPress press = *pending_press_;
    const QRect band = band_rect(global_of(event));
    pending_press_.reset();
    if (region_band_)
        region_band_->hide();
    // A drag never falls back to the click action: without a region binding, or with a band too
    // small, the release is used up and nothing runs.
    if (!short_distance) {
        if (!press.region)
            return true;
        if (band.width() < MIN_REGION_SIDE || band.height() < MIN_REGION_SIDE)
            return true;
        if (parts_.context.lock_refuses(QStringLiteral("move")))
            return true;
        if (CanvasView* view = parts_.context.view)
            parts_.thumbnail->enter_region(view->mapToScene(band).boundingRect());
        return true;
    }
    std::optional<QString> action = press.click_action;
    if (!action && event->button() == Qt::RightButton)
        action = QString::fromLatin1(PIN_RIGHT_CLICK_COMMAND);
    if (!action)
        return true;
    // With a double-click action on the same button and modifiers, the click waits out the
    // system's interval. Its position is stored because the event is gone when the timer fires.
    if (find_action(event, QStringLiteral("double") + name)) {
        pending_click_action_ = action;
        pending_click_pos_ = global_of(event);
        pending_click_ = true;
        click_timer_->start(QApplication::doubleClickInterval());
        return true;
    }
    run_action(*action, global_of(event));
    return true;
}

// The band in viewport coordinates, cut to the viewport. From (20, 20) to (70, 50) in a viewport
// 60 wide, x runs from 20 to 59, so the band is 40 wide.
QRect PinMouseBindings::band_rect(QPoint global) const
{
    CanvasView* view = parts_.context.view;
    if (!view || !pending_press_)
        return {};
    QWidget* viewport = view->viewport();
    const QRect spanned =
        QRect(viewport->mapFromGlobal(pending_press_->press_global), viewport->mapFromGlobal(global)).normalized();
    return spanned.intersected(viewport->rect());
}

void PinMouseBindings::on_click_timer()
{
    // Emptied before the action runs, so click_waiting() is already false inside it.
    const std::optional<QString> action = std::exchange(pending_click_action_, std::nullopt);
    const QPoint pos = pending_click_pos_;
    pending_click_ = false;
    if (action)
        run_action(*action, pos);
}

void PinMouseBindings::run_action(const QString& action, std::optional<QPoint> global)
{
    // Checked again here because a delayed click can come due after the pin began to close.
    if (!parts_.context.modes.closing)
        run_pin_mouse_command(parts_, action, global);
}

} // namespace velqa
