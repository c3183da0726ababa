#pragma once
// A desktop layer that records the stacking it is asked for and answers what the test sets.

#include "platform/desktop_layer.h"

#include <algorithm>
#include <vector>

namespace velqa::platform {

class FakeDesktopLayer final : public DesktopLayer {
  public:
    bool compositor_running() override { return compositor; }
    NativeWindow active_window() override { return active; }
    unsigned activate_window(NativeWindow window) override
    {
        activated.push_back(window);
        active = window;
        return kErrorSuccess;
    }
    unsigned raise_to_top(NativeWindow window) override
    {
        raised.push_back(window);
        return kErrorSuccess;
    }
    unsigned stack_in_order(const std::vector<NativeWindow>& top_down) override
    {
        stacked = top_down;
        return kErrorSuccess;
    }
    std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) override
    {
        std::vector<NativeWindow> result;
        for (const NativeWindow window : stack)
            if (std::find(windows.begin(), windows.end(), window) != windows.end())
                result.push_back(window);
        return result;
    }

    // What the test sets.
    bool compositor = true;
    NativeWindow active = 0;
    std::vector<NativeWindow> stack; // top first

    // What the test reads.
    std::vector<NativeWindow> raised;
    std::vector<NativeWindow> activated;
    std::vector<NativeWindow> stacked;
};

} // namespace velqa::platform
