/*
 * Reads recorder commands from standard input on a thread of its own and passes them to the
 * recorder. read_commands alternates between looking for waiting bytes and a short sleep,
 * take_bytes cuts the bytes into lines, and apply_command carries each one out. pending_ belongs
 * to the reader thread alone, while mutex_ guards the shutdown flag and the error text that other
 * threads touch.
 */
#include "video/command_reader.h"

#include "platform/base/standard_streams.h"
#include "video/worker_protocol.h"
#include "video_recorder.h"

#include <chrono>
#include <exception>
#include <stdexcept>

namespace velqa::video {
namespace {

constexpr std::size_t kLargestRead = 256;
constexpr auto kPollInterval = std::chrono::milliseconds(10);

} // namespace

bool apply_command(VqRecorder* recorder, const std::string& line)
{
    switch (parse_command(line)) {
    case RecorderCommand::pause:
        video_recorder_pause(recorder);
        return false;
    case RecorderCommand::resume:
        video_recorder_resume(recorder);
        return false;
    case RecorderCommand::stop:
        video_recorder_stop(recorder);
        return true;
    case RecorderCommand::cancel:
        video_recorder_cancel(recorder);
        return true;
    }
    return false;
}

// The thread starts inside the initializer list and uses the other members at once, so thread_
// must stay the last member declared.
CommandReader::CommandReader(VqRecorder* recorder) : recorder_(recorder), thread_([this] { run(); }) {}

CommandReader::~CommandReader()
{
    stop();
}

void CommandReader::stop()
{
    {
        const std::lock_guard lock(mutex_);
        shutdown_requested_ = true;
    }
    wake_.notify_all();
    // The destructor calls stop() again after an explicit one; by then the thread is no longer
    // joinable.
    if (thread_.joinable())
        thread_.join();
}

std::optional<std::string> CommandReader::error() const
{
    const std::lock_guard lock(mutex_);
    return reader_error_;
}

void CommandReader::run()
{
    try {
        read_commands();
    } catch (const std::exception& failure) {
        {
            const std::lock_guard lock(mutex_);
            // Stored before the recording is told to stop, so the error can already be read when
            // the recording ends.
            reader_error_ = failure.what();
        }
        video_recorder_stop(recorder_);
    }
}

void CommandReader::read_commands()
{
    std::string bytes;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (shutdown_requested_)
                return;
        }
        switch (platform::base::read_waiting_input(kLargestRead, bytes)) {
        case platform::base::InputRead::nothing:
            if (!wait_a_little())
                return;
            break;
        case platform::base::InputRead::end:
            // End of input between two lines is an ordinary stop; within a line it is an error.
            if (!pending_.empty())
                throw std::runtime_error("Incomplete command at EOF");
            video_recorder_stop(recorder_);
            return;
        case platform::base::InputRead::bytes:
            if (take_bytes(bytes))
                return;
            break;
        }
    }
}

bool CommandReader::take_bytes(const std::string& bytes)
{
    for (const char byte : bytes) {
        if (byte == '\n') {
            // Bytes that follow a stop or cancel in the same read are dropped.
            if (apply_command(recorder_, pending_))
                return true;
            pending_.clear();
            continue;
        }
        // A line of exactly kLongestCommand bytes passes; one more byte before the line feed
        // throws.
        if (pending_.size() >= kLongestCommand)
            throw std::length_error("Command exceeds 2048 bytes");
        pending_ += byte;
    }
    return false;
}

bool CommandReader::wait_a_little()
{
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, kPollInterval, [this] { return shutdown_requested_; });
    return !shutdown_requested_;
}

} // namespace velqa::video
