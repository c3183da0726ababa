/*
 * Holds the parts of the window service that need no display connection: the session's scale
 * factors, the choice of selectable windows, border geometry and the capture-exclusion set.
 * remember_session_scale fills the scale store and session_scale reads it without a lock, so
 * filling must finish before other threads read. The exclusion set is touched only under its
 * mutex, and callers get a copy or a yes/no answer, not a reference into it.
 */
#include "platform/window_system.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace velqa::platform {

namespace {

// A selectable window is at least this big, and not parked far off the desktop.
constexpr int kSmallestSide = 30;
constexpr int kFarthestRightBottom = -1000;
constexpr int kFarthestLeftTop = 10000;

struct ExclusionSet {
    std::mutex mutex;
    std::vector<NativeWindow> windows;
};

// Never destroyed: capture threads may still ask while the process ends.
ExclusionSet& exclusion_set()
{
    static auto* set = new ExclusionSet;
    return *set;
}

struct SessionScale {
    std::optional<double> global;
    // In the order given; an empty name counts by place, as Qt counts it.
    std::vector<std::pair<QString, std::optional<double>>> screens;
};

SessionScale& session_scale_store()
{
    static SessionScale scale;
    return scale;
}

// Zero, negative, infinite and unparsable text all count as no request, so a bad entry cannot zero
// the product in session_scale.
std::optional<double> positive_factor(const QString& text)
{
    bool ok = false;
    const double factor = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return factor;
}

} // namespace

void remember_session_scale()
{
    SessionScale& scale = session_scale_store();
    // Starting empty makes a second call replace the entries instead of appending to them.
    scale = {};
    scale.global = positive_factor(qEnvironmentVariable("QT_SCALE_FACTOR"));
    for (const QString& entry : qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS").split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        // An entry whose factor is unusable is still stored, so the unnamed entries after it keep
        // their index.
        if (equals < 0)
            scale.screens.emplace_back(QString(), positive_factor(entry));
        else
            scale.screens.emplace_back(entry.left(equals).trimmed(), positive_factor(entry.mid(equals + 1)));
    }
}

std::optional<double> session_scale(const QString& screen_name, int screen_index)
{
    const SessionScale& scale = session_scale_store();
    std::optional<double> screen;
    for (std::size_t i = 0; i < scale.screens.size(); ++i) {
        const auto& [name, factor] = scale.screens[i];
        // The index counts named entries too, and the first match ends the search even when it
        // holds no factor.
        if (name.isEmpty() ? int(i) == screen_index : name == screen_name) {
            screen = factor;
            break;
        }
    }
    if (!scale.global && !screen)
        return std::nullopt;
    // A missing part counts as 1: global 1.5 with screen 2 gives 3, global 1.5 alone gives 1.5.
    return scale.global.value_or(1.0) * screen.value_or(1.0);
}

bool is_selectable_window(const WindowFacts& facts)
{
    if (!facts.viewable || facts.hidden || facts.tool_window)
        return false;
    if (facts.title.trimmed().isEmpty() || facts.click_through)
        return false;
    const TopLevelWindow& f = facts.frame;
    if (f.right - f.left < kSmallestSide || f.bottom - f.top < kSmallestSide)
        return false;
    // The limits themselves pass: a right edge at -1000 is kept, one at -1001 is not.
    if (f.right < kFarthestRightBottom || f.bottom < kFarthestRightBottom)
        return false;
    if (f.left > kFarthestLeftTop || f.top > kFarthestLeftTop)
        return false;
    return !facts.desktop;
}

std::vector<QRect> border_rects(QSize size, int border)
{
    // With no interior left, as for a width of 8 and a border of 4, one rect covers the whole
    // window.
    if (size.width() <= 2 * border || size.height() <= 2 * border)
        return {QRect(QPoint(0, 0), size)};
    const int w = size.width();
    const int h = size.height();
    // The sides start below the top strip so that nothing overlaps: 100x50 with border 4 gives two
    // 100x4 strips and two 4x42 sides.
    return {QRect(0, 0, w, border), QRect(0, h - border, w, border), QRect(0, border, border, h - 2 * border),
            QRect(w - border, border, border, h - 2 * border)};
}

void set_excluded_from_capture(NativeWindow window, bool exclude)
{
    if (window == 0)
        return;
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    const auto it = std::find(set.windows.begin(), set.windows.end(), window);
    // An id is stored at most once, so a single removal is enough however often it was added.
    if (exclude && it == set.windows.end())
        set.windows.push_back(window);
    else if (!exclude && it != set.windows.end())
        set.windows.erase(it);
}

bool is_excluded_from_capture(NativeWindow window)
{
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    return std::find(set.windows.begin(), set.windows.end(), window) != set.windows.end();
}

std::vector<NativeWindow> capture_excluded_windows()
{
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    return set.windows;
}

} // namespace velqa::platform
