#pragma once
// The worker's reader thread: polls standard input every 10 ms, frames command lines and turns
// them into the recording's request flags. Any fault in the channel is kept as the reader's
// error and stops the recording, which then ends normally.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct VqRecorder;

namespace velqa::video {

class CommandReader {
  public:
    explicit CommandReader(VqRecorder* recorder);
    ~CommandReader();
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

    // Ends the thread and joins it; no command reaches the recording afterwards.
    void stop();
    std::optional<std::string> error() const;

  private:
    void run();
    void read_commands();
    // True when reading ends ("stop", "cancel").
    bool take_bytes(const std::string& bytes);
    // Waits about 10 ms; false once a shutdown was asked for.
    bool wait_a_little();

    VqRecorder* recorder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool shutdown_requested_ = false;
    std::optional<std::string> reader_error_;
    std::string pending_;
    std::thread thread_;
};

// Applies one command line; true for "stop" and "cancel". Throws std::invalid_argument.
bool apply_command(VqRecorder* recorder, const std::string& line);

} // namespace velqa::video
