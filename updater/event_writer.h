#pragma once
// Event lines on standard output: one compact JSON object per line with the keys "protocol",
// "event", "transaction" and "data" in that order, each line written whole.

#include "updater/failure.h"

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velqa::updater {

using Json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxLineBytes = 65536;

// The line without its "\n", or "事件消息长度超限" when it would be longer than a line may be.
Result<std::string> event_line(std::string_view event, std::string_view transaction, const Json& data);

class EventWriter {
  public:
    using Sink = std::function<bool(std::string_view)>;
    explicit EventWriter(Sink sink) : sink_(std::move(sink)) {}

    Status write(std::string_view event, std::string_view transaction, const Json& data);

  private:
    Sink sink_;
    std::mutex lock_;
};

} // namespace velqa::updater
