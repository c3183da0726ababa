#pragma once
// One HTTPS GET through libcurl: https only, also for redirects (at most five), certificates
// verified, 10 s to connect and 900 s for a whole bulk transfer (a small document has the
// configuration's shorter time-out), a floor on the transfer's speed (updater_config.h), and a
// cancellation flag looked at every 25 ms while the response is awaited and read.

#include "updater/failure.h"
#include "updater/updater_config.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace velqa::updater {

struct HttpRequest {
    std::string url;
    std::string accept = "*/*";
    // A package or model file: the bulk floor and the whole 900 s, instead of a small
    // document's time-out.
    bool bulk = false;
};

// What receives the body. begin comes once, before the first byte, with the length the response
// states when it states one; a failure it returns ends the transfer with that failure.
class HttpReceiver {
  public:
    virtual ~HttpReceiver() = default;
    virtual Status begin(std::optional<std::uint64_t> stated_length) = 0;
    virtual Status receive(const char* data, std::size_t size) = 0;
};

// Transfer failures and statuses from 400 to 599 are code "network" with the client's own text;
// a raised cancel is "下载已取消" (code "cancelled").
Status http_get(const UpdaterConfig& config, const HttpRequest& request, HttpReceiver& receiver,
                const std::atomic<bool>* cancel);

Failure cancelled_failure();

} // namespace velqa::updater
