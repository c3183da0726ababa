// C++ side of the screen source, for the engines' own sources only (never in a flat header).
#pragma once

#include "engine_screen.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velqa::engine {

// The installed source's displays; throws std::runtime_error with the source's reason (or
// "no screen source" when none is installed).
std::vector<VqScreenDisplay> screen_displays();

// One rectangle read through the installed source, released with the object.
class ScreenRegion {
  public:
    enum class Change { changed, unchanged, lost };
    enum class Read : std::int32_t { shared = ENGINE_SCREEN_READ_SHARED, copy = ENGINE_SCREEN_READ_COPY };

    // Throws std::runtime_error with the source's reason.
    ScreenRegion(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                 Read read = Read::shared);
    ~ScreenRegion();
    ScreenRegion(const ScreenRegion&) = delete;
    ScreenRegion& operator=(const ScreenRegion&) = delete;

    // Exactly width * height * 4 bytes; false when the screen could not be read.
    bool read(std::span<std::uint8_t> bgra);
    Change wait_for_change(std::uint32_t timeout_ms);

  private:
    VqScreenSource source_{};
    void* region_ = nullptr;
};

} // namespace velqa::engine
