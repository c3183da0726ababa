#pragma once
// Repeated grabs of one fixed screen rectangle, for watching it change or recording it. Each
// object owns its grab resources for its whole life, so a poll allocates nothing. The screen
// grabber opens them (ScreenGrabber::open_region); make_region_snapshot reaches the backend
// itself, for its tests.
//
// Here: MIT-SHM GetImage of the root window on a private connection (core GetImage without
// SHM, or when the opener asks for copies), XDamage on the root telling a changed screen from an unchanged one. Belongs
// to the thread that made it.

#include <QRect>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace velqa::platform {

// How a region's grabs leave the display server: through memory the two share (the fast way, as
// a desktop duplication hands frames over), or copied over the display's protocol for every grab
// (as a screen copy does). Here: MIT-SHM GetImage, or core GetImage.
enum class ScreenRead { shared_memory, copy };

class RegionSnapshot {
  public:
    enum class Change { changed, unchanged, lost };

    virtual ~RegionSnapshot() = default;
    // Bytes of one grab: width x height x 4, BGRA with alpha 255; parts outside the screen black.
    virtual std::size_t size() const = 0;
    // Grabs the rectangle into `out` (exactly size() bytes); false when the server refused.
    virtual bool grab_into(std::span<std::uint8_t> out) = 0;
    // Whether the screen changed since the last call, waiting up to timeout for a change; the
    // first call answers changed, and so does every call where changes cannot be told apart.
    virtual Change wait_for_change(std::chrono::milliseconds timeout) = 0;
};

// Throws std::runtime_error when the screen cannot be reached or the rectangle is empty.
std::unique_ptr<RegionSnapshot> make_region_snapshot(const QRect& rect, ScreenRead read = ScreenRead::shared_memory);

} // namespace velqa::platform
