/*
 * Turns the bytes of a blocking reader into a queue of commands and failures that the job can wait
 * on with a time limit. A detached thread cuts the input into lines, parses each one and delivers
 * the outcome; receive takes outcomes from the other side. Both sides work on one shared record
 * guarded by its mutex. The first failure is final: nothing is queued after it and the thread
 * ends.
 */
#include "updater/control_channel.h"

#include "updater/event_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velqa::updater {

namespace {

Failure invalid_control()
{
    return {"protocol", "无效控制消息"};
}

} // namespace

Result<ControlCommand> parse_control_line(std::string_view line, std::string_view transaction)
{
    if (line.size() > kMaxLineBytes)
        return Failure{"protocol", "控制消息长度超限"};
    const Json record = Json::parse(line.begin(), line.end(), nullptr, false);
    if (!record.is_object())
        return invalid_control();
    const auto protocol = record.find("protocol");
    const auto owner = record.find("transaction");
    const auto command = record.find("command");
    // The number must be a JSON integer: "1" as a string and 1.0 are refused.
    if (protocol == record.end() || !protocol->is_number_integer() || *protocol != 1)
        return invalid_control();
    // A line meant for another transaction is a failure, not something to skip, so it ends the
    // channel too.
    if (owner == record.end() || !owner->is_string() || owner->get_ref<const std::string&>() != transaction)
        return invalid_control();
    if (command == record.end() || !command->is_string())
        return invalid_control();
    const std::string& word = command->get_ref<const std::string&>();
    if (word == "go")
        return ControlCommand::go;
    if (word == "cancel")
        return ControlCommand::cancel;
    return invalid_control();
}

// Outlives the channel: the reading thread may stay blocked on input until the process ends.
struct ControlChannel::Shared {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Result<ControlCommand>> outcomes;
    bool ended = false;
    std::shared_ptr<std::atomic<bool>> raise_on_first;

    void deliver(Result<ControlCommand> outcome)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            // Keeps a failure the last entry of the queue, which receive relies on.
            if (ended)
                return;
            if (!outcome.ok())
                ended = true;
            outcomes.push_back(std::move(outcome));
        }
        // Raised after the outcome is queued, so whoever sees the flag and then calls receive
        // finds something there.
        if (raise_on_first)
            raise_on_first->store(true);
        arrived.notify_all();
    }
};

namespace {

void read_lines(const std::shared_ptr<ControlChannel::Shared>& shared, const std::string& transaction,
                const ControlChannel::Reader& read)
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        const long got = read(buffer, sizeof buffer);
        if (got <= 0) {
            shared->deliver(Failure{"cancelled", "控制通道已关闭"});
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        // One read may bring part of a line or several lines. The complete ones are taken off the
        // front, and the rest stays in pending for the next read.
        while ((end = pending.find('\n')) != std::string::npos) {
            const Result<ControlCommand> outcome =
                parse_control_line(std::string_view(pending).substr(0, end), transaction);
            pending.erase(0, end + 1);
            const bool refused = !outcome.ok();
            shared->deliver(outcome);
            if (refused)
                return;
        }
        // What is left here has no line end yet. Without this limit, input that never sends one
        // would grow the buffer without bound.
        if (pending.size() > kMaxLineBytes) {
            shared->deliver(Failure{"protocol", "控制消息长度超限"});
            return;
        }
    }
}

} // namespace

ControlChannel::ControlChannel(std::string transaction, Reader reader,
                               std::shared_ptr<std::atomic<bool>> raise_on_first)
    : shared_(std::make_shared<Shared>())
{
    // Set before the thread starts, so deliver can read it without the lock.
    shared_->raise_on_first = std::move(raise_on_first);
    // Detached on purpose: a blocking read of the standard input cannot be cut short, so no end
    // could join it with a bound. It touches only what it holds (the shared record and the
    // reader, a plain read of the descriptor), nothing that the end of the process destroys.
    std::thread([shared = shared_, transaction = std::move(transaction), reader = std::move(reader)] {
        read_lines(shared, transaction, reader);
    }).detach();
}

ControlChannel::~ControlChannel() = default;

std::optional<Result<ControlCommand>> ControlChannel::receive(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> hold(shared_->lock);
    if (!shared_->arrived.wait_for(hold, limit, [this] { return !shared_->outcomes.empty(); }))
        return std::nullopt;
    Result<ControlCommand> outcome = shared_->outcomes.front();
    // Commands are handed out once, but a failure stays at the front, so each later call returns
    // it at once instead of waiting out its limit.
    if (outcome.ok())
        shared_->outcomes.pop_front();
    return outcome;
}

} // namespace velqa::updater
