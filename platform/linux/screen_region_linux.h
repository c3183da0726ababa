// Grabs of one rectangle of the root window, as the screen grabber opens them for recordings and
// the capture engines, and as the change watch of a scrolling capture polls them.
#pragma once

#include "platform/linux/x11/root_grab.h"
#include "platform/region_snapshot.h"

#include <xcb/damage.h>

namespace velqa::platform {

class LinuxScreenRegion final : public RegionSnapshot {
  public:
    // Throws std::runtime_error when the display cannot be opened or the rectangle is empty.
    LinuxScreenRegion(const QRect& rect, ScreenRead read);
    ~LinuxScreenRegion() override;
    LinuxScreenRegion(const LinuxScreenRegion&) = delete;
    LinuxScreenRegion& operator=(const LinuxScreenRegion&) = delete;

    std::size_t size() const override;
    bool grab_into(std::span<std::uint8_t> out) override;
    Change wait_for_change(std::chrono::milliseconds timeout) override;

  private:
    x11::RootGrab grab_;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damage_event_ = 0;
    bool first_ = true;
};

} // namespace velqa::platform
