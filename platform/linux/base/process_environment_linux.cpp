#include "platform/base/process_environment.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>
#include <unistd.h>

namespace velqa::platform::base {

std::optional<std::string> environment_value(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::string user_data_folder()
{
    const auto data = environment_value("XDG_DATA_HOME");
    if (data && !data->empty() && data->front() == '/')
        return *data;
    const auto home = environment_value("HOME");
    if (home && !home->empty() && home->front() == '/')
        return *home + "/.local/share";
    return {};
}

bool random_bytes(void* data, std::size_t size)
{
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::getrandom(at, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_standard_output(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

long read_standard_input(char* data, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, data, size);
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

} // namespace velqa::platform::base
