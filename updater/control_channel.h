#pragma once
// Control lines from the application on standard input, read on a thread of their own.

#include "updater/failure.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velqa::updater {

enum class ControlCommand { go, cancel };

// One line without its "\n": {"protocol": 1, "transaction": the helper's, "command": "go" or "cancel"}.
Result<ControlCommand> parse_control_line(std::string_view line, std::string_view transaction);

class ControlChannel {
  public:
    // read: up to size bytes into data, 0 at the end of input, negative on a failure.
    using Reader = std::function<long(char* data, std::size_t size)>;

    // Starts the reading thread. raise_on_first, when given, is raised by the first outcome
    // whatever it is: a command, a refused line, or the end of input.
    ControlChannel(std::string transaction, Reader reader, std::shared_ptr<std::atomic<bool>> raise_on_first = {});
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // The next outcome, or nothing once limit passed without one.
    std::optional<Result<ControlCommand>> receive(std::chrono::milliseconds limit);

    struct Shared; // what the reading thread and the channel share

  private:
    std::shared_ptr<Shared> shared_;
};

} // namespace velqa::updater
