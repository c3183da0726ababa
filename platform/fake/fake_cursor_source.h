#pragma once
// A pointer for tests: a chosen image, hot spot and position, or none (hidden).

#include "platform/cursor_snapshot.h"

#include <mutex>

namespace velqa::platform {

class FakeCursorSource final : public CursorSource {
  public:
    void set_cursor(std::optional<CursorImage> cursor)
    {
        std::lock_guard lock(mutex_);
        cursor_ = std::move(cursor);
    }
    bool is_available() const override { return true; }
    std::optional<CursorImage> current_cursor() override
    {
        std::lock_guard lock(mutex_);
        return cursor_;
    }

  private:
    std::mutex mutex_;
    std::optional<CursorImage> cursor_;
};

} // namespace velqa::platform
