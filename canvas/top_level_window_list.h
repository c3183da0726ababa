#pragma once
// The visible top-level windows and monitors under a point, for smart selection of a capture
// region. The windows come from an enumerator the host hands in (the platform's window
// stacking); monitors come from the screens.

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velqa {

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const IntRect&) const = default;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Edges included, as window hit tests count them.
    bool contains_inclusive(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct WindowEntry {
    quintptr handle = 0;
    IntRect rect;
    QString title;
};

class TopLevelWindowList {
  public:
    using Enumerator = std::function<std::vector<WindowEntry>()>;

    explicit TopLevelWindowList(Enumerator enumerator = {}) : enumerator_(std::move(enumerator)) {}

    void refresh();
    std::optional<WindowEntry> window_at(int x, int y) const;
    IntRect monitor_rect_at(int x, int y) const;
    void clear() { entries_.clear(); }
    const std::vector<WindowEntry>& entries() const { return entries_; }

  private:
    Enumerator enumerator_;
    std::vector<WindowEntry> entries_;
};

} // namespace velqa
