// A self-pipe: the handler only writes the signal number and its sender, the read end wakes the
// event loop once there is one. Until then the pipe keeps what came.
#include "platform/base/termination_requests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_write_end = -1; // written by the installing thread before the handlers exist

// One record per signal: its number and the sender's pid. A pipe write of this size is atomic,
// so records never interleave.
struct SignalRecord {
    std::int32_t signal = 0;
    std::int32_t sender = 0;
};

void on_signal(int signal, siginfo_t* info, void*)
{
    const int saved = errno;
    // Only a signal sent by a process (kill, sigqueue) names its sender.
    const bool from_process = info && (info->si_code == SI_USER || info->si_code == SI_QUEUE);
    const SignalRecord record{signal, from_process ? static_cast<std::int32_t>(info->si_pid) : 0};
    [[maybe_unused]] const ssize_t n = ::write(g_write_end, &record, sizeof record);
    errno = saved;
}

const char* termination_requests_signal_name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal";
    }
}

} // namespace

// The pipe and the handlers. A request the process ignored from its start (nohup, a shell's
// background job) stays ignored: it was never the process's to catch.
struct TerminationHold::Catch {
    int read_end = -1;
    int write_end = -1;
    struct sigaction previous[std::size(kSignals)] = {};
    bool caught[std::size(kSignals)] = {};

    Catch(int read, int write) : read_end(read), write_end(write)
    {
        g_write_end = write_end;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], nullptr, &previous[i]);
            caught[i] = !was_ignored(previous[i]);
        }
        take();
    }
    ~Catch()
    {
        give_back();
        g_write_end = -1;
        ::close(read_end);
        ::close(write_end);
    }
    Catch(const Catch&) = delete;
    Catch& operator=(const Catch&) = delete;

    static bool was_ignored(const struct sigaction& handling)
    {
        return !(handling.sa_flags & SA_SIGINFO) && handling.sa_handler == SIG_IGN;
    }

    void take() const
    {
        struct sigaction action = {};
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            if (caught[i])
                sigaction(kSignals[i], &action, nullptr);
    }

    void give_back() const
    {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            if (caught[i])
                sigaction(kSignals[i], &previous[i], nullptr);
    }

    // With the default handling back, a request kept meanwhile ends the process as it would have.
    void give_back_and_carry_out_kept() const
    {
        SignalRecord first;
        const bool asked = read(&first, 1) == 1;
        give_back();
        if (asked)
            ::raise(first.signal);
    }

    // The records that came so far, at most count of them.
    ssize_t read(SignalRecord* records, std::size_t count) const
    {
        const ssize_t n = ::read(read_end, records, count * sizeof(SignalRecord));
        return n > 0 ? n / ssize_t(sizeof(SignalRecord)) : 0;
    }
};

namespace {

class TerminationWatch final : public QObject {
  public:
    TerminationWatch(std::unique_ptr<TerminationHold::Catch> caught,
                     std::function<void(const TerminationRequest&)> on_request)
        : caught_(std::move(caught)), on_request_(std::move(on_request)),
          notifier_(caught_->read_end, QSocketNotifier::Read)
    {
        // What the pipe already holds makes it readable: the first turn of the loop delivers it.
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    }

    // The end under way goes on to the process's exit: a further request is caught and dropped,
    // never left to the default handling that would cut that end short.
    ~TerminationWatch() override { [[maybe_unused]] TerminationHold::Catch* kept = caught_.release(); }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    void drain()
    {
        SignalRecord records[16];
        const ssize_t n = caught_->read(records, std::size(records));
        for (ssize_t i = 0; i < n; ++i)
            on_request_({termination_requests_signal_name(records[i].signal), records[i].sender});
    }

    std::unique_ptr<TerminationHold::Catch> caught_;
    std::function<void(const TerminationRequest&)> on_request_;
    QSocketNotifier notifier_;
};

} // namespace

TerminationHold::TerminationHold()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0)
        catch_ = std::make_unique<Catch>(ends[0], ends[1]);
}

TerminationHold::~TerminationHold()
{
    if (!catch_)
        return;
    catch_->give_back_and_carry_out_kept();
    catch_.reset();
}

TerminationHold::DefaultEnd::DefaultEnd(TerminationHold& hold) : hold_(hold)
{
    if (hold_.catch_)
        hold_.catch_->give_back_and_carry_out_kept();
}

TerminationHold::DefaultEnd::~DefaultEnd()
{
    if (hold_.catch_)
        hold_.catch_->take();
}

std::unique_ptr<QObject> TerminationHold::watch(std::function<void(const TerminationRequest&)> on_request)
{
    if (!catch_)
        return nullptr;
    return std::make_unique<TerminationWatch>(std::move(catch_), std::move(on_request));
}

} // namespace velqa::platform
