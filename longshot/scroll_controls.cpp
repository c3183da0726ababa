#include "longshot/scroll_controls.h"

#include "core/logger.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_auto_scroll.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_parts.h"
#include "longshot/scroll_capture_placement.h"
#include "longshot/scroll_edge_extension.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_global_input.h"
#include "longshot/scroll_hand_over.h"
#include "longshot/scroll_output.h"
#include "longshot/scroll_preview_card.h"
#include "longshot/scroll_stitch_driver.h"
#include "ui/ui_scale_manager.h"

#include <QWidget>

namespace velqa {

ScrollControls::ScrollControls(ScrollParts& parts) : parts_(parts)
{
    ScrollContext& context = parts_.context;
    auto* toolbar = new FloatingToolbar(&context.window);
    context.toolbar = toolbar;
    toolbar->reposition = [this] { place(); };
    connect_buttons();
    toolbar->set_size_text(context.capture_rect.width(), context.capture_rect.height());
    place();
    toolbar->show();
}

ScrollControls::~ScrollControls()
{
    if (parts_.context.toolbar != nullptr)
        parts_.context.toolbar->reposition = nullptr;
}

void ScrollControls::connect_buttons()
{
    FloatingToolbar* toolbar = parts_.context.toolbar;
    QWidget* window = &parts_.context.window;
    ScrollParts& parts = parts_;
    QObject::connect(toolbar, &FloatingToolbar::direction_changed, window, [this] { turn_direction(); });
    QObject::connect(toolbar, &FloatingToolbar::auto_scroll_clicked, window, [&parts] { parts.auto_scroll->toggle(); });
    QObject::connect(toolbar, &FloatingToolbar::crop_requested, window,
                     [&parts](const QString& side) { parts.stitching->crop(side); });
    QObject::connect(toolbar, &FloatingToolbar::save_clicked, window, [&parts] { parts.output->save_with_dialog(); });
    QObject::connect(toolbar, &FloatingToolbar::pin_clicked, window, [&parts] { parts.hand_over->pin_result(); });
    QObject::connect(toolbar, &FloatingToolbar::ocr_clicked, window, [&parts] { parts.hand_over->recognize_text(); });
    QObject::connect(toolbar, &FloatingToolbar::translate_clicked, window, [&parts] { parts.hand_over->translate(); });
    QObject::connect(toolbar, &FloatingToolbar::finish_clicked, window, [&parts] { parts.output->finish(); });
    QObject::connect(toolbar, &FloatingToolbar::cancel_clicked, window, [&parts] { parts.context.frame.cancel(); });
}

void ScrollControls::place()
{
    ScrollContext& context = parts_.context;
    if (context.toolbar == nullptr)
        return;
    context.toolbar->move(
        toolbar_position(context.window.geometry(), context.screen_geometry(), context.toolbar->size(), ui_px(10)));
}

void ScrollControls::close()
{
    if (parts_.context.toolbar == nullptr)
        return;
    parts_.context.toolbar->close();
    log_debug(LogMessage("[OK] 浮动工具栏已关闭"), kScrollLogTag);
}

void ScrollControls::turn_direction()
{
    ScrollContext& context = parts_.context;
    parts_.edges->cancel(true);
    context.scroller->stop(QStringLiteral("user"));
    ++context.revision;
    parts_.preview->keep_hint_until(-1);
    context.base_rect = context.capture_rect;
    context.direction = context.horizontal() ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    context.toolbar->set_direction(context.direction);
    const bool horizontal = context.horizontal();
    log_debug(LogMessage(horizontal ? "🔄 切换到横向截图模式" : "🔄 切换到竖向截图模式"), kScrollLogTag);
    parts_.stitching->restart_for_direction();
    context.scroller->reset_direction();
    context.frame_count = 0;
    parts_.preview->reset();
    context.can_extend_start = false;
    context.can_extend_end = false;
    parts_.frames->capture_now();
    parts_.preview->refresh();
    if (horizontal)
        parts_.input->start_key_watch();
    else
        parts_.input->stop_key_watch();
}

} // namespace velqa
