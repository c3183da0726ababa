#include "platform/base/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace velqa::platform {

namespace {

// A nice value of ten leaves the thread about a tenth of a core that a normal thread wants.
constexpr int kBackgroundNice = 10;

id_t current_thread_id()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

} // namespace

void run_current_thread_in_background()
{
    // On Linux the nice value belongs to the thread and is inherited by the threads it creates.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, current_thread_id());
    if (errno != 0 || now >= kBackgroundNice)
        return;
    setpriority(PRIO_PROCESS, current_thread_id(), kBackgroundNice);
}

bool current_thread_in_background()
{
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, current_thread_id());
    return errno == 0 && now >= kBackgroundNice;
}

} // namespace velqa::platform
