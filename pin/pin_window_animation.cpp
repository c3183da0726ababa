// The animated pin's side of PinWindow: playing the frames of its PinAnimation in the window and
// the wait bar shown while a seek skips through the file.
#include "pin/pin_animation.h"
#include "pin/pin_window.h"
#include "ui/kit/busy_indicators.h"
#include "ui/ui_scale_manager.h"

#include <algorithm>

namespace velqa {

namespace {

constexpr int WAIT_BAR_DELAY_MS = 150;

} // namespace

void PinWindow::open_animation(AnimationSource source)
{
    if (closing_ || animation_ || !source.animated)
        return;
    const auto show_frame = [this](const QImage& frame) {
        if (frame.isNull() || closing_)
            return;
        base_pixmap_ = QPixmap::fromImage(frame);
        background_size_valid_ = false;
        refresh_background_for_scale();
        if (wait_bar_ && animation_ && !animation_->seeking())
            wait_bar_->finish();
    };
    animation_ = new PinAnimation(std::move(source), show_frame, this);
    connect(animation_, &PinAnimation::seek_progress, this, &PinWindow::on_animation_seek_progress);
    // An animation is not annotated: its toolbar goes, and stays away.
    hide_toolbar();
}

void PinWindow::on_animation_seek_progress(int done, int target)
{
    if (closing_)
        return;
    if (!wait_bar_)
        wait_bar_ = new WaitBar(this, QSize(ui_px(260), ui_px(14)));
    place_wait_bar();
    wait_bar_->setProgress(done, target);
    wait_bar_->showDelayed(WAIT_BAR_DELAY_MS);
}

void PinWindow::place_wait_bar()
{
    if (!wait_bar_)
        return;
    wait_bar_->setFixedWidth(std::max(1, std::min(width() - 2 * ui_px(12), ui_px(260))));
    wait_bar_->centerAt(QPoint((width() - 1) / 2, (height() - 1) / 2));
    wait_bar_->raise();
}

} // namespace velqa
