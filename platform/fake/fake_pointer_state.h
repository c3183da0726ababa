#pragma once
// A pointer for tests: a chosen position and buttons, or none (the window system cannot be asked).

#include "platform/pointer_state.h"

#include <mutex>

namespace velqa::platform {

class FakePointerState final : public PointerStateSource {
  public:
    void set(std::optional<PointerState> state)
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    std::optional<PointerState> current() override
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

  private:
    std::mutex mutex_;
    std::optional<PointerState> state_;
};

} // namespace velqa::platform
