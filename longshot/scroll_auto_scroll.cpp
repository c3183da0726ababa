#include "longshot/scroll_auto_scroll.h"

#include "core/logger.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_parts.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_preview_card.h"

#include <QWidget>

namespace velqa {

ScrollAutoScroll::ScrollAutoScroll(ScrollParts& parts) : parts_(parts)
{
    ScrollContext& context = parts_.context;
    auto* scroller = new AutoScroller([this](auto done) { parts_.frames->request_capture(std::move(done)); },
                                      &send_wheel, {}, &context.window);
    context.scroller = scroller;
    QObject::connect(scroller, &AutoScroller::stopped, &context.window,
                     [this](const QString& reason) { on_stopped(reason); });
}

void ScrollAutoScroll::toggle()
{
    ScrollContext& context = parts_.context;
    if (context.busy()) {
        context.toolbar->set_auto_scroll_active(false);
        return;
    }
    if (context.scroller->is_running()) {
        context.scroller->stop(QStringLiteral("user"));
        return;
    }
    const QRect& rect = context.capture_rect;
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    if (wheel_needs_focus())
        focus_window_at(centre.x(), centre.y());
    context.scroller->start(centre, context.horizontal());
    context.toolbar->set_auto_scroll_active(true);
    context.window.update();
    log_debug(LogMessage("▶️ 开始自动滚动"), kScrollLogTag);
}

void ScrollAutoScroll::on_stopped(const QString& reason)
{
    if (reason == QLatin1String("failed"))
        parts_.preview->show_pending_hint();
    if (parts_.context.toolbar != nullptr)
        parts_.context.toolbar->set_auto_scroll_active(false);
    parts_.context.window.update();
    log_debug(LogMessage("⏹️ 自动滚动已停止: {reason}", {{"reason", reason}}), kScrollLogTag);
}

} // namespace velqa
