#pragma once
// Repeated grabs of one fixed screen rectangle that leave the program's capture-exclusion set out
// (window_system.h: a recorder's toolbar over the region it records), this process's set and the
// windows any process of the program marked, read again for every grab: the rectangle as the
// screen would show it without those windows. Hiding such a window for every grab would make it
// flicker ten to sixty times a second, so under a compositor the grab is composed again from the windows' own contents.
//
// Here: under a compositor (the screen's _NET_WM_CM_S<n> selection owned) the root window's
// rectangle is read with MIT-SHM and, wherever a left-out window covered it (one of the set, or
// a top-level window that carries _VELQA_CAPTURE_EXCLUDED or frames a client that does),
// composed again from the root's background and the pixmaps XComposite names for every other
// mapped top-level window in stacking order (32-bit windows blended over what is below, bounding shapes kept). Without
// a compositor windows have no pixmaps of their own: composing() is false and a caller keeps its windows outside the
// rectangle instead. The part of the rectangle outside the root is black.

#include "platform/region_snapshot.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <span>

namespace velqa::platform {

// One rectangle's grabs; may be used from any one thread at a time (a capture thread).
class ComposedGrab {
  public:
    virtual ~ComposedGrab() = default;
    // Bytes of one grab: width x height x 4, BGRA with alpha 255.
    virtual std::size_t size() const = 0;
    // Grabs the rectangle into out (exactly size() bytes); false when the server refused.
    virtual bool grab_into(std::span<std::uint8_t> out) = 0;
};

class ComposedGrabber {
  public:
    virtual ~ComposedGrabber() = default;
    // Whether grabs can leave windows out right now (a compositor runs).
    virtual bool composing() = 0;
    // The root's pixels are read the way asked (region_snapshot.h); the left-out windows' areas
    // always come over the protocol. Throws std::runtime_error when the screen cannot be reached
    // or the rectangle is empty.
    virtual std::unique_ptr<ComposedGrab> open(const QRect& rect, ScreenRead read) = 0;
};

std::shared_ptr<ComposedGrabber> make_composed_grabber();

} // namespace velqa::platform
