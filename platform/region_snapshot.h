#pragma once
// Repeated grabs of one fixed screen rectangle, for watching it change. Each object owns its
// grab resources for its whole life, so a poll allocates nothing.
//
// Here: MIT-SHM GetImage of the root window on a private connection (core GetImage without
// SHM). Belongs to the thread that made it.

#include <QRect>

#include <cstdint>
#include <memory>
#include <span>

namespace velqa::platform {

class RegionSnapshot {
  public:
    virtual ~RegionSnapshot() = default;
    // Bytes of one grab: width x height x 4.
    virtual std::size_t size() const = 0;
    // Grabs the rectangle into `out` (exactly size() bytes); false when the server refused.
    virtual bool grab_into(std::span<std::uint8_t> out) = 0;
};

// Throws std::runtime_error when the screen cannot be reached.
std::unique_ptr<RegionSnapshot> make_region_snapshot(const QRect& rect);

} // namespace velqa::platform
