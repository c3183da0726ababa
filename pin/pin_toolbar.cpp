/*
 * Connects the toolbar's signals to the pin window's canvas, output and translation, and places
 * the toolbar next to the pin. The handlers look up the canvas when a signal arrives, so a missing
 * canvas makes an edit do nothing. Showing the toolbar applies its layout, then positions it, then
 * makes it visible; later position requests count only while it is visible. Pointer enter and
 * leave events are passed on to the auto-show rule.
 */
#include "pin/pin_toolbar.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/pin_output.h"
#include "pin/pin_toolbar_auto_show.h"
#include "pin/pin_window.h"
#include "pin/pin_window_translation.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_style_wiring.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace velqa {

PinToolbar::PinToolbar(PinWindow* window) : Toolbar(nullptr, &pin_toolbar_definition()), window_(window)
{
    connect_canvas();
}

void PinToolbar::connect_canvas()
{
    PinWindow* window = window_;
    // The window is the context object of these connections, so Qt drops them when it is destroyed
    // and the captured pointer is not used afterwards.
    connect(this, &Toolbar::tool_changed, window, [this, window](const QString& tool) {
        PinCanvas* canvas = window->canvas();
        // The order matters: the canvas takes the new tool first, and only then is it asked
        // whether drawing is active.
        if (!canvas || !canvas->on_tool_changed(tool) || !canvas->drawing_active())
            return;
        QPointer<CanvasView> view = window->canvas_view();
        // Focus moves on the next pass of the event loop, after the current signal handling is
        // over. The view may be destroyed by then, hence the QPointer.
        QTimer::singleShot(0, this, [view] {
            if (view)
                view->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(this, &Toolbar::undo_clicked, window, [window] {
        if (window->canvas() && window->canvas()->undo_stack())
            window->canvas()->undo_stack()->undo();
    });
    connect(this, &Toolbar::redo_clicked, window, [window] {
        if (window->canvas() && window->canvas()->undo_stack())
            window->canvas()->undo_stack()->redo();
    });
    connect(this, &Toolbar::color_changed, window, [window](const QColor& color) {
        if (window->canvas() && window->canvas()->scene())
            window->canvas()->scene()->apply_style(color, std::nullopt, std::nullopt);
    });
    connect(this, &Toolbar::stroke_width_changed, window, [window](int width) {
        if (window->canvas() && window->canvas()->scene())
            window->canvas()->scene()->apply_style(std::nullopt, width, std::nullopt);
    });
    connect(this, &Toolbar::opacity_changed, window, [window](int alpha) {
        // The signal carries alpha as 0 to 255 while the scene takes a fraction: 51 becomes 0.2.
        if (window->canvas() && window->canvas()->scene())
            window->canvas()->scene()->apply_style(std::nullopt, std::nullopt, alpha / 255.0);
    });
    connect(this, &Toolbar::copy_clicked, window, [window] { window->output().copy_image(); });
    connect(this, &Toolbar::screenshot_translate_clicked, window, [window] { window->translation().translate(); });
    connect(this, &Toolbar::save_clicked, window, [window] { window->output().save(); });
    connect(this, &Toolbar::quick_save_clicked, window, [window] { window->output().quick_save(); });
    connect(this, &Toolbar::upload_clicked, window, [window] { window->output().upload(); });
    connect_toolbar_styles(this, window,
                           {[window] { return window->canvas_view(); },
                            [window] { return window->canvas() ? window->canvas()->scene() : nullptr; }});
    log_debug("创建工具栏，信号已连接到钉图画布", "PinWindow");
}

QWidget* PinToolbar::host_widget() const
{
    return window_;
}

void PinToolbar::request_reposition()
{
    if (isVisible())
        reposition();
}

void PinToolbar::reposition()
{
    // Once the user has moved the toolbar, it no longer follows the pin.
    if (user_moved() || !window_)
        return;
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect pin = window_->geometry();
    // Aligns the right edges: a pin at x 100, 400 wide, with a toolbar 300 wide gives x 200.
    int x = pin.left() + pin.width() - width();
    int y = pin.top() + pin.height() + 2;
    // Room for the panel counts too. A pin at y 700, 300 high, with a toolbar of 40 and a reserve
    // of 60 needs 1102; if the screen's bottom is 1079, the toolbar goes above, at 658.
    if (pin.top() + pin.height() + height() + panel_reserve_height() + 2 > avail.bottom())
        y = pin.top() - 2 - height();
    // The left and top limits are applied last, so a toolbar larger than the available area still
    // shows its top-left corner.
    x = std::max(std::min(x, avail.right() - width()), avail.left());
    y = std::max(std::min(y, avail.bottom() - height()), avail.top());
    move(x, y);
}

void PinToolbar::setVisible(bool visible)
{
    if (!visible) {
        Toolbar::setVisible(false);
        return;
    }
    // Positioning reads the toolbar's width and height, so the layout has to be applied before it.
    apply_layout();
    reposition();
    Toolbar::setVisible(true);
}

void PinToolbar::enterEvent(QEnterEvent* event)
{
    Toolbar::enterEvent(event);
    // The window may have no auto-show part; the pointer is then not reported.
    if (PinToolbarAutoShow* rule = window_->toolbar_autoshow())
        rule->rule().set_toolbar_engaged(true);
}

void PinToolbar::leaveEvent(QEvent* event)
{
    Toolbar::leaveEvent(event);
    if (PinToolbarAutoShow* rule = window_->toolbar_autoshow())
        rule->rule().set_toolbar_engaged(false);
}

} // namespace velqa
