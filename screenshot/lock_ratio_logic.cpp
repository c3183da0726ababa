/*
 * Derives one side of a proposed resize rectangle from the other so that width over height stays
 * at a captured ratio. Construction puts a lambda on the selection item that forwards proposals to
 * constrain(), which reads the state left by set_enabled(). The lambda holds a bare this, so
 * uninstall() has to run before this object goes away if the item can still be resized.
 */
#include "screenshot/lock_ratio_logic.h"

#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "core/logger.h"

#include <cmath>

namespace velqa {

namespace {

const char* const LOCK_RATIO_TAG = "LockRatio";

// Half away from zero.
double lock_ratio_round_away(double value)
{
    return std::round(value);
}

} // namespace

LockRatioLogic::LockRatioLogic(SelectionItem* item) : item_(item)
{
    install_hook();
}

void LockRatioLogic::install_hook()
{
    if (!item_)
        return;
    item_->set_resize_hook(
        [this](const QRectF& proposed, const QRectF&, int handle) { return constrain(proposed, handle); });
    installed_ = true;
}

void LockRatioLogic::uninstall()
{
    if (!installed_)
        return;
    if (item_)
        item_->set_resize_hook({});
    installed_ = false;
}

// Switching on without a selection of positive height sets enabled_ but leaves ratio_ empty, and
// constrain() then returns proposals unchanged.
void LockRatioLogic::set_enabled(bool on, std::optional<QRectF> selection)
{
    enabled_ = on;
    if (on && selection && selection->height() > 0) {
        ratio_ = selection->width() / selection->height();
        log_debug({"锁定纵横比: ON  ratio={ratio:.4f}", {{"ratio", *ratio_}}}, LOCK_RATIO_TAG);
        return;
    }
    ratio_.reset();
    if (!on)
        log_debug("锁定纵横比: OFF", LOCK_RATIO_TAG);
}

QRectF LockRatioLogic::constrain(const QRectF& proposed, int handle) const
{
    if (!enabled_ || !ratio_ || !(*ratio_ > 0))
        return proposed;
    const double ratio = *ratio_;
    double x = proposed.x(), y = proposed.y(), w = proposed.width(), h = proposed.height();
    switch (handle) {
    case SelectionHandle::TopLeft:
    case SelectionHandle::TopRight: {
        const double derived = lock_ratio_round_away(w / ratio);
        // The bottom edge stays put: with ratio 2, y 10, w 100 and h 80, the derived height is 50
        // and y becomes 40, so the bottom remains at 90.
        y = y + h - derived;
        h = derived;
        break;
    }
    case SelectionHandle::BottomLeft:
    case SelectionHandle::BottomRight:
        h = lock_ratio_round_away(w / ratio);
        break;
    case SelectionHandle::Top:
    case SelectionHandle::Bottom: {
        const double derived = lock_ratio_round_away(ratio * h);
        // The new width is spread about the old centre: x 0 and w 100 with a derived width of 60
        // gives x 20.
        x = lock_ratio_round_away(x + w * 0.5 - derived * 0.5);
        w = derived;
        break;
    }
    case SelectionHandle::Left:
    case SelectionHandle::Right: {
        const double derived = lock_ratio_round_away(w / ratio);
        y = lock_ratio_round_away(y + h * 0.5 - derived * 0.5);
        h = derived;
        break;
    }
    default:
        break;
    }
    return QRectF(x, y, w, h);
}

} // namespace velqa
