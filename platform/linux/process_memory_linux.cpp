#include "platform/base/process_memory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace velqa::platform {

std::uint64_t resident_set_bytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2)
        return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void release_free_heap()
{
    malloc_trim(0);
}

} // namespace velqa::platform
