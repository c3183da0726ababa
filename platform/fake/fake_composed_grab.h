/*
 * Hands out grabs that write one constant colour into the caller's buffer. open() throws on an
 * empty rectangle and otherwise copies the current fill into a new Grab. From then on the grab
 * uses its own copies, so a later change of fill affects only grabs opened afterwards.
 */
#pragma once
// Left-out grabs for tests: not composing unless a test says so; a grab fills one colour.

#include "platform/composed_grab.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>

namespace velqa::platform {

class FakeComposedGrabber final : public ComposedGrabber {
  public:
    std::atomic<bool> compositor{false};
    // BGRA of every grabbed pixel.
    std::array<std::uint8_t, 4> fill{0x30, 0x60, 0x90, 0xff};

    class Grab final : public ComposedGrab {
      public:
        Grab(const QRect& rect, std::array<std::uint8_t, 4> fill) : rect_(rect), fill_(fill) {}
        std::size_t size() const override { return std::size_t(rect_.width()) * std::size_t(rect_.height()) * 4; }
        bool grab_into(std::span<std::uint8_t> out) override
        {
            if (out.size() != size())
                return false;
            // The exact size check makes the length a multiple of four, so no copy runs past the
            // end: a 2x3 rectangle needs 24 bytes, written at offsets 0 to 20.
            for (std::size_t i = 0; i < out.size(); i += 4)
                std::copy(fill_.begin(), fill_.end(), out.begin() + std::ptrdiff_t(i));
            return true;
        }

      private:
        QRect rect_;
        std::array<std::uint8_t, 4> fill_;
    };

    bool composing() override { return compositor.load(); }
    std::unique_ptr<ComposedGrab> open(const QRect& rect, ScreenRead) override
    {
        if (rect.isEmpty())
            throw std::runtime_error("empty region");
        return std::make_unique<Grab>(rect, fill);
    }
};

} // namespace velqa::platform
