/*
 * Turns design lengths and the screen's available area into device pixels for the manage dialog.
 * The overloads without a scale read the dialog scale and pass it to those that take one, where
 * the arithmetic is done. ManageWindowSizing applies the resulting sizes to a window and remembers
 * the last one it set, which is how it tells a size chosen by the user from its own.
 */
#include "clipboard/manage/manage_dialog_sizing.h"

#include "ui/ui_scale_manager.h"

#include <QWidget>

#include <algorithm>

namespace velqa::clipboard {

namespace {

constexpr int kMinimumWidth = 1000;
constexpr int kMinimumHeight = 420;
constexpr double kHorizontalFactor = 46.0 / 45.0;
constexpr double kVerticalFactor = 1.2;

double dialog_scale()
{
    return DialogScaleManager::instance()->percent() / 100.0;
}

int rounded(double x)
{
    return static_cast<int>(round_half_even(x));
}

// The lower bound keeps thin lines and gaps from vanishing: length 1 at scale 0.3 rounds to 0 and
// becomes 1.
int form_length(int length, double scaled)
{
    if (length == 0)
        return 0;
    return std::max(1, rounded(scaled));
}

// The preferred lengths in design pixels, from the available area taken back to design pixels;
// truncated towards zero as the sizes were tuned that way.
int preferred_width(int available_width, double scale)
{
    // At scale 1.0 an area 1920 wide gives 1200 and one 2560 wide gives 1200 + 640 * 80 / 640 =
    // 1280. Narrower areas stay at 1200, which the caller then cuts to the area.
    const double grown = 1200 + (available_width / scale - 1920) * 80 / 640;
    return std::clamp(static_cast<int>(grown), 1200, 1280);
}

// Unlike the width this has no lower bound: an area 800 high at scale 1.0 gives 669.
// manage_dialog_default_size raises a result below the minimum.
int preferred_height(int available_height, double scale)
{
    const double grown = 760 + (available_height / scale - 1032) * 140 / 360;
    return std::min(static_cast<int>(grown), 900);
}

} // namespace

void ManageWindowSizing::fit(QWidget& window, const QSize& available)
{
    const QSize minimum = manage_dialog_minimum_size(available.width(), available.height());
    window.setMinimumSize(minimum);
    // The first call never counts as resized, since nothing is recorded yet. Later a size other
    // than the recorded one does.
    const bool user_resized = automatic_size_recorded_ && window.size() != last_automatic_size_;
    // The minimum never exceeds the area, so applying it last cannot push the window out again:
    // 1500 × 1100 on an area of 1366 × 768 becomes 1366 × 768.
    const QSize target = user_resized ? window.size().boundedTo(available).expandedTo(minimum)
                                      : manage_dialog_default_size(available.width(), available.height());
    if (target != window.size())
        window.resize(target);
    if (!user_resized) {
        // Reads the size the window really took, which may differ from target; recording target
        // would make the next call see a user's resize.
        last_automatic_size_ = window.size();
        automatic_size_recorded_ = true;
    }
}

QSize manage_dialog_minimum_size(int available_width, int available_height, double scale)
{
    return {std::min(available_width, rounded(kMinimumWidth * scale)),
            std::min(available_height, rounded(kMinimumHeight * scale))};
}

QSize manage_dialog_minimum_size(int available_width, int available_height)
{
    return manage_dialog_minimum_size(available_width, available_height, dialog_scale());
}

QSize manage_dialog_default_size(int available_width, int available_height, double scale)
{
    const QSize minimum = manage_dialog_minimum_size(available_width, available_height, scale);
    const int width = std::min(available_width, rounded(preferred_width(available_width, scale) * scale));
    const int height = std::min(available_height, rounded(preferred_height(available_height, scale) * scale));
    return {std::max(width, minimum.width()), std::max(height, minimum.height())};
}

QSize manage_dialog_default_size(int available_width, int available_height)
{
    return manage_dialog_default_size(available_width, available_height, dialog_scale());
}

int form_px(int length, double scale)
{
    return form_length(length, length * scale);
}

int form_px(int length)
{
    return form_px(length, dialog_scale());
}

int form_px_x(int length, double scale)
{
    // At scale 1.0 a length of 45 gives 46 here, where form_px gives 45.
    return form_length(length, scale * kHorizontalFactor * length);
}

int form_px_x(int length)
{
    return form_px_x(length, dialog_scale());
}

int form_px_y(int length, double scale)
{
    // A length of 10 at scale 1.25 gives 15.
    return form_length(length, scale * kVerticalFactor * length);
}

int form_px_y(int length)
{
    return form_px_y(length, dialog_scale());
}

} // namespace velqa::clipboard
