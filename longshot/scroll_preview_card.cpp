/*
 * Holds the last preview and the hint state apart from the panel, so both can change before open()
 * and after close(), when there is no panel to draw on. Stitcher answers go through take() to
 * refresh(), which redraws and then places the card. Hints pass from pending to shown through one
 * single-shot timer, and a joined frame newer than any hold clears both states.
 */
#include "longshot/scroll_preview_card.h"

#include "core/logger.h"
#include "longshot/floating_toolbar.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_placement.h"
#include "longshot/stitch_frame.h"

#include <QLabel>
#include <QWidget>

namespace velqa {

namespace {

constexpr int kHintDelayMs = 600;

} // namespace

ScrollPreviewCard::ScrollPreviewCard(ScrollContext& context) : context_(context)
{
    hint_timer_.setSingleShot(true);
    QObject::connect(&hint_timer_, &QTimer::timeout, &context_.window, [this] { show_pending_hint(); });
}

void ScrollPreviewCard::open()
{
    panel_ = new PreviewPanel(&context_.window);
    place();
    panel_->show();
    refresh();
}

PreviewPanel* ScrollPreviewCard::panel() const
{
    return panel_.data();
}

void ScrollPreviewCard::take(const FrameResult& result)
{
    // Image, span and direction are replaced together, so the span always belongs to the image on
    // show.
    if (!result.preview.isNull()) {
        image_ = result.preview;
        frame_span_ = result.frame_span;
        direction_ = result.direction;
    }
    refresh();
}

void ScrollPreviewCard::reset()
{
    image_ = {};
    frame_span_.reset();
    direction_ = context_.direction;
}

void ScrollPreviewCard::refresh()
{
    if (!panel_)
        return;
    panel_->set_preview(image_, direction_, frame_span_);
    place();
}

void ScrollPreviewCard::place()
{
    if (!panel_)
        return;
    // Any text but "horizontal", an empty one too, is placed as vertical.
    const bool vertical = direction_ != QLatin1String("horizontal");
    std::optional<QRect> toolbar;
    if (context_.toolbar != nullptr)
        toolbar = context_.toolbar->frameGeometry();
    const QRect screen = context_.screen_geometry();
    const QPoint at = preview_position(vertical, context_.window.geometry(), screen, toolbar,
                                       panel_->content_rect().size(), panel_->max_length());
    panel_->apply_position(at.x(), at.y(), screen);
}

void ScrollPreviewCard::close()
{
    image_ = {};
    frame_span_.reset();
    hint_timer_.stop();
    if (!panel_)
        return;
    panel_->close();
    log_debug(LogMessage("[OK] 预览面板已关闭"), kScrollLogTag);
    // The guarded pointer clears itself only when the panel is destroyed; cleared here, later
    // calls return early at once.
    panel_ = nullptr;
}

void ScrollPreviewCard::show_hint(const QString& text)
{
    hint_timer_.stop();
    pending_hint_.reset();
    hint_shown_ = true;
    if (!panel_)
        return;
    panel_->badge()->setText(text);
    panel_->place_badge();
    panel_->badge()->raise();
    panel_->badge()->show();
}

void ScrollPreviewCard::hint_soon(const QString& text)
{
    if (hint_shown_) {
        show_hint(text);
        return;
    }
    pending_hint_ = text;
    // A running wait is not restarted: misses at 0, 200 and 400 ms show the newest text at 600 ms,
    // where a restart each time would put it off while frames keep failing.
    if (!hint_timer_.isActive())
        hint_timer_.start(kHintDelayMs);
}

void ScrollPreviewCard::show_pending_hint()
{
    if (pending_hint_)
        show_hint(*pending_hint_);
}

void ScrollPreviewCard::stitched(int id)
{
    // After keep_hint_until(7), frame 7 leaves the hint and frame 8 clears it; the default -1 lets
    // frame 0 clear it.
    if (id > hint_keep_until_)
        clear_hint();
}

void ScrollPreviewCard::clear_hint()
{
    hint_keep_until_ = -1;
    hint_timer_.stop();
    pending_hint_.reset();
    hint_shown_ = false;
    if (panel_)
        panel_->badge()->hide();
}

} // namespace velqa
