// A self-pipe: the handler only writes the signal number, the read end wakes the event loop.
#include "platform/base/termination_requests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_write_end = -1; // written by the installing thread before the handlers exist

void on_signal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_write_end, &byte, 1);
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
    TerminationWatch(int read_end, int write_end, std::function<void(const char*)> on_request)
        : read_end_(read_end), write_end_(write_end), on_request_(std::move(on_request)),
          notifier_(read_end, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
        g_write_end = write_end_;
        struct sigaction action = {};
        action.sa_handler = on_signal;
        action.sa_flags = SA_RESTART;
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
        unsigned char bytes[16];
        const ssize_t n = ::read(read_end_, bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i)
            on_request_(termination_requests_signal_name(bytes[i]));
    }

    int read_end_;
    int write_end_;
    std::function<void(const char*)> on_request_;
    QSocketNotifier notifier_;
    struct sigaction previous_[std::size(kSignals)] = {};
};

} // namespace

std::unique_ptr<QObject> watch_termination_requests(std::function<void(const char* name)> on_request)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::make_unique<TerminationWatch>(ends[0], ends[1], std::move(on_request));
}

} // namespace velqa::platform
