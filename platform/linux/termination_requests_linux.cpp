// A self-pipe: the handler only writes the signal number, the read end wakes the event loop.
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

class TerminationWatch final : public QObject {
  public:
    TerminationWatch(int read_end, int write_end, std::function<void(const TerminationRequest&)> on_request)
        : read_end_(read_end), write_end_(write_end), on_request_(std::move(on_request)),
          notifier_(read_end, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
        g_write_end = write_end_;
        struct sigaction action = {};
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~TerminationWatch() override
    {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
        g_write_end = -1;
        ::close(read_end_);
        ::close(write_end_);
    }

  private:
    void drain()
    {
        SignalRecord records[16];
        const ssize_t n = ::read(read_end_, records, sizeof records);
        for (ssize_t i = 0; n > 0 && i < n / ssize_t(sizeof(SignalRecord)); ++i)
            on_request_({termination_requests_signal_name(records[i].signal), records[i].sender});
    }

    int read_end_;
    int write_end_;
    std::function<void(const TerminationRequest&)> on_request_;
    QSocketNotifier notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};

} // namespace

std::unique_ptr<QObject> watch_termination_requests(std::function<void(const TerminationRequest&)> on_request)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::make_unique<TerminationWatch>(ends[0], ends[1], std::move(on_request));
}

} // namespace velqa::platform
