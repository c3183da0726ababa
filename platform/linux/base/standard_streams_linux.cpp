#include "platform/base/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velqa::platform::base {

void ignore_broken_pipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

void check_standard_stream(StandardStream stream)
{
    const int fd = stream == StandardStream::input ? STDIN_FILENO : STDOUT_FILENO;
    if (::fcntl(fd, F_GETFD) < 0) {
        const int number = errno;
        throw StreamError("The standard handle is unavailable: " + std::to_string(number), number);
    }
}

InputRead read_waiting_input(std::size_t limit, std::string& bytes)
{
    bytes.clear();
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    if (::poll(&entry, 1, 0) < 0) {
        const int number = errno;
        throw StreamError("Input poll failed: " + std::to_string(number), number);
    }
    if ((entry.revents & POLLNVAL) != 0)
        throw StreamError("Input poll failed: " + std::to_string(EBADF), EBADF);
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) < 0) {
        const int number = errno;
        throw StreamError("Input poll failed: " + std::to_string(number), number);
    }
    if (waiting <= 0)
        return (entry.revents & (POLLHUP | POLLERR)) != 0 ? InputRead::end : InputRead::nothing;
    bytes.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(waiting)));
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int number = errno;
        bytes.clear();
        throw StreamError("Input read failed: " + std::to_string(number), number);
    }
    bytes.resize(static_cast<std::size_t>(got));
    return got == 0 ? InputRead::end : InputRead::bytes;
}

} // namespace velqa::platform::base
