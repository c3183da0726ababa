#include "pin/toolbar/pin_toolbar.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/pin_commands.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/toolbar/pin_toolbar_auto_hide.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_style_wiring.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace velqa {

PinToolbar::PinToolbar(PinParts& parts, PinToolbarAutoHide& rule)
    : Toolbar(nullptr, &pin_toolbar_definition()), context_(parts.context), pin_(&parts.context.window), rule_(rule)
{
    connect_canvas();
    connect_buttons(parts);
    log_debug("创建工具栏，信号已连接到钉图画布", "PinWindow");
}

void PinToolbar::connect_canvas()
{
    const PinContext* pin = &context_;
    connect(this, &Toolbar::tool_changed, pin_, [this, pin](const QString& tool) {
        PinCanvas* canvas = pin->canvas;
        if (!canvas || !canvas->on_tool_changed(tool) || !canvas->drawing_active())
            return;
        QPointer<CanvasView> view = pin->view;
        QTimer::singleShot(0, this, [view] {
            if (view)
                view->setFocus(Qt::OtherFocusReason);
        });
    });
    connect_drawing_style(panels(), pin_,
                          {.color =
                               [pin](const QColor& color) {
                                   if (pin->canvas && pin->canvas->scene())
                                       pin->canvas->scene()->apply_style(color, std::nullopt, std::nullopt);
                               },
                           .width =
                               [pin](int width) {
                                   if (pin->canvas && pin->canvas->scene())
                                       pin->canvas->scene()->apply_style(std::nullopt, width, std::nullopt);
                               },
                           .opacity =
                               [pin](int alpha) {
                                   if (pin->canvas && pin->canvas->scene())
                                       pin->canvas->scene()->apply_style(std::nullopt, std::nullopt, alpha / 255.0);
                               }});
    connect_toolbar_styles(
        &panels(), &watermark(), pin_,
        {[pin] { return pin->view.data(); }, [pin] { return pin->canvas ? pin->canvas->scene() : nullptr; }});
}

void PinToolbar::connect_buttons(PinParts& parts)
{
    PinParts* pin = &parts;
    set_button_commands({.run = [pin](const QString& button) { run_pin_button(*pin, button); },
                         .face =
                             [pin](const QString& button) {
                                 ToolSettingsManager* settings = pin->context.settings;
                                 return pin_button_face(*pin, button, [settings](const QString& id) {
                                     return settings ? settings->inapp_shortcut(id) : QString();
                                 });
                             }});
}

QWidget* PinToolbar::host_widget() const
{
    return pin_;
}

void PinToolbar::request_reposition()
{
    if (isVisible())
        reposition();
}

void PinToolbar::reposition()
{
    if (user_moved() || !pin_)
        return;
    const QScreen* screen = pin_->screen() ? pin_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect pin = pin_->geometry();
    int x = pin.left() + pin.width() - width();
    int y = pin.top() + pin.height() + 2;
    if (pin.top() + pin.height() + height() + panels().panel_reserve_height() + 2 > avail.bottom())
        y = pin.top() - 2 - height();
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
    apply_layout();
    reposition();
    Toolbar::setVisible(true);
}

void PinToolbar::enterEvent(QEnterEvent* event)
{
    Toolbar::enterEvent(event);
    if (pin_)
        rule_.set_toolbar_engaged(true);
}

void PinToolbar::leaveEvent(QEvent* event)
{
    Toolbar::leaveEvent(event);
    if (pin_)
        rule_.set_toolbar_engaged(false);
}

} // namespace velqa
