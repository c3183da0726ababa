// The pointer through QueryPointer on a private connection.
#include "platform/pointer_state.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <mutex>

namespace velqa::platform {
namespace {

// Keeps one connection for its whole life and queries it anew on each call; the lock makes callers
// on different threads take turns.
class LinuxPointerState final : public PointerStateSource {
  public:
    std::optional<PointerState> current() override
    {
        const std::lock_guard lock(mutex_);
        if (!connection_.ok())
            return std::nullopt;
        xcb_connection_t* c = connection_.get();
        const auto reply =
            x11::take_reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr));
        if (!reply)
            return std::nullopt;
        // The position is relative to the root window, not to a monitor. Buttons 1 and 3 are by X
        // convention left and right; the middle one, 2, is not reported.
        return PointerState{QPoint(reply->root_x, reply->root_y), (reply->mask & XCB_BUTTON_MASK_1) != 0,
                            (reply->mask & XCB_BUTTON_MASK_3) != 0};
    }

  private:
    std::mutex mutex_;
    x11::Connection connection_;
};

} // namespace

std::unique_ptr<PointerStateSource> make_pointer_state_source()
{
    return std::make_unique<LinuxPointerState>();
}

} // namespace velqa::platform
