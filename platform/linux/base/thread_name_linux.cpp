#include "platform/base/thread_name.h"

#include <pthread.h>

namespace velqa::platform::base {

std::string kernel_thread_name(std::string_view utf8_name)
{
    std::string name(utf8_name);
    for (char& c : name)
        if (c == '\0')
            c = ' ';
    std::size_t n = std::min<std::size_t>(name.size(), 15);
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    name.resize(n);
    return name;
}

void set_current_thread_name(std::string_view utf8_name)
{
    if (utf8_name.empty())
        return;
    pthread_setname_np(pthread_self(), kernel_thread_name(utf8_name).c_str());
}

std::string current_thread_name()
{
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        return {};
    return name;
}

} // namespace velqa::platform::base
