/*
 * Appends wheel steps and focus points to two separate lists and sends nothing to the system. The
 * order between a wheel step and a focus request is not kept, and needs_focus only sets the answer
 * of wheel_needs_focus().
 */
#pragma once
// Wheel steps and focus requests recorded for tests.

#include "platform/scroll_input.h"

#include <utility>
#include <vector>

namespace velqa::platform {

class FakeScrollInput final : public ScrollInput {
  public:
    bool is_available() const override { return true; }
    bool send_wheel(int delta, bool horizontal) override
    {
        wheels.emplace_back(delta, horizontal);
        return true;
    }
    void focus_window_at(QPoint point) override { focused.push_back(point); }
    bool wheel_needs_focus() override { return needs_focus; }

    std::vector<std::pair<int, bool>> wheels;
    std::vector<QPoint> focused;
    bool needs_focus = false;
};

} // namespace velqa::platform
