/*
 * Decides from facts already gathered whether a window is listed, rejecting at the first failed
 * test and asking the window system nothing itself.
 */
#include "platform/window_stacking.h"

namespace velqa::platform {

namespace {

constexpr int kSmallestSide = 30;
constexpr int kFarthestRightBottom = -1000;
constexpr int kFarthestLeftTop = 10000;

} // namespace

bool is_selectable_window(const WindowFacts& facts)
{
    if (!facts.viewable || facts.hidden || facts.tool_window)
        return false;
    if (facts.title.trimmed().isEmpty() || facts.click_through)
        return false;
    const TopLevelWindow& f = facts.frame;
    // Right and bottom are exclusive, so a frame from 100 to 130 is 30 wide and passes.
    if (f.right - f.left < kSmallestSide || f.bottom - f.top < kSmallestSide)
        return false;
    if (f.right < kFarthestRightBottom || f.bottom < kFarthestRightBottom)
        return false;
    if (f.left > kFarthestLeftTop || f.top > kFarthestLeftTop)
        return false;
    return !facts.desktop;
}

} // namespace velqa::platform
