#include "platform/base/secret_input.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace velqa::platform::base {

namespace {

// Echo off for as long as it lives, the terminal's own settings back afterwards.
class EchoOff {
  public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active_)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

// One line byte by byte, so that nothing after it is taken from the input.
std::optional<std::string> read_line(std::size_t max_bytes)
{
    std::string line;
    bool any = false;
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        any = true;
        if (byte == '\n')
            break;
        if (line.size() == max_bytes)
            return std::nullopt;
        line.push_back(byte);
    }
    if (!any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::optional<std::string> read_secret_line(std::string_view prompt, std::size_t max_bytes)
{
    if (::isatty(STDIN_FILENO) != 1)
        return read_line(max_bytes);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, prompt.data(), prompt.size());
    const EchoOff quiet;
    return read_line(max_bytes);
}

} // namespace velqa::platform::base
