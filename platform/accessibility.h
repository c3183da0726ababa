#pragma once
// What the element finder asks of the system about the windows and controls under the pointer:
// accessible nodes with their hit test, location, parent and child count, and the window tree as
// the fallback for windows that are hung, slow or not accessible.
//
// Here: AT-SPI through libatspi on the accessibility bus for the nodes; the X11 window tree
// (QueryTree, TranslateCoordinates, _NET_FRAME_EXTENTS) and _NET_WM_PING for the windows.
// Thread-safe: the finder's worker threads call it; the backend serialises its own connections.
// Plain C++ so that worker threads need no Qt objects.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velqa::platform {

using WindowId = std::uint64_t;

// left, top, right, bottom in screen pixels; right and bottom one past the element.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool operator==(const ScreenRect&) const = default;
};

class AccessibleNode;

// What a hit test found: nothing beyond the node (empty), a simple child of it by id, or another node.
struct AccessibleHit {
    enum class Kind { empty, child_id, node };
    Kind kind = Kind::empty;
    int child = 0;
    std::shared_ptr<AccessibleNode> node;
};

class AccessibleNode {
  public:
    virtual ~AccessibleNode() = default;
    // Child id 0 is the node itself. Nothing when the system cannot say.
    virtual std::optional<ScreenRect> location(int child) = 0;
    // Throws std::runtime_error when the node cannot be asked.
    virtual AccessibleHit hit_test(int x, int y) = 0;
    // Null at the top or when the system cannot say.
    virtual std::shared_ptr<AccessibleNode> parent() = 0;
    virtual int child_count() = 0;
    // Equal for two handles of the same element.
    virtual const void* identity() const = 0;
};

class Accessibility {
  public:
    virtual ~Accessibility() = default;
    // The accessible node of a top-level window; null when it has none.
    virtual std::shared_ptr<AccessibleNode> root_for_window(WindowId window) = 0;
    // A window the system already knows to be hung.
    virtual bool is_hung(WindowId window) = 0;
    // Whether the window's client answers a ping within the time; true when it cannot be pinged.
    virtual bool answers_within(WindowId window, int timeout_ms) = 0;
    // The window's rectangle on the screen (frame included for a managed top-level window).
    virtual std::optional<ScreenRect> window_rect(WindowId window) = 0;
    // The visible child of window under the screen point; 0 when there is none.
    virtual WindowId child_window_at(WindowId window, int x, int y) = 0;
    virtual std::string class_name(WindowId window) = 0;
};

std::shared_ptr<Accessibility> make_accessibility();

} // namespace velqa::platform
