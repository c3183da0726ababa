#pragma once
// Where the pointer is on the virtual desktop and which of its main buttons are held, read on
// demand from any thread (the recorder samples it on every tick). Its users own their instance.

#include <QPoint>

#include <memory>
#include <optional>

namespace velqa::platform {

struct PointerState {
    QPoint position;
    bool left = false;
    bool right = false;
};

class PointerStateSource {
  public:
    virtual ~PointerStateSource() = default;
    // Nothing when the window system cannot be asked.
    virtual std::optional<PointerState> current() = 0;
};

std::unique_ptr<PointerStateSource> make_pointer_state_source(); // the backend CMake chose

} // namespace velqa::platform
