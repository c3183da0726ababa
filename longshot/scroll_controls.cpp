/*
 * Makes the floating toolbar, publishes it in the shared context and moves it to where
 * toolbar_position() puts it, whenever the window or the toolbar asks.
 */
#include "longshot/scroll_controls.h"

#include "core/logger.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_placement.h"
#include "ui/ui_scale_manager.h"

#include <QWidget>

namespace velqa {

ScrollControls::ScrollControls(ScrollContext& context) : context_(context)
{
    auto* toolbar = new FloatingToolbar(&context_.window);
    context_.toolbar = toolbar;
    // Captures this, which is why the destructor clears it.
    toolbar->reposition = [this] { place(); };
    toolbar->set_size_text(context_.capture_rect.width(), context_.capture_rect.height());
    place();
    toolbar->show();
}

ScrollControls::~ScrollControls()
{
    if (context_.toolbar != nullptr)
        context_.toolbar->reposition = nullptr;
}

void ScrollControls::place()
{
    if (context_.toolbar == nullptr)
        return;
    // geometry() includes the border, so the gap is measured from the frame's outer edge rather
    // than from capture_rect.
    context_.toolbar->move(
        toolbar_position(context_.window.geometry(), context_.screen_geometry(), context_.toolbar->size(), ui_px(10)));
}

void ScrollControls::close()
{
    if (context_.toolbar == nullptr)
        return;
    context_.toolbar->close();
    log_debug(LogMessage("[OK] 浮动工具栏已关闭"), kScrollLogTag);
}

} // namespace velqa
