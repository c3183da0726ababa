#pragma once
// The worker role of the executable: one MP4 recording driven over the standard streams. It
// parses its options, runs the recording engine, relays the engine's events as lines on
// standard output and turns command lines on standard input into the engine's requests.

#include <stdexcept>
#include <string>
#include <vector>

namespace velqa::video {

// The first argument that starts the executable in the worker role, compared as a whole.
inline constexpr char kWorkerSwitch[] = "--video-recorder-worker";

// The worker's own failure: the text is the message, code the error event's code word.
class WorkerError : public std::runtime_error {
  public:
    WorkerError(std::string code, const std::string& message) : std::runtime_error(message), code(std::move(code)) {}
    std::string code;
};

// The arguments after "--video-recorder-worker"; returns the exit code (0 or 1).
int run_worker(const std::vector<std::string>& args);

} // namespace velqa::video
