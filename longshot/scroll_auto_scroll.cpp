/*
 * Starts and stops the scroller for the toolbar's button. toggle() only asks for the start or the
 * stop; whatever ends the scrolling, the scroller's stopped signal leads to on_stopped(), which
 * puts the button and the window back.
 */
#include "longshot/scroll_auto_scroll.h"

#include "core/logger.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_preview_card.h"

#include <QWidget>

namespace velqa {

ScrollAutoScroll::ScrollAutoScroll(ScrollContext& context, ScrollFrameSource& frames, ScrollPreviewCard& preview)
    : context_(context), frames_(frames), preview_(preview)
{
    auto* scroller = new AutoScroller([this](auto done) { frames_.request_capture(std::move(done)); }, &send_wheel, {},
                                      &context_.window);
    context_.scroller = scroller;
    QObject::connect(scroller, &AutoScroller::stopped, &context_.window,
                     [this](const QString& reason) { on_stopped(reason); });
}

void ScrollAutoScroll::toggle()
{
    // Nothing starts during an edge drag, its check or a save, so the button is set back to
    // inactive.
    if (context_.busy()) {
        context_.toolbar->set_auto_scroll_active(false);
        return;
    }
    if (context_.scroller->is_running()) {
        // The button is not touched here, since on_stopped() does that. The reason "user" also
        // keeps the waiting hint away, which is shown only for "failed".
        context_.scroller->stop(QStringLiteral("user"));
        return;
    }
    const QRect& rect = context_.capture_rect;
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    // Where the wheel needs focus, the window under the centre has to get it before the first step
    // is sent.
    if (wheel_needs_focus())
        focus_window_at(centre.x(), centre.y());
    context_.scroller->start(centre, context_.horizontal());
    context_.toolbar->set_auto_scroll_active(true);
    context_.window.update();
    log_debug(LogMessage("▶️ 开始自动滚动"), kScrollLogTag);
}

void ScrollAutoScroll::on_stopped(const QString& reason)
{
    if (reason == QLatin1String("failed"))
        preview_.show_pending_hint();
    if (context_.toolbar != nullptr)
        context_.toolbar->set_auto_scroll_active(false);
    context_.window.update();
    log_debug(LogMessage("⏹️ 自动滚动已停止: {reason}", {{"reason", reason}}), kScrollLogTag);
}

} // namespace velqa
