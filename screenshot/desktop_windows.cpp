/*
 * Asks the platform for its top-level windows and converts each into the canvas's entry type,
 * keeping the order in which they were listed.
 */
#include "screenshot/desktop_windows.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "platform/window_system.h"

namespace velqa {

std::vector<WindowEntry> desktop_windows()
{
    bool ok = false;
    const std::vector<platform::TopLevelWindow> windows =
        platform::integration().window_system()->list_top_level_windows(&ok);
    // The flag tells a failed query from a desktop without windows, which gives an empty list and
    // no error line.
    if (!ok) {
        log_error({"枚举窗口失败: {e}", {{"e", QStringLiteral("the window system cannot be reached")}}},
                  "SmartSelection");
        return {};
    }
    std::vector<WindowEntry> entries;
    entries.reserve(windows.size());
    for (const platform::TopLevelWindow& w : windows)
        entries.push_back({static_cast<quintptr>(w.id), {w.left, w.top, w.right, w.bottom}, w.title});
    return entries;
}

} // namespace velqa
